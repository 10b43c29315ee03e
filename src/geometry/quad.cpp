/*
 * Finds the nearest outline point by projecting the query onto each edge in turn, and moves the
 * four corners in place through a mapping or a displacement.
 */
#include "src/geometry/quad.h"

#include <cmath>

namespace OV2 {

Coordinates Quad::closestOutlinePoint(const Coordinates& query) const
{
    Coordinates kept(0.0f, 0.0f);
    float keptDistance = 0.0f;
    for (int edge = 0; edge < 4; ++edge) {
        const Coordinates& a = points[edge];
        const Coordinates& b = points[(edge + 1) % 4];
        const Coordinates d = b - a;
        Coordinates w = query - a;
        if (d.x != 0.0f || d.y != 0.0f) {
            float t = (w.x * d.x + w.y * d.y) / (d.x * d.x + d.y * d.y);
            if (t >= 1.0f)
                t = 1.0f;
            // An edge so short that its squared length underflows to zero can give 0/0; the edge's
            // start is used then.
            if (t < 0.0f || std::isnan(t))
                t = 0.0f;
            // w now runs from the edge's nearest point to the query: edge (0,0)-(4,0) with query
            // (1,3) gives t = 0.25, w = (0,3).
            w = w - t * d;
        }
        const float distance = w.x * w.x + w.y * w.y;
        if (edge == 0 || distance < keptDistance) {
            kept = w;
            keptDistance = distance;
        }
    }
    return query - kept;
}

void Quad::transform(const std::function<Coordinates(const Coordinates&)>& mapping)
{
    if (!mapping)
        throw std::bad_function_call();
    for (Coordinates& corner : points)
        corner = mapping(corner);
}

void Quad::translate(Coordinates displacement)
{
    for (Coordinates& corner : points)
        corner += displacement;
}

} // namespace OV2
