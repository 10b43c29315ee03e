/*
 * Creates the main window's helper dialogs, hooks their openers into the menus and carries out the
 * quit sequence. The home page, preferences, exit question and shortcuts list are built once and
 * shown again on demand, while the about box is rebuilt at each opening. The exit question only
 * reports the user's choice: its signals lead to quit() or saveThenQuit(), and the second reaches
 * quit() once the save succeeded. The dialogs and this object depend on the window, so they must
 * be gone before it is torn down.
 */
#include "app/Help/mainwindowdialogs.h"

#include "app/Help/ov_about.h"
#include "app/Help/ov_designertesting.h"
#include "app/Help/ov_exit.h"
#include "app/Help/ov_homepage.h"
#include "app/Help/ov_orvane.h"
#include "app/Help/ov_preferences.h"
#include "app/Help/ov_shortcutswindow.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/mainwindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace OV2 {

namespace {

// Goes to the middle of the main window, then back by half the dialog's size. A window at x 100,
// 1000 wide, with a dialog 352 wide gives 100 + 500 - 176 = 424. The dialog must have its final
// size by then.
QPoint centredOn(const QWidget& main, const QWidget& dialog)
{
    return {main.x() + main.width() / 2 - dialog.width() / 2, main.y() + main.height() / 2 - dialog.height() / 2};
}

QAction* addEntry(QMenu* menu, const QString& text, const char* name, const QKeySequence& keys)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    // An empty sequence leaves the action without a shortcut. The application context lets the
    // keys work while another of the program's windows is active, not only the one with the menu.
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    return action;
}

} // namespace

MainWindowDialogs::MainWindowDialogs(MainWindow& window) : QObject(&window), m_window(window)
{
    m_homePage = new OV_HomePage(&window);
    m_preferences = new OV_Preferences(&window, window.glManager());
    m_exit = new OV_Exit(&window);
    m_shortcuts = new OV_ShortcutsWindow(&window);
    connect(m_exit, &OV_Exit::sendQuit, this, &MainWindowDialogs::quit);
    connect(m_exit, &OV_Exit::sendSave, this, &MainWindowDialogs::saveThenQuit);
}

MainWindowDialogs::~MainWindowDialogs()
{
    // The window's teardown comes after: its dialogs go now, while what they
    // show still exists.
    delete m_about.data();
    // Deleting a QObject takes it off its parent's list, so the window does not delete these a
    // second time.
    delete m_shortcuts;
    delete m_exit;
    delete m_preferences;
    delete m_homePage;
}

OV_About* MainWindowDialogs::aboutDialog() const { return m_about.data(); }

void MainWindowDialogs::openHomePage()
{
    m_homePage->move(centredOn(m_window, *m_homePage));
    m_homePage->refreshAndShow();
    m_homePage->raise();
}

void MainWindowDialogs::closeHomePage() { m_homePage->close(); }

void MainWindowDialogs::openPreferences() { m_preferences->show(); }

void MainWindowDialogs::openShortcutsList() { m_shortcuts->show(); }

void MainWindowDialogs::aboutBox()
{
    // At most one about box exists: a hidden one from an earlier call is replaced. On the first
    // call the pointer is null and the delete does nothing.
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
    // The dialog is reused and keeps the wording of its last opening, so one of the two forms is
    // chosen each time before it is shown.
    if (m_window.isWindowModified())
        m_exit->setSaveQuestion();
    else
        m_exit->setQuitConfirmation();
    m_exit->setFocusPolicy(Qt::StrongFocus);
    m_exit->setModal(true);
    m_exit->move(centredOn(m_window, *m_exit));
    // show() returns at once; the answer arrives later through sendQuit or sendSave.
    m_exit->show();
}

void MainWindowDialogs::quit()
{
    m_exit->hide();
    m_window.forceOrvaneClosing();
}

void MainWindowDialogs::saveThenQuit()
{
    ProjectManager* projects = m_window.projectManager();
    // m_saving allows one save at a time: a second press on Save while the first still runs is
    // ignored.
    if (!projects || m_saving)
        return;
    m_saving = true;
    // The callback may come after this object is gone. It therefore holds a guarded pointer, which
    // turns null by itself, instead of a bare this.
    const QPointer<MainWindowDialogs> self(this);
    projects->saveBeforeExit([self](bool saved) {
        if (!self)
            return;
        // Cleared after a failed save too, so that the user can try again from the exit question,
        // which is still open.
        self->m_saving = false;
        // Only a project that is written lets the program end.
        if (saved)
            self->quit();
    });
}

void MainWindowDialogs::addMenuEntries(QMainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    // An entry the menu bar already has (by object name) is kept: when it is
    // waiting for its dialog (disabled) it is enabled and given its call,
    // else it is left as it is. Only missing entries are added.
    auto place = [bar](QMenu* menu, const QString& text, const char* name, const QKeySequence& keys,
                       QObject* context, std::function<void()> run) {
        // The search covers the whole menu bar, so an entry placed in another menu counts as
        // present. Calling addMenuEntries() again is harmless to the connections: the first call
        // enabled the entry, the second finds it enabled and returns.
        if (QAction* existing = bar->findChild<QAction*>(QString::fromLatin1(name))) {
            if (!existing->isEnabled()) {
                existing->setEnabled(true);
                existing->setToolTip(QString());
                QObject::connect(existing, &QAction::triggered, context, run);
            }
            return;
        }
        QObject::connect(addEntry(menu, text, name, keys), &QAction::triggered, context, run);
    };
    QMenu* file = bar->findChild<QMenu*>(QStringLiteral("menuFile"));
    QMenu* help = bar->findChild<QMenu*>(QStringLiteral("menuHelp"));
    if (!help) {
        help = bar->addMenu(QStringLiteral("Help"));
        help->setObjectName(QStringLiteral("menuHelp"));
    }
    // Without a File menu its entries go into Help, which exists by now in any case.
    if (!file)
        file = help;
    // Asked before place() runs, since afterwards the action would be found and the separator
    // never added.
    if (!bar->findChild<QAction*>(QStringLiteral("actionPreferences")))
        file->addSeparator();
    place(file, QStringLiteral("Preferences..."), "actionPreferences", QKeySequence(Qt::CTRL + Qt::Key_Comma), this,
          [this] { openPreferences(); });
    // Goes through the window's close() rather than quit(), so that the menu entry takes the same
    // way as closing the window.
    place(file, QStringLiteral("Quit %1").arg(productName()), "actionQuit", QKeySequence(Qt::CTRL + Qt::Key_Q), this,
          [this] { m_window.close(); });
    place(help, QStringLiteral("Welcome Window..."), "actionWelcomeWindow", QKeySequence(), this,
          [this] { m_window.openHomePage(false); });
    place(help, QStringLiteral("Keyboard Shortcuts List..."), "actionShortcutsList",
          QKeySequence(Qt::CTRL + Qt::Key_Slash), this, [this] { openShortcutsList(); });
    place(help, QStringLiteral("About %1...").arg(productName()), "actionAbout", QKeySequence(), this,
          [this] { aboutBox(); });
}

} // namespace OV2
