#pragma once

// The main window's menu bar: "&File", "&Edit", "&Controls", "&Output",
// "&View" and "&Help", then "Tools" for the commands whose panels are not in
// the window (tempo, auto-pilot, controller settings, audio analysis, shape
// edits, groups, presets). Every command is carried out elsewhere; the menu
// only routes it and keeps the checked and enabled states in step with the
// objects they mirror (canvas, undo history, projections, output set-up).
//
// Entries whose feature this build does not have stay in their place,
// disabled, with a tool tip that says why.

#include <QObject>
#include <QPointer>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

class OV_CanvasDrawWidget;
class OV_Stats;
class QAction;
class QMainWindow;
class QMenu;

namespace OV2 {
enum class WebLink;
class AudioAnalysis;
class BackgroundController;
class GLManager;
class OutputSetupBackend;
class ProjectManager;
class ProjectionManager;
class SequenceDisplayer;
class SequenceDisplayerPrivate;
class UndoRedoStack;
} // namespace OV2

class OV_MainMenu : public QObject
{
    Q_OBJECT
public:
    enum Menu { File, OpenRecent, Edit, Controls, Output, Fullscreen, View, Help, Tools, MenuCount };

    // The window's own commands, each run by one entry.
    enum class Command {
        ImportMedia,        // "Import Media..."
        Quit,               // "Quit %1": the quit question
        Preferences,        // "Preferences..."
        ShortcutsList,      // "Keyboard Shortcuts List..."
        ControlsSettings,   // "Controls Settings...": the Controls window
        ImageSettings,      // "Image Settings...": the background picture's dialog
        WelcomeWindow,      // "Welcome Window...": the home page
        About,              // "About %1...": a new about box
        CheckForUpdates,    // "Check for Updates..."
        OpenLogs,           // "Open Logs..."
        RateYourExperience, // "Rate your Experience..."
        OutputSetup,        // "Setup...", once the output set-up exists
        Count
    };

    // What the menu reaches of the window it sits on: the window itself,
    // the objects its entries drive (made before the menu, gone after it;
    // any may be null) and the window's commands. A command left empty
    // does nothing.
    struct Host
    {
        // Its menu bar receives the menus; the menu's dialogs open over it.
        QMainWindow* window = nullptr;
        OV2::BackgroundController* background = nullptr;
        OV2::ProjectManager* projects = nullptr;
        OV2::UndoRedoStack* undo = nullptr;
        OV_CanvasDrawWidget* canvas = nullptr;
        OV2::ProjectionManager* projections = nullptr;
        OV2::GLManager* gl = nullptr;
        OV2::SequenceDisplayerPrivate* playbackEngine = nullptr;
        OV2::SequenceDisplayer* sequenceDisplayer = nullptr;
        OV2::AudioAnalysis* audioAnalysis = nullptr;
        OV_Stats* stats = nullptr;
        std::array<std::function<void()>, std::size_t(Command::Count)> commands;

        void set(Command command, std::function<void()> run) { commands[std::size_t(command)] = std::move(run); }
        void run(Command command) const;
    };

    // The window's menu bar receives the menus; the window is the parent.
    explicit OV_MainMenu(Host host);
    ~OV_MainMenu() override;

    // Every action with its text, shortcut and connections.
    void setupActions();
    // The menus on the window's menu bar, in their order, filled.
    void setupMenus();
    // The output set-up exists (once OpenGL runs): "Setup...", "Identify
    // displays" and "Fullscreen" reach it from now on.
    void setOutputSetup(OV2::OutputSetupBackend* setup);

    QMenu* menu(Menu which) const { return m_menus[which]; }
    // An action of the menus by its object name, or null.
    QAction* action(const QString& objectName) const;

    // Rebuilt each time their menu opens.
    void rebuildRecentProjectsMenu();
    void rebuildFullscreenMenu();

    // The tool tip of an entry whose feature is not in this build.
    static QString unavailableText();

public slots:
    // Opens a new about box over the window, closing the one shown before.
    void aboutBox();
    void changeDisplayBackgroundMenu();
    void onDisplayBackgroundChanged(bool shouldDisplay);
    void updateProjMenu();
    void changeTextCursorMode(bool state);
    void changeTextMagnetMode(bool state);
    // Checks "Edit MIDI Assignments" or not.
    void changeMIDILearningState(bool checked);
    void changeCursorMode();
    void changeMagnetMode();
    void onPreviewOutputInCanvasToggled(bool on);
    void onDisplayAllCentersInCanvasToggled(bool on);
    void onShowGeometryInOutputToggled(bool checked);
    void onShowGeometryInCanvasToggled(bool checked);
    void onHighlightSelectionToggled(bool checked);
    void onZoomInTriggered();
    void onZoomOutTriggered();
    // The home page's user manual and forum pages.
    void openLinkTuto();
    void openLinkOSC();
    void openLinkForum();
    void openLinkWebsite();
    void openLinkResources();
    // The canvas sees a loss of the keyboard whenever a menu opens.
    void resetOpenGLKeyPressed();
    // Nothing: the settings are reset from the preferences and the start-up
    // options, not from the menu.
    void resetAllSettings();
    void onSpoutSyphonOutputToggled(bool checked);
    void onNdiOutputToggled(bool checked);

private slots:
    void setCloseOutputVisible(bool visible);
    void setOutputActionsState();
    void showTestCard(bool show);
    void onUndoRedoStackChanged();
    void updateOutputPreviewActionState();

private:
    struct EntrySpec;
    QAction* make(const EntrySpec& spec);
    void addHeader(QMenu* menu, const QString& text);
    void fillFile();
    void fillEdit();
    void fillControls();
    void fillView();
    void fillHelp();
    void fillTools();
    void createOutputActions();
    void restoreSharing();
    // The web page under that link's settings key, or nothing while none is
    // set.
    void openLink(OV2::WebLink link);

    const Host m_host;
    QPointer<OV2::BackgroundController> m_background;
    QPointer<OV2::OutputSetupBackend> m_setup;
    std::array<QMenu*, MenuCount> m_menus {};
    bool m_rememberedPreview = false;
    bool m_sharingRestored = false;
};
