#pragma once

// The tool-bar button of the canvas's two drawing tools: "Draw Tool" (the
// point-to-point mode) and "Edit Tool" (the edit mode). A click switches the
// current tool on or off, picking a tool in the list turns it on; the button
// follows the canvas, checked while either mode is on, showing that mode.

#include "app/Interface/ov_widgets/ov_customcheckabletoolbutton.h"

#include <QPointer>

class OV_CanvasDrawWidget;

namespace OV2 {

class PenToolButton : public OV_CustomCheckableToolButton
{
    Q_OBJECT

public:
    // Without a canvas, the main window's once it is initialised.
    explicit PenToolButton(QWidget* parent = nullptr, OV_CanvasDrawWidget* canvas = nullptr);

signals:
    void drawToolClicked(bool checked);
    void editToolClicked(bool checked);

public slots:
    void updateUi();

private slots:
    void onBaseClicked(bool checked);
    void onBaseActivated(int index);

private:
    void follow(OV_CanvasDrawWidget* canvas);

    QPointer<OV_CanvasDrawWidget> m_canvas;
};

} // namespace OV2
