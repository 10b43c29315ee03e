/*
 * Writes the given width as the button's caption, digits only, without a unit.
 */
#include "app/Interface/ov_widgets/ov_widget_buttondisplaywidth.h"

OV_Widget_ButtonDisplayWidth::OV_Widget_ButtonDisplayWidth(QWidget* parent) : QPushButton(parent) {}

void OV_Widget_ButtonDisplayWidth::setValue(int width)
{
    setText(QString::number(width));
}
