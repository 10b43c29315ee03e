#pragma once

// The part of the rotation effect's settings that the geometry reads to bound
// a shape turned by the effect.

namespace OV2 {

struct RotationEffectSettings
{
    bool useCustomCenter = false;
    float frequency = 0.0f; // turns per second
    float phase = 0.0f;     // turns
    bool aroundX = false;
    bool aroundY = false;
    bool aroundZ = false;
};

} // namespace OV2
