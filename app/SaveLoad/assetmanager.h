#pragma once

// The files a project uses. Every object backed by a file is an Asset and
// registers with the asset manager; every object that asks for files while a
// project loads (or while the operator adds content) is an AssetController
// and asks through createAssetFromFile with a factory that knows the kind of
// file and how to build the object once the path is settled. The manager
// reports the files a load did not find, relocates them to the files the
// operator locates and collects the project's media into the "MediaFiles"
// folder of its project folder.

#include "Quill/id.h"
#include "Quill/opaquelist.h"
#include "src/core/base/singletoncontroller.h"
#include "src/core/base/rankedmutex.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class QDialog;
class QWidget;

namespace OV2 {

class AssetManager;
class FileCopier;

// 0 Shader, 1 Video, 2 Gif, 3 Image, 4 Audio, 5 Invalid (and any other value).
using AssetKind = int;
enum : int { ShaderAssetKind = 0, VideoAssetKind, GifAssetKind, ImageAssetKind, AudioAssetKind, InvalidAssetKind };

struct AssetTag;
struct AssetControllerTag;
using AssetID = Quill::ID<AssetTag>;
using AssetControllerID = Quill::ID<AssetControllerTag>;

// An object backed by a file. It registers with the manager when it is
// made and leaves when it goes, on the manager's thread: the manager calls
// its functions, which an object half made or half destroyed on another
// thread could not answer.
class Asset
{
public:
    Asset();
    virtual ~Asset();
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    virtual QString path() const = 0;
    // The kind of file the object loaded; by default the kind its path's
    // suffix names.
    virtual AssetKind assetKind() const;
    // Whether the object really loaded its file (a placeholder of a missing
    // file, or a file its decoder refused, did not).
    virtual bool isLoaded() const { return !isMissing(); }

    bool isMissing() const;
    // Compiled-in resources and files under the program's own folder.
    bool isInApplicationFolder() const;
    AssetID assetId() const { return m_id; }

private:
    AssetID m_id;
};

// The file that another object keeps the path of, of one kind; loaded while
// it exists.
class PathAsset : public Asset
{
public:
    PathAsset(AssetKind kind, std::function<QString()> path) : m_kind(kind), m_path(std::move(path)) {}
    QString path() const override { return m_path ? m_path() : QString(); }
    AssetKind assetKind() const override { return m_kind; }

private:
    AssetKind m_kind;
    std::function<QString()> m_path;
};

// Knows the kind of a requested file and makes (or updates) its object once
// the path is settled. Always held by a shared pointer.
class AssetFactory : public QObject
{
    Q_OBJECT
public:
    explicit AssetFactory(AssetKind kind) : m_kind(kind) {}
    AssetKind kind() const { return m_kind; }

    // Builds or updates the asset from that existing file; completion runs
    // once, at once or later.
    virtual void createAsset(const QString& path, std::function<void()> completion) = 0;
    // The file was not found; the default only completes.
    virtual void createMissingAsset(const QString& path, std::function<void()> completion);
    // True when a file exists for path, which may be replaced by the file
    // actually found. By default locateShaderFile: the file itself, else a
    // file of its name in the program's shader folders, the open project's
    // "MediaFiles" folder, the user's shader library and the project's
    // folder.
    virtual bool resolvePath(QString& path) const;

private:
    AssetKind m_kind;
};

struct MissingAsset
{
    AssetKind kind = InvalidAssetKind;
    QString path;
};

// An object that asks for files: it keeps, per requested path, the
// factories that asked for it and, for the paths not found, what is
// missing. GUI thread.
class AssetController
{
public:
    using MissingTable = std::unordered_map<QString, MissingAsset>;

    AssetController();
    virtual ~AssetController();
    AssetController(const AssetController&) = delete;
    AssetController& operator=(const AssetController&) = delete;

    // done(true) when the file was found (perhaps at a substitute path),
    // done(false) when it is missing.
    void createAssetFromFile(const QString& path, std::shared_ptr<AssetFactory> factory,
                             std::function<void(bool)> done);
    // The factories that asked for oldPath make their objects from newPath;
    // done runs once they all have (at once when none asked).
    void relocateAsset(const QString& oldPath, const QString& newPath, std::function<void()> done);
    bool hasRequested(const QString& path) const { return m_factories.count(path) != 0; }
    void clearTables();

    const MissingTable& missingAssets() const { return m_missing; }
    AssetControllerID controllerId() const { return m_id; }

private:
    AssetControllerID m_id;
    MissingTable m_missing;
    std::unordered_map<QString, std::vector<std::shared_ptr<AssetFactory>>> m_factories;
};

// One kind of file: its name and the suffixes (lower case) that name it.
struct AssetKindDescriptor
{
    AssetKind kind;
    const char* name;
    QStringList extensions;
    // The patterns of the locate dialog, when not every extension's.
    QStringList filterExtensions;
};
const std::vector<AssetKindDescriptor>& assetKindDescriptors();

QString mediaFilesFolderPath(const QString& folder);
bool isResourcePath(const QString& path);
bool isMissingPath(const QString& path);
// Whether path lies inside folder (both made absolute and clean; a sibling
// that merely starts with the same letters does not).
bool isPathInside(const QString& path, const QString& folder);
bool nameTaken(const QString& name, const QStringList& names);
// base, or the first of base without its " (n)" ending, "base (1)",
// "base (2)"... whose name with suffix is not among names.
QString uniqueBaseName(const QString& base, const QStringList& names, const QString& suffix,
                       const QString& pattern);

// The project whose loads the manager follows and whose edits it marks. The
// project manager is one: it reads every model, and the models register
// with this manager, so the manager knows the project only as this. It is
// implemented by a QObject, whose end the manager watches.
class AssetProject
{
public:
    // The absolute path of the project file; empty for a project never saved.
    virtual QString currentProjectPath() const = 0;
    virtual void markModified() = 0;
    // Runs started as each project load begins and loaded once it is done,
    // while context lives.
    virtual void followLoads(QObject* context, std::function<void()> started, std::function<void()> loaded) = 0;

protected:
    ~AssetProject() = default;
};

class AssetManager : public SingletonController<AssetManager>
{
    Q_OBJECT
public:
    using CopyTable = std::unordered_map<QString, QString>;

    explicit AssetManager(AssetProject* projects);
    ~AssetManager() override;

    // Under the asset list's lock, from any thread.
    AssetID registerAsset(Asset* asset);
    void unregisterAsset(AssetID id);
    // GUI thread.
    AssetControllerID registerController(AssetController* controller);
    void unregisterController(AssetControllerID id);

    void relocateAsset(const QString& oldPath, const QString& newPath, std::function<void()> done);
    // The operator's file dialog for a missing file, then the relocation.
    void locateMissingFile(const QString& path);
    QString relocateDefaultDir() const { return m_relocateDefaultDir; }

    static QString assetKindName(int kind);
    static AssetKind assetKindFromPath(const QString& path);
    static QString nameFilterForKinds(const std::vector<int>& kinds);
    // A file dialog's filter for one kind: "Video (*.mp4 ... *.ogg)".
    static QString fileDialogFilter(int kind);

    // The folder of the open project, where moved files are looked for:
    // the one the project manager last set, else the folder of its current
    // project.
    QString projectFolder() const;
    static void setProjectFolder(const QString& folder);

    // Copies the collectable files into the "MediaFiles" folder beside the
    // project file, off the GUI thread, with the collect dialog's progress.
    // done (GUI thread): true when the job ran to its end (files that could
    // not be copied are logged and left out), false when it was cancelled
    // or the folder could not be made.
    void collectAssets(const QString& projectFilePath, std::function<void(bool)> done);
    bool createMediaFilesFolder(const QString& projectFolder);
    void abortCollect();
    // From collectAssets until its completion has run.
    bool isCollecting() const;

    // The files a collection takes: loaded, of a valid kind, outside the
    // program's folder; each once.
    std::set<QString> collectableAssetPaths() const;
    int countCollectableAssets() const;
    qint64 sizeOfCollectableAssets() const;
    // The pairs a collection into that project's folder would copy now.
    CopyTable filesToCollect(const QString& projectFilePath) const;
    int countFilesToCollect(const QString& projectFilePath) const;
    qint64 sizeOfFilesToCollect(const QString& projectFilePath) const;

    // The path a project file stores for path: its copy in a "MediaFiles"
    // folder once collected since the last load, else path. Any thread;
    // path itself when there is no manager.
    static QString pathToSave(const QString& path);
    QString collectedCopy(const QString& source) const;

    FileCopier* fileCopier() const { return m_copier.get(); }
    // The manager's dialogs are views: the window hands down how to show
    // and make them. Without one, the request leaves a log line and nothing
    // opens.
    struct Dialogs
    {
        // Shows the files the last load did not find; an empty table clears
        // the list and shows nothing.
        std::function<void(const AssetController::MissingTable& missing)> showMissingAssets;
        // Makes the modal dialog shown while a collect copies the files.
        std::function<QDialog*(QWidget* parent)> makeCollectDialog;
    };
    void setDialogs(Dialogs dialogs);
    // Made on first use, with the main window as parent; null without one.
    QDialog* collectDialog() const;

signals:
    void collectStarted(uint count);
    void collectEnded();
    void beginToCopyAsset(QString path);

private slots:
    void onStartLoadingAProject();
    void onProjectLoaded();
    void onFilesCopyStarted(uint numberOfFiles);
    void onFilesCopyAborted(QString danglingFilepath);
    void onFilesCopyEnded();

private:
    void listFilesToCollect(const QString& mediaFolder,
                            const std::function<void(const QString&, const QString&)>& onPair) const;
    void closeCollectDialog();

    Quill::OpaqueList<AssetID, Asset*> m_assets;
    Quill::OpaqueList<AssetControllerID, AssetController*> m_controllers;
    CopyTable m_collected;
    std::unique_ptr<FileCopier> m_copier;
    mutable RankedMutex m_assetsMutex{LockRank::AssetList};
    mutable RankedMutex m_collectedMutex{LockRank::CollectedFiles};
    QString m_relocateDefaultDir;
    AssetProject* m_projects = nullptr;
    // Whether m_projects still lives.
    QPointer<QObject> m_projectsAlive;
    // Owned by the main window, its parent.
    mutable QPointer<QDialog> m_collectDialog;
    Dialogs m_dialogs;
    std::function<void(bool)> m_collectDone;
    bool m_collectCancelled = false;
};

} // namespace OV2
