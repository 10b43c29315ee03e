#include "app/Interface/ov_widgets/learnablespinbox.h"

namespace OV2 {

LearnableSpinBox::LearnableSpinBox(QWidget* parent) : OV_CustomSpinBox(parent)
{
    connect(this, &OV_CustomSpinBox::valueChanged_int, this, [this](int value) {
        const float low = float(minimum());
        const float high = float(maximum());
        feedback(learnableValue(midiLearnable(), float(value), low, high),
                 learnableValue(oscLearnable(), float(value), low, high));
    });
}

std::unique_ptr<RangedSettings> LearnableSpinBox::rangedSettings() const
{
    return std::make_unique<RangedSettings>(float(minimum()), float(maximum()), 0);
}

} // namespace OV2
