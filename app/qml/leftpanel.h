#pragma once

// The main window's left column: the layers and properties panels in one QML
// view, always 263 pixels wide. Keys typed while no QML text field has the
// focus go to the canvas, so its shortcuts work with the pointer over the
// panel, except the layers view's own: Ctrl+Right shows the groups' MASKS
// and SHAPES sub-lists, Ctrl+Left hides them.

#include "app/qml/qmldialog.h"

namespace OV2 {

class LeftPanel : public QmlWidget
{
public:
    static constexpr const char* source = "qrc:/ui_qml/Panels/LeftPanel.qml";
    static constexpr int panelWidth = 263;

    explicit LeftPanel(QWidget* parent);

    // Whether the item with the active focus in the view edits text.
    bool textInputHasFocus() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // True when the event went to the canvas.
    bool forwardToCanvas(QKeyEvent* event);
    // Ctrl+Right or Ctrl+Left with no text field focused.
    bool isLayersViewKey(const QKeyEvent* event) const;
};

} // namespace OV2
