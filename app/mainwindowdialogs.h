#pragma once

// The dialogs the main window keeps for its whole life (home page,
// preferences, quit question, shortcuts list) and the ones it makes on
// request (about box, designer test dialog). The main window's slots and
// the menu's commands show them.

#include <QObject>
#include <QPointer>

#include <functional>

class OV_About;
class OV_DesignerTesting;
class OV_Exit;
class OV_HomePage;
class OV_Preferences;
class OV_ShortcutsWindow;
class QMainWindow;

namespace OV2 {

class GLManager;
class ProjectManager;

class MainWindowDialogs : public QObject
{
    Q_OBJECT
public:
    // window: the dialogs' parent, and the frame they are centred on. The
    // preferences push their flags into gl and the layers panel's
    // controller and edit the auto-reloader's schedule; the home page's
    // project commands go to projects, and the quit question waits for its
    // writes and saves through it. closeWindow closes the window without
    // asking again.
    // gl and projects outlive the dialogs.
    MainWindowDialogs(QMainWindow& window, GLManager* gl, ProjectManager* projects,
                      std::function<void()> closeWindow);
    ~MainWindowDialogs() override;

    // Built at its first opening: none before.
    OV_HomePage* homePage() const { return m_homePage; }
    bool isHomePageVisible() const;
    OV_Preferences* preferences() const { return m_preferences; }
    OV_Exit* exitDialog() const { return m_exit; }
    // Built at its first opening: none before.
    OV_ShortcutsWindow* shortcutsWindow() const { return m_shortcuts; }
    OV_About* aboutDialog() const;

    // Centred on the main window; the Recent tab rebuilt.
    void openHomePage();
    void closeHomePage();
    void openPreferences();
    void openShortcutsList();
    // A new about box each time; the one before is deleted.
    void aboutBox();
    void openDesignerTesting();
    // The save question with unsaved changes, else the quit confirmation,
    // modal and centred on the main window.
    void openCloseDialog();
    // Save, then quit once the save is done; a failed or cancelled save
    // keeps the program open.
    void saveThenQuit();

private:
    void quit();

    QMainWindow& m_window;
    ProjectManager* const m_projects;
    const std::function<void()> m_closeWindow;
    OV_HomePage* m_homePage = nullptr;
    OV_Preferences* m_preferences = nullptr;
    OV_Exit* m_exit = nullptr;
    OV_ShortcutsWindow* m_shortcuts = nullptr;
    QPointer<OV_About> m_about;
    bool m_saving = false;
};

} // namespace OV2
