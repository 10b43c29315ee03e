#pragma once

// The program's spin box as a learnable control: controllers bind to it in
// learn mode, and its value changes go back to them on its range.

#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "src/interface/learnablecontrols.h"

#include <functional>

namespace OV2 {

class LearnableSpinBox : public OV_CustomSpinBox, public LearnableControl
{
public:
    explicit LearnableSpinBox(QWidget* parent = nullptr);
    // The box's minimum to maximum, without decimals.
    std::unique_ptr<RangedSettings> rangedSettings() const override;
    // Answers controllers under the command: a controller's 0..1 sets the
    // value on the box's range, as setValue does (not an edit).
    // Returns what a controller value (0..1) for the box runs.
    std::function<void(float)> setLearnableName(const QString& command, bool withOscAddress);
};

} // namespace OV2
