#include "app/SaveLoad/assetmanager.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/SaveLoad/assettablemodel.h"
#include "app/SaveLoad/filecopier.h"
#include "app/globalaccessors.h"
#include "app/sharedconstants.h"
#include "app/windowservices.h"
#include "src/core/shaderfilesearch.h"

#include <QMainWindow>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegExp>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <mutex>

namespace OV2 {

namespace {

// Runs f on the count-th call; with no call to wait for, at once.
std::function<void()> countdown(std::size_t count, std::function<void()> f)
{
    if (count == 0) {
        if (f)
            f();
        return [] {};
    }
    auto left = std::make_shared<std::atomic<std::size_t>>(count);
    return [left, f = std::move(f)] {
        if (left->fetch_sub(1) == 1 && f)
            f();
    };
}

// The program's own folder, absolute and clean, without a trailing slash.
QString applicationFolder()
{
    return QDir::cleanPath(QFileInfo(QCoreApplication::applicationDirPath()).absoluteFilePath());
}

} // namespace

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

QString AssetManager::assetKindName(int kind)
{
    for (const AssetKindDescriptor& d : assetKindDescriptors())
        if (d.kind == kind)
            return QString::fromLatin1(d.name);
    return QStringLiteral("Invalid");
}

AssetKind AssetManager::assetKindFromPath(const QString& path)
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

QString AssetManager::nameFilterForKinds(const std::vector<int>& kinds)
{
    QString filter;
    for (int kind : kinds)
        for (const AssetKindDescriptor& d : assetKindDescriptors())
            if (d.kind == kind)
                for (const QString& e : d.filterExtensions.isEmpty() ? d.extensions : d.filterExtensions)
                    filter += QStringLiteral("*.") + e + QLatin1Char(' ');
    filter.chop(1);
    return filter;
}

// ---- Paths

QString mediaFilesFolderPath(const QString& folder)
{
    return folder + QStringLiteral("/MediaFiles");
}

bool isResourcePath(const QString& path)
{
    return path.startsWith(QLatin1String(":/"));
}

bool isMissingPath(const QString& path)
{
    return path.isEmpty() || !QFileInfo::exists(path);
}

bool isPathInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return p.startsWith(f);
}

bool nameTaken(const QString& name, const QStringList& names)
{
    for (const QString& n : names)
        if (QFileInfo(n).fileName() == name)
            return true;
    return false;
}

QString uniqueBaseName(const QString& base, const QStringList& names, const QString& suffix, const QString& pattern)
{
    const auto taken = [&](const QString& candidate) { return nameTaken(candidate + QLatin1Char('.') + suffix, names); };
    if (!taken(base))
        return base;
    QString numbered = QRegExp::escape(pattern);
    numbered.replace(QStringLiteral("%1"), QStringLiteral("\\d+"));
    QString stripped = base;
    stripped.remove(QRegExp(numbered + QLatin1Char('$')));
    if (!taken(stripped))
        return stripped;
    for (int n = 1;; ++n) {
        const QString candidate = stripped + pattern.arg(n);
        if (!taken(candidate))
            return candidate;
    }
}

// ---- Asset

Asset::Asset()
{
    if (!AssetManager::exists())
        return;
    AssetManager* manager = AssetManager::instance();
    // The collection calls the asset's own functions: an object still being
    // made, or already being destroyed, on another thread could not answer.
    if (QThread::currentThread() != manager->thread()) {
        qWarning() << "An asset made on another thread than the asset manager's is not one of the project's";
        return;
    }
    m_id = manager->registerAsset(this);
}

Asset::~Asset()
{
    // While the program closes the objects go in any order, the manager
    // perhaps first.
    const OV2::WindowServices* window = OV2::WindowServices::existing();
    if (m_id.isNull() || (window && window->isClosing()) || !AssetManager::exists())
        return;
    AssetManager::instance()->unregisterAsset(m_id);
}

AssetKind Asset::assetKind() const
{
    return AssetManager::assetKindFromPath(path());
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
    if (p.isEmpty() || (QFileInfo(p).isRelative() && !QFileInfo::exists(p)))
        return false;
    return isPathInside(p, applicationFolder());
}

// ---- Factory

void AssetFactory::createMissingAsset(const QString&, std::function<void()> completion)
{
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
    if (AssetManager::exists())
        m_id = AssetManager::instance()->registerController(this);
}

AssetController::~AssetController()
{
    if (!m_id.isNull() && AssetManager::exists())
        AssetManager::instance()->unregisterController(m_id);
    clearTables();
}

void AssetController::createAssetFromFile(const QString& path, std::shared_ptr<AssetFactory> factory,
                                          std::function<void(bool)> done)
{
    QString resolved = path;
    const bool found = factory->resolvePath(resolved);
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
    if (it == m_factories.end()) {
        if (done)
            done();
        return;
    }
    const std::vector<std::shared_ptr<AssetFactory>> taken = std::move(it->second);
    m_factories.erase(it);
    m_factories.emplace(newPath, taken);
    m_missing.erase(oldPath);
    std::function<void()> perFactory = countdown(taken.size(), std::move(done));
    for (const std::shared_ptr<AssetFactory>& factory : taken)
        factory->createAsset(newPath, perFactory);
}

void AssetController::clearTables()
{
    m_factories.clear();
    m_missing.clear();
}

// ---- Manager

AssetManager::AssetManager(AssetProject* projects)
    : m_copier(std::make_unique<FileCopier>())
    , m_relocateDefaultDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
    , m_projects(projects)
    , m_projectsAlive(dynamic_cast<QObject*>(projects))
{
    connect(m_copier.get(), &FileCopier::filesCopyStarted, this, &AssetManager::onFilesCopyStarted);
    connect(m_copier.get(), &FileCopier::fileCopyStarted, this, &AssetManager::beginToCopyAsset);
    connect(m_copier.get(), &FileCopier::filesCopyEnded, this, &AssetManager::onFilesCopyEnded);
    connect(m_copier.get(), &FileCopier::filesCopyAborted, this, &AssetManager::onFilesCopyAborted);
    // The relocation dialogs of QML open where the last relocation went.
    SharedConstants::setRelocateDefaultDirSource([this] { return m_relocateDefaultDir; });
    // Moved files are looked for in the open project's folder as well. The
    // factories resolve their paths on the GUI thread, the project's.
    setShaderSearchRootsProvider([] {
        ShaderSearchRoots roots;
        roots.installShaders = QCoreApplication::applicationDirPath() + QStringLiteral("/data/Shaders/");
        roots.userLibrary = shadersLibraryPath();
        if (AssetManager::exists())
            roots.projectFolder = AssetManager::instance()->projectFolder();
        return roots;
    });
    if (projects)
        projects->followLoads(this, [this] { onStartLoadingAProject(); }, [this] { onProjectLoaded(); });
    markAsInitialized();
}

AssetManager::~AssetManager()
{
    SharedConstants::setRelocateDefaultDirSource({});
    setShaderSearchRootsProvider({});
    // The worker ends (within a chunk) before the tables it writes go.
    m_copier.reset();
}

AssetID AssetManager::registerAsset(Asset* asset)
{
    std::lock_guard<RankedMutex> lock(m_assetsMutex);
    return m_assets.add(asset);
}

void AssetManager::unregisterAsset(AssetID id)
{
    std::lock_guard<RankedMutex> lock(m_assetsMutex);
    if (m_assets.contains(id))
        m_assets.remove(id);
    else
        qWarning().noquote() << "AssetManager::unregisterAsset Could find any asset with id " + QString::number(id.value());
}

AssetControllerID AssetManager::registerController(AssetController* controller)
{
    return m_controllers.add(controller);
}

void AssetManager::unregisterController(AssetControllerID id)
{
    if (m_controllers.contains(id))
        m_controllers.remove(id);
}

void AssetManager::relocateAsset(const QString& oldPath, const QString& newPath, std::function<void()> done)
{
    AssetProject* projects = m_projects;
    auto final = [projects, alive = m_projectsAlive, done] {
        if (projects && alive)
            projects->markModified();
        if (done)
            done();
    };
    std::vector<AssetController*> controllers;
    m_controllers.forEach([&](AssetControllerID, AssetController* c) { controllers.push_back(c); });
    std::function<void()> each = countdown(controllers.size(), std::move(final));
    for (AssetController* c : controllers)
        c->relocateAsset(oldPath, newPath, each);
    m_relocateDefaultDir = QFileInfo(newPath).absolutePath();
}

QString AssetManager::fileDialogFilter(int kind)
{
    return assetKindName(kind) + QStringLiteral(" (") + nameFilterForKinds({kind}) + QLatin1Char(')');
}

void AssetManager::locateMissingFile(const QString& path)
{
    const AssetKind kind = assetKindFromPath(path);
    const QString filter = fileDialogFilter(kind);
    const QString caption = tr("Locate %1").arg(QFileInfo(path).fileName());
    const QString chosen = QFileDialog::getOpenFileName(OV2::mainWindowWidget(), caption, m_relocateDefaultDir, filter);
    if (!chosen.isEmpty())
        relocateAsset(path, chosen, {});
}

namespace {
// Set by the project manager as its project changes (GUI thread).
QString& projectFolderStore()
{
    static QString folder;
    return folder;
}
} // namespace

void AssetManager::setProjectFolder(const QString& folder)
{
    projectFolderStore() = folder;
}

QString AssetManager::projectFolder() const
{
    if (!projectFolderStore().isEmpty())
        return projectFolderStore();
    if (m_projects && m_projectsAlive && !m_projects->currentProjectPath().isEmpty())
        return QFileInfo(m_projects->currentProjectPath()).absolutePath();
    return QString();
}

// ---- Collection

std::set<QString> AssetManager::collectableAssetPaths() const
{
    std::set<QString> paths;
    std::lock_guard<RankedMutex> lock(m_assetsMutex);
    m_assets.forEach([&](AssetID, Asset* const& asset) {
        // Only what loaded as media of its own kind: a project that names
        // any other file (a key, a document) as an image does not get it
        // copied into a folder that is then handed on.
        const QString p = asset->path();
        const AssetKind kind = assetKindFromPath(p);
        if (kind == InvalidAssetKind || kind != asset->assetKind())
            return;
        if (asset->isInApplicationFolder() || asset->isMissing() || !asset->isLoaded())
            return;
        paths.insert(QFileInfo(p).absoluteFilePath());
    });
    return paths;
}

int AssetManager::countCollectableAssets() const
{
    return int(collectableAssetPaths().size());
}

qint64 AssetManager::sizeOfCollectableAssets() const
{
    qint64 bytes = 0;
    for (const QString& p : collectableAssetPaths())
        bytes += QFileInfo(p).size();
    return bytes;
}

void AssetManager::listFilesToCollect(const QString& mediaFolder,
                                      const std::function<void(const QString&, const QString&)>& onPair) const
{
    const std::set<QString> paths = collectableAssetPaths();
    const QString folder = QFileInfo(mediaFolder).absoluteFilePath();
    QStringList names = QDir(folder).entryList();
    for (const QString& s : paths) {
        const QFileInfo f(s);
        QString dst = folder + QLatin1Char('/') + f.fileName();
        if (f.absoluteFilePath() == dst)
            continue;
        const QString earlier = collectedCopy(s);
        if (!earlier.isEmpty()) {
            dst = earlier;
        } else {
            const QString base = uniqueBaseName(f.completeBaseName(), names, f.suffix(), QStringLiteral(" (%1)"));
            dst = folder + QLatin1Char('/') + base + QLatin1Char('.') + f.suffix();
        }
        const QFileInfo copy(dst);
        // A copy is up to date when it has the source's size and is not
        // older: a cut or failed copy never has both.
        if (copy.isFile() && copy.size() == f.size() && copy.lastModified() >= f.lastModified())
            continue;
        names << copy.fileName();
        onPair(f.absoluteFilePath(), dst);
    }
}

AssetManager::CopyTable AssetManager::filesToCollect(const QString& projectFilePath) const
{
    CopyTable table;
    listFilesToCollect(mediaFilesFolderPath(QFileInfo(projectFilePath).absolutePath()),
                       [&](const QString& s, const QString& d) { table.emplace(s, d); });
    return table;
}

int AssetManager::countFilesToCollect(const QString& projectFilePath) const
{
    return int(filesToCollect(projectFilePath).size());
}

qint64 AssetManager::sizeOfFilesToCollect(const QString& projectFilePath) const
{
    qint64 bytes = 0;
    for (const auto& pair : filesToCollect(projectFilePath))
        bytes += QFileInfo(pair.first).size();
    return bytes;
}

bool AssetManager::createMediaFilesFolder(const QString& projectFolder)
{
    const QString folder = QFileInfo(mediaFilesFolderPath(projectFolder)).absoluteFilePath();
    if (!QDir().mkpath(folder)) {
        qDebug() << "Impossible to create" << "MediaFiles" << "folder in" << projectFolder;
        return false;
    }
    return true;
}

void AssetManager::collectAssets(const QString& projectFilePath, std::function<void(bool)> done)
{
    // One collection at a time: its dialog is modal, and the end of a job
    // must reach the completion of that job.
    if (m_collectDone) {
        qWarning() << "Collect assets error:" << "a collection is already running";
        if (done)
            done(false);
        return;
    }
    const QString mediaFolder = mediaFilesFolderPath(QFileInfo(projectFilePath).absolutePath());
    const QString absolute = QFileInfo(mediaFolder).absoluteFilePath();
    if (!QDir().mkpath(absolute)) {
        qDebug() << "Collect assets error:" << "directory" << absolute << "can not be created.";
        if (done)
            done(false);
        return;
    }
    if (!QFile::setPermissions(absolute,
                               QFile::permissions(absolute) | QFileDevice::WriteOwner | QFileDevice::WriteUser)) {
        qDebug() << "Collect assets error:" << "directory" << mediaFolder << "is not writable.";
        if (done)
            done(false);
        return;
    }
    CopyTable table;
    listFilesToCollect(mediaFolder, [&](const QString& s, const QString& d) { table.emplace(s, d); });
    m_collectDone = done ? std::move(done) : [](bool) {};
    m_collectCancelled = false;
    m_copier->copyFiles(
        table,
        [this](const QString& source, const QString& destination) {
            std::lock_guard<RankedMutex> lock(m_collectedMutex);
            m_collected[source] = destination;
        },
        // The end is reported by the copier's signals, on the GUI thread.
        {});
}

void AssetManager::abortCollect()
{
    if (!isCollecting())
        return;
    m_collectCancelled = true;
    m_copier->requestStop();
}

bool AssetManager::isCollecting() const
{
    return m_collectDone != nullptr;
}

QString AssetManager::collectedCopy(const QString& source) const
{
    std::lock_guard<RankedMutex> lock(m_collectedMutex);
    const auto it = m_collected.find(source);
    return it == m_collected.end() ? QString() : it->second;
}

QString AssetManager::pathToSave(const QString& path)
{
    if (path.isEmpty() || !exists())
        return path;
    const QString copy = instance()->collectedCopy(QFileInfo(path).absoluteFilePath());
    return copy.isEmpty() ? path : copy;
}

void AssetManager::setDialogs(Dialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

QDialog* AssetManager::collectDialog() const
{
    // Made at its first use, on the main window: nothing of it is built
    // while the program starts.
    OV2::WindowServices* window = OV2::WindowServices::existing();
    if (!m_collectDialog && window) {
        if (!m_dialogs.makeCollectDialog) {
            qWarning() << "No collect dialog to show";
            return nullptr;
        }
        m_collectDialog = m_dialogs.makeCollectDialog(window->widget());
    }
    return m_collectDialog.data();
}

void AssetManager::onFilesCopyStarted(uint numberOfFiles)
{
    QDialog* dialog = collectDialog();
    emit collectStarted(numberOfFiles);
    if (dialog)
        dialog->show();
}

void AssetManager::closeCollectDialog()
{
    emit collectEnded();
    // Closed from here whether or not the operator may close it.
    if (m_collectDialog)
        m_collectDialog->done(QDialog::Accepted);
}

void AssetManager::onFilesCopyEnded()
{
    closeCollectDialog();
    if (std::function<void(bool)> done = std::move(m_collectDone)) {
        m_collectDone = nullptr;
        done(!m_collectCancelled);
    }
}

void AssetManager::onFilesCopyAborted(QString)
{
    // The copier removes the partial file itself.
    closeCollectDialog();
    if (std::function<void(bool)> done = std::move(m_collectDone)) {
        m_collectDone = nullptr;
        done(false);
    }
}

// ---- Project loads

void AssetManager::onStartLoadingAProject()
{
    m_controllers.forEach([](AssetControllerID, AssetController* c) { c->clearTables(); });
}

void AssetManager::onProjectLoaded()
{
    {
        std::lock_guard<RankedMutex> lock(m_collectedMutex);
        m_collected.clear();
    }
    AssetController::MissingTable missing;
    m_controllers.forEach([&](AssetControllerID, AssetController* c) {
        for (const auto& entry : c->missingAssets())
            missing.emplace(entry.first, entry.second);
    });
    if (m_dialogs.showMissingAssets)
        m_dialogs.showMissingAssets(missing);
    else if (!missing.empty())
        qWarning() << "No dialog to show the" << missing.size() << "files the project did not find";
}

} // namespace OV2
