#pragma once

// Four corner points taken as a closed ring (0 -> 1 -> 2 -> 3 -> 0). Any four
// points make a quad: nothing requires it to be convex or non-degenerate.
// Used for the corners of boxes, of players and of the map's selection.

#include "src/core/base/coordinates.h"

#include <array>
#include <functional>

namespace OV2 {

struct Quad
{
    std::array<Coordinates, 4> points{};

    Coordinates& operator[](std::size_t i) { return points[i]; }
    const Coordinates& operator[](std::size_t i) const { return points[i]; }

    // Nearest point of the outline (never the query itself unless it lies on
    // the outline); on equal distances the earlier edge wins.
    Coordinates closestOutlinePoint(const Coordinates& query) const;

    // Replaces every corner by its image. An empty function throws
    // std::bad_function_call before any corner changes.
    void transform(const std::function<Coordinates(const Coordinates&)>& mapping);

    void translate(Coordinates displacement);
};

} // namespace OV2
