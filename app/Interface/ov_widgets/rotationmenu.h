#pragma once

// The "Rotation" sub-menu of the canvas menu: turns the selected unlocked
// shapes of the edited map by a fixed angle, one undo step each time.

#include <QAction>
#include <QMenu>

class RotationMenu : public QMenu
{
public:
    RotationMenu(const QString& title, QWidget* parent);

    // Degrees to the radians handed to the layers controller, in double
    // precision then as float (+45 gives 0.7853982).
    static float radians(int degrees);

private:
    QAction m_plus45;
    QAction m_minus45;
    QAction m_plus90;
    QAction m_minus90;
    QAction m_plus180;
};
