#include "app/mainwindowdialogs.h"

#include "app/Help/ov_about.h"
#include "app/Help/ov_designertesting.h"
#include "app/Help/ov_exit.h"
#include "app/Help/ov_homepage.h"
#include "app/Help/ov_orvane.h"
#include "app/Help/ov_preferences.h"
#include "app/Help/ov_shortcutswindow.h"
#include "app/SaveLoad/autoreloader.h"
#include "app/SaveLoad/projectmanager.h"

#include <QMainWindow>

#include <functional>

namespace OV2 {

namespace {

QPoint centredOn(const QWidget& main, const QWidget& dialog)
{
    return {main.x() + main.width() / 2 - dialog.width() / 2, main.y() + main.height() / 2 - dialog.height() / 2};
}


} // namespace

MainWindowDialogs::MainWindowDialogs(QMainWindow& window, GLManager* gl, ProjectManager* projects,
                                     std::function<void()> closeWindow)
    : QObject(&window), m_window(window), m_projects(projects), m_closeWindow(std::move(closeWindow))
{
    m_preferences = new OV_Preferences(&window, gl, AutoReloader::instance());
    m_exit = new OV_Exit(&window);
    // The answer's dialog goes first, then the window closes or saves.
    connect(m_exit, &OV_Exit::sendQuit, this, &MainWindowDialogs::quit);
    connect(m_exit, &OV_Exit::sendSave, this, &MainWindowDialogs::saveThenQuit);
}

MainWindowDialogs::~MainWindowDialogs()
{
    // The window's teardown comes after: its dialogs go now, while what they
    // show still exists.
    delete m_about.data();
    delete m_shortcuts;
    delete m_exit;
    delete m_preferences;
    delete m_homePage;
}

OV_About* MainWindowDialogs::aboutDialog() const { return m_about.data(); }

void MainWindowDialogs::openHomePage()
{
    // Its pages and their style sheet are made at its first opening: the
    // main window's first show neither builds nor polishes a dialog that may
    // never be opened.
    if (!m_homePage)
        m_homePage = new OV_HomePage(&m_window, m_projects);
    m_homePage->move(centredOn(m_window, *m_homePage));
    m_homePage->refreshAndShow();
    m_homePage->raise();
}

void MainWindowDialogs::closeHomePage()
{
    if (m_homePage)
        m_homePage->close();
}

bool MainWindowDialogs::isHomePageVisible() const { return m_homePage && m_homePage->isVisible(); }

void MainWindowDialogs::openPreferences() { m_preferences->show(); }

void MainWindowDialogs::openShortcutsList()
{
    // Its table of every shortcut takes tens of milliseconds to build: the
    // start does without it.
    if (!m_shortcuts)
        m_shortcuts = new OV_ShortcutsWindow(&m_window);
    m_shortcuts->show();
}

void MainWindowDialogs::aboutBox()
{
    delete m_about.data();
    m_about = new OV_About(&m_window);
    m_about->show();
}

void MainWindowDialogs::openDesignerTesting()
{
    auto* dialog = new OV_DesignerTesting(&m_window);
    dialog->show();
}

void MainWindowDialogs::openCloseDialog()
{
    // A save on its way decides whether there is anything left to save.
    if (m_projects)
        m_projects->waitForPendingWrites();
    if (m_window.isWindowModified())
        m_exit->setSaveQuestion();
    else
        m_exit->setQuitConfirmation();
    m_exit->setFocusPolicy(Qt::StrongFocus);
    m_exit->setModal(true);
    m_exit->move(centredOn(m_window, *m_exit));
    m_exit->show();
}

void MainWindowDialogs::quit()
{
    m_exit->hide();
    if (m_closeWindow)
        m_closeWindow();
}

void MainWindowDialogs::saveThenQuit()
{
    ProjectManager* projects = m_projects;
    if (!projects || m_saving)
        return;
    m_saving = true;
    const QPointer<MainWindowDialogs> self(this);
    projects->saveBeforeExit([self](bool saved) {
        if (!self)
            return;
        self->m_saving = false;
        // Only a project that is written lets the program end.
        if (saved)
            self->quit();
    });
}

} // namespace OV2
