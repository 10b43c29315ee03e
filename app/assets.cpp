/*
 * Sorts files into asset kinds, judges where paths lie, and ties assets and controllers to the
 * installed registry. Kind names, dialog filters and the lookup by suffix draw on one descriptor
 * table. An asset or controller registers while it is being made and uses the id it received to
 * leave when it is destroyed. The controller remembers which factories were asked for which path,
 * so that the same factories can make the assets again from a file's new place.
 */
#include "app/assets.h"

#include "app/windowservices.h"
#include "src/core/shaderfilesearch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <atomic>

namespace OV2 {

namespace {

// The program's own folder, absolute and clean, without a trailing slash.
QString applicationFolder()
{
    return QDir::cleanPath(QFileInfo(QCoreApplication::applicationDirPath()).absoluteFilePath());
}

} // namespace

// Returns a function that runs f on its count-th call. Copies share one counter, and f runs on the
// thread that makes the last call. With a count of 0 no call would ever come, so f runs at once.
std::function<void()> afterCalls(std::size_t count, std::function<void()> f)
{
    if (count == 0) {
        if (f)
            f();
        return [] {};
    }
    auto left = std::make_shared<std::atomic<std::size_t>>(count);
    return [left, f = std::move(f)] {
        // fetch_sub returns the value before the subtraction: for a count of 2 the calls see 2 and
        // then 1, and the second runs f.
        if (left->fetch_sub(1) == 1 && f)
            f();
    };
}

// ---- Kinds

const std::vector<AssetKindDescriptor>& assetKindDescriptors()
{
    // Lower-case suffixes; every lookup lower-cases the file's suffix first.
    static const std::vector<AssetKindDescriptor> kinds = {
        {ShaderAssetKind, "Shader", {"fs", "vs"}, {"fs"}},
        {VideoAssetKind,
         "Video",
         {"mp4", "m4v", "mpg", "mpeg", "avi", "flv", "mkv", "mov", "qt", "wmv", "ogv", "ogg"},
         {}},
        {GifAssetKind, "Gif", {"gif", "gifv"}, {}},
        {ImageAssetKind, "Image", {"jpeg", "jpg", "png", "tif", "tiff"}, {}},
        {AudioAssetKind, "Audio", {"mp3", "wav"}, {}},
        {InvalidAssetKind, "Invalid", {}, {}},
    };
    return kinds;
}

AssetKind assetKindFromPath(const QString& path)
{
    // Cameras write "IMG.JPG" and "CLIP.MOV": the suffix's case does not
    // change its kind, also for a missing file to locate (taken as written,
    // "Intro.MP4" would be of no kind and offer the filter "Invalid ()").
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
        return InvalidAssetKind;
    for (const AssetKindDescriptor& d : assetKindDescriptors())
        if (d.extensions.contains(suffix))
            return d.kind;
    return InvalidAssetKind;
}

QString assetKindName(int kind)
{
    for (const AssetKindDescriptor& d : assetKindDescriptors())
        if (d.kind == kind)
            return QString::fromLatin1(d.name);
    return QStringLiteral("Invalid");
}

QString nameFilterForKinds(const std::vector<int>& kinds)
{
    // A kind's own filter suffixes win over its full list: shaders give "*.fs" although "vs" is a
    // shader too, while Gif gives "*.gif *.gifv". The chop removes the last space and does nothing
    // to an empty filter.
    QString filter;
    for (int kind : kinds)
        for (const AssetKindDescriptor& d : assetKindDescriptors())
            if (d.kind == kind)
                for (const QString& e : d.filterExtensions.isEmpty() ? d.extensions : d.filterExtensions)
                    filter += QStringLiteral("*.") + e + QLatin1Char(' ');
    filter.chop(1);
    return filter;
}

QString fileDialogFilter(int kind)
{
    return assetKindName(kind) + QStringLiteral(" (") + nameFilterForKinds({kind}) + QLatin1Char(')');
}

// ---- Paths

bool isResourcePath(const QString& path)
{
    return path.startsWith(QLatin1String(":/"));
}

bool isPathInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // Both paths are made absolute and freed of ".." first, so "/data/app/../x" does not count as
    // inside "/data/app".
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The closing slash keeps "/data/app2/a.png" out of "/data/app". It also means that a folder
    // is not inside itself.
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return p.startsWith(f);
}

// ---- Asset

Asset::Asset()
{
    AssetRegistry* registry = AssetRegistry::installed();
    if (!registry)
        return;
    // The collection calls the asset's own functions: an object still being
    // made, or already being destroyed, on another thread could not answer.
    if (QThread::currentThread() != registry->assetsThread()) {
        qWarning() << "An asset made on another thread than the asset manager's is not one of the project's";
        return;
    }
    // Only the base part of the object exists here, so registerAsset must not call functions that
    // a derived class overrides.
    m_id = registry->registerAsset(this);
}

Asset::~Asset()
{
    // While the program closes the objects go in any order, the registry
    // perhaps first.
    const OV2::WindowServices* window = OV2::WindowServices::existing();
    AssetRegistry* registry = AssetRegistry::installed();
    // A null id means the constructor did not register the asset, for want of a registry or
    // because of its thread, so there is nothing to take back.
    if (m_id.isNull() || (window && window->isClosing()) || !registry)
        return;
    registry->unregisterAsset(m_id);
}

AssetKind Asset::assetKind() const
{
    return assetKindFromPath(path());
}

bool Asset::isMissing() const
{
    const QString p = path();
    return p.isEmpty() || !QFileInfo::exists(p);
}

bool Asset::isInApplicationFolder() const
{
    const QString p = path();
    if (isResourcePath(p))
        return true;
    // A relative path would be completed with the working directory; for a file that does not
    // exist there, that would be a mere guess, so the answer is no. An absolute path is judged by
    // its place even when the file is missing.
    if (p.isEmpty() || (QFileInfo(p).isRelative() && !QFileInfo::exists(p)))
        return false;
    return isPathInside(p, applicationFolder());
}

// ---- Factory

void AssetFactory::createMissingAsset(const QString&, std::function<void()> completion)
{
    // Reports completion although nothing is made, so that a caller counting or waiting for it
    // still goes on.
    if (completion)
        completion();
}

bool AssetFactory::resolvePath(QString& path) const
{
    return locateShaderFile(path);
}

// ---- Controller

AssetController::AssetController()
{
    if (AssetRegistry* registry = AssetRegistry::installed())
        m_id = registry->registerController(this);
}

AssetController::~AssetController()
{
    AssetRegistry* registry = AssetRegistry::installed();
    // The registry lets go of the controller before its tables are emptied.
    if (!m_id.isNull() && registry)
        registry->unregisterController(m_id);
    clearTables();
}

void AssetController::createAssetFromFile(const QString& path, std::shared_ptr<AssetFactory> factory,
                                          std::function<void(bool)> done)
{
    // resolvePath may rewrite its argument, so it works on a copy; the tables keep the path as it
    // was asked for, which is the key relocateAsset must be given.
    QString resolved = path;
    const bool found = factory->resolvePath(resolved);
    // Recorded before the factory starts, so that a relocation begun from its completion already
    // finds it. Several factories may wait under one path.
    m_factories[path].push_back(factory);
    if (found) {
        factory->createAsset(resolved, [done] {
            if (done)
                done(true);
        });
        return;
    }
    m_missing[path] = MissingAsset{factory->kind(), path};
    factory->createMissingAsset(path, [done] {
        if (done)
            done(false);
    });
}

void AssetController::relocateAsset(const QString& oldPath, const QString& newPath, std::function<void()> done)
{
    const auto it = m_factories.find(oldPath);
    // A path that no factory was asked for is no error: done still runs.
    if (it == m_factories.end()) {
        if (done)
            done();
        return;
    }
    // The factories are held in a local list, so the loop below does not depend on the map, which
    // a completion may change.
    const std::vector<std::shared_ptr<AssetFactory>> taken = std::move(it->second);
    m_factories.erase(it);
    m_factories.emplace(newPath, taken);
    m_missing.erase(oldPath);
    // done runs once, after the last factory has reported: with three factories, on the third
    // call.
    std::function<void()> perFactory = afterCalls(taken.size(), std::move(done));
    for (const std::shared_ptr<AssetFactory>& factory : taken)
        factory->createAsset(newPath, perFactory);
}

void AssetController::clearTables()
{
    // Drops the records without running any completion; a later relocateAsset for one of these
    // paths just calls done.
    m_factories.clear();
    m_missing.clear();
}

} // namespace OV2
