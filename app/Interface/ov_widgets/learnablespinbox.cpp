/*
 * Reports the box's whole-number changes to MIDI and OSC, and receives controller values through
 * the same registration as the other float controls.
 */
#include "app/Interface/ov_widgets/learnablespinbox.h"

#include "app/Interface/ov_widgets/learnablefloatregistration.h"

namespace OV2 {

LearnableSpinBox::LearnableSpinBox(QWidget* parent) : OV_CustomSpinBox(parent)
{
    // The integer signal is used, with the value cast to float so that it can be placed between
    // the bounds in force now.
    connect(this, &OV_CustomSpinBox::valueChanged_int, this, [this](int value) {
        const float low = minimum();
        const float high = maximum();
        feedback(learnableValue(learnable(OV2::LearnProtocol::Midi), float(value), low, high),
                 learnableValue(learnable(OV2::LearnProtocol::OSC), float(value), low, high));
    });
}

std::unique_ptr<RangedSettings> LearnableSpinBox::rangedSettings() const
{
    return std::make_unique<RangedSettings>(minimum(), maximum(), 0);
}

std::function<void(float)> LearnableSpinBox::setLearnableName(const QString& command, bool withOscAddress)
{
    return registerLearnableFloatControl(this, this, command, withOscAddress, [this](float v) { setValue(v); });
}

} // namespace OV2
