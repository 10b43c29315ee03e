/*
 * Fills the menu from a small table that gives each action its arrow key and direction number.
 * Triggering an action passes the number to the installed layers link, and does nothing if there
 * is none.
 */
#include "app/Interface/ov_widgets/symmetrymenu.h"

#include "app/Groups/layerspanellink.h"

namespace OV2 {

SymmetryMenu::SymmetryMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent)
    , m_up(QStringLiteral("Mirror Up"), this)
    , m_down(QStringLiteral("Mirror Down"), this)
    , m_left(QStringLiteral("Mirror Left"), this)
    , m_right(QStringLiteral("Mirror Right"), this)
{
    struct Entry
    {
        QAction* action;
        int key;
        uint direction;
    };
    const Entry entries[] = {{&m_up, Qt::Key_Up, 0}, {&m_down, Qt::Key_Down, 2}, {&m_left, Qt::Key_Left, 3},
                             {&m_right, Qt::Key_Right, 1}};
    for (const Entry& e : entries) {
        // The modifier and key codes share no bits, so adding them combines them.
        e.action->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + e.key));
        // Copied by value, since the table is gone when the constructor returns.
        const uint direction = e.direction;
        connect(e.action, &QAction::triggered, this, [direction] {
            if (LayersPanelLink* layers = LayersPanelLink::installed())
                layers->createSymmetryFromSelection(direction);
        });
        addAction(e.action);
        // Separates the vertical pair from the horizontal one.
        if (e.action == &m_down)
            addSeparator();
    }
}

} // namespace OV2
