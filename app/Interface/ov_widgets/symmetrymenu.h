#pragma once

// The "Symmetry" sub-menu of the canvas menu: mirrors the selection of the
// edited map towards a side (0 up, 1 right, 2 down, 3 left), one undo step.
// Its Ctrl+Shift+arrow keys act wherever the actions are also added to a
// visible widget (the canvas adds them to itself).

#include <QAction>
#include <QMenu>

namespace OV2 {

class SymmetryMenu : public QMenu
{
public:
    SymmetryMenu(const QString& title, QWidget* parent);

private:
    QAction m_up;
    QAction m_down;
    QAction m_left;
    QAction m_right;
};

} // namespace OV2
