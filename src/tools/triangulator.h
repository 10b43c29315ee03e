#pragma once

// Ear-clipping triangulation of one simple polygon ring (no holes), either
// winding. Indices are 16-bit, so a ring holds at most 65,535 points.
// Collinear and repeated points are skipped (they bound no area); a ring
// without area gives no triangle. Self-intersecting rings still give a
// triangle list, but it cannot match an area that does not exist.

#include "src/core/base/coordinates.h"

#include <cstdint>
#include <vector>

namespace OV2 {

class Triangulator
{
public:
    static constexpr std::size_t maxPoints = 65535;

    // Index triples into ring, each triangle wound like the ring. Empty when
    // the ring has fewer than 3 points, no area, or more than maxPoints.
    static std::vector<std::uint16_t> triangulate(const std::vector<Coordinates>& ring);
};

} // namespace OV2
