#pragma once

// The files a project uses. Every object backed by a file is an Asset and
// every object that asks for files is an AssetController (app/assets.h);
// both are listed with the asset manager, the registry it installs while it
// lives. The manager reports the files a load did not find, relocates them
// to the files the operator locates and collects the project's media into
// the "MediaFiles" folder of its project folder.

#include "app/assets.h"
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

class FileCopier;

QString mediaFilesFolderPath(const QString& folder);
bool isMissingPath(const QString& path);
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

class AssetManager : public SingletonController<AssetManager>, public AssetRegistry
{
    Q_OBJECT
public:
    using CopyTable = std::unordered_map<QString, QString>;

    explicit AssetManager(AssetProject* projects);
    ~AssetManager() override;

    AssetID registerAsset(Asset* asset) override;
    void unregisterAsset(AssetID id) override;
    AssetControllerID registerController(AssetController* controller) override;
    void unregisterController(AssetControllerID id) override;
    QThread* assetsThread() const override { return thread(); }

    void relocateAsset(const QString& oldPath, const QString& newPath, std::function<void()> done);
    void locateMissingFile(const QString& path) override;
    QString relocateDefaultDir() const { return m_relocateDefaultDir; }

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
