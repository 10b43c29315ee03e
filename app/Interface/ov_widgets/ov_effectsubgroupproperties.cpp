/*
 * Keeps a mouse wheel from changing a control by accident: eventFilter() asks isWheelForPanel()
 * about each event of the objects it is installed on and withholds the matching ones.
 */
#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QSlider>

OV_EffectSubGroupProperties::OV_EffectSubGroupProperties(QWidget* parent) : QWidget(parent) {}

bool OV_EffectSubGroupProperties::isWheelForPanel(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    if (qobject_cast<QSlider*>(watched))
        return true;
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && !widget->hasFocus() && (qobject_cast<QAbstractSpinBox*>(watched) || qobject_cast<QComboBox*>(watched));
}

bool OV_EffectSubGroupProperties::eventFilter(QObject* watched, QEvent* event)
{
    if (!isWheelForPanel(watched, event))
        return false;
    // Unaccepted, the event goes on to the parents: the panel scrolls.
    event->ignore();
    // True stops the event before the control sees it; ignore() alone would not.
    return true;
}
