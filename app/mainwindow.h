#pragma once

// The application's one main window and composition root. It owns the GL
// manager and the project manager, asks for confirmation before quitting and
// records the clean end of the run when its close is accepted.

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class MainWindow;
class OV_SourcesBinPanel;
class OV_CanvasDrawWidget;
class OV_BackgroundSettings;
class QDialog;
class QLabel;
class QScreen;
class QHBoxLayout;
class QDockWidget;
class QFrame;
class QPushButton;
class QToolBar;
class OV_MainMenu;
class OV_Stats;
class OV_CustomButton;
class OV_customButtonGroup;
class QVBoxLayout;

namespace OV2 {
class DialogChoicePresenter;
class LearnableRegistration;
class EffectsRenderSide;
class RateYourExperienceController;
class MappingManager;
class UndoRedoStack;
class TimelineBackend;
class GLManager;
class AbletonLink;
class SequenceDisplayer;
class PostshaderListBackend;
class SequenceDisplayerPrivate;
class ProjectManager;
class AudioAnalysis;
class AudioEngine;
class VideoSoundOutput;
class DeckLinkManager;
class MediaController;
class BackgroundController;
class OutputProjections;
class OutputSetupDialog;
class UpdateChecker;
class ProjectionManager;
class MainWindowDialogs;
class LeftPanel;
class QmlWidget;
class EffectsPanelArea;
class MasterShadersPanel;
class WindowServices;

// Qt post-routine: deletes the main window, then every controller of the
// fabric, last created first.
void applicationPostRoutine();
// The updater's shutdown request: closes the main window without asking.
// Any thread; the close runs on the GUI thread.
void onUpdaterShutdownRequest();
// Opens the project at once when the window is initialised, else as soon as
// it becomes so.
void openProjectWhenMainWindowReady(MainWindow* window, const QString& path);
} // namespace OV2

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(QWidget* parent, int argc, char** argv);
    ~MainWindow() override;

    // The one main window; fails its check when none exists.
    static MainWindow* instance();
    // The one main window, or nullptr; never fails.
    static MainWindow* existing();

    // What the floors below the window ask of it, installed while the
    // window exists.
    OV2::WindowServices* services() const;

    bool isInitialized() const { return m_isInitialized; }
    bool isClosing() const { return m_closing.load(); }
    bool forceClose() const { return m_forceClose; }
    void setForceClose(bool on) { m_forceClose = on; }

    // Runs fun at once when initialised, else once when initialized() comes.
    void runWhenInitialized(std::function<void()> fun);

    // Empties the project: its bindings, undo history, sources, audio analysis, sequences
    // and maps; with withDefaultContent the default grid, a first sequence
    // and its map come back. done runs once, when all that is over.
    void clearProject(bool withDefaultContent, std::function<void()> done);

    OV2::GLManager* glManager() const { return m_glManager.get(); }
    // Every output of the show: projection windows and video cards.
    OV2::ProjectionManager* projectionManager() const { return m_projectionManager.get(); }
    // The playback engine: beat clock and displayed sequence.
    OV2::SequenceDisplayerPrivate* playbackEngine() const { return m_playbackEngine.get(); }
    OV2::AbletonLink* abletonLink() const { return m_abletonLink.get(); }
    OV2::TimelineBackend* timeline() const { return m_timeline.get(); }
    // Playback for QML and the menus: tempo, auto-pilot, network session.
    OV2::SequenceDisplayer* sequenceDisplayer() const { return m_sequenceDisplayer.get(); }
    // The post-shaders over every displayed sequence.
    OV2::PostshaderListBackend* masterShadersListBackend() const { return m_masterShaders.get(); }
    OV2::ProjectManager* projectManager() const { return m_projectManager.get(); }
    OV2::MappingManager* mappingManager() const { return m_mappingManager.get(); }
    OV2::UndoRedoStack* undoRedoStack() const { return m_undoRedoStack.get(); }
    OV2::MediaController* mediaController() const { return m_mediaController.get(); }
    OV2::AudioEngine* audioEngine() const { return m_audioEngine.get(); }
    OV2::AudioAnalysis* audioAnalysis() const { return m_audioAnalysis.get(); }
    OV_SourcesBinPanel* sourcesPanel() const { return m_sourcesPanel; }
    // The right-side panels' buttons; the group exists once the Group
    // Effects panel does (null before).
    OV_customButtonGroup* panelButtonGroup() const { return m_panelButtonGroup.get(); }
    // The Group Effects panel's area; null until the first sequence exists.
    OV2::EffectsPanelArea* effectsPanelArea() const { return m_effectsPanelArea; }
    OV_CanvasDrawWidget* canvas() const { return m_canvas; }
    // The layers and properties panels; null when headless.
    OV2::LeftPanel* leftPanel() const { return m_leftPanel; }
    // The canvas with the left panel before it.
    QHBoxLayout* horizontalCentralLayout() const { return m_horizontalCentralLayout; }
    // Under the canvas, holding the sequencer's view; null when headless.
    QDockWidget* bottomDock() const { return m_bottomDock; }
    // How long the input indicator stays lit after a message.
    static constexpr int midiBlinkMs = 300;
    // The left panel's width while the layers panel is reduced.
    static constexpr int reducedLeftPanelWidth = 69;
    static constexpr const char* sequencerSource = "qrc:/ui_qml/Sequencer/Sequencer.qml";
    OV2::BackgroundController* backgroundController() const { return m_backgroundController.get(); }
    // Made on first use, then reused.
    OV_BackgroundSettings* backgroundSettingsDialog();
    // The projections the output set-up opens; null until they exist.
    OV2::OutputProjections* outputProjections() const { return m_outputProjections.get(); }
    // The menu bar's menus and their actions.
    OV_MainMenu* mainMenu() const { return m_mainMenu; }
    // Made at the first "Setup..."; null before.
    OV2::OutputSetupDialog* outputSetupDialog() const;
    OV2::UpdateChecker* updateChecker() const { return m_updateChecker.get(); }
    // The usage figures of this run; sent at close only when allowed.
    OV_Stats* stats() const { return m_stats.get(); }

    bool isHomePageVisible() const;
    bool isQuitConfirmationShown() const;
    // The home page, preferences, quit question, shortcuts list and about box.
    OV2::MainWindowDialogs* dialogs() const { return m_dialogs; }
    // The callback handed to the updater for its shutdown requests (empty
    // until initSparkle()).
    std::function<void()> updaterShutdownCallback() const { return m_updaterShutdownCallback; }

public slots:
    // The canvas size: limited by the output set-up once GL runs, then
    // handed to the render side. A size of 0 or less is refused.
    void setRenderingResolution(int width, int height);
    // Unchecks the right dock's buttons: none of the right-side panels shows.
    void hideAllEffectsPanels();
    // Mirrors the canvas's selected shapes: 0 up, 1 right, 2 down, 3 left.
    void createSymmetry(int direction);
    // The canvas tool bar's shape, pen, magnet and cursor buttons disabled
    // (b true) while the canvas is in a mode that takes the shapes.
    void setHideButtonTop(bool b);
    // Exports are the File menu's entries; the window adds nothing.
    void exportProjAction();
    // The effect panels drop the child widgets they built.
    void effectPanelChange();
    // The Controls window shown, the tool bar's Controls button checked.
    void toggleMidiInterface();
    // The right-side panels give way, as hideAllEffectsPanels().
    void toggleKeyboardInterface();
    // Closes without the exit confirmation.
    void forceOrvaneClosing();
    // The title's prefix becomes the product name and version; the title
    // follows.
    void updateVersion();
    // Whether an output display is available; it starts enabled.
    void setProjectionState(bool state);
    // The quit question, as closing the window asks it.
    void openCloseDialog();
    // The log folder in the system's file browser.
    void openLogs();
    // The warning that a sequence holds no more groups, not modal; a
    // warning still shown gives way to the new one.
    void warningMaxGroups();
    // Sets up the updater. Linux has no updater library: it only records the
    // shutdown-request callback.
    void initSparkle();
    // Asks the update feed set in the settings for a newer version and says
    // what it found (or that no feed is set).
    void checkForUpdates();
    // Video, GIF or image files into the sources bin, which comes forward.
    void importMedia();
    void openHomePage(bool atStartup = false);
    void closeHomePage();
    // The keyboard shortcuts' window, not modal.
    void openShortcutsList();
    // The preferences dialog, modal.
    void openPreferences();
    // The sources bin alone on the right side, its button checked.
    void openSourcesBinPanel();
    // The input and output signal indicators, lit or not.
    void eventBlinkReceiveOFF();
    void eventBlinkReceiveON();
    void eventBlinkSendOFF();
    void eventBlinkSendON();
    // An empty dialog over the window, for trying out looks.
    void openDesignerTesting();
    // The panels' place takes the sources bin's width, widened or narrowed.
    void expandSourcesBinPanel(bool expand);
    // Shows or hides the bottom dock; nothing when headless.
    void setBottomDockWidgetVisible(bool visible);

private slots:
    // The tool bar's buttons, joined by their object names ("b_aim",
    // "midi_button", "projection_button") once the tool bar is built.
    // The cursor tool of the canvas on or off.
    void on_b_aim_clicked(bool checked);
    void on_midi_button_clicked();
    // Flips whether the output display is shown, when one is available.
    void changeDisplayProj();
    // The group-limit warning's button: the warning closes.
    void closeDialogChoice();
    void onMidiMessageTimeout();
    // The left panel narrows with the layers panel when it is reduced.
    void onLayersPanelReduced(bool reduced);
    // The sequencer folded to its bar, and back to the height it had.
    void onSequencerRequestMinimized();
    void onSequencerRequestExpanded();

public slots:
    // The exit question's Save: the project is saved, then the window closes;
    // a failed or cancelled save keeps it open.
    void onSaveProjectRequestedFromExit();
    // The background picture's dialog, modal, on the current settings.
    void openBackgroundSettings();
    // The tool bar's Output Setup toggle: on opens the assigned displays and
    // the set-up dialog (the right-side panels give way), off closes it.
    void on_projection_button_toggled(bool checked);

private slots:
    // A project opened or saved: the window is unmodified, its title names
    // the project.
    void onProjectLoaded();
    void onProjectSaved();

signals:
    // The effect panels drop the child widgets they built.
    void deleteChildWidgets();
    void initialized();
    void resized(QSize size);
    void moved(QPoint position);
    void aboutToBeDestroyed();
    // The window became the active one or stopped being it.
    void activatedChanged();
    // The window moved to another screen.
    void screenChanged();

public:
    // The satisfaction survey, as the user's own request.
    void openRatingDialog();
    // Opens the displays assigned in the output set-up, then shows its
    // dialog centred over the window.
    void openOutputSetup();
    // The output display state: available as last set, and enabled.
    bool isProjectionAvailable() const { return m_projectionAvailable; }
    bool isProjectionEnabled() const { return m_projectionEnabled; }

protected:
    // Activation and deactivation: activatedChanged() first, then the base.
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Rendering resolution, then the shared GL context on the render thread.
    void startRendering();

private:
    // clearProject once the bindings are gone.
    void clearProjectContent(bool withDefaultContent, std::function<void()> done);
    void openStartupProject(int argc, char** argv);
    // The project file's blocks read into and write from this window's
    // objects; the bindings' renames follow the version of the file.
    void installProjectBlockServices();
    // The product name, the project file's name and the modified mark.
    void updateTitle();
    // The figures known at close, then the row when sending is allowed.
    void sendStatistics();
    // The title's prefix before the project's name.
    const QString& titleBase() const { return m_titleBase; }
    // The three events of initialisation, in any order: the constructor
    // ended, the first sequence has its current group, OpenGL and the
    // output set-up are up. The last one initialises the window, once.
    void onInitialSequenceReady();
    void onGraphicsInitialized();
    bool canInitialize() const;
    void markInitialized();
    // Runs fun on this thread at once when the window is on the screen, else
    // after its first expose.
    void runWhenExposed(std::function<void()> fun);
    void createPlaybackEngine();
    void createFirstSequence();
    void createProjectionManager();
    void createSequenceDisplayer();
    void emitAboutToBeDestroyedOnce();
    void logScreens() const;
    void createSources();
    // The right dock's column of buttons and the panels' place beside it.
    void createRightDock();
    void createMasterShadersPanel();
    // The Group Effects panel, then the exclusive group of the right
    // dock's three buttons.
    void createEffectsPanels();
    void createIndicators(QToolBar* tools);
    // The tool bar's Output Setup toggle, before the master opacity, and its
    // Controls button, before the signal indicators.
    void createOutputAndControlsButtons(QToolBar* tools);
    void createBottomDock();
    void createSequencerView();
    // One MIDI message came in: the input indicator lights up.
    void onMidiMessage();
    // The output set-up, once the GL context runs.
    void createOutputSetup();

    // This window's side of WindowServices: each question goes to it, and
    // its signals come out as the services' own (app/mainwindowservices.cpp).
    static std::unique_ptr<OV2::WindowServices> makeServices(MainWindow& window);

    static MainWindow* s_instance;

    std::unique_ptr<OV2::WindowServices> m_services;
    std::unique_ptr<OV2::DialogChoicePresenter> m_messages;
    std::unique_ptr<OV2::LearnableRegistration> m_learnables;
    std::unique_ptr<OV2::ProjectManager> m_projectManager;
    std::unique_ptr<OV2::GLManager> m_glManager;
    std::unique_ptr<OV2::ProjectionManager> m_projectionManager;
    std::shared_ptr<OV2::EffectsRenderSide> m_effectsRenderSide;
    std::unique_ptr<OV2::AbletonLink> m_abletonLink;
    std::unique_ptr<OV2::SequenceDisplayerPrivate> m_playbackEngine;
    std::unique_ptr<OV2::TimelineBackend> m_timeline;
    std::unique_ptr<OV2::SequenceDisplayer> m_sequenceDisplayer;
    std::unique_ptr<OV2::PostshaderListBackend> m_masterShaders;
    std::unique_ptr<OV2::UndoRedoStack> m_undoRedoStack;
    std::unique_ptr<OV2::MappingManager> m_mappingManager;
    std::unique_ptr<OV2::DeckLinkManager> m_deckLinkManager;
    std::unique_ptr<OV2::AudioEngine> m_audioEngine;
    std::unique_ptr<OV2::VideoSoundOutput> m_videoSound;
    std::unique_ptr<OV2::AudioAnalysis> m_audioAnalysis;
    OV_SourcesBinPanel* m_sourcesPanel = nullptr;
    OV2::MasterShadersPanel* m_masterShadersPanel = nullptr;
    OV2::EffectsPanelArea* m_effectsPanelArea = nullptr;
    QDockWidget* m_rightDock = nullptr;
    OV_CustomButton* m_effectsButton = nullptr;
    OV_CustomButton* m_sourcesBinButton = nullptr;
    OV_CustomButton* m_masterShadersButton = nullptr;
    // widget_effectsPanel and its layout: the right-side panels, one shown.
    QWidget* m_effectsPanelWidget = nullptr;
    QVBoxLayout* m_effectsPanelLayout = nullptr;
    std::unique_ptr<OV_customButtonGroup> m_panelButtonGroup;
    std::unique_ptr<OV2::MediaController> m_mediaController;
    std::unique_ptr<OV2::OutputProjections> m_outputProjections;
    OV_MainMenu* m_mainMenu = nullptr;
    QPointer<OV2::OutputSetupDialog> m_outputSetupDialog;
    std::unique_ptr<OV2::UpdateChecker> m_updateChecker;
    std::unique_ptr<OV_Stats> m_stats;
    // Sends its reviews through m_stats: declared after it, so it goes first.
    std::unique_ptr<OV2::RateYourExperienceController> m_rateYourExperience;
    OV2::MainWindowDialogs* m_dialogs = nullptr;
    OV_CanvasDrawWidget* m_canvas = nullptr;
    QHBoxLayout* m_horizontalCentralLayout = nullptr;
    OV2::LeftPanel* m_leftPanel = nullptr;
    QDockWidget* m_bottomDock = nullptr;
    OV2::QmlWidget* m_sequencerWidget = nullptr;
    int m_sequencerDockHeight = 0;
    QPushButton* m_projectionButton = nullptr;
    QPushButton* m_midiButton = nullptr;
    QFrame* m_frameIndicators = nullptr;
    QPushButton* m_receiveBlink = nullptr;
    QPushButton* m_sendBlink = nullptr;
    // Input messages whose indicator time has not run out.
    int m_midiBlinkCounter = 0;
    std::unique_ptr<OV2::BackgroundController> m_backgroundController;
    OV_BackgroundSettings* m_backgroundSettings = nullptr;
    std::function<void()> m_updaterShutdownCallback;
    std::vector<std::function<void()>> m_deferredTasks;
    QString m_titleBase;
    // The group-limit warning while it is shown.
    QPointer<QDialog> m_dialogChoice;
    // The screen the window was last on, for screenChanged().
    QPointer<QScreen> m_lastScreen;
    bool m_projectionAvailable = false;
    bool m_projectionEnabled = true;
    bool m_isInitialized = false;
    // Read by the render side's rendering-mode source and closing check on
    // the "Graphics Thread" and the "Asio Thread".
    std::atomic<bool> m_constructing{true};
    std::atomic<bool> m_closing{false};
    bool m_forceClose = false;
    bool m_firstShowDone = false;
    bool m_aboutToBeDestroyedSent = false;
    // The close was accepted: the run ends properly once the teardown is over.
    bool m_closeAccepted = false;
};
