/*
 * Evaluates a cubic and answers hit-test queries on it and on its control polygon. The
 * nearest-point search finds one stationary parameter by bisection, divides it out of a quintic,
 * passes the remaining quartic to solveQuartic and compares the five resulting points by distance.
 */
#include "src/geometry/cubicbeziersegment.h"

#include "src/geometry/geomaths.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/quad.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace OV2 {

namespace {

// 100 times the smallest normal float: below it a tangent sits on its anchor.
constexpr float collapsedTangent = 1.17549435e-36f;

Coordinates evaluate(const Coordinates& p0, const Coordinates& p1, const Coordinates& p2,
                     const Coordinates& p3, float t)
{
    const float u = 1.0f - t;
    return (u * u * u) * p0 + (3.0f * u * u * t) * p1 + (3.0f * u * t * t) * p2 + (t * t * t) * p3;
}

} // namespace

Coordinates CubicBezierSegment::pointAt(float t) const
{
    return evaluate(p0, p1, p2, p3, t);
}

Coordinates CubicBezierSegment::derivativeAt(float t) const
{
    // n2 is nudged towards the already nudged n1. With p0 = p1 = (0, 0) and p2 = p3 = (1, 0), n1
    // is (0.05, 0) and n2 (0.9525, 0), so the derivative at t = 0 is (0.15, 0), not zero.
    const Coordinates n1 = glm::length(p1 - p0) < collapsedTangent ? p1 + 0.05f * (p2 - p1) : p1;
    const Coordinates n2 = glm::length(p3 - p2) < collapsedTangent ? p2 + 0.05f * (n1 - p2) : p2;
    const float u = 1.0f - t;
    return (3.0f * u * u) * (n1 - p0) + (6.0f * u * t) * (n2 - n1) + (3.0f * t * t) * (p3 - n2);
}

Coordinates CubicBezierSegment::closestPoint(const Coordinates& query) const
{
    // With the query at the origin, the nearest point is a root of the
    // quintic Q(t) = B(t) . B'(t).
    const CubicBezierSegment s{p0 - query, p1 - query, p2 - query, p3 - query};

    float low = -0.5f;
    float high = 1.5f;
    // A positive product means the distance still shrinks as t grows, so low moves up. Twenty
    // halvings cut the width of 2 to about 2e-6.
    for (int i = 0; i < 20; ++i) {
        const float mid = (low + high) * 0.5f;
        if (glm::dot(-s.pointAt(mid), s.derivativeAt(mid)) > 0.0f)
            low = mid;
        else
            high = mid;
    }
    const float t0 = low;

    // Power form B(t) = a t^3 + b t^2 + c t + d.
    const Coordinates a = -s.p0 + 3.0f * s.p1 - 3.0f * s.p2 + s.p3;
    const Coordinates b = 3.0f * s.p0 - 6.0f * s.p1 + 3.0f * s.p2;
    const Coordinates c = -3.0f * s.p0 + 3.0f * s.p1;
    const Coordinates d = s.p0;
    // Products of B and B' = 3a t^2 + 2b t + c: for t^4, 2 a.b + 3 a.b = 5 a.b. The constant c.d
    // would enter only the remainder.
    const float q5 = 3.0f * glm::dot(a, a);
    const float q4 = 5.0f * glm::dot(a, b);
    const float q3 = 4.0f * glm::dot(a, c) + 2.0f * glm::dot(b, b);
    const float q2 = 3.0f * glm::dot(b, c) + 3.0f * glm::dot(a, d);
    const float q1 = glm::dot(c, c) + 2.0f * glm::dot(d, b);
    // Synthetic division by (t - t0); the remainder (Q(t0)) is dropped.
    const float r4 = q5;
    const float r3 = q4 + t0 * r4;
    const float r2 = q3 + t0 * r3;
    const float r1 = q2 + t0 * r2;
    const float r0 = q1 + t0 * r1;
    const glm::vec4 roots = solveQuartic(r4, r3, r2, r1, r0);

    std::array<float, 5> candidates{t0, roots.x, roots.y, roots.z, roots.w};
    std::array<Coordinates, 5> points{};
    std::array<float, 5> lengths{};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        float t = candidates[i];
        // A NaN root would pass through clamp unchanged, so it becomes the start anchor.
        if (std::isnan(t))
            t = 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        points[i] = pointAt(t);
        lengths[i] = glm::length(query - points[i]);
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        if (lengths[i] < lengths[best])
            best = i;
    }
    return points[best];
}

bool CubicBezierSegment::isInsideHull(const Coordinates& query) const
{
    // Four points have three distinct cyclic orders; if they form a convex quadrilateral, just one
    // is its uncrossed outline.
    return polygonContains({p0, p1, p2, p3}, query) || polygonContains({p0, p2, p1, p3}, query)
        || polygonContains({p0, p3, p1, p2}, query);
}

Coordinates CubicBezierSegment::closestHullPoint(const Coordinates& query) const
{
    Quad hull;
    hull.points = {p0, p1, p2, p3};
    return hull.closestOutlinePoint(query);
}

} // namespace OV2
