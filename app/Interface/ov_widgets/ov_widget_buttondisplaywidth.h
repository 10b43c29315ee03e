#pragma once

// A push button that shows a width, in pixels, as its text.

#include <QPushButton>

class OV_Widget_ButtonDisplayWidth : public QPushButton
{
    Q_OBJECT
public:
    explicit OV_Widget_ButtonDisplayWidth(QWidget* parent = nullptr);

public slots:
    // The width in decimal digits.
    void setValue(int width);
};
