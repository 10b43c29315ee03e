/*
 * Answers the shader library view by forwarding its questions to the backend it was given and by
 * opening the system's file dialogs and file browser. The backend is held through a weak pointer,
 * so the built-in folder and list come back empty once it is gone. A new backend, or a new kind in
 * the present one, is announced as libraryChanged, the signal both built-in properties name for
 * rereading.
 */
#include "app/Sources/ov_shaderISF/shaderlibraryfiles.h"

#include "app/assets.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace OV2 {

ShaderLibraryFiles::ShaderLibraryFiles(QObject* parent)
    : QObject(parent)
{}

void ShaderLibraryFiles::setBackend(ShaderDialogBackend* backend)
{
    if (backend == m_backend)
        return;
    // The former backend must stop reporting here before another is watched. On the first call the
    // connection is still empty, and disconnecting that does nothing.
    QObject::disconnect(m_kindWatch);
    m_backend = backend;
    if (backend)
        m_kindWatch = connect(backend, &ShaderDialogBackend::libraryTypeChanged, this, &ShaderLibraryFiles::libraryChanged);
    emit backendChanged();
    emit libraryChanged();
}

QString ShaderLibraryFiles::builtInFolder() const
{
    return m_backend ? m_backend->builtInFolder() : QString();
}

QStringList ShaderLibraryFiles::builtInShaders() const
{
    return m_backend ? m_backend->builtInShaders() : QStringList();
}

QString ShaderLibraryFiles::snapshotOf(const QString& shader) const
{
    return ShaderDialogBackend::snapshotOf(shader);
}

QVariantList ShaderLibraryFiles::askShaderFiles() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString filter = fileDialogFilter(ShaderAssetKind);
    QStringList files;
    // Without a backend the kind is unknown, and the dialog then accepts several files.
    const bool one = m_backend && m_backend->libraryType() == QLatin1String("transition");
    if (!one)
        files = QFileDialog::getOpenFileNames(nullptr, QStringLiteral("Add Shaders"), folder, filter);
    else if (const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Add Shader"), folder, filter);
             !chosen.isEmpty())
        files << chosen;
    QVariantList urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    return urls;
}

QString ShaderLibraryFiles::askSnapshotFile() const
{
    const QString file = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Add Snapshot"), QString(),
                                                      QStringLiteral("Snapshot (*.png *.gif *.jpg)"));
    return file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString();
}

void ShaderLibraryFiles::showInFolder(const QString& path) const
{
    // absolutePath drops the file name, so "/a/b.fs" opens "/a".
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(localPathOf(path)).absolutePath()));
}

} // namespace OV2
