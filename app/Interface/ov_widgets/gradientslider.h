#pragma once

// The proportion slider of the gradient editor (0..100): a horizontal slider
// whose groove runs from the colour of the left swatch to that of the right
// one, restyled whenever either changes.

#include <QSlider>

class OV_Widget_ColorDisplay;

namespace OV2 {

class GradientSlider : public QSlider
{
    Q_OBJECT
public:
    // The swatches are not owned and must outlive the slider.
    GradientSlider(QWidget* parent, OV_Widget_ColorDisplay* left, OV_Widget_ColorDisplay* right);

private slots:
    void onColorsChanged();

private:
    OV_Widget_ColorDisplay* m_leftDisplay;
    OV_Widget_ColorDisplay* m_rightDisplay;
};

} // namespace OV2
