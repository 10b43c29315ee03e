/*
 * Adds a frame in the group's colour on the left; the text and the action are handled by
 * CustomActionWidget.
 */
#include "app/Interface/ov_widgets/movetogroupactionwidget.h"

#include <QFrame>

namespace OV2 {

MoveToGroupActionWidget::MoveToGroupActionWidget(const QString& text, const QColor& color, QAction* action,
                                                 QWidget* parent)
    : CustomActionWidget(text, action, parent)
{
    addLeftWidget(createColorFrame(color, this));
}

} // namespace OV2
