#pragma once

// The float spin box as a learnable control with its decimals: a bound
// controller lands on the box's range at the box's precision, and value
// changes go back to the controllers.

#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "src/interface/learnablecontrols.h"

#include <functional>

namespace OV2 {

class LearnableDoubleSpinBox : public OV_CustomSpinBox, public LearnableControl
{
public:
    explicit LearnableDoubleSpinBox(QWidget* parent = nullptr);
    // The box's minimum to maximum with its decimals.
    std::unique_ptr<RangedSettings> rangedSettings() const override;
    // Answers controllers under the command (as LearnableSpinBox does).
    // Returns what a controller value (0..1) for the box runs.
    std::function<void(float)> setLearnableName(const QString& command, bool withOscAddress);
};

} // namespace OV2
