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
#include <memory>

class MainWindow;
class QAction;
class QMenu;

namespace OV2 {
enum class WebLink;
class BackgroundController;
class OutputSetupBackend;
} // namespace OV2

class OV_MainMenu : public QObject
{
    Q_OBJECT
public:
    enum Menu { File, OpenRecent, Edit, Controls, Output, Fullscreen, View, Help, Tools, MenuCount };

    // parent: the main window, whose menu bar receives the menus.
    OV_MainMenu(OV2::BackgroundController* background, MainWindow* parent);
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

    MainWindow* m_window = nullptr;
    QPointer<OV2::BackgroundController> m_background;
    QPointer<OV2::OutputSetupBackend> m_setup;
    std::array<QMenu*, MenuCount> m_menus {};
    bool m_rememberedPreview = false;
    bool m_sharingRestored = false;
};
