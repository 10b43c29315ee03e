#pragma once

// Shared geometric functions: the rotation effect's matrix and the
// real-root solvers for cubic and quartic polynomials behind the nearest
// point search of Bezier segments.

#include "src/core/base/coordinates.h"
#include "src/geometry/rotationeffectsettings.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>


namespace OV2 {

// Marks a missing root in the solvers' results.
constexpr float missingRoot = 10000.0f;

// Rotation of the rotation effect at timeMs: M v = Rx(Ry(Rz(v))) for the
// enabled axes; only the fractional part of the turns counts.
glm::mat4 rotationEffectMatrix(const RotationEffectSettings& settings, double timeMs);

// Real roots of a x^3 + b x^2 + c x + d = 0; missing roots are missingRoot.
glm::vec3 solveCubic(float a, float b, float c, float d);
// Real roots of a x^4 + b x^3 + c x^2 + d x + e = 0; a missing pair comes
// back as missingRoot - b / (4 a).
glm::vec4 solveQuartic(float a, float b, float c, float d, float e);

// The polygon helpers (signed area, centroid, containment, rotatePoint,
// scalePoint) live with the geometric object base, src/geometry/geoobject.h.

// Whether the edge from 'from' to 'to' toggles the even-odd test of point
// (a crossing of the ray towards +x). Shared so that every even-odd test of
// the program counts crossings the same way.
inline bool edgeCrossesRay(const Coordinates& point, const Coordinates& from, const Coordinates& to)
{
    if ((point.y < to.y) == (point.y < from.y) || to.y == from.y)
        return false;
    return point.x < (from.x - to.x) * (point.y - to.y) / (from.y - to.y) + to.x;
}

} // namespace OV2
