/*
 * Passes the parent to QPushButton, which owns the button through it.
 */
#include "app/Interface/ov_widgets/ov_custombutton.h"

OV_CustomButton::OV_CustomButton(QWidget* parent) : QPushButton(parent) {}
