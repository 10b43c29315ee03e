/*
 * Grows an axis-aligned box point by point and derives its four corners from the two extremes. The
 * single-point extend changes only min and max, so corners stay stale until updateCorners runs;
 * the list extend, translate and rotatedBox run it themselves. rotatedBox reads corners, not the
 * extremes, so they must be current before it is called.
 */
#include "src/geometry/boundingbox.h"

#include "src/geometry/geomaths.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace OV2 {

namespace {

bool isFinite(const Coordinates& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

BoundingBox BoundingBox::startBox()
{
    BoundingBox box;
    const float big = std::numeric_limits<float>::max();
    box.min = Coordinates(big, big);
    box.max = Coordinates(-big, -big);
    return box;
}

BoundingBox BoundingBox::fromCoordinates(const std::vector<Coordinates>& points)
{
    // An empty list gives the zero-sized box at the origin, not the inverted start box.
    if (points.empty())
        return BoundingBox();
    BoundingBox box = startBox();
    box.extend(points);
    return box;
}

void BoundingBox::extend(const Coordinates& point)
{
    // One bad coordinate drops the whole point: (NaN, 5) does not widen y either.
    if (!isFinite(point))
        return;
    min = Coordinates(std::min(min.x, point.x), std::min(min.y, point.y));
    max = Coordinates(std::max(max.x, point.x), std::max(max.y, point.y));
}

void BoundingBox::extend(const std::vector<Coordinates>& points)
{
    for (const Coordinates& p : points)
        extend(p);
    updateCorners();
}

void BoundingBox::sanitize()
{
    if (!isFinite(min))
        min = Coordinates(-1.0f, -1.0f);
    if (!isFinite(max))
        max = Coordinates(1.0f, 1.0f);
}

void BoundingBox::updateCorners()
{
    sanitize();
    // Sorting here lets min and max be reversed: (3, 3) and (1, 1) still give corners from 1 to 3.
    const float x0 = std::min(min.x, max.x);
    const float x1 = std::max(min.x, max.x);
    const float y0 = std::min(min.y, max.y);
    const float y1 = std::max(min.y, max.y);
    corners[0] = Coordinates(x0, y1);
    corners[1] = Coordinates(x1, y1);
    corners[2] = Coordinates(x1, y0);
    corners[3] = Coordinates(x0, y0);
}

void BoundingBox::translate(const Coordinates& displacement)
{
    min += displacement;
    max += displacement;
    updateCorners();
}

BoundingBox BoundingBox::rotatedBox(const RotationEffectSettings& settings, const Coordinates& centre,
                                    double timeMs) const
{
    const glm::mat4 m = rotationEffectMatrix(settings, timeMs);
    BoundingBox box = startBox();
    for (const Coordinates& q : corners.points) {
        // The matrix acts on offsets from centre; z and w of the result are dropped.
        const Coordinates d = q - centre;
        const glm::vec4 turned = m * glm::vec4(d.x, d.y, 0.0f, 1.0f);
        box.extend(centre + Coordinates(turned.x, turned.y));
    }
    box.sanitize();
    box.updateCorners();
    return box;
}

} // namespace OV2
