#pragma once

// The colour swatch of the colour controls: a button showing its colour over
// a checkerboard, so that transparency shows. A press (any button) opens the
// shared colour picker beside it; each colour chosen there reaches the
// swatch at once (colorChanged), and the opening is bracketed by
// editingStarted and editingFinished so that its owner records one edit.

#include <QColor>
#include <QPushButton>

class OV_Widget_ColorDisplay : public QPushButton
{
    Q_OBJECT
public:
    explicit OV_Widget_ColorDisplay(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // A controller value 0..127: 0 white, 127 black, the hue circle between.
    void setColorFromControllerValue(int value);
    QWidget* colorPatch() const { return m_patch; }

public slots:
    // Does nothing when the colour is unchanged.
    void setColor(QColor color);
    void setColorSimpleSize();
    void setGradientSize();
    void setRandomSize();
    // Opaque, with random red, green and blue.
    void setARandomColor();
    void colorPickerIsClosed() {}

signals:
    void colorChanged();
    void editingStarted();
    void editingFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* m_patch = nullptr;
    QColor m_color;
};
