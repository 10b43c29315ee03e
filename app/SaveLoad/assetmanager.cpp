/*
 * Tracks the assets and controllers of the running program, relocates moved files and copies a
 * project's media into one folder. A collection lists source and destination pairs, gives them to
 * the copier and records copied pairs through a callback; pathToSave() then swaps a source for its
 * copy until the next project load clears the records. The copier's signals drive the dialog and
 * the completion. The asset list and the copy records have a mutex each, while the controller list
 * and the collection state have none and belong to the manager's thread.
 */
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

#include <mutex>

namespace OV2 {

// ---- Paths

QString mediaFilesFolderPath(const QString& folder)
{
    return folder + QStringLiteral("/MediaFiles");
}

bool isMissingPath(const QString& path)
{
    return path.isEmpty() || !QFileInfo::exists(path);
}

// Entries may be full paths, as only their last part is compared: "/a/kick.wav" takes the name
// "kick.wav". The comparison is case-sensitive.
bool nameTaken(const QString& name, const QStringList& names)
{
    for (const QString& n : names)
        if (QFileInfo(n).fileName() == name)
            return true;
    return false;
}

// Tries the base, then the base without its number, then counts up from 1. With " (%1)" and suffix
// "wav", a taken "kick (2)" is cut to "kick"; if "kick.wav" is taken too, "kick (1)" comes next.
// Cutting first keeps names from growing into "kick (2) (1)".
QString uniqueBaseName(const QString& base, const QStringList& names, const QString& suffix, const QString& pattern)
{
    const auto taken = [&](const QString& candidate) { return nameTaken(candidate + QLatin1Char('.') + suffix, names); };
    if (!taken(base))
        return base;
    // The pattern is escaped first so that its brackets match literally; then %1 becomes a run of
    // digits, and " (%1)" matches " (12)" at the end of a name.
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

// ---- Manager

AssetManager::AssetManager(AssetProject* projects)
    : m_copier(std::make_unique<FileCopier>())
    , m_relocateDefaultDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
    , m_projects(projects)
    , m_projectsAlive(dynamic_cast<QObject*>(projects))
{
    // The assets and controllers made from here on are listed here.
    AssetRegistry::install(this);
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
    if (AssetRegistry::installed() == this)
        AssetRegistry::install(nullptr);
    SharedConstants::setRelocateDefaultDirSource({});
    setShaderSearchRootsProvider({});
    // The worker ends (within a chunk) before the tables it writes go.
    m_copier.reset();
}

AssetID AssetManager::registerAsset(Asset* asset)
{
    // The same mutex guards the walk in collectableAssetPaths(), so an asset cannot leave the list
    // while it is read there.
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
    // No lock here: controllers must be registered and removed on the thread that walks the list.
    return m_controllers.add(controller);
}

void AssetManager::unregisterController(AssetControllerID id)
{
    if (m_controllers.contains(id))
        m_controllers.remove(id);
}

// Passes the change to each listed controller, without checking which of them use the file. They
// share one callback, set up with their number, whose end marks the project modified and runs
// done; that may come after this method has returned.
void AssetManager::relocateAsset(const QString& oldPath, const QString& newPath, std::function<void()> done)
{
    AssetProject* projects = m_projects;
    // Captures the project and its QPointer, not the manager, so the end of a relocation may come
    // after either is gone.
    auto final = [projects, alive = m_projectsAlive, done] {
        if (projects && alive)
            projects->markModified();
        if (done)
            done();
    };
    // Copied first: the calls then run outside the walk, and the list may change under them.
    std::vector<AssetController*> controllers;
    m_controllers.forEach([&](AssetControllerID, AssetController* c) { controllers.push_back(c); });
    std::function<void()> each = afterCalls(controllers.size(), std::move(final));
    for (AssetController* c : controllers)
        c->relocateAsset(oldPath, newPath, each);
    m_relocateDefaultDir = QFileInfo(newPath).absolutePath();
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
    // A folder set by setProjectFolder() wins; setting an empty one returns to the folder of the
    // current project file. With neither, the result is empty.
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

// Decides the copies without making them, so counting and collecting share one rule. The set is
// sorted, which makes the numbering repeatable: "/a/kick.wav" and "/b/kick.wav" become "kick.wav"
// and "kick (1).wav" in an empty folder.
void AssetManager::listFilesToCollect(const QString& mediaFolder,
                                      const std::function<void(const QString&, const QString&)>& onPair) const
{
    const std::set<QString> paths = collectableAssetPaths();
    const QString folder = QFileInfo(mediaFolder).absoluteFilePath();
    // What is already in the folder counts as taken; a folder not made yet gives an empty list.
    QStringList names = QDir(folder).entryList();
    for (const QString& s : paths) {
        const QFileInfo f(s);
        QString dst = folder + QLatin1Char('/') + f.fileName();
        if (f.absoluteFilePath() == dst)
            continue;
        // A source collected since the last load goes to the same destination again, so a changed
        // file does not gain a second copy under a new number.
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
        // Reserves the name for the rest of the walk, as the copy is not on disk yet.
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

// Refusals call done(false) at once, inside this call; an accepted job reports later through the
// copier's signals. The files are listed only after the folder exists and its permissions are set.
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
    // m_collectDone also marks a running job, so a missing callback becomes one that does nothing;
    // left null, a second collection could start meanwhile.
    m_collectDone = done ? std::move(done) : [](bool) {};
    m_collectCancelled = false;
    m_copier->copyFiles(
        table,
        [this](const QString& source, const QString& destination) {
            // The lock is needed because the copier's worker writes this table while pathToSave()
            // may read it from another thread.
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
    // This only asks: the job ends later, through the copier's signals. The flag makes done report
    // false even if the copier then ends normally.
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
    // The table is keyed by absolute path, so a relative one is made absolute first; without a
    // copy the caller's spelling comes back unchanged.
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
    // The QPointer becomes null when the window deletes the dialog, so a new window gets a new
    // one.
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
    // Sent before the completion is taken, so isCollecting() is still true for directly connected
    // listeners, and a collection started from there is refused.
    emit collectEnded();
    // Closed from here whether or not the operator may close it.
    if (m_collectDialog)
        m_collectDialog->done(QDialog::Accepted);
}

void AssetManager::onFilesCopyEnded()
{
    closeCollectDialog();
    // Taken out and cleared before the call, so done may start the next collection; the explicit
    // null is needed because a moved-from std::function has an unspecified value.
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
    // The tables read in onProjectLoaded() are cleared as a load begins, so what is found there
    // belongs to this load.
    m_controllers.forEach([](AssetControllerID, AssetController* c) { c->clearTables(); });
}

void AssetManager::onProjectLoaded()
{
    {
        std::lock_guard<RankedMutex> lock(m_collectedMutex);
        // Copies recorded for the project before must not replace paths in the one just loaded.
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
