/*
 * Offers three player proportions in a checkable tool button that also starts a drag when pressed.
 * Picking an entry turns its index into a ratio and sends it to the canvas, so the order of the
 * entries and the cases of ratioOf must agree.
 */
#include "app/Interface/ov_widgets/addplayerbutton.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Interface/ov_widgets/ov_dragablebutton.h"
#include "app/windowservices.h"

#include <QGuiApplication>

namespace OV2 {

AddPlayerButton::AddPlayerButton(QWidget* parent, OV_CanvasDrawWidget* canvas)
    : OV_CustomCheckableToolButton(parent), m_canvas(canvas)
{
    setCurrentItemIcon(QStringLiteral(":/icones/menus/tick_qt_win_FFFFFF_11x11.png"));
    setHighlightedCurrentItemIcon(QStringLiteral(":/icones/menus/tick_qt_win_232323_11x11.png"));
    setOtherItemIcon(QStringLiteral(":/icones/misc/vide_11x11.png"));
    connect(this, &OV_CustomCheckableToolButton::activated, this, &AddPlayerButton::onBaseActivated);
    connect(this, &OV_CustomCheckableToolButton::pressed, this, &AddPlayerButton::onBasePressed);
    connect(this, &OV_CustomCheckableToolButton::hoveredChanged, this, &AddPlayerButton::onBaseHoveredChanged);
    setPopupWidth(59);
    const QString image = QStringLiteral(":/icones/shapes_symbol/player_78x68_v4.png");
    for (const char* text : {"1:1", "4:3", "16:9"})
        addMode({QString::fromLatin1(text), image, image, image});
    // The canvas starts at 16:9 as well: nothing to send.
    setCurrentIndex(2);
}

// Width divided by height: 16:9 gives about 1.78. The 0 for an unknown index makes onBaseActivated
// send nothing.
float AddPlayerButton::ratioOf(int index)
{
    switch (index) {
    case 0: return 1.0f;
    case 1: return 4.0f / 3.0f;
    case 2: return 16.0f / 9.0f;
    default: return 0.0f;
    }
}

OV_CanvasDrawWidget* AddPlayerButton::canvas() const
{
    // The guarded pointer turns null when its canvas is destroyed, and the main window's is used
    // from then on. It is looked up at each call, so a window made after the button is found too.
    if (m_canvas)
        return m_canvas;
    OV2::WindowServices* window = OV2::WindowServices::existing();
    return window ? window->canvas() : nullptr;
}

void AddPlayerButton::onBaseActivated(int index)
{
    const float ratio = ratioOf(index);
    if (ratio > 0.0f)
        if (OV_CanvasDrawWidget* c = canvas())
            c->setPlayerAspectRatio(ratio);
}

void AddPlayerButton::onBaseHoveredChanged(bool hovered)
{
    // Override cursors form a stack, so a push needs its own restore. The flag keeps a repeated
    // hover report from pushing twice, or from popping a cursor that another widget pushed.
    if (hovered && !m_cursorPushed) {
        QGuiApplication::setOverrideCursor(Qt::OpenHandCursor);
        m_cursorPushed = true;
    } else if (!hovered && m_cursorPushed) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
}

void AddPlayerButton::onBasePressed() { OV_DragableButton::startDrag(this, QStringLiteral("player")); }

} // namespace OV2
