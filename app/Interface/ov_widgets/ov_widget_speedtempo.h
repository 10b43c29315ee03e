#pragma once

// A five-step slider, "Multiplier", choosing the tempo multiplier of an
// effect that follows the tempo: x4, x2, x1, /2 or /4 (x4 at the right
// end), with a read-out beside it. Every change of position emits
// valueChanged; a mouse gesture that ends on another multiplier is one
// valueEdited with the multipliers before and after.

#include "app/Interface/ov_widgets/controlsgroup.h"
#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

class QLabel;
class QSlider;

class OV_widget_speedtempo : public OV_EffectSubGroupProperties
{
    Q_OBJECT
public:
    explicit OV_widget_speedtempo(QWidget* parent = nullptr);

    // A multiplier of none of the five steps selects x1, with a warning.
    void setTempoMultiplier(float multiplier);
    float tempoMultiplier() const;
    // [the slider position]
    std::list<int> values() override;
    void connectControls() override;

    // " x 2", " x 1", " / 2"...
    static QString readOut(int position);

    QSlider* slider() const { return m_slider; }
    QLabel* readOutLabel() const { return m_valuePrint; }

signals:
    void valueEdited(float oldValue, float newValue);

private slots:
    // Shows the position's multiplier and reports the change.
    void on_horizontalSlider_valueChanged(int value);
    // A slider gesture is one edit, from the press to the release.
    void onSliderPressed();
    void onSliderReleased();
    // The multiplier of a slider position; 1 for a position of no step.
    static float valueToTempoMultiplier(int value);

private:

    QSlider* m_slider = nullptr;
    QLabel* m_valuePrint = nullptr;
    float m_currentMultiplier = 1.0f;
    float m_multiplierAtPress = 1.0f;
};

namespace OV2 {
// Grouped sliders share the multiplier.
void describeControlsGroup(ControlsGroup<OV_widget_speedtempo>& group, OV_widget_speedtempo*);
} // namespace OV2
