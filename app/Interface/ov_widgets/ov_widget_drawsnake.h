#pragma once

// "Draw path": one checkable button that starts ("Start drawing") and ends
// ("Validate path") the drawing of a snake's path; toggled reports each
// switch. The owner switches the canvas in and out of path drawing.

#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

class QPushButton;

class OV_Widget_drawSnake : public OV_EffectSubGroupProperties
{
    Q_OBJECT
public:
    explicit OV_Widget_drawSnake(QWidget* parent = nullptr);

    bool isDrawing() const;
    // Ends the drawing, as a click on "Validate path" would.
    void reset() override;

    QPushButton* button() const { return m_button; }

signals:
    void toggled(bool b);

public slots:
    // Starts (true) or ends the drawing; reported when it changes.
    void setToggled(bool b);
    // True ends the drawing; false does nothing.
    void uncheckDrawSnakeButton(bool b);

private:
    void showState(bool drawing);

    QPushButton* m_button = nullptr;
};
