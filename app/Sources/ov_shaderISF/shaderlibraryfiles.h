#pragma once

// What the shader library view reads and asks beyond the members of its
// ShaderDialogBackend: the built-in shaders of the backend's kind with their
// snapshots, the operator's choice of files (shaders to import, a snapshot
// picture) and a shader's folder opened in the system's file browser. The
// view declares one beside its backend ("ShaderLibraryFiles").
// GUI thread; the file dialogs are modal.

#include "app/Sources/ov_shaderISF/shaderdialogbackend.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace OV2 {

class ShaderLibraryFiles : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OV2::ShaderDialogBackend* backend READ backend WRITE setBackend NOTIFY backendChanged)
    // ShaderDialogBackend::builtInFolder and builtInShaders of the backend's
    // kind; empty without a backend or a kind.
    Q_PROPERTY(QString builtInFolder READ builtInFolder NOTIFY libraryChanged)
    Q_PROPERTY(QStringList builtInShaders READ builtInShaders NOTIFY libraryChanged)

public:
    explicit ShaderLibraryFiles(QObject* parent = nullptr);

    ShaderDialogBackend* backend() const { return m_backend; }
    void setBackend(ShaderDialogBackend* backend);
    QString builtInFolder() const;
    QStringList builtInShaders() const;

    // ShaderDialogBackend::snapshotOf: the snapshot URL, empty when none.
    Q_INVOKABLE QString snapshotOf(const QString& shader) const;
    // The shader files to import, as URLs (empty when cancelled): one only
    // for transitions.
    Q_INVOKABLE QVariantList askShaderFiles() const;
    // A snapshot picture's URL, empty when cancelled.
    Q_INVOKABLE QString askSnapshotFile() const;
    // The folder of the shader (a path or a URL) in the file browser.
    Q_INVOKABLE void showInFolder(const QString& path) const;

signals:
    void backendChanged();
    // The backend or its kind changed.
    void libraryChanged();

private:
    QPointer<ShaderDialogBackend> m_backend;
    QMetaObject::Connection m_kindWatch;
};

} // namespace OV2
