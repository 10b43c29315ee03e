#pragma once

// A push button that names itself when the pointer comes over it and when
// a mouse button is released on it, and reports when the pointer leaves,
// so that one receiver can serve a row of such buttons.

#include <QPushButton>

class OV_Widget_HoverButton : public QPushButton
{
    Q_OBJECT
public:
    explicit OV_Widget_HoverButton(QWidget* parent = nullptr);

signals:
    void releasedInternal(OV_Widget_HoverButton* button);
    void hovered(OV_Widget_HoverButton* button);
    void left();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
