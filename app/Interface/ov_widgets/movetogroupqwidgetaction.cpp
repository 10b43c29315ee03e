/*
 * Sends the selection to its group through the layers panel when chosen, and does nothing while no
 * panel is installed.
 */
#include "app/Interface/ov_widgets/movetogroupqwidgetaction.h"

#include "app/Groups/layerspanellink.h"
#include "app/Interface/ov_widgets/movetogroupactionwidget.h"

namespace OV2 {

MoveToGroupQWidgetAction::MoveToGroupQWidgetAction(const QString& name, const QColor& color, int groupId,
                                                   QObject* parent)
    : QWidgetAction(parent), m_name(name), m_color(color), m_groupId(groupId)
{
    connect(this, &QAction::triggered, this, [groupId] {
        if (LayersPanelLink* layers = LayersPanelLink::installed())
            layers->moveSelectionToGroup(uint(groupId));
    });
}

// Qt calls this for a menu that takes the action in; the widget belongs to the parent passed here.
QWidget* MoveToGroupQWidgetAction::createWidget(QWidget* parent)
{
    return new MoveToGroupActionWidget(m_name, m_color, this, parent);
}

} // namespace OV2
