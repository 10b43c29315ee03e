/*
 * Turns a stored shader path into one that exists. A path that still resolves is made absolute;
 * otherwise its file name is tried in a fixed order of folders and the first regular file found
 * wins. The one-argument search fetches its roots from the provider, or from built-in defaults,
 * and passes them to the two-argument one. The caller's string is rewritten only on success.
 */
#include "src/core/shaderfilesearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QStringList>

namespace OV2 {

namespace {

// Held only to read or replace the provider, never while it runs.
QMutex g_rootsMutex;
std::function<ShaderSearchRoots()> g_roots;

} // namespace

ShaderSearchRoots shaderSearchRoots()
{
    // The provider runs outside the lock: it reads the application's state.
    std::function<ShaderSearchRoots()> provider;
    {
        QMutexLocker lock(&g_rootsMutex);
        // The copy keeps the callable alive if another thread replaces it before it has run.
        provider = g_roots;
    }
    if (provider)
        return provider();
    // projectFolder stays empty here, so the default search skips both project candidates.
    ShaderSearchRoots roots;
    roots.installShaders = QCoreApplication::applicationDirPath() + QStringLiteral("/data/Shaders/");
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    roots.userLibrary = docs + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral("/ShadersLibrary/");
    return roots;
}

void setShaderSearchRootsProvider(std::function<ShaderSearchRoots()> provider)
{
    QMutexLocker lock(&g_rootsMutex);
    g_roots = std::move(provider);
}

bool locateShaderFile(QString& path)
{
    return locateShaderFile(path, shaderSearchRoots());
}

bool locateShaderFile(QString& path, const ShaderSearchRoots& roots)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.exists()) {
        path = info.absoluteFilePath();
        return true;
    }
    // Only the last component of the stored path is used, so a stored path
    // with ".." cannot lead the search outside the folders below.
    const QString name = info.fileName();
    // A path ending in a slash has no file name to look for.
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
        return false;
    // A stored "/old/Glow/blur.frag" gives "Glow", so "Glow/blur.frag" under installShaders is
    // tried before the four fixed subfolders.
    const QString formerFolder = info.dir().dirName();
    QStringList candidates;
    if (!roots.installShaders.isEmpty()) {
        const QString base = roots.installShaders;
        if (!formerFolder.isEmpty() && formerFolder != QLatin1String("..") && formerFolder != QLatin1String("."))
            candidates << base + formerFolder + QLatin1Char('/') + name;
        for (const char* sub : {"Generative/", "Postprocessing/", "Transitions/", "Private/"})
            candidates << base + QLatin1String(sub) + name;
    }
    // Order decides between files of the same name: MediaFiles comes before the user library, the
    // project folder itself last.
    if (!roots.projectFolder.isEmpty())
        candidates << roots.projectFolder + QStringLiteral("/MediaFiles/") + name;
    if (!roots.userLibrary.isEmpty())
        candidates << roots.userLibrary + name;
    if (!roots.projectFolder.isEmpty())
        candidates << roots.projectFolder + QLatin1Char('/') + name;
    for (const QString& candidate : candidates) {
        const QFileInfo c(candidate);
        if (c.exists() && c.isFile()) {
            path = c.absoluteFilePath();
            return true;
        }
    }
    return false;
}

} // namespace OV2
