/*
 * Gets its exclusivity from signal connections alone: each widget's clic() goes to uncheck() of
 * the others, so three exclusive widgets need 3 x 2 = 6 connections.
 */
#include "app/Interface/ov_widgets/ov_checkablewidget_group.h"

#include "app/Interface/ov_widgets/ov_checkablewidget.h"

void OV_CheckableWidget_Group::addWidget(OV_CheckableWidget* widget)
{
    if (!widget)
        return;
    m_widgets.push_back(widget);
    // Takes a dying widget off the list, so that later passes do not use its pointer.
    connect(widget, &QObject::destroyed, this, [this, widget] { m_widgets.remove(widget); });
    // Wires the pairs anew, which brings in the newcomer.
    setExclusif(m_exclusive);
}

void OV_CheckableWidget_Group::setExclusif(bool state)
{
    m_exclusive = state;
    for (OV_CheckableWidget* a : m_widgets)
        for (OV_CheckableWidget* b : m_widgets)
            if (a != b)
                disconnect(a, SIGNAL(clic()), b, SLOT(uncheck()));
    if (!state)
        return;
    for (OV_CheckableWidget* a : m_widgets)
        for (OV_CheckableWidget* b : m_widgets)
            if (a != b)
                connect(a, SIGNAL(clic()), b, SLOT(uncheck()));
}

int OV_CheckableWidget_Group::connectionCount() const
{
    int count = 0;
    for (OV_CheckableWidget* a : m_widgets)
        count += a->clicReceivers();
    return count;
}
