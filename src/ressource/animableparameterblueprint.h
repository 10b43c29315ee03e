#pragma once

// The stored animation settings of one animable parameter: what a record of
// a shape keeps of its centre point's X and Y so that the animation can be
// rebuilt on a copy, an undo or a loaded project.

#include "src/core/base/anyvalue.h"

namespace OV2 {

struct AnimableParameterBlueprint
{
    AnyValue value;
    AnyValue minValue;
    AnyValue maxValue;
    float frequency = 1.0f;
    float tempoMultiplier = 1.0f;
    float phase = 0.0f;
    // 0 = not animated.
    int animationType = 0;
    // Speed (free running) or tempo (follows the beat).
    int timeMode = 0;
    bool invert = false;
    float phaseFactorBetweenSets = 0.0f;
};

} // namespace OV2
