#pragma once

// A preset target for the presets library's tests: every operation answers
// at once and changes nothing, and every preset fits it.

#include "app/presets/presettarget.h"

namespace OV2::test {

class IdlePresetTarget : public PresetTarget
{
public:
    void randomize(bool, Done done) override { done(); }
    void applyPreset(Preset*, bool, Done done) override { done(); }
    void saveCurrentState() override {}
    void restoreSavedState(Done done) override { done(); }
    void resetToDefaults(bool, Done done) override { done(); }
    bool isCompatibleWithPreset(const Preset&) const override { return true; }
};

} // namespace OV2::test
