/*
 * Builds the File menu, puts it in front of the window's other menus and connects its commands to
 * the project manager. The recent projects submenu is filled from the settings once at the start
 * and again whenever it is about to show, while the export entries come from addExportActions.
 */
#include "app/filemenu.h"

#include "app/Help/ov_helperfunction.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/exports/exportactions.h"
#include "app/settings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace OV2 {

namespace {

QAction* addCommand(QMenu* menu, const QString& text, const char* name, const QKeySequence& keys)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    // An empty key sequence leaves the command without a shortcut, as for "Collect Media Files".
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        // Also while a panel or a dock has the focus.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    return action;
}

// The recent projects, newest first, rebuilt each time the menu opens.
void fillRecentMenu(QMenu* recent, ProjectManager* projects)
{
    // Clearing also deletes the old entries the submenu owns, and their connections with them;
    // without it the list would grow at each opening.
    recent->clear();
    const QStringList paths = currentSettings().store().value(QStringLiteral("recentProjects")).toStringList();
    // The entries' connections are bound to the submenu, not to the manager, so an entry can
    // outlive the manager; the QPointer then reads null and the click does nothing.
    QPointer<ProjectManager> manager(projects);
    for (const QString& path : paths) {
        QAction* entry = recent->addAction(QDir::toNativeSeparators(path));
        // A project whose file is gone stays listed but greyed out. The test is made when the list
        // is filled.
        entry->setEnabled(QFileInfo(path).isFile());
        QObject::connect(entry, &QAction::triggered, recent, [manager, path] {
            if (manager)
                manager->openRecentProject(path);
        });
    }
    if (paths.isEmpty())
        recent->addAction(QStringLiteral("No Recent Project"))->setEnabled(false);
}

} // namespace

QMenu* addFileMenu(QMainWindow& window, ProjectManager& projects)
{
    QMenuBar* bar = window.menuBar();
    // The bar is the parent because insertMenu does not take ownership of the menu.
    auto* menu = new QMenu(QStringLiteral("File"), bar);
    menu->setObjectName(QStringLiteral("menuFile"));
    const QList<QAction*> existing = bar->actions();
    // A null position appends, which covers a bar that has no menus yet.
    bar->insertMenu(existing.isEmpty() ? nullptr : existing.front(), menu);

    ProjectManager* manager = &projects;
    // With the manager as the connection's context, the command stops reaching it once it is
    // destroyed.
    QObject::connect(addCommand(menu, QStringLiteral("New"), "actionNewProject", QKeySequence(Qt::CTRL + Qt::Key_N)),
                     &QAction::triggered, manager, [manager] { manager->newProject(true); });
    QObject::connect(
        addCommand(menu, QStringLiteral("Open..."), "actionOpenProject", QKeySequence(Qt::CTRL + Qt::Key_O)),
        &QAction::triggered, manager, [manager] { manager->openExistingProject(); });
    QMenu* recent = menu->addMenu(QStringLiteral("Open Recent"));
    recent->setObjectName(QStringLiteral("menuOpenRecent"));
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, manager] { fillRecentMenu(recent, manager); });
    // This first fill gives the submenu its entries before it has ever been opened.
    fillRecentMenu(recent, manager);
    menu->addSeparator();
    QObject::connect(addCommand(menu, QStringLiteral("Save"), "actionSaveProject", QKeySequence(Qt::CTRL + Qt::Key_S)),
                     &QAction::triggered, manager, [manager] { manager->saveProject({}); });
    QObject::connect(addCommand(menu, QStringLiteral("Save As..."), "actionSaveProjectAs",
                                QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_S)),
                     &QAction::triggered, manager, [manager] { manager->saveProjectAs({}); });
    // The doubled ampersand shows as a single one; alone it would mark a mnemonic key.
    QObject::connect(addCommand(menu, QStringLiteral("Collect Media Files && Save..."), "actionCollectAndSaveProject",
                                QKeySequence()),
                     &QAction::triggered, manager, [manager] { manager->collectAndSaveProject(); });
    menu->addSeparator();
    addExportActions(menu);
    return menu;
}

} // namespace OV2
