#pragma once

// A "Move to" entry's look: the target group's colour swatch and name.

#include "app/Interface/ov_widgets/customactionwidget.h"

namespace OV2 {

class MoveToGroupActionWidget : public CustomActionWidget
{
    Q_OBJECT

public:
    MoveToGroupActionWidget(const QString& text, const QColor& color, QAction* action, QWidget* parent);
};

} // namespace OV2
