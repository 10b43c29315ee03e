#pragma once

// The life of the project the operator works on: which file is open, whether
// it has unsaved changes, which version wrote it, and the project commands
// (new, open, open recent, save, save as) with their questions.
//
// A project file (".ov") is one XML document, root "Orvane2-project-file",
// whose blocks are read and written through the table of projectBlocks();
// the manager reads and writes the "infos" block (the writer's version)
// itself. A load first reads the whole file and checks its root and its
// required blocks, and only then clears the current project and hands each
// block, one stage after the other, to its reader. A saved project lives in
// a project folder of its own: the file, the marker ".ovproject" holding
// the project's name, "MediaFiles" and the folder icon.

#include "app/SaveLoad/assetmanager.h"
#include "app/SaveLoad/projectfilewriter.h"
#include "app/SaveLoad/recoverycopy.h"
#include "app/SaveLoad/version.h"
#include "app/projectcommands.h"
#include "src/geometry/maps/mappingblueprint.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QXmlGet;

namespace OV2 {

struct ProjectBlock;

// base when it is not among names; otherwise the first free one of the stem
// of base followed by suffixPattern ("%1" = 1, 2, ...), the stem being base
// without a suffix of that pattern ("New Project - 3" gives "New Project").
QString uniqueNameInList(const QStringList& names, const QString& base, const QString& suffixPattern);

// What the project manager tells the window title and the start-up beyond
// its load and save signals: the unsaved-changes mark, and a load that did
// not complete. The manager owns one; its thread.
class ProjectNotifier : public QObject
{
    Q_OBJECT
signals:
    // The unsaved-changes mark was set or cleared, once per change.
    void modifiedChanged(bool modified);
    // A file could not be loaded (the operator has been told why).
    void projectLoadingFailed(const QString& path, const QString& reason);
};

class ProjectManager : public QObject, public AssetProject, public ProjectCommands
{
    Q_OBJECT
public:
    // What the manager asks of the rest of the program. Each empty member
    // takes its default, which works on the main window.
    struct Services
    {
        // Empties the project, with the default grid, sequence and map when
        // asked, and calls done once.
        std::function<void(bool withDefaultContent, std::function<void()> done)> clearProject;
        std::function<void(bool enabled)> setRenderingEnabled;
        // The modal open and save dialogs: the chosen path, or empty.
        std::function<QString(const QString& caption, const QString& folder, const QString& filter)> chooseFileToOpen;
        std::function<QString(const QString& caption, const QString& folder, const QString& defaultName)>
            chooseFileToSave;
        // The busy spinner: shown (true) while a project opens or a new one
        // is made, hidden (false) when it is there or before the load's
        // error message. None by default.
        std::function<void(bool busy)> showBusy;
        // Ends the running tutorial, if any: a new project or another file
        // comes. None by default.
        std::function<void()> endTutorial;
        // Once a project is open or a new one made: the heap its build freed
        // goes back to the system. By default, once the render thread is at
        // rest (releaseFreedHeapAtRest).
        std::function<void()> releaseFreedHeap;
    };

    static constexpr const char* rootTag = "Orvane2-project-file";
    // The name of the file that marks a project folder, after the extension.
    static constexpr const char* markerSuffix = "project";
    static constexpr const char* iconFileName = "orvane_project.ico";
    // A stage whose service has not finished after this long fails the load.
    static constexpr int defaultStageTimeoutMs = 120000;

    // Files of the program's blocks (projectBlocks()).
    explicit ProjectManager(QObject* parent = nullptr);
    // Files of the given blocks, which must outlive the manager.
    explicit ProjectManager(const std::vector<ProjectBlock>& blocks, QObject* parent = nullptr);
    ~ProjectManager() override;

    void setServices(Services services);
    void setStageTimeout(int ms) { m_stageTimeoutMs = ms; }

    // ---- state

    bool isLoading() const { return m_loading; }
    // Marks the project modified, unless a project is being loaded or the
    // main window is closing. Safe from any thread: the flag and the
    // window's mark are set on the GUI thread.
    void markModified() override;
    bool isModified() const { return m_modified.load(); }
    // The reports of the modified mark and of a failed load.
    ProjectNotifier* notifier() { return &m_notifier; }
    // Sets or clears the modified mark at once (GUI thread).
    void setModified(bool modified);
    void setUnmodified() { setModified(false); }
    // The absolute path of the project file; empty for a project never saved
    // or after a failed load.
    QString currentProjectPath() const override { return m_currentProjectPath; }
    void followLoads(QObject* context, std::function<void()> started, std::function<void()> loaded) override;
    // The version of the last loaded file ("infos"); 0.0.0 for a file
    // without one.
    Version version() const { return m_version; }
    // The file's name without its extension, and with it; empty without a file.
    QString projectName() const;
    QString projectFileName() const;

    // ---- opening

    // True when there is nothing to lose or the operator confirms the
    // question titled `title`; false when the operator cancels.
    bool confirmUnsavedModifications(const QString& title);
    // Opens the project at path once the main window is initialised; done
    // runs after a successful load only. Asks nothing: interactive callers
    // ask confirmUnsavedModifications first.
    void openProject(const QString& path, std::function<void()> done);
    // The Open command: the question, the file dialog, the open.
    void openExistingProject() override;
    // The Open Recent command: the question, then the open.
    void openRecentProject(const QString& path) override;
    // The tutorial's start: the question titled "Get Started with <product>",
    // then the template `fileName` of the program's tutorials folder, which
    // never enters the recent projects; a new project (asked for again) when
    // that template is not installed. False when the operator cancels.
    bool openTutorialProject(const QString& fileName);
    // The staged load. A call while a load runs is ignored (logged).
    void loadProject(const QString& path, bool addToRecentProjects, std::function<void()> done);

    // ---- recovery of unsaved changes

    // From now on, every edit reaches this run's recovery copy under root
    // within the copy's delay, and a save, a load or a new project discards
    // it.
    void enableRecoveryCopy(const QString& root = RecoveryCopy::defaultRoot());
    RecoveryCopy* recoveryCopy() const { return m_recovery.get(); }
    // The run ends without a save: the unsaved changes go to the recovery
    // copy before this returns. False when there were none to keep.
    bool keepUnsavedChanges();
    // Opens the copy an earlier run left behind as the project it was made
    // from (its file, or a project never saved), with its changes unsaved;
    // the earlier run's copy goes once this run's own copy holds them.
    void openRecoveredProject(const RecoveryCopy::LeftBehind& slot, std::function<void()> done);
    // At start-up: the newest copy an earlier run left behind, offered in a
    // question ("Recover" opens it, "Discard" removes it; closed unanswered,
    // it is offered again at the next start). True when one was offered.
    bool offerRecoveryLeftBehind();
    // The question's text for a copy of originalPath (empty: never saved).
    static QString recoveryQuestionText(const QString& originalPath, const QDateTime& written);

    // The file's document bytes in either form: plain XML, or the legacy
    // enciphered and compressed form (tried only for bytes that do not start
    // with "<"). Empty with the reason when it cannot be read.
    static QByteArray readProjectFileBytes(const QString& path, QString* error);
    // readProjectFileBytes, parsed, its root and its required blocks checked;
    // null with the reason when it is not a loadable project file.
    std::shared_ptr<QXmlGet> openProjectFile(const QString& path, QString* error) const;

    // The maps of another project file (identifiers left 0), for the map
    // import; none, with the message, when it is not a project file.
    std::vector<MappingBlueprint> readMapsFromProjectFile(const QString& path);

    // ---- saving

    // The save decision: the Save As dialog for a project never saved, the
    // move into a project folder for a file outside one, then the file is
    // written on the writer thread. done(true) once it is on disk, done(false)
    // at once when the save is cancelled or once the write failed; a failed
    // write is shown and the project stays modified.
    void saveProject(std::function<void(bool)> done);
    void saveBeforeExit(std::function<void(bool)> done) { saveProject(std::move(done)); }
    // The Save As command: the dialog, the folder, the file.
    void saveProjectAs(std::function<void(bool)> done);
    // The document of the current project: "infos", then every block.
    QByteArray projectFileBytes() const;
    // Writes the current project to path through a temporary file renamed
    // over it; on success it becomes the project's file, unmodified unless
    // it was edited after the document was taken. The document is taken
    // now (GUI thread); the file is written and synced on the writer
    // thread, after the writes asked before. done runs on the GUI thread
    // with the outcome, and the reason of a failure.
    void writeProjectFileLater(const QString& path, std::function<void(bool ok, const QString& error)> done);
    // writeProjectFileLater, waited for.
    bool writeProjectFile(const QString& path, QString* error = nullptr);
    // A write asked for has not told its outcome yet.
    bool isWriting() const { return m_writer.isBusy(); }
    // Waits for the writes asked for and tells their outcome before it
    // returns: a load, a new project, the question about unsaved changes and
    // the end of the run come after them.
    void waitForPendingWrites() { m_writer.waitForWrites(); }

    // The Save As dialog: the path of the project file inside its prepared
    // project folder, or empty when cancelled or when the folder cannot be
    // made.
    QString runSaveAsDialog();
    // Where a path chosen in the Save As dialog puts the project: its folder
    // and its name (a name typed inside a project folder makes a sibling
    // folder, never a nested one).
    static void resolveSaveAsSelection(const QString& selection, QString* folder, QString* name);
    // The "Move && Save" question for a file outside a project folder; true
    // when the file is (now) in one. `declined`, when given, tells whether
    // the operator closed the question (its close button or Escape)
    // instead of answering it.
    bool askMoveIntoProjectFolder(bool* declined = nullptr);
    // The question of the first save of the session: "Save only" or
    // "Collect && Save" (true). Asked once, and never again once its
    // "Don't show this again" was ticked; false when not asked.
    bool askOnceCollectOrSave();

    // ---- project folders, usable on any path

    static bool isInProjectFolder(const QString& path);
    static QString projectMarkerPath(const QString& folder);
    static bool createProjectFolder(const QString& folder, const QString& name);
    static bool writeProjectMarker(const QString& folder, const QString& name);
    static bool setProjectFolderIcon(const QString& folder);
    static QString freeSiblingFolderPath(const QString& filePath);

public slots:
    void newProject(bool askUser = true) override;
    // The "Collect Media Files & Save..." command: the question naming the
    // files to copy, the project file settled as a save would (the Save As
    // dialog, the move into a project folder), the copy into its
    // "MediaFiles" folder, then the file written with the copies' paths.
    void collectAndSaveProject();
    // The Save command: the first time, the collect-or-save question.
    void askUserOneTimeToChooseBetweenCollectAndSaveOrSave();
    // The Save As command: the same question, then the Save As dialog; a
    // project saved under a new name ends a running tutorial.
    void askUserOneTimeToChooseBetweenCollectAndSaveOrSaveAs();

signals:
    // A load or a new project begins; the project is about to be emptied.
    void projectLoadingStarted();
    // A load or a new project is complete.
    void projectLoaded();
    void projectSaved();

private:
    struct Load;
    struct Stage
    {
        QString name;
        std::function<void(std::function<void(bool)> done)> run;
    };

    const std::vector<ProjectBlock>& blocks() const { return *m_blocks; }
    void clearProject(bool withDefaultContent, std::function<void()> done);
    // Shows or hides the busy spinner through the service, once per change.
    void setBusy(bool busy);
    void setRenderingEnabled(bool enabled);
    void releaseFreedHeap();
    bool isRenderingEnabled() const;
    std::vector<Stage> stages(const std::shared_ptr<QXmlGet>& reader);
    void runStage(const std::shared_ptr<Load>& load, std::size_t index);
    void finishLoad(const std::shared_ptr<Load>& load);
    void onLoadingFailed(const QString& path, const QString& reason, bool cleared);
    void failCurrentLoad(const QString& reason);
    void showIncompatibleProjectWarning(const QString& reason);
    void loadInfos(QXmlGet& reader);
    // Writes path, showing a failure; done(ok) once the outcome is known.
    void writeAndReport(const QString& path, std::function<void(bool)> done);
    void onProjectFileWritten(const QString& path, quint64 editsBefore, const ProjectFileWriter::Result& result,
                              const std::function<void(bool, const QString&)>& done);
    void setProjectPath(const QString& path);
    // Reads readPath; the loaded project's file is projectPath, or readPath
    // itself when none is given.
    void startLoad(const QString& readPath, std::optional<QString> projectPath, bool addToRecentProjects,
                   std::function<void()> done);
    bool takeRecoverySnapshot(RecoveryCopy::Snapshot& snapshot) const;
    // Sets the modified flag and the window's mark now (GUI thread).
    void applyModifiedMark();
    // One message for the load naming the records its loaders left out.
    void reportLeftOutRecords();
    static QString leftOutRecordsText(const QStringList& leftOut);

    const std::vector<ProjectBlock>* m_blocks;
    Services m_services;
    bool m_busy = false;
    std::atomic<bool> m_loading{false};
    // The collect-or-save question was asked (or suppressed) this session.
    bool m_askedOnceCollectOrSave = false;
    std::atomic<bool> m_modified{false};
    ProjectNotifier m_notifier;
    // Counts the times the project was set unmodified.
    std::atomic<quint64> m_unmodifiedGeneration{0};
    // Counts the edits marked (markModified), from any thread: a write whose
    // document was taken before the last edit leaves the project modified.
    std::atomic<quint64> m_editCount{0};
    QString m_currentProjectPath;
    Version m_version;
    std::shared_ptr<Load> m_load;
    QTimer m_stageWatchdog;
    int m_stageTimeoutMs = defaultStageTimeoutMs;
    std::unique_ptr<RecoveryCopy> m_recovery;
    // Last: destroyed first, once the destructor has told its writes.
    ProjectFileWriter m_writer;
};

} // namespace OV2
