/*
 * Keeps a list of buttons it does not own and has a press on one uncheck the others. Buttons are
 * added first and connectButtons() runs afterwards: a button added later is not connected until it
 * runs again. The remembered button changes in updateGroup(), or becomes null when that button is
 * destroyed.
 */
#include "app/Interface/ov_widgets/ov_custombuttongroup.h"

#include <algorithm>

OV_customButtonGroup::OV_customButtonGroup() : QObject(nullptr) {}

void OV_customButtonGroup::addButton(QAbstractButton* button)
{
    if (!button)
        return;
    m_buttons.push_back(button);
    connect(button, &QObject::destroyed, this, [this, button] {
        const auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
        if (it != m_buttons.end())
            m_buttons.erase(it);
        if (m_current == button)
            m_current = nullptr;
    });
}

void OV_customButtonGroup::connectButtons()
{
    // Dropping the old connections first keeps the count at n * (n - 1): three buttons give six
    // however often this runs.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    for (QAbstractButton* pressed : m_buttons)
        for (QAbstractButton* other : m_buttons)
            if (pressed != other)
                m_connections.push_back(connect(pressed, &QAbstractButton::pressed, other, [other] {
                    other->setChecked(false);
                }));
}

void OV_customButtonGroup::uncheckAll()
{
    for (QAbstractButton* button : std::vector<QAbstractButton*>(m_buttons))
        button->setChecked(false);
}

void OV_customButtonGroup::updateGroup()
{
    // With several buttons checked, the last one added wins; with none, null stays.
    m_current = nullptr;
    for (QAbstractButton* button : m_buttons)
        if (button->isChecked())
            m_current = button;
}
