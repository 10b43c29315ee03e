// A handle drag on a curve must cost the same whatever the number of
// anchors. Timing is too noisy for a test, so the work is counted instead:
// handle positions read for the boxes, outline points summed for the
// centroid, outline edges tested by the normals' even-odd probes and
// samples recomputed. A curve ten and a hundred times longer must not make
// a drag do more of any of them.

#include "src/geometry/boundingbox.h"
#include "src/geometry/curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

using OV2::BoundingBox;
using OV2::Coordinates;
using OV2::Curve;
using OV2::GeometryWork;
using OV2::HandleID;

namespace {

// A circle whose radius wobbles, with tangents along it: not a polygon,
// with concave stretches.
std::vector<Coordinates> wavyRaw(int anchors)
{
    const auto at = [anchors](int k) {
        const float a = 6.2831853f * float(k) / float(anchors);
        const float r = 0.8f + 0.1f * std::sin(7.0f * a);
        return Coordinates(r * std::cos(a), r * std::sin(a));
    };
    std::vector<Coordinates> raw;
    for (int k = 0; k < anchors; ++k) {
        const Coordinates p = at(k);
        raw.push_back(p);
        raw.push_back(p + (at(k + 1) - at(k - 1)) * (1.0f / 6.0f));
        raw.push_back(at(k + 1) - (at(k + 2) - at(k)) * (1.0f / 6.0f));
    }
    return raw;
}

struct DragRun
{
    GeometryWork work;
    std::uint64_t constructionHandlesVisited = 0;
    std::size_t handles = 0;
};

// A drag of one anchor (the given fraction of the way round) and of its
// outgoing tangent, back and forth, inside the shape's box.
DragRun drag(int anchors, int twelfths)
{
    std::unique_ptr<Curve> curve = Curve::fromRawBezierPoints(wavyRaw(anchors));
    EXPECT_TRUE(curve);
    DragRun run;
    run.constructionHandlesVisited = curve->work().handlesVisited;
    run.handles = curve->coordsMap().size();
    const auto anchorIt = std::next(curve->cubicBezierPoints().begin(), 3 * (anchors * twelfths / 12));
    const HandleID anchor = anchorIt->handleId;
    const HandleID tangent = std::next(anchorIt)->handleId;
    const Coordinates home = anchorIt->coordinates;
    const Coordinates tangentHome = std::next(anchorIt)->coordinates;
    curve->resetWork();
    for (int step = 1; step <= 10; ++step) {
        const float s = 0.002f * float(step % 5);
        curve->setHandleCoordinates(anchor, home + Coordinates(s, -0.5f * s));
        curve->setHandleCoordinates(tangent, tangentHome + Coordinates(-0.5f * s, s));
    }
    run.work = curve->work();
    // Whatever it cost, the result is the one a full recomputation gives.
    const BoundingBox fresh = BoundingBox::fromHandles(curve->coordsMap());
    EXPECT_EQ(curve->handleBox()->min, fresh.min);
    EXPECT_EQ(curve->handleBox()->max, fresh.max);
    const Coordinates centroid = OV2::polygonCentroid(curve->samples());
    EXPECT_NEAR(curve->centroid().x, centroid.x, 1e-4f);
    EXPECT_NEAR(curve->centroid().y, centroid.y, 1e-4f);
    return run;
}

} // namespace

TEST(CurveDragCost, DragWorkDoesNotGrowWithTheAnchorCount)
{
    // A third of the way round, where the outline climbs steeply, and at the
    // top, where it runs nearly level and crowds the probes' bands.
    for (int twelfths : {4, 3}) {
        SCOPED_TRACE(twelfths);
        const DragRun small = drag(100, twelfths);
        const DragRun medium = drag(1000, twelfths);
        const DragRun large = drag(10000, twelfths);
        for (const DragRun* run : {&small, &medium, &large}) {
            SCOPED_TRACE(run->handles);
            // No pass over the handles nor over the outline on any move.
            EXPECT_EQ(run->work.handlesVisited, 0u);
            EXPECT_EQ(run->work.outlinePointsVisited, 0u);
            // Two segments resampled per move, 20 moves.
            EXPECT_EQ(run->work.samplesWritten, 20u * 2u * Curve::samplesPerSegment);
            // The probes read the edges near the probe's height only.
            EXPECT_GT(run->work.edgesTested, 0u);
            EXPECT_LE(run->work.edgesTested, 2 * small.work.edgesTested);
            // Building the curve read each handle a bounded number of
            // times, not once per handle added before it.
            EXPECT_LE(run->constructionHandlesVisited, 2 * run->handles);
        }
    }
}

namespace {

std::vector<Coordinates> regularPolygon(int corners)
{
    std::vector<Coordinates> points;
    for (int k = 0; k < corners; ++k) {
        const float a = 6.2831853f * float(k) / float(corners);
        points.emplace_back(std::cos(a), std::sin(a));
    }
    return points;
}

double twiceArea(const Coordinates& a, const Coordinates& b, const Coordinates& c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// The polygon's triangles cut its outline exactly: none turned over (beyond
// rounding on the flat ones) and together as large as the outline.
void expectTrianglesCutTheOutline(const Curve& curve)
{
    const std::vector<Coordinates>& v = curve.polygonVertices();
    double outline = 0.0;
    for (std::size_t j = 0; j < v.size(); ++j) {
        const Coordinates& a = v[j];
        const Coordinates& b = v[(j + 1) % v.size()];
        outline += double(a.x) * b.y - double(b.x) * a.y;
    }
    const double side = outline < 0.0 ? -1.0 : 1.0;
    const auto& t = curve.polygonTriangles();
    ASSERT_EQ(t.size() % 3, 0u);
    double covered = 0.0;
    double least = 0.0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const double a = side * twiceArea(v[t[i]], v[t[i + 1]], v[t[i + 2]]);
        covered += a;
        least = std::min(least, a);
    }
    EXPECT_GT(least, -1e-6);
    EXPECT_NEAR(covered, std::abs(outline), 1e-4 * std::abs(outline));
}

} // namespace

TEST(CurveDragCost, APolygonKeepsItsTrianglesWhileTheyStillCutTheMovedOutline)
{
    for (int corners : {100, 1000, 10000}) {
        SCOPED_TRACE(corners);
        Curve curve(regularPolygon(corners));
        ASSERT_TRUE(curve.isPolygon());
        const HandleID anchor = curve.cubicBezierPoints().front().handleId;
        curve.resetWork();
        for (int step = 1; step <= 10; ++step)
            curve.setHandleCoordinates(anchor, Coordinates(1.0f + 0.001f * float(step), 0.0f));
        // The curve's two segments and three of the polygon set per move;
        // the polygon is sampled and cut again whole once at most (the cut
        // made when the curve was built may not survive the first move).
        const std::uint64_t perMove = 2u * Curve::samplesPerSegment + 3u * Curve::polygonSamplesPerSegment;
        EXPECT_GE(curve.work().samplesWritten, 10u * perMove);
        EXPECT_LE(curve.work().samplesWritten,
                  10u * perMove + std::uint64_t(corners) * Curve::polygonSamplesPerSegment);
        expectTrianglesCutTheOutline(curve);
        EXPECT_EQ(curve.polygonVertices()[0], Coordinates(1.0f + 0.001f * 10.0f, 0.0f));
    }
}

TEST(CurveDragCost, APolygonIsCutAgainWhenAMoveTurnsItsTrianglesOver)
{
    constexpr int corners = 12;
    Curve curve(regularPolygon(corners));
    ASSERT_TRUE(curve.isPolygon());
    // A corner that is an ear of the cut (in one triangle only): pulled
    // across the centre, the outline stays simple but that triangle turns
    // over, so the polygon must be cut again.
    int ear = -1;
    for (int k = 0; k < corners && ear < 0; ++k) {
        const auto& t = curve.polygonTriangles();
        const auto index = std::uint32_t(k * Curve::polygonSamplesPerSegment);
        if (std::count(t.begin(), t.end(), index) == 1)
            ear = k;
    }
    ASSERT_GE(ear, 0);
    const auto point = std::next(curve.cubicBezierPoints().begin(), 3 * ear);
    const HandleID anchor = point->handleId;
    const Coordinates home = point->coordinates;
    curve.resetWork();
    curve.setHandleCoordinates(anchor, -0.5f * home);
    EXPECT_GE(curve.work().samplesWritten, std::uint64_t(corners * Curve::polygonSamplesPerSegment));
    expectTrianglesCutTheOutline(curve);
    // And back: convex again, still cut exactly.
    curve.setHandleCoordinates(anchor, home);
    expectTrianglesCutTheOutline(curve);
}
