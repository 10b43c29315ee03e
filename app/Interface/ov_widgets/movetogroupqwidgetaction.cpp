#include "app/Interface/ov_widgets/movetogroupqwidgetaction.h"

#include "app/Interface/ov_widgets/movetogroupactionwidget.h"
#include "app/layers/sceneviewcontroller.h"

namespace OV2 {

MoveToGroupQWidgetAction::MoveToGroupQWidgetAction(const QString& name, const QColor& color, int groupId,
                                                   QObject* parent)
    : QWidgetAction(parent), m_name(name), m_color(color), m_groupId(groupId)
{
    connect(this, &QAction::triggered, this, [groupId] {
        if (SceneViewController::exists())
            SceneViewController::instance()->moveSelectionToGroup(uint(groupId));
    });
}

QWidget* MoveToGroupQWidgetAction::createWidget(QWidget* parent)
{
    return new MoveToGroupActionWidget(m_name, m_color, this, parent);
}

} // namespace OV2
