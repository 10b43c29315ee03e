/*
 * Lists, checks, imports and deletes the ISF shaders offered by a library dialog, either from the
 * folder beside the application or from the user's library folder. The current library type steers
 * most of it: it picks the built-in folder, the test a shader must pass and the text of the import
 * error. Imports and snapshots are copied to a temporary name and then renamed into place, and the
 * outcome is announced by signals. A shader's vertex file and pictures belong to it only by
 * sharing its base name in the same folder, so copying and deleting have to keep those names in
 * step.
 */
#include "app/Sources/ov_shaderISF/shaderdialogbackend.h"

#include "app/Help/ov_helperfunction.h"
#include "app/assets.h"
#include "app/usermessages.h"
#include "src/core/glshadereffectmanager.h"
#include "src/tools/isfparser.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace OV2 {

namespace {

ShaderDialogBackend::Chosen& chosenHandler()
{
    // Shared by all dialogs and empty until setChosenHandler installs one.
    static ShaderDialogBackend::Chosen chosen;
    return chosen;
}

// loadUserShaders announces each picture that exists, in this order. snapshotOf has an order of
// its own and takes just the first it finds.
const QStringList snapshotSuffixes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("gif")};

// The file beside path with only its suffix changed.
QString sibling(const QString& path, const QString& suffix)
{
    // Only the last suffix is exchanged: "/lib/Glow.v2.fs" with "png" gives "/lib/Glow.v2.png".
    const QFileInfo info(path);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + suffix;
}

// Asks a yes-or-no question; true for the confirming button.
bool confirm(const QString& title, const QString& text, const QString& yes)
{
    DialogChoiceParameters p(title, text);
    p.leftButtonText = QStringLiteral("Cancel");
    p.middleButtonText = yes;
    p.modal = true;
    // The answer is read as soon as showDialogChoice returns, and the handler writes to this local
    // variable, so that call has to block until the dialog closes. Anything but the middle button
    // leaves it false.
    bool agreed = false;
    p.onMiddle = [&agreed] { agreed = true; };
    showDialogChoice(p);
    return agreed;
}

void inform(const QString& title, const QString& text)
{
    DialogChoiceParameters p(title, text);
    p.middleButtonText = QStringLiteral("Ok");
    p.modal = true;
    showDialogChoice(p);
}

// The library folder, canonical and with a trailing slash; empty when it
// does not exist.
QString canonicalLibrary()
{
    // Links are resolved on this side because deleteUserShaders compares with resolved paths. The
    // slash keeps a neighbour such as "/lib/Shaders2/a.fs" from passing as part of "/lib/Shaders".
    const QString c = QFileInfo(shadersLibraryPath()).canonicalFilePath();
    return c.isEmpty() ? QString() : c + QLatin1Char('/');
}

} // namespace

QString localPathOf(const QVariant& value)
{
    // A URL that is not a local file gives an empty path, which callers have to expect.
    if (value.canConvert<QUrl>() && value.userType() == QMetaType::QUrl)
        return value.toUrl().toLocalFile();
    const QString text = value.toString();
    const QUrl url(text);
    if (url.isLocalFile())
        return url.toLocalFile();
    return text;
}

void ShaderDialogBackend::setChosenHandler(Chosen chosen)
{
    chosenHandler() = std::move(chosen);
}

ShaderDialogBackend::ShaderDialogBackend(QObject* parent) : QObject(parent)
{
    // The keys are the library type names used throughout this class. refusal rejects every shader
    // for a type without an entry, so a new type needs one here as well as a folder in
    // builtInFolder.
    m_validators["generative"] = [](const ISFParser& p) { return p.isGenerative(); };
    m_validators["postprocessing"] = [](const ISFParser& p) { return p.isPostProcessing(); };
    m_validators["transition"] = [](const ISFParser& p) { return p.isTransition(); };
    const QString folder = shadersLibraryPath();
    // mkpath also creates missing parent folders and succeeds when the folder exists. A failure is
    // only logged and the dialog still opens.
    if (!QDir(folder).mkpath(QStringLiteral(".")))
        qWarning().noquote() << "Failed to create directory " + folder;
}

void ShaderDialogBackend::setLibraryType(const QString& type)
{
    if (type == m_libraryType)
        return;
    // Must be set before the shaders load, since refusal filters by it. Listeners therefore
    // receive the shaders of the new type before libraryTypeChanged.
    m_libraryType = type;
    if (!type.isEmpty())
        loadUserShaders();
    emit libraryTypeChanged();
}

QString ShaderDialogBackend::builtInFolder() const
{
    QString kind;
    if (m_libraryType == QLatin1String("generative"))
        kind = QStringLiteral("Generative/");
    else if (m_libraryType == QLatin1String("postprocessing"))
        kind = QStringLiteral("Postprocessing/");
    else if (m_libraryType == QLatin1String("transition"))
        kind = QStringLiteral("Transitions/");
    else
        return QString();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/Shaders/") + kind;
}

QStringList ShaderDialogBackend::builtInShaders() const
{
    const QString folder = builtInFolder();
    // An empty folder name must not reach QDir, which would take it for the current directory.
    return folder.isEmpty() ? QStringList() : shadersWithSnapshots(folder);
}

QStringList ShaderDialogBackend::shadersWithSnapshots(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.fs")}, QDir::Files, QDir::Name)) {
        const QString path = dir.absoluteFilePath(name);
        // A shader without a picture is left out of the list, so a new built-in shader needs one
        // beside it.
        if (!snapshotOf(path).isEmpty())
            out << path;
    }
    return out;
}

QString ShaderDialogBackend::snapshotOf(const QString& shader)
{
    // An animated picture is preferred: with both "Glow.gif" and "Glow.png" present, the gif is
    // returned. The result is a file URL, not a path.
    for (const QString& suffix : {QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("jpg")}) {
        const QString s = sibling(shader, suffix);
        if (QFileInfo(s).isFile())
            return QUrl::fromLocalFile(s).toString();
    }
    return QString();
}

// Returns the reason against the file, or an empty string when it may be used; callers test for
// emptiness.
QString ShaderDialogBackend::refusal(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QStringLiteral("%1: file not found").arg(info.fileName());
    ISFParser parser(path, GLShaderEffectManager::vertexShaderPathFor(path));
    parser.parse();
    if (!parser.isValid()) {
        const QString message = QString::fromStdString(parser.errorMessage());
        qWarning().noquote() << "Failed parsing:" << message;
        return QStringLiteral("%1: %2").arg(info.fileName(), message);
    }
    // Reached only by a file that parses. It must also suit the current library type, so one
    // library folder can hold all three kinds.
    const auto v = m_validators.find(m_libraryType.toStdString());
    if (v == m_validators.end() || !v->second(parser))
        return QStringLiteral("%1: not of this kind").arg(info.fileName());
    return QString();
}

QString ShaderDialogBackend::importErrorText() const
{
    QString kind;
    QString rest;
    if (m_libraryType == QLatin1String("generative")) {
        kind = QStringLiteral("Generative");
        rest = QStringLiteral(", without any input image.");
    } else if (m_libraryType == QLatin1String("postprocessing")) {
        kind = QStringLiteral("Post-Processing");
        rest = QStringLiteral(", with a maximum of one input image.");
    } else {
        // Any type other than the two above ends here, an empty one included.
        kind = QStringLiteral("Transition");
        rest = QStringLiteral(".");
    }
    return QStringLiteral("This tab can only contain\n%1 ISF shaders%2").arg(kind, rest);
}

QString ShaderDialogBackend::copyToLibrary(const QString& source, const QString& targetName, bool* declined,
                                           bool ask)
{
    // An empty result alone does not tell a refusal by the operator from a failed copy; this flag
    // does.
    if (declined)
        *declined = false;
    const QFileInfo from(source);
    QString name = targetName;
    if (name.isEmpty())
        name = from.exists() ? from.completeBaseName() + QLatin1Char('.') + from.suffix()
                             : QStringLiteral("shaderFullNameError.fs");
    // Split at the last dot, so that a number can go before the extension: "Glow.v2.fs" gives
    // "Glow.v2" and ".fs". A name without a dot has an empty extension.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    const QString library = shadersLibraryPath();
    // Joined without a separator, so the library path has to end with a slash.
    QString destination = library + stem + extension;
    // The source is already the library's own file, so there is nothing to copy or ask, and it
    // counts as success.
    if (from.exists() && QFileInfo(destination).exists() &&
        from.canonicalFilePath() == QFileInfo(destination).canonicalFilePath())
        return destination;
    if (!from.isFile()) {
        qWarning().noquote() << "Failed to copy " + source + "to " + destination;
        return QString();
    }
    // Numbers are used only to get round something that is not a file: a folder named "Glow.fs"
    // leads to "Glow (1).fs". An ordinary file ends the loop and is replaced instead.
    for (int n = 1; QFileInfo(destination).exists() && !QFileInfo(destination).isFile(); ++n)
        destination = library + stem + QStringLiteral(" (%1)").arg(n) + extension;
    if (ask && QFileInfo(destination).isFile() &&
        !confirm(QStringLiteral("Replace Shader"),
                 QStringLiteral("%1 is already in your library. Replace it?").arg(QFileInfo(destination).fileName()),
                 QStringLiteral("Replace"))) {
        if (declined)
            *declined = true;
        return QString();
    }
    // Copied beside the destination first: a failed copy leaves the old
    // file as it was.
    const QString temporary = destination + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover from an interrupted copy would make this one
    // fail.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) {
        QFile::remove(temporary);
        qWarning().noquote() << "Failed to copy " + source + "to " + destination;
        return QString();
    }
    // QFile::rename does not overwrite either, so the old file has to go before the new one can
    // take its name.
    if (QFileInfo(destination).isFile() && !QFile::remove(destination)) {
        QFile::remove(temporary);
        qWarning().noquote() << "Failed to replace " + destination;
        return QString();
    }
    if (!QFile::rename(temporary, destination)) {
        QFile::remove(temporary);
        qWarning().noquote() << "Failed to copy " + source + "to " + destination;
        return QString();
    }
    return destination;
}

void ShaderDialogBackend::addShaders(const QVariantList& paths, const QString& libraryType)
{
    // An unknown type is dropped without a message.
    if (libraryType != QLatin1String("generative") && libraryType != QLatin1String("postprocessing") &&
        libraryType != QLatin1String("transition"))
        return;
    QStringList files;
    for (const QVariant& p : paths) {
        const QString path = localPathOf(p);
        if (!path.isEmpty())
            files << path;
    }
    // Nothing is copied here; the installed handler gets the paths and decides. It is called even
    // when no usable path was left, and without a handler the choice has no effect.
    if (const Chosen& chosen = chosenHandler())
        chosen(libraryType, files);
}

void ShaderDialogBackend::addUserShaders(const QVariant& paths)
{
    // Problems are gathered and shown after the loop, so one bad file neither stops the others nor
    // opens a dialog of its own.
    QStringList refused;
    QStringList failed;
    for (const QVariant& each : paths.toList()) {
        const QString source = localPathOf(each);
        const QString why = refusal(source);
        if (!why.isEmpty()) {
            refused << why;
            continue;
        }
        bool declined = false;
        const QString added = copyToLibrary(source, QString(), &declined);
        if (added.isEmpty()) {
            // A replacement the operator turned down is no error and is not reported.
            if (!declined)
                failed << QFileInfo(source).fileName();
            continue;
        }
        emit userShaderAdded(added);
        const QFileInfo info(source);
        const QString vertex = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".vs");
        // Named after the file that was added, not the source: if the shader became "Glow (1).fs",
        // its vertex file must be "Glow (1).vs" to be found. It replaces an older one without
        // asking, as the question was already put for the shader.
        if (QFileInfo(vertex).isFile())
            copyToLibrary(vertex, QFileInfo(added).completeBaseName() + QStringLiteral(".vs"), nullptr, false);
    }
    if (!refused.isEmpty())
        inform(QStringLiteral("Import error"), importErrorText() + QStringLiteral("\n\n") + refused.join(QLatin1Char('\n')));
    if (!failed.isEmpty())
        inform(QStringLiteral("Import error"),
               QStringLiteral("Could not copy into your library:\n") + failed.join(QLatin1Char('\n')));
}

void ShaderDialogBackend::loadUserShaders()
{
    const QDir dir(shadersLibraryPath());
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.fs")}, QDir::Files, QDir::Name)) {
        const QString path = info.absoluteFilePath();
        // Files of the other kinds lie in the same folder and are passed over here without telling
        // the operator.
        if (!refusal(path).isEmpty())
            continue;
        // The shader is announced before its pictures, so a listener already knows the shader a
        // picture belongs to.
        emit userShaderAdded(path);
        for (const QString& suffix : snapshotSuffixes) {
            const QString s = sibling(path, suffix);
            if (QFileInfo(s).isFile())
                emit snapshotAddedForUserShader(path, QStringLiteral("file:") + s);
        }
    }
    // Sent even when no shader was found, so a listener can rely on it as the end of the list.
    emit userShadersLoaded();
}

void ShaderDialogBackend::setSnapshotForShader(const QString& shader, const QString& snapshot)
{
    const QString picture = localPathOf(snapshot);
    const QString shaderPath = localPathOf(shader);
    if (picture.isEmpty() || shaderPath.isEmpty())
        return;
    // The picture takes the shader's base name and keeps its own suffix: "Glow.fs" with "shot.png"
    // is stored as "Glow.png", which is how loadUserShaders finds it again.
    const QString name = QFileInfo(shaderPath).completeBaseName() + QLatin1Char('.') + QFileInfo(picture).suffix();
    const QString destination = shadersLibraryPath() + name;
    // A snapshot replaces the older one of its name without a question.
    const QString temporary = destination + QStringLiteral(".part");
    QFile::remove(temporary);
    // The steps run from left to right and stop at the first failure, so the old picture is
    // removed only once the new one is completely copied.
    if (!QFile::copy(picture, temporary) || (QFileInfo(destination).isFile() && !QFile::remove(destination)) ||
        !QFile::rename(temporary, destination)) {
        QFile::remove(temporary);
        qWarning().noquote() << "Failed to copy " + picture + "to " + destination;
        return;
    }
    emit snapshotAddedForUserShader(shaderPath, QStringLiteral("file:") + destination);
}

void ShaderDialogBackend::removeUserShaders(const QVariantList& paths)
{
    if (!confirm(QStringLiteral("Remove Shaders"), QStringLiteral("This will remove the files from your library permanently."),
                 QStringLiteral("Confirm")))
        return;
    QStringList files;
    for (const QVariant& p : paths)
        files << localPathOf(p);
    deleteUserShaders(files);
    // Tells that the operator agreed, not that each file is gone: deleteUserShaders skips paths it
    // does not accept.
    emit shaderRemovalConfirmed();
}

void ShaderDialogBackend::deleteUserShaders(const QStringList& paths)
{
    const QString library = canonicalLibrary();
    // With an empty library path the prefix test below would accept any path, so nothing is
    // deleted without a library folder.
    if (library.isEmpty())
        return;
    for (const QString& path : paths) {
        // Links and ".." are resolved before comparing, and a missing file gives an empty path.
        // With the library at "/lib/Shaders/", "/lib/Shaders/a.fs" leaves "a.fs" and passes, while
        // "/lib/Shaders/sub/a.fs" leaves a slash and is refused.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // Only a file of the library itself, never one elsewhere.
        if (canonical.isEmpty() || !canonical.startsWith(library) ||
            canonical.mid(library.size()).contains(QLatin1Char('/'))) {
            qWarning().noquote() << "Not a shader of the library:" << path;
            continue;
        }
        QFile::remove(canonical);
        // The companions are derived from the checked path, so they lie in the library folder too.
        // One left behind would attach itself to a later shader of the same name.
        for (const QString& suffix : {QStringLiteral("vs"), QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("gif")}) {
            const QString s = sibling(canonical, suffix);
            if (QFileInfo(s).isFile())
                QFile::remove(s);
        }
    }
}

} // namespace OV2
