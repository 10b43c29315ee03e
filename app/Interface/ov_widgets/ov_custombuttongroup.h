#pragma once

// Checkable buttons of which a press on one unchecks all the others; the
// pressed one toggles as usual, so pressing the checked one leaves none
// checked. A destroyed button leaves the group.

#include <QAbstractButton>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <vector>

class OV_customButtonGroup : public QObject
{
    Q_OBJECT

public:
    OV_customButtonGroup();

    void addButton(QAbstractButton* button);
    // Each button's press unchecks every other one. Running it again (after
    // more buttons were added, say) makes the connections anew, never twice.
    void connectButtons();
    void uncheckAll();
    const std::vector<QAbstractButton*>& buttons() const { return m_buttons; }
    int connectionCount() const { return int(m_connections.size()); }

public slots:
    // Remembers the checked button, so that the group knows it when asked.
    void updateGroup();

public:
    QAbstractButton* current() const { return m_current; }

private:
    std::vector<QAbstractButton*> m_buttons;
    std::vector<QMetaObject::Connection> m_connections;
    QAbstractButton* m_current = nullptr;
};
