#pragma once

// One value edited with a slider and a spin box that follow each other: a
// phase offset (-50..50 on the slider, -0.5..0.5 in the box), a percentage
// or a duration in seconds. The value is the slider position; a drag or a
// typed value is one edit, in slider units.

#include "app/Interface/ov_widgets/controlsgroup.h"
#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

#include <memory>
#include <QStringList>

class QLabel;
class QSlider;

namespace OV2 {
class LearnableDoubleSpinBox;
class RessourceClient;
} // namespace OV2

class OV_Widget_Phase : public OV_EffectSubGroupProperties
{
    Q_OBJECT
public:
    explicit OV_Widget_Phase(QWidget* parent = nullptr);
    ~OV_Widget_Phase() override;

    // The box's value in slider units.
    int sliderPositionFromSpinBox() const;
    // Clamped into the slider's range; no edit.
    void setValue(int value);
    void setPercentRange();
    void setSecondsRange();
    void setLabel(const QString& label);
    // The box answers controllers under "<prefix> / Value" ("Value" alone).
    void setLearnableNames(const QString& prefix, bool withOscAddress);
    // The names setLearnableNames registers, in its order.
    static QStringList commandNames(const QString& prefix);

    std::list<int> values() override;
    void connectControls() override;
    void reset() override { setValue(0); }

    QSlider* slider() const { return m_slider; }
    OV2::LearnableDoubleSpinBox* spinBox() const { return m_box; }
    OV2::RessourceClient* ressourceClient() const { return m_client.get(); }

signals:
    void valueEdited(float oldValue, float newValue);

private slots:
    // Any new position of the slider or the box is a change of the editor.
    void onValueChange(int value);
    // A slider gesture is one edit, from the value at the press to the one
    // at the release.
    void onSimpleSliderPressed();
    void onSimpleSliderReleased();
    // Slider and box show the same phase without echoing each other.
    void updateSliderFromSpinBoxValue(double value);
    void updateSpinBoxFromSlidersValue(int value);
    void onSliderValueChanged(int value);
    void onSpinBoxValueChanged(double value);

private:
    int toSlider(float boxValue) const;

    QLabel* m_label = nullptr;
    QSlider* m_slider = nullptr;
    OV2::LearnableDoubleSpinBox* m_box = nullptr;
    float m_valueAtPress = 0.f;
    std::unique_ptr<OV2::RessourceClient> m_client;
};

namespace OV2 {
// Grouped phase editors share the slider position.
void describeControlsGroup(ControlsGroup<OV_Widget_Phase>& group, OV_Widget_Phase*);
} // namespace OV2
