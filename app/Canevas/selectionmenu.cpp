/*
 * Keeps a menu in step with the objects under the cursor, reusing entries where it can. Each time
 * the menu is shown, refresh() turns the mouse position into canvas coordinates, asks the edited
 * sequence for the objects there and passes them to refreshWith(). That drops entries whose object
 * is no longer listed, then refreshes, adds or removes an entry for each listed object.
 */
#include "app/Canevas/selectionmenu.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_glevent.h"
#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/Groups/abstractgroupobject.h"
#include "app/Groups/groupobject.h"
#include "app/Interface/ov_widgets/selectfaceqwidgetaction.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"

#include <QApplication>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

namespace OV2 {

SelectionMenu::SelectionMenu(OV_CanvasDrawWidget* canvas, QWidget* parent) : QMenu(parent), m_canvas(canvas)
{
    setTitle(QStringLiteral("Select"));
    setStyleSheet(menuStyleSheet());
}

SelectFaceQWidgetAction* SelectionMenu::makeEntry(AbstractGroupObject* object)
{
    auto* entry = new SelectFaceQWidgetAction(object, this);
    // Hovering the entry highlights its object on the canvas.
    const GroupObject* face = dynamic_cast<GroupObject*>(object);
    // The QPointer turns null when the canvas is destroyed, so a late hover does nothing. For an
    // object that is not a GroupObject, face is null.
    entry->setHighlighter([canvas = QPointer<OV_CanvasDrawWidget>(m_canvas), face](bool on) {
        if (canvas && canvas->glEvent())
            canvas->glEvent()->setHighlightedItem(face, on);
    });
    return entry;
}

void SelectionMenu::refresh()
{
    if (!SequenceManager::exists() || !m_canvas)
        return;
    const Coordinates at = m_canvas->widgetToCanvas(m_canvas->mousePosition());
    SequenceManager::instance()->applyOnEditedSequence(
        [&](SequenceBackend& sequence) { refreshWith(sequence.groupObjectsAt(at)); });
}

void SelectionMenu::refreshWith(const std::vector<AbstractGroupObject*>& objects)
{
    menuAction()->setVisible(!objects.empty());
    if (objects.empty()) {
        clear();
        return;
    }
    auto listed = [&](const AbstractGroupObject* object) {
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    };
    auto entryOf = [&](const AbstractGroupObject* object) -> SelectFaceQWidgetAction* {
        for (QAction* action : actions())
            if (auto* entry = qobject_cast<SelectFaceQWidgetAction*>(action); entry && entry->object() == object)
                return entry;
        return nullptr;
    };
    // actions() returns a copy of the list, so entries can be removed while it is walked.
    for (QAction* action : actions()) {
        auto* entry = qobject_cast<SelectFaceQWidgetAction*>(action);
        if (!entry || !listed(entry->object())) {
            removeAction(action);
            // removeAction() does not delete, so an action this menu owns is deleted here.
            if (action->parent() == this)
                delete action;
        }
    }
    for (AbstractGroupObject* object : objects) {
        SelectFaceQWidgetAction* entry = entryOf(object);
        if (object->visible) {
            if (entry)
                entry->refresh();
            else
                addAction(makeEntry(object));
        } else if (entry) {
            // A hidden object is still in the list, so the first pass left its entry in place.
            removeAction(entry);
            delete entry;
        }
    }
    // Lay the entries out again.
    QResizeEvent resize(QSize(1, 1), size());
    // sendEvent() delivers before it returns, so the event can live on the stack and adjustSize()
    // runs after the menu has handled it.
    QApplication::sendEvent(this, &resize);
    adjustSize();
}

void SelectionMenu::showEvent(QShowEvent* event)
{
    refresh();
    QMenu::showEvent(event);
}

} // namespace OV2
