/*
 * Sends the box's value changes out as MIDI and OSC feedback, and takes controller values in
 * through the shared float registration, whose last step calls setValue.
 */
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"

#include "app/Interface/ov_widgets/learnablefloatregistration.h"

namespace OV2 {

LearnableDoubleSpinBox::LearnableDoubleSpinBox(QWidget* parent) : OV_CustomSpinBox(parent)
{
    // The bounds are read at the moment of the change, so feedback follows a range set after
    // construction.
    connect(this, &OV_CustomSpinBox::valueChanged, this, [this](float value) {
        const float low = minimum();
        const float high = maximum();
        feedback(learnableValue(learnable(OV2::LearnProtocol::Midi), value, low, high), learnableValue(learnable(OV2::LearnProtocol::OSC), value, low, high));
    });
}

std::unique_ptr<RangedSettings> LearnableDoubleSpinBox::rangedSettings() const
{
    return std::make_unique<RangedSettings>(minimum(), maximum(), decimals());
}

std::function<void(float)> LearnableDoubleSpinBox::setLearnableName(const QString& command, bool withOscAddress)
{
    return registerLearnableFloatControl(this, this, command, withOscAddress, [this](float v) { setValue(v); });
}

} // namespace OV2
