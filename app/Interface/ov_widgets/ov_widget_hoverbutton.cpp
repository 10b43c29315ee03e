#include "app/Interface/ov_widgets/ov_widget_hoverbutton.h"

OV_Widget_HoverButton::OV_Widget_HoverButton(QWidget* parent) : QPushButton(parent) {}

void OV_Widget_HoverButton::enterEvent(QEvent* event)
{
    QPushButton::enterEvent(event);
    emit hovered(this);
}

void OV_Widget_HoverButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    emit left();
}

void OV_Widget_HoverButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The button's own release first: its clicked and released come before.
    QPushButton::mouseReleaseEvent(event);
    emit releasedInternal(this);
}
