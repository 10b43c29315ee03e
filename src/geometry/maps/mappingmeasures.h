#pragma once

// Distances the map's editing operations agree on.

#include "src/core/base/coordinates.h"

#include <cmath>

namespace OV2 {
namespace mappingmeasures {

// A tangent within this distance of its vertex is inactive (a polygon corner).
constexpr float activeTangentDistance = 1e-4f;
// Points closer than this are welded after a load.
constexpr float weldDistance = 0.001f;

inline float distance(Coordinates a, Coordinates b)
{
    const Coordinates d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

} // namespace mappingmeasures
} // namespace OV2
