/*
 * Ties a two-mode tool button to the canvas in both directions. Toggling the button or picking a
 * mode switches the canvas's point-to-point or edit mode, and the canvas's state signals bring the
 * button's mode and check back in line. The mode index links the two: 0 is drawing, 1 is editing.
 * Until a canvas is followed, the slots leave all canvas modes alone.
 */
#include "app/Interface/ov_widgets/pentoolbutton.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/windowservices.h"

#include <QKeySequence>

namespace OV2 {

PenToolButton::PenToolButton(QWidget* parent, OV_CanvasDrawWidget* canvas) : OV_CustomCheckableToolButton(parent)
{
    setUseModeIcons(true);
    // The key sequences only supply text for the entries, in the platform's notation; no shortcut
    // is created here.
    const QString drawKeys = QKeySequence(Qt::CTRL + Qt::Key_F).toString(QKeySequence::NativeText);
    const QString editKeys = QKeySequence(Qt::CTRL + Qt::Key_E).toString(QKeySequence::NativeText);
    // The order of the addMode calls sets the indices that the slots below test.
    addMode({QStringLiteral("Draw Tool") + QString(12, QLatin1Char(' ')) + drawKeys,
             QStringLiteral(":/icones/tools/draw_78x68_v2.png"), QStringLiteral(":/icones/tools/draw_on_78x68_v2.png"),
             QStringLiteral(":/icones/tools/draw_B0B0B0_78x68_v2.png")});
    addMode({QStringLiteral("Edit Tool") + QString(14, QLatin1Char(' ')) + editKeys,
             QStringLiteral(":/icones/tools/edit_78x68_v2.png"), QStringLiteral(":/icones/tools/edit_on_78x68_v2.png"),
             QStringLiteral(":/icones/tools/edit_B0B0B0_78x68_v2.png")});
    connect(this, &OV_CustomCheckableToolButton::toggled, this, &PenToolButton::onBaseClicked);
    connect(this, &OV_CustomCheckableToolButton::activated, this, &PenToolButton::onBaseActivated);
    setCurrentIndex(0);
    if (canvas) {
        follow(canvas);
    } else if (OV2::WindowServices* window = OV2::WindowServices::existing()) {
        // The callback may run after the button is deleted, so it holds a guarded pointer, and it
        // asks for the window again instead of keeping it.
        QPointer<PenToolButton> self(this);
        window->runWhenInitialized([self] {
            if (OV2::WindowServices* w = OV2::WindowServices::existing(); self && w)
                self->follow(w->canvas());
        });
    }
}

void PenToolButton::follow(OV_CanvasDrawWidget* canvas)
{
    m_canvas = canvas;
    if (!canvas)
        return;
    connect(canvas, &OV_CanvasDrawWidget::pointToPointStateChanged, this, &PenToolButton::updateUi);
    connect(canvas, &OV_CanvasDrawWidget::editModeStateChanged, this, &PenToolButton::updateUi);
}

void PenToolButton::onBaseClicked(bool checked)
{
    if (!m_canvas)
        return;
    if (currentIndex() != 0)
        m_canvas->setModeEdit(checked);
    else
        m_canvas->setModePointToPoint(checked);
}

void PenToolButton::onBaseActivated(int)
{
    setChecked(true);
    if (!m_canvas)
        return;
    // Asked for explicitly, because going from one mode to the other on a checked button changes
    // no check, and toggled alone would not report it.
    if (currentIndex() != 0)
        m_canvas->setModeEdit(true);
    else
        m_canvas->setModePointToPoint(true);
}

void PenToolButton::updateUi()
{
    if (!m_canvas)
        return;
    if (m_canvas->isPointToPointMode()) {
        // The index is set before the check: a check that sends toggled reaches onBaseClicked,
        // which picks the canvas mode by the current index. The other way round, entering edit
        // mode could ask for drawing.
        setCurrentIndex(0);
        setChecked(true);
    } else if (m_canvas->isEditMode()) {
        setCurrentIndex(1);
        setChecked(true);
    } else {
        setChecked(false);
    }
}

} // namespace OV2
