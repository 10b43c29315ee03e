#pragma once

// Ear-clipping triangulation of one simple polygon ring (no holes), either
// winding, with 32-bit indices. Collinear and repeated points are skipped
// (they bound no area); a ring without area gives no triangle.
// Self-intersecting rings still give a triangle list, but it cannot match an
// area that does not exist. Any finite coordinates are taken; a ring with a
// non-finite one gives nothing.

#include "src/core/base/coordinates.h"

#include <cstdint>
#include <vector>

namespace OV2 {

class Triangulator
{
public:
    // The largest polygon sample ring of a curve (32,767 anchors of two
    // samples each); curves bound their anchors by it.
    static constexpr std::size_t maxPoints = 65535;
    // The largest ring taken at all (the work arrays use int indices); a
    // larger one is reported and gives nothing.
    static constexpr std::size_t maxRingPoints = std::size_t(1) << 26;

    // Index triples into ring, each triangle wound like the ring. Empty when
    // the ring has fewer than 3 points, no area, a non-finite coordinate, or
    // more than maxRingPoints.
    static std::vector<std::uint32_t> triangulate(const std::vector<Coordinates>& ring);
};

} // namespace OV2
