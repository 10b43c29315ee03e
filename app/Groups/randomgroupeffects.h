#pragma once

// Random effects for a group: a blueprint of the group's current sets with
// random values for the members an artist expects to vary, and a random
// choice of effects switched on. The blueprint is detached: no modulation
// source is made for it until it is applied to a group.

#include "app/Effects/animableeffectparameter.h"

#include <memory>

namespace OV2 {

class GroupEffectsBackend;
class GroupEffectsBlueprint;

namespace RandomizeFlags {
enum : int {
    Value = 0x1,
    Range = 0x2,
    Frequency = 0x4,
    TempoMultiplier = 0x8,
    Phase = 0x10,
    Invert = 0x20,
    AnimationType = 0x40,
    TimeMode = 0x80,
    InterSetPhaseFactor = 0x100,
    AudioTypes = 0x200,
    Standard = 0x4f,
};
}

// smallestShapeSize: the bounding-box diagonal of the smallest plain shape
// of the group's map (0 without a map); thicknesses stay below a fifth of it.
std::shared_ptr<GroupEffectsBlueprint> makeRandomGroupEffectsBlueprint(const GroupEffectsBackend& backend,
                                                                       float smallestShapeSize);

void randomizeAnimableParameter(AnimableEffectParameter& parameter, const AnyValue& value, const AnyValue& minimum,
                                const AnyValue& maximum, int flags);
void randomizeAnimableParameterInRange(AnimableEffectParameter& parameter, float p, float q,
                                       int flags = RandomizeFlags::Standard);
void randomizeAnimableParameterUpToSize(AnimableEffectParameter& parameter, float size);
void randomizeColorParameter(AnimableEffectParameter& parameter);

} // namespace OV2
