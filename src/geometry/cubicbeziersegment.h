#pragma once

// One cubic Bezier segment: start anchor, its outgoing tangent, the end
// anchor's incoming tangent, end anchor. Evaluation, derivative, nearest
// point and control-hull tests for hit testing on the canvas.

#include "src/core/base/coordinates.h"

namespace OV2 {

struct CubicBezierSegment
{
    Coordinates p0{0.0f, 0.0f};
    Coordinates p1{0.0f, 0.0f};
    Coordinates p2{0.0f, 0.0f};
    Coordinates p3{0.0f, 0.0f};

    Coordinates pointAt(float t) const;
    // Tangents that sit on their anchor are nudged towards the other tangent
    // first, so the derivative has a usable direction at the ends.
    Coordinates derivativeAt(float t) const;
    // Nearest point of the segment (t in [0, 1]) to the query.
    Coordinates closestPoint(const Coordinates& query) const;
    // Whether the query lies inside the control polygon, whatever its winding.
    bool isInsideHull(const Coordinates& query) const;
    // Nearest point of the control polygon's outline.
    Coordinates closestHullPoint(const Coordinates& query) const;
};

} // namespace OV2
