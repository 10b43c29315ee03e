#pragma once

// The tool-bar button that puts a player on the canvas: dragged from the
// button onto the canvas, it makes a player where it drops; its list picks
// the player's width to height (1:1, 4:3, 16:9), sent to the canvas at once.

#include "app/Interface/ov_widgets/ov_customcheckabletoolbutton.h"

#include <QPointer>

class OV_CanvasDrawWidget;

namespace OV2 {

class AddPlayerButton : public OV_CustomCheckableToolButton
{
    Q_OBJECT

public:
    // Without a canvas, the main window's.
    explicit AddPlayerButton(QWidget* parent = nullptr, OV_CanvasDrawWidget* canvas = nullptr);

    // The ratio of the list's entry (1:1, 4:3, 16:9); 0 for another index.
    static float ratioOf(int index);

private slots:
    void onBasePressed();
    void onBaseHoveredChanged(bool hovered);
    void onBaseActivated(int);

private:
    OV_CanvasDrawWidget* canvas() const;

    QPointer<OV_CanvasDrawWidget> m_canvas;
    bool m_cursorPushed = false;
};

} // namespace OV2
