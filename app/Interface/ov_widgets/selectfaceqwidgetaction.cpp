/*
 * Ties a menu entry to a shape in both directions. refresh() copies the shape's name and selection
 * into the action, while a toggle goes to the mapping manager under the identifiers stored at
 * construction. Each widget made for the entry passes hovering on to the highlighter.
 */
#include "app/Interface/ov_widgets/selectfaceqwidgetaction.h"

#include "app/Groups/abstractgroupobject.h"
#include "app/Groups/groupobject.h"
#include "app/Interface/ov_widgets/selectfaceactionwidget.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectview.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QGuiApplication>
#include <QMenu>
#include <QSignalBlocker>

namespace OV2 {

namespace {
// Null for a null object and for one that is not a view of a mapping shape.
const MappingGeoObject* shapeOf(const AbstractGroupObject* object)
{
    const auto* view = dynamic_cast<const MappingGeoObjectView*>(object);
    return view ? view->mappingGeoObject() : nullptr;
}
} // namespace

SelectFaceQWidgetAction::SelectFaceQWidgetAction(AbstractGroupObject* object, QMenu* menu)
    : QWidgetAction(menu), m_object(object)
{
    setCheckable(true);
    if (const MappingGeoObject* shape = shapeOf(object)) {
        m_mappingId = shape->mappingId();
        m_shapeId = shape->id();
    } else if (object) {
        // Here the mapping identifier keeps its default value, which makes onToggled() return
        // early.
        m_shapeId = object->shapeID();
    }
    connect(this, &QAction::toggled, this, &SelectFaceQWidgetAction::onToggled);
    refresh();
}

void SelectFaceQWidgetAction::refresh()
{
    const MappingGeoObject* shape = shapeOf(m_object);
    if (!shape)
        return;
    // Otherwise setChecked() would emit toggled, and onToggled() would change the selection it is
    // meant to mirror.
    const QSignalBlocker blocker(this);
    setText(shape->name());
    setChecked(shape->selected());
}

void SelectFaceQWidgetAction::onToggled(bool checked)
{
    // Through the manager by identifiers: the object may be gone.
    if (!MappingManager::exists() || m_mappingId == MappingID())
        return;
    // Clearing must come before selecting, or it would undo it. With A and B selected, a plain
    // click on C leaves C alone; with Ctrl held, all three are selected.
    if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
        MappingManager::instance()->setAllSelected(m_mappingId, false, true);
    MappingManager::instance()->setMappingGeoObjectSelected(m_mappingId, m_shapeId, checked);
}

QWidget* SelectFaceQWidgetAction::createWidget(QWidget* parent)
{
    auto* face = dynamic_cast<GroupObject*>(m_object);
    auto* widget = new SelectFaceActionWidget(face, this, parent);
    connect(widget, &CustomActionWidget::highlightedChanged, this, [this](bool on) {
        if (m_highlight)
            m_highlight(on);
    });
    return widget;
}

} // namespace OV2
