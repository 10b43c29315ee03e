#pragma once

// Where a point lies against a closed polygon, the oracle the look tests
// hold the drawn pixels against.

#include "src/core/base/coordinates.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace OV2::test {

// Even-odd test of a point against a closed polygon.
inline bool insidePolygon(const std::vector<Coordinates>& polygon, float x, float y)
{
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Coordinates& a = polygon[i];
        const Coordinates& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// Distance from a point to a closed polygon's edges.
inline float polygonEdgeDistance(const std::vector<Coordinates>& polygon, float x, float y)
{
    float best = 1e9f;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Coordinates a = polygon[j], b = polygon[i];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
    return best;
}

} // namespace OV2::test
