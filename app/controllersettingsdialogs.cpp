/*
 * Adds a menu item whose trigger prefers the Controls window's page and otherwise reuses or makes
 * the window's own dialog.
 */
#include "app/controllersettingsdialogs.h"

#include "app/Binding/bindingsdialog.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QWidget>

namespace OV2 {

void addControllerSettingsAction(QMenu* menu, QWidget* window, GLManager* manager,
                                 const ControllerSettingsAction& entry)
{
    QAction* action = menu->addAction(QLatin1String(entry.names.menuText));
    action->setObjectName(QLatin1String(entry.names.actionName));
    const QString name = QLatin1String(entry.names.dialogName);
    // entry is captured by copy because the trigger comes after the caller's reference may be
    // gone.
    QObject::connect(action, &QAction::triggered, window, [window, manager, name, entry] {
        if (BindingsDialog* controls = bindingsDialog()) {
            controls->showSettings(entry.protocol);
            return;
        }
        // The lookup finds only a dialog that is a descendant of window and carries this object
        // name; otherwise each trigger would make another.
        QDialog* dialog = window->findChild<QDialog*>(name);
        if (!dialog)
            dialog = entry.make(manager, window);
        else
            entry.load(dialog);
        dialog->show();
        dialog->raise();
    });
}

} // namespace OV2
