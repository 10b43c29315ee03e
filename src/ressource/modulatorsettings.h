#pragma once

// The settings of the modulators, the LFOs and the cyclic envelopes, one row
// each. The GL manager's door (GLManager::setModulatorSetting) posts a row's
// value to the render thread, where the ressource manager's door
// (RessourceManager::setModulatorSetting) hands it to the ressource of the
// row's kind: an unknown identifier does nothing, a ressource of another
// kind is refused with a logged "Dynamic cast error". Each row is a type
// here (modulatorsetting::LFOFrequency) that names it to the doors, and
// ModulatorSettingDoors gives both classes each row's named setter.
//
// Columns: the setting; its named setter; what the float value is (the
// named setter's parameter: hz, cycles, ms, a level or an end of the range);
// the ressource kind that takes it; the kind's call with that value. No row
// bounds its value: the kind takes any float (an LFO keeps its minimum at
// most its maximum).
#define OV2_MODULATOR_SETTINGS(X)                                                                            \
    X(LFOFrequency, setLFOFrequency, hz, LFO, setFrequency(hz))                                               \
    X(LFOMin, setLFOMin, value, LFO, setMin(value, false))                                                    \
    X(LFOMax, setLFOMax, value, LFO, setMax(value, false))                                                    \
    X(LFOPhaseOffset, setLFOPhaseOffset, cycles, LFO, setPhaseOffset(cycles))                                 \
    X(LFOInterSetPhaseFactor, setLFOInterSetPhaseFactor, cycles, LFO, setInterSetPhaseStep(cycles))           \
    X(CyclicEnveloppeAttack, setCyclicEnveloppeAttack, ms, CyclicEnveloppe, setAttack(ms))                    \
    X(CyclicEnveloppeDecay, setCyclicEnveloppeDecay, ms, CyclicEnveloppe, setDecay(ms))                       \
    X(CyclicEnveloppeSustain, setCyclicEnveloppeSustain, ms, CyclicEnveloppe, setSustain(ms))                 \
    X(CyclicEnveloppeRelease, setCyclicEnveloppeRelease, ms, CyclicEnveloppe, setRelease(ms))                 \
    X(CyclicEnveloppeSustainLevel, setCyclicEnveloppeSustainLevel, level, CyclicEnveloppe, setSustainLevel(level))

#include "src/core/base/ids.h"

namespace OV2 {

class CyclicEnveloppe;
class LFO;

namespace modulatorsetting {

// A row's kind and its call, which the ressource manager defines where the
// kinds are known.
#define OV2_MODULATOR_SETTING_ROW(Setting, setter, unit, Type, call)  \
    struct Setting                                                   \
    {                                                                \
        using Kind = Type;                                           \
        static void apply(Kind& kind, float unit);                   \
    };
OV2_MODULATOR_SETTINGS(OV2_MODULATOR_SETTING_ROW)
#undef OV2_MODULATOR_SETTING_ROW

} // namespace modulatorsetting

// The rows' named setters, in a class with the rows' one door
// setModulatorSetting<Setting>(id, value): setLFOFrequency(id, hz) is
// setModulatorSetting<modulatorsetting::LFOFrequency>(id, hz).
template<class Family>
class ModulatorSettingDoors
{
public:
#define OV2_MODULATOR_SETTING_DOOR(Setting, setter, unit, Kind, call)                              \
    void setter(RessourceID id, float unit)                                                        \
    {                                                                                              \
        family().template setModulatorSetting<modulatorsetting::Setting>(id, unit);                \
    }
    OV2_MODULATOR_SETTINGS(OV2_MODULATOR_SETTING_DOOR)
#undef OV2_MODULATOR_SETTING_DOOR

protected:
    ModulatorSettingDoors() = default;
    ~ModulatorSettingDoors() = default;

private:
    Family& family() { return static_cast<Family&>(*this); }
};

} // namespace OV2
