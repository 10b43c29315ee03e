/*
 * Fills the menu with fixed-angle actions, each handing its angle in radians to the installed
 * layers link; with none installed, a click does nothing.
 */
#include "app/Interface/ov_widgets/rotationmenu.h"

#include "app/Groups/layerspanellink.h"

RotationMenu::RotationMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent)
    , m_plus45(QStringLiteral("Rotate +45°"), this)
    , m_minus45(QStringLiteral("Rotate -45°"), this)
    , m_plus90(QStringLiteral("Rotate +90°"), this)
    , m_minus90(QStringLiteral("Rotate -90°"), this)
    , m_plus180(QStringLiteral("Rotate +180°"), this)
{
    const std::pair<QAction*, int> entries[] = {
        {&m_plus180, 180}, {&m_plus90, 90}, {&m_plus45, 45}, {&m_minus45, -45}, {&m_minus90, -90}};
    for (const auto& [action, degrees] : entries) {
        // A lambda cannot capture a structured binding in C++17, hence the copy.
        const int angle = degrees;
        connect(action, &QAction::triggered, this, [angle] {
            if (OV2::LayersPanelLink* layers = OV2::LayersPanelLink::installed())
                layers->rotateSelection(radians(angle));
        });
        addAction(action);
    }
}

// Multiplies by pi / 180 and rounds once, at the end: -90 gives -1.5707964.
float RotationMenu::radians(int degrees) { return float(double(degrees) * 0.017453292519943295); }
