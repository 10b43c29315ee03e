/*
 * Tests the closed cubic Bezier outline: how it is built from points or raw data, sampled, edited
 * by handle and hit tested. Small helpers read positions and identifiers out of a curve, generate
 * ellipses, and compare normals and hit tests with a plain scan of the samples, so results are
 * judged against an independent answer or a freshly built curve. Most edits go through a handle
 * identifier looked up by its place in the point list. Samples, normals, centroid and boxes are
 * expected to be current right after an edit, while recentring and the reorientation of normals
 * come later and are waited for with spinUntil. Messages are captured by an object that must exist
 * before the call that emits them.
 */
#include "src/geometry/curve.h"

#include "src/core/glcoordinates.h"
#include "src/geometry/boundingbox.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/ressource.h"
#include "src/ressource/ressourceclient.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <omp.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using OV2::Coordinates;
using OV2::Curve;
using OV2::HandleID;

namespace {

// The literals below count on this being 32: 16 is the middle of a segment, 33 is one segment plus
// the centroid vertex, 34 is a segment plus two samples, 48 is 32 + 16 and 96 is three segments.
constexpr int S = Curve::samplesPerSegment;

// Positions come out in list order, which is also the order fromRawBezierPoints takes, so the
// result can be fed back to build a fresh curve with the same outline.
std::vector<Coordinates> listPositions(const Curve& curve)
{
    std::vector<Coordinates> out;
    for (const Curve::CubicBezierPoint& p : curve.cubicBezierPoints())
        out.push_back(p.coordinates);
    return out;
}

std::vector<HandleID> listIds(const Curve& curve)
{
    std::vector<HandleID> out;
    for (const Curve::CubicBezierPoint& p : curve.cubicBezierPoints())
        out.push_back(p.handleId);
    return out;
}

// The list runs P0, P0 out, P1 in, P1, P1 out, P2 in and so on, closed by P0's incoming tangent.
// Anchor k is therefore entry 3k and its outgoing tangent 3k + 1; its incoming tangent is 3k - 1,
// or the last entry for k = 0. The index is not checked. The identifier is returned by value, so
// it can be kept while later edits shift the list.
HandleID idAt(const Curve& curve, std::size_t index)
{
    return listIds(curve)[index];
}

// A smooth closed curve: anchors on an ellipse, tangents along it.
std::vector<Coordinates> roundRaw(int n, float rx, float ry, bool clockwise)
{
    std::vector<Coordinates> raw;
    // With y pointing up, a growing angle runs anticlockwise, so a negative step gives the
    // clockwise outline.
    const float step = 6.2831853f / float(n) * (clockwise ? -1.0f : 1.0f);
    // Handle length that makes a cubic follow a circular arc closely, for a unit radius. With 4
    // anchors the step is a quarter turn and the length is 4/3 * tan(22.5 degrees), about 0.552;
    // rx and ry then stretch it with the ellipse.
    const float handle = 4.0f / 3.0f * std::tan(std::fabs(step) / 4.0f);
    for (int k = 0; k < n; ++k) {
        const float a = step * float(k);
        const float b = step * float(k + 1);
        const Coordinates p(rx * std::cos(a), ry * std::sin(a));
        const Coordinates q(rx * std::cos(b), ry * std::sin(b));
        // The factor step / |step| is +1 or -1 and turns the derivative into the direction of
        // travel, so that the same two additions below work for both windings.
        const Coordinates dp(-rx * std::sin(a) * step / std::fabs(step), ry * std::cos(a) * step / std::fabs(step));
        const Coordinates dq(-rx * std::sin(b) * step / std::fabs(step), ry * std::cos(b) * step / std::fabs(step));
        raw.push_back(p);
        raw.push_back(p + handle * dp);
        // The third point of a triple belongs to the next anchor. In the last round q is back on
        // P0, so the list ends with P0's incoming tangent, as the raw format wants.
        raw.push_back(q - handle * dq);
    }
    return raw;
}

std::unique_ptr<Curve> make(const std::vector<Coordinates>& raw)
{
    std::unique_ptr<Curve> curve = Curve::fromRawBezierPoints(raw);
    // A failure is recorded but the pointer is still returned, possibly null: a function that
    // returns a value cannot use the ASSERT macros. Callers that need to stop check the pointer
    // themselves.
    EXPECT_TRUE(curve);
    return curve;
}

// Checked against a plain even-odd scan of the whole outline; a long
// outline is checked at every stride-th sample.
void expectInwardNormals(const Curve& curve, const char* name, std::size_t stride = 1)
{
    const std::vector<Coordinates>& samples = curve.samples();
    const std::vector<Coordinates>& normals = curve.sampleNormals();
    // Ends this helper alone when the sizes differ, before the loop indexes normals with a
    // sample's index; the calling test goes on.
    ASSERT_EQ(samples.size(), normals.size());
    for (std::size_t j = 0; j < samples.size(); j += stride) {
        EXPECT_NEAR(glm::length(normals[j]), 1.0f, 1e-4f) << name << " sample " << j;
        // A step of 1e-4 along the normal must land inside. The offset is small enough to stay
        // within the shapes used here and large enough to leave the edge despite float rounding.
        EXPECT_TRUE(OV2::polygonContains(samples, samples[j] + 1e-4f * normals[j])) << name << " sample " << j;
    }
}

// --- construction ------------------------------------------------------------

TEST(CurveConstruction, PlainPointsMakeAPolygonWithNumberedHandles)
{
    const Curve curve({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_TRUE(curve.isPolygon());
    EXPECT_EQ(curve.anchorCount(), 4);
    std::vector<HandleID> expected;
    // Four anchors with two tangents each take 1 to 12, the centre takes the next number, and the
    // next free one is 14.
    for (quint32 i = 1; i <= 12; ++i)
        expected.push_back(HandleID(i));
    EXPECT_EQ(listIds(curve), expected);
    EXPECT_EQ(curve.centerHandle(), HandleID(13));
    EXPECT_EQ(curve.handleOrder().back(), HandleID(13));
    EXPECT_EQ(curve.nextHandleId(), HandleID(14));
    for (const Curve::CubicBezierPoint& p : curve.cubicBezierPoints()) {
        EXPECT_EQ(p.tangentSymmetryMode, OV2::MIRRORED);
    }
    // Every tangent on its anchor: P0, T0out, T1in, ...
    const std::vector<Coordinates> positions = listPositions(curve);
    EXPECT_EQ(positions[1], Coordinates(0, 0));
    EXPECT_EQ(positions[2], Coordinates(0, 1));
    // The last entry is P0's incoming tangent, so it lies on P0 and not on the last anchor.
    EXPECT_EQ(positions[11], Coordinates(0, 0));
    EXPECT_TRUE(curve.isClockwise());
    EXPECT_EQ(curve.samples().size(), 4u * S);
    // The fan's vertices are the samples followed by the centroid, hence one more than the
    // samples.
    EXPECT_EQ(curve.vertices().size(), 4u * S + 1);
    EXPECT_EQ(curve.segmentMiddles().size(), 4u);
    // The middles are pointers into the vertex array, not copies: the middle of segment 1 is
    // vertex 32 + 16 = 48. Anything that reallocates the vertices has to renew these pointers.
    EXPECT_EQ(curve.segmentMiddles()[1], &curve.vertices()[48]);
    // Samples of a polygon run along the straight edges.
    EXPECT_NEAR(curve.samples()[16].x, 0.0f, 1e-6f);
    // Half way along, the two far control points carry the weights 3/8 and 1/8, which add up to
    // 0.5 with both on (0, 1), so sample 16 is the middle of the edge.
    EXPECT_NEAR(curve.samples()[16].y, 0.5f, 1e-6f);
    // The centre starts on the centroid of the samples.
    EXPECT_NEAR(curve.centroid().x, 0.5f, 1e-5f);
    EXPECT_NEAR(curve.centroid().y, 0.5f, 1e-5f);
    EXPECT_EQ(curve.customCenterRef(), curve.centroid());
    EXPECT_EQ(curve.vertices().back(), curve.centroid());
    ASSERT_TRUE(curve.boundingBox());
    EXPECT_EQ(curve.handleBox()->max, Coordinates(1, 1));
}

TEST(CurveConstruction, OneAnchorFanHas32TrianglesAndLeavesTheCentroidVertexOut)
{
    const Curve curve({{0.25f, -0.5f}});
    EXPECT_EQ(curve.anchorCount(), 1);
    // 32 samples plus the centroid, which is vertex 32.
    EXPECT_EQ(curve.vertices().size(), 33u);
    const auto& t = curve.triangles();
    ASSERT_EQ(t.size(), 32u * 3);
    for (std::size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(t[3 * i], i);
        EXPECT_EQ(t[3 * i + 1], (i + 1) % 32);
        // The apex is the last sample, 31, and not the centroid vertex 32. Triangle 0 is (0, 1,
        // 31).
        EXPECT_EQ(t[3 * i + 2], 31u);
        EXPECT_NE(t[3 * i + 2], 32u);
    }
    // Triangles 30 and 31 hold the apex twice.
    EXPECT_EQ(t[3 * 30 + 1], 31u);
    // Triangle 30 is (30, 31, 31) and triangle 31 is (31, 0, 31), both without area. They are kept
    // so that the list has 32 triangles per anchor like that of any larger curve.
    EXPECT_EQ(t[3 * 31], 31u);
}

// The fan depends only on the number of vertices, so curves with as many
// anchors hold one list between them, which outlives any one of them.
TEST(CurveConstruction, CurvesWithAsManyAnchorsHoldOneFanList)
{
    struct Case
    {
        int first, second;
        bool shared;
    };
    for (const Case c : {Case{4, 4, true}, Case{4, 5, false}, Case{7, 7, true}, Case{1, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.first << " and " << c.second << " anchors");
        std::unique_ptr<Curve> a = make(roundRaw(c.first, 0.5f, 0.4f, true));
        std::unique_ptr<Curve> b = make(roundRaw(c.second, 0.3f, 0.6f, false));
        ASSERT_TRUE(a && b);
        // Addresses are compared, not contents: equal anchor counts must give the very same list
        // object, even though the outlines differ in size and winding.
        EXPECT_EQ(&a->triangles() == &b->triangles(), c.shared);
        EXPECT_EQ(a->triangles().size(), 3u * 32u * std::size_t(c.first));
        EXPECT_EQ(b->triangles().size(), 3u * 32u * std::size_t(c.second));
        // This is a copy taken while both curves live. Once the first curve is gone the second
        // must still read the same indices, which fails if the list was owned by the first.
        const GeoObject::Triangles kept = b->triangles();
        a.reset();
        EXPECT_EQ(b->triangles(), kept) << "the list went with the other curve";
    }
}

TEST(CurveConstruction, GivenIdentifiersNeverCollideWithTheCentre)
{
    std::vector<HandleID> ids;
    for (quint32 i = 1; i <= 9; ++i)
        ids.push_back(HandleID(i));
    const Curve exact({{0, 0}, {1, 0}, {0, 1}}, ids);
    EXPECT_EQ(listIds(exact), ids);
    const HandleID centre = exact.centerHandle();
    EXPECT_FALSE(centre.isNull());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), centre), 0);
    // Nine listed handles and the centre, which needs a tenth identifier outside the given 1 to 9.
    EXPECT_EQ(exact.handleOrder().size(), 10u);

    // Repeated or null identifiers from a file are replaced by free ones.
    OV2::test::MessageCapture capture;
    // Five identifiers are given for nine handles. The second 5 and the 0 have to be replaced, and
    // the four handles without one must be numbered too, all without touching identifiers that
    // appear later in the input.
    const Curve repeated({{0, 0}, {1, 0}, {0, 1}},
                         {HandleID(5), HandleID(5), HandleID(0), HandleID(2), HandleID(1)});
    const std::vector<HandleID> got = listIds(repeated);
    const std::set<HandleID> unique(got.begin(), got.end());
    EXPECT_EQ(unique.size(), 9u);
    EXPECT_EQ(unique.count(HandleID(0)), 0u);
    EXPECT_EQ(unique.count(repeated.centerHandle()), 0u);
    // The first holder of a repeated identifier keeps it, and a valid one stays at its own place:
    // 5 at entry 0, 2 at entry 3, although entries 1 and 2 between them were renumbered.
    EXPECT_EQ(got[0], HandleID(5));
    EXPECT_EQ(got[3], HandleID(2));
    EXPECT_TRUE(capture.contains(QStringLiteral("Null or repeated handle identifier")));
}

TEST(CurveConstruction, RawDataIsCheckedNotAsserted)
{
    OV2::test::MessageCapture capture;
    QString error;
    std::vector<Coordinates> raw = roundRaw(3, 1, 1, false);
    // Three anchors give 9 positions; a tenth breaks the grouping by three.
    raw.push_back({0, 0});
    EXPECT_EQ(Curve::fromRawBezierPoints(raw, std::nullopt, {}, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("multiple of 3")));
    EXPECT_TRUE(capture.contains(QStringLiteral("ov_verify failed")));
    EXPECT_EQ(Curve::fromRawBezierPoints({}, std::nullopt, {}, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Curve::isValidRawBezierData({{0, 0}, {1, 1}}));
    // A single triple, one anchor, is the smallest valid input. Removal is stricter and stops at
    // two anchors.
    EXPECT_TRUE(Curve::isValidRawBezierData({{0, 0}, {1, 1}, {2, 2}}));
}

TEST(CurveConstruction, NonFiniteRawPositionsBecomeTheOriginAndTheCentreIsTaken)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Coordinates> raw = roundRaw(3, 1, 1, false);
    // Entry 4 is the outgoing tangent of anchor 1. One bad component discards the whole position:
    // the finite 0.5 is not kept, and the result is (0, 0).
    raw[4] = {nan, 0.5f};
    std::unique_ptr<Curve> curve = Curve::fromRawBezierPoints(raw, Coordinates(0.3f, -0.2f));
    ASSERT_TRUE(curve);
    EXPECT_EQ(listPositions(*curve)[4], Coordinates(0, 0));
    EXPECT_EQ(curve->customCenterRef(), Coordinates(0.3f, -0.2f));
    EXPECT_FALSE(curve->isPolygon());
    EXPECT_TRUE(curve->hasActiveTangents(0));
}

// --- tessellation ---------------------------------------------------------------

TEST(CurveTessellation, PolygonNormalsPointInwardForBothWindings)
{
    const Curve clockwise({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    ASSERT_TRUE(clockwise.isClockwise());
    // The polygon set holds two points per anchor, the anchor at 2k and the middle of the edge
    // that follows at 2k + 1, so four anchors give eight.
    ASSERT_EQ(clockwise.polygonNormals().size(), 8u);
    EXPECT_NEAR(clockwise.polygonNormals()[1].x, 1.0f, 1e-6f);
    EXPECT_NEAR(clockwise.polygonNormals()[1].y, 0.0f, 1e-6f);
    // At an anchor the normal is the bisector of its two edges' normals: here (1, 0) and (0, 1)
    // give (0.707, 0.707).
    EXPECT_NEAR(clockwise.polygonNormals()[0].x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(clockwise.polygonNormals()[0].y, std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(clockwise.polygonVertices()[1], Coordinates(0, 0.5f));

    const Curve counter({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_FALSE(counter.isClockwise());
    // The other winding starts along the bottom edge, so entry 1 is the middle (0.5, 0) and inward
    // is now (0, 1). Normals that merely turned to one fixed side of the path would point out for
    // one of the two curves.
    EXPECT_NEAR(counter.polygonNormals()[1].x, 0.0f, 1e-6f);
    EXPECT_NEAR(counter.polygonNormals()[1].y, 1.0f, 1e-6f);
    EXPECT_NEAR(counter.polygonNormals()[0].x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(counter.polygonNormals()[0].y, std::sqrt(0.5f), 1e-6f);

    for (const Curve* c : {&clockwise, &counter}) {
        for (std::size_t j = 0; j < c->polygonSamples().size(); ++j) {
            EXPECT_TRUE(OV2::polygonContains(c->polygonSamples(), c->polygonSamples()[j] + 1e-3f * c->polygonNormals()[j]));
        }
        // The ear clipping covers the square exactly: two triangles' worth.
        double area = 0;
        const auto& t = c->polygonTriangles();
        const auto& v = c->polygonVertices();
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const Coordinates a = v[t[i]], b = v[t[i + 1]], d = v[t[i + 2]];
            // Absolute areas are added, so the triangles' winding does not matter here. A gap
            // would bring the sum below 1 and an overlap would raise it above.
            area += 0.5 * std::fabs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
        }
        EXPECT_NEAR(area, 1.0, 1e-6);
    }
}

TEST(CurveTessellation, CurveNormalsPointInwardOnConvexAndConcaveOutlinesOfBothWindings)
{
    for (bool clockwise : {true, false}) {
        std::unique_ptr<Curve> round = make(roundRaw(6, 0.8f, 0.5f, clockwise));
        EXPECT_EQ(round->isClockwise(), clockwise);
        expectInwardNormals(*round, clockwise ? "round cw" : "round ccw");
    }
    // A crescent: two anchors, the inner arc bulging the same way.
    const std::vector<Coordinates> crescent = {{-1, 0}, {-1, 1.3f}, {1, 1.3f}, {1, 0}, {0.6f, 0.6f}, {-0.6f, 0.6f}};
    // The same two arcs entered at the other anchor, so that the inner arc is the first segment.
    const std::vector<Coordinates> reversedCrescent = {{1, 0}, {0.6f, 0.6f}, {-0.6f, 0.6f}, {-1, 0}, {-1, 1.3f}, {1, 1.3f}};
    for (const auto* raw : {&crescent, &reversedCrescent}) {
        std::unique_ptr<Curve> c = make(*raw);
        expectInwardNormals(*c, "crescent");
        EXPECT_TRUE(c->contains({0, 0.85f}));
        // With both tangents at height h over anchors at height 0, an arc peaks at 0.75 * h: 0.975
        // for the outer arc and 0.45 for the inner one. A height of 0.85 is between them and
        // inside, 0.3 is below both and outside.
        EXPECT_FALSE(c->contains({0, 0.3f}));
    }
}

TEST(CurveTessellation, ResultDoesNotDependOnTheThreadCount)
{
    // Wavy enough to have concave stretches, large enough for the parallel
    // loops to split it.
    std::vector<Coordinates> raw = roundRaw(2500, 0.8f, 0.6f, true);
    for (Coordinates& p : raw)
        p *= 1.0f + 0.1f * std::sin(7.0f * std::atan2(p.y, p.x));
    // The OpenMP thread count outlives this test, so it is saved here and put back once both
    // curves are built.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    std::unique_ptr<Curve> single = make(raw);
    omp_set_num_threads(4);
    std::unique_ptr<Curve> several = make(raw);
    omp_set_num_threads(threads);
    // Exact equality is intended, for the centroid as well: a floating point sum whose grouping
    // depended on the number of threads could differ in its last bits and fail here.
    EXPECT_EQ(single->samples(), several->samples());
    EXPECT_EQ(single->sampleNormals(), several->sampleNormals());
    EXPECT_EQ(single->centroid(), several->centroid());
    EXPECT_EQ(single->polygonNormals(), several->polygonNormals());
    // Each check scans all 80000 samples, so about 825 of them are tested. As 97 is 3 * 32 + 1,
    // successive checks also move on by one place within their segment.
    expectInwardNormals(*several, "wavy", 97);
}

TEST(CurveTessellation, CollinearPolygonSetWarnsAndKeepsOneTriangle)
{
    OV2::test::MessageCapture capture;
    const Curve flat({{0, 0}, {1, 1}, {2, 2}});
    EXPECT_TRUE(capture.contains(QStringLiteral("Indices is empty !")));
    // Three points on a line leave nothing to triangulate. One triangle without area stands in, so
    // the index list is not empty.
    const OV2::GeoObject::Triangles single = {0, 0, 0};
    EXPECT_EQ(flat.polygonTriangles(), single);
    // The degenerate outline's centroid is the mean of its samples, not the
    // canvas centre.
    EXPECT_NEAR(flat.centroid().x, 1.0f, 1e-4f);
    // An outline that goes out to (2, 2) and back encloses no area, so an area-weighted centroid
    // would divide by zero. The plain mean of the samples is (1, 1).
    EXPECT_NEAR(flat.centroid().y, 1.0f, 1e-4f);
}

TEST(CurveTessellation, VertexRangeCoversTheTwoSegmentsAroundTheAnchor)
{
    Curve curve({{0, 0}, {1, 0}, {0, 1}});
    // The range reaches 34 samples to each side of the anchor's own sample. Anchor 0 sits at 0,
    // and the start stays negative instead of being wrapped to the end of the list.
    EXPECT_EQ(curve.vertexRange(idAt(curve, 0)), std::make_pair(-34, 34));
    EXPECT_EQ(curve.vertexRange(idAt(curve, 1)), std::make_pair(-34, 34)); // P0's outgoing tangent
    EXPECT_EQ(curve.vertexRange(idAt(curve, 8)), std::make_pair(-34, 34)); // P0's incoming tangent
    // Anchor 1 sits at sample 32, giving 32 - 34 = -2 and 32 + 34 = 66.
    EXPECT_EQ(curve.vertexRange(idAt(curve, 3)), std::make_pair(-2, 66));
    // Anchor 2 sits at sample 64, so the end would be 98; it is cut to the 96 samples there are,
    // unlike the start, which may go below zero.
    EXPECT_EQ(curve.vertexRange(idAt(curve, 6)), std::make_pair(30, 96));
    // A null handle has no anchor to centre a range on and gets the whole outline.
    EXPECT_EQ(curve.vertexRange(HandleID()), std::make_pair(0, 96));
    // Samples not rebuilt yet: no sample on the anchor, the whole range.
    curve.writeHandleCoordinates(idAt(curve, 3), {5, 5});
    // writeHandleCoordinates changes the stored position without resampling, so it leaves samples
    // and handles out of step until something rebuilds them.
    EXPECT_EQ(curve.vertexRange(idAt(curve, 3)), std::make_pair(0, 96));
}

// --- handle moves ---------------------------------------------------------------------

TEST(CurveDrag, OnlyTheTwoSegmentsAroundTheAnchorAreResampled)
{
    std::unique_ptr<Curve> curve = make(roundRaw(4, 1.0f, 0.7f, true));
    const std::vector<Coordinates> before = curve->samples();
    const std::vector<Coordinates> normalsBefore = curve->sampleNormals();
    const OV2::GeoObject::Triangles trianglesBefore = curve->triangles();
    // Anchor 0 is moved behind the curve's back: if anything but segments
    // 1 and 2 were resampled, segments 0 and 3 would follow it.
    curve->writeHandleCoordinates(idAt(*curve, 0), {3, 3});
    // Outgoing tangent of anchor 2 (list entry 7).
    const HandleID tangent = idAt(*curve, 7);
    // Anchor 2 joins segments 1 and 2, and moving its outgoing tangent also moves the mirrored
    // incoming one, which is why both segments must change.
    const Coordinates moved = curve->handleCoordinates(tangent) + Coordinates(0.2f, 0.15f);
    curve->setHandleCoordinates(tangent, moved);

    const std::vector<Coordinates>& after = curve->samples();
    for (int j = 0; j < 4 * S; ++j) {
        // Sample S is the unmoved anchor 1 and 3 * S the unmoved anchor 3. Segments 0 and 3 both
        // end on anchor 0, whose stored position is now (3, 3), yet they must still show the old
        // one.
        if (j < S || j >= 3 * S) {
            EXPECT_EQ(after[std::size_t(j)], before[std::size_t(j)]) << "sample " << j;
        }
    }
    int changed = 0;
    for (int j = S + 1; j < 3 * S; ++j)
        changed += after[std::size_t(j)] != before[std::size_t(j)];
    // Of the 63 samples in the loop, the one at 2 * S is anchor 2 itself and stays, so up to 62
    // can change. The margin allows for samples next to an anchor that barely move.
    EXPECT_GT(changed, 50);
    // Normals away from the two segments and their end anchors stay too.
    for (int j = 1; j < S; ++j) {
        EXPECT_EQ(curve->sampleNormals()[std::size_t(j)], normalsBefore[std::size_t(j)]) << "normal " << j;
    }
    for (int j = 3 * S + 1; j < 4 * S; ++j) {
        EXPECT_EQ(curve->sampleNormals()[std::size_t(j)], normalsBefore[std::size_t(j)]) << "normal " << j;
    }
    EXPECT_EQ(curve->triangles(), trianglesBefore);
    // Mirrored: the incoming tangent of anchor 2 went the other way.
    EXPECT_EQ(curve->vertexRange(tangent), std::make_pair(2 * S - 34, 2 * S + 34));
}

TEST(CurveDrag, LocalUpdateMatchesAFullRebuild)
{
    std::unique_ptr<Curve> curve = make(roundRaw(5, 1.0f, 0.6f, false));
    const HandleID anchor = idAt(*curve, 6);
    curve->setHandleCoordinates(anchor, curve->handleCoordinates(anchor) + Coordinates(-0.3f, 0.25f));
    // The reference curve is built from the edited positions, so it shows what a full tessellation
    // makes of the same handles.
    std::unique_ptr<Curve> fresh = make(listPositions(*curve));
    ASSERT_EQ(fresh->samples().size(), curve->samples().size());
    for (std::size_t j = 0; j < curve->samples().size(); ++j) {
        // Samples must be bit for bit equal, since both ways evaluate the same control points.
        // Normals and centroid are given a small tolerance.
        EXPECT_EQ(curve->samples()[j], fresh->samples()[j]) << j;
        EXPECT_NEAR(curve->sampleNormals()[j].x, fresh->sampleNormals()[j].x, 1e-6f) << j;
        EXPECT_NEAR(curve->sampleNormals()[j].y, fresh->sampleNormals()[j].y, 1e-6f) << j;
    }
    EXPECT_NEAR(curve->centroid().x, fresh->centroid().x, 1e-5f);
    EXPECT_NEAR(curve->centroid().y, fresh->centroid().y, 1e-5f);
    EXPECT_EQ(curve->contains({0, 0}), fresh->contains({0, 0}));
}

TEST(CurveDrag, PolygonSetFollowsAnAnchorOfAPolygonCurve)
{
    // An L shape (concave), dragged into a deeper notch.
    Curve curve({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    ASSERT_TRUE(curve.isPolygon());
    // Entry 9 is anchor 3, the inner corner (1, 1) of the L.
    const HandleID notch = idAt(curve, 9);
    curve.setHandleCoordinates(notch, Coordinates(0.5f, 0.5f));
    const std::vector<Coordinates> anchors = {{0, 0}, {2, 0}, {2, 1}, {0.5f, 0.5f}, {1, 2}, {0, 2}};
    const auto& v = curve.polygonVertices();
    ASSERT_EQ(v.size(), 12u);
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        EXPECT_EQ(v[2 * k], anchors[k]);
        // The edge middles next to the moved anchor have to follow as well: the one between (2, 1)
        // and the notch goes to (1.25, 0.75).
        EXPECT_EQ(v[2 * k + 1], 0.5f * anchors[k] + 0.5f * anchors[(k + 1) % anchors.size()]);
    }
    // Area of the new outline: 2 * 2 minus what the notch cuts out.
    double expected = 0;
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        const Coordinates& a = anchors[k];
        const Coordinates& b = anchors[(k + 1) % anchors.size()];
        // The shoelace sum is positive because the outline runs anticlockwise. Its cross products
        // are 0, 2, 0.5, 0.5, 2 and 0, half of which is 2.5.
        expected += 0.5 * (double(a.x) * b.y - double(b.x) * a.y);
    }
    double area = 0;
    const auto& t = curve.polygonTriangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
        const Coordinates a = v[t[i]], b = v[t[i + 1]], d = v[t[i + 2]];
        const double signedArea = 0.5 * ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
        EXPECT_GT(signedArea, 0.0); // wound like the outline, never turned over
        area += signedArea;
        // Matching areas alone would not show a triangle that reaches across the notch; its centre
        // must also be inside the outline.
        EXPECT_TRUE(OV2::polygonContains(v, (a + b + d) / 3.0f));
    }
    EXPECT_NEAR(area, expected, 1e-6);
    // Inward polygon normals at the moved anchor's neighbours too.
    for (std::size_t j = 0; j < v.size(); ++j) {
        EXPECT_TRUE(OV2::polygonContains(v, v[j] + 1e-3f * curve.polygonNormals()[j])) << j;
    }
}

TEST(CurveDrag, TangentsFollowByTheirSymmetryMode)
{
    std::unique_ptr<Curve> curve = make(roundRaw(4, 1.0f, 1.0f, false));
    // Anchor 1 is entry 3, its incoming tangent entry 2, outgoing entry 4.
    const HandleID in = idAt(*curve, 2), anchor = idAt(*curve, 3), out = idAt(*curve, 4);
    const Coordinates d(0.1f, -0.05f);

    // Moving an anchor carries both tangents, whatever their mode.
    const Coordinates inBefore = curve->handleCoordinates(in), outBefore = curve->handleCoordinates(out);
    curve->setHandleCoordinates(anchor, curve->handleCoordinates(anchor) + d);
    // Both tangents shift by the same offset as the anchor, so the shape around it is kept.
    EXPECT_EQ(curve->handleCoordinates(in), inBefore + d);
    EXPECT_EQ(curve->handleCoordinates(out), outBefore + d);

    // Mirrored: the opposite tangent moves by -d.
    Coordinates o = curve->handleCoordinates(out);
    curve->setHandleCoordinates(in, curve->handleCoordinates(in) + d);
    EXPECT_EQ(curve->handleCoordinates(out), o - d);

    // Decorrelated: nothing else moves.
    curve->setTangentsSymmetry(out, OV2::NO_TANGENT);
    // The mode belongs to the anchor and its two tangents together: set through the outgoing
    // tangent, it reads the same from all three handles.
    EXPECT_EQ(curve->tangentsSymmetry(in), OV2::NO_TANGENT);
    EXPECT_EQ(curve->tangentsSymmetry(anchor), OV2::NO_TANGENT);
    o = curve->handleCoordinates(out);
    curve->setHandleCoordinates(in, curve->handleCoordinates(in) + d);
    EXPECT_EQ(curve->handleCoordinates(out), o);

    // Colinear: on the ray from the moved tangent through the anchor, at the
    // opposite tangent's previous distance.
    curve->setTangentsSymmetry(anchor, OV2::COLINEAR);
    const Coordinates a = curve->handleCoordinates(anchor);
    // Read after the mode is set, because setting it may itself move the outgoing tangent.
    const float distance = glm::length(curve->handleCoordinates(out) - a);
    const Coordinates target = a + Coordinates(0.3f, 0.4f);
    curve->setHandleCoordinates(in, target);
    // The tangent goes to a + (0.3, 0.4), at distance 0.5, so the opposite direction is (-0.6,
    // -0.8), scaled by the distance measured before the move.
    const Coordinates expected = a + glm::normalize(a - target) * distance;
    EXPECT_NEAR(curve->handleCoordinates(out).x, expected.x, 1e-5f);
    EXPECT_NEAR(curve->handleCoordinates(out).y, expected.y, 1e-5f);
    // On the anchor the moved tangent gives no direction: the opposite one
    // lands on the anchor.
    curve->setHandleCoordinates(out, a);
    EXPECT_EQ(curve->handleCoordinates(in), a);
}

TEST(CurveDrag, SymmetryModeRealignsTheOutgoingTangent)
{
    Curve curve({{0, 0}, {2, 0}, {1, 2}});
    const HandleID anchor = idAt(curve, 3), in = idAt(curve, 2), out = idAt(curve, 4);
    curve.setTangentsSymmetry(anchor, OV2::NO_TANGENT);
    curve.setHandleCoordinates(in, Coordinates(3, 0));
    curve.setHandleCoordinates(out, Coordinates(2, 1));
    curve.setTangentsSymmetry(out, OV2::MIRRORED);
    // With the anchor at (2, 0) and the incoming tangent at (3, 0), mirroring gives 2 * (2, 0) -
    // (3, 0) = (1, 0). The outgoing tangent is the one that moves, even though the mode was set
    // through it.
    EXPECT_EQ(curve.handleCoordinates(out), Coordinates(1, 0));
    curve.setTangentsSymmetry(anchor, OV2::NO_TANGENT);
    curve.setHandleCoordinates(out, Coordinates(2, 1));
    curve.setTangentsSymmetry(in, OV2::COLINEAR);
    // Projection on the line through the incoming tangent and the anchor.
    EXPECT_NEAR(curve.handleCoordinates(out).x, 2.0f, 1e-6f);
    // The line through (3, 0) and (2, 0) is y = 0, so (2, 1) projects to (2, 0), on the anchor.
    // Setting the mode projects, whereas dragging a tangent in this mode keeps the opposite one's
    // distance.
    EXPECT_NEAR(curve.handleCoordinates(out).y, 0.0f, 1e-6f);
    OV2::test::MessageCapture capture;
    curve.setTangentsSymmetry(anchor, 7);
    // An unknown mode is refused and the previous one stays in force.
    EXPECT_EQ(curve.tangentsSymmetry(anchor), OV2::COLINEAR);
    EXPECT_TRUE(capture.contains(QStringLiteral("ov_verify failed")));
}

TEST(CurveDrag, PolygonStateChangesAreSignalledOnceEachWay)
{
    Curve curve({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    QSignalSpy spy(&curve, &Curve::isPolygonChanged);
    const HandleID tangent = idAt(curve, 1);
    curve.setHandleCoordinates(tangent, Coordinates(0.0f, 0.2f));
    curve.setHandleCoordinates(tangent, Coordinates(0.0f, 0.3f));
    // The first move takes the curve out of the polygon state; the second changes nothing about it
    // and must not signal again.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(curve.isPolygon());
    // The mirrored tangent went to the other side: put both back.
    curve.setTangentsSymmetry(tangent, OV2::NO_TANGENT);
    // Decorrelated, this move brings back the incoming tangent alone. The outgoing one is still at
    // (0, 0.3), so the curve is not yet a polygon and the signal is due with the next move.
    curve.setHandleCoordinates(idAt(curve, 11), Coordinates(0, 0));
    curve.setHandleCoordinates(tangent, Coordinates(0, 0));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(1).at(0).toBool());
    EXPECT_TRUE(curve.isPolygon());
}

TEST(CurveDrag, TurningTheOutlineOverReorientsTheNormalsLater)
{
    Curve curve({{0, 0}, {0, 1}, {1, 0}});
    ASSERT_TRUE(curve.isClockwise());
    // Dragging the first anchor across the opposite edge turns the triangle over.
    curve.setHandleCoordinates(idAt(curve, 0), Coordinates(1, 1));
    // The winding is known right after the move: the signed area goes from -0.5 to +0.5.
    EXPECT_FALSE(curve.isClockwise());
    // The edge between the other two anchors was not resampled, so its old normals point outward
    // until a later pass turns them; hence the wait.
    EXPECT_TRUE(OV2::test::spinUntil([&] {
        for (std::size_t j = 0; j < curve.samples().size(); ++j) {
            // Samples on the anchors are left out; the check is made along the edges.
            if (j % S == 0)
                continue;
            if (!OV2::polygonContains(curve.samples(), curve.samples()[j] + 1e-4f * curve.sampleNormals()[j]))
                return false;
        }
        return true;
    }));
}

// --- topology edits ---------------------------------------------------------------------

TEST(CurveEdit, InsertAfterTheLastAnchorLandsBeforeP0sIncomingTangent)
{
    Curve curve({{0, 0}, {1, 0}, {0, 1}});
    const std::vector<HandleID> before = listIds(curve);
    const HandleID centre = curve.centerHandle();
    const Curve::HandleTriple ids = curve.insertPoint(before[6], {0.2f, 0.8f});
    const std::vector<HandleID> after = listIds(curve);
    ASSERT_EQ(after.size(), 12u);
    // The new triple goes to entries 8 to 10 and P0's incoming tangent moves from 8 to 11.
    // Appended at the very end, the triple would have taken the closing place and shifted every
    // tangent to the wrong anchor.
    EXPECT_EQ(after[8], ids.tangentIn);
    EXPECT_EQ(after[9], ids.point);
    EXPECT_EQ(after[10], ids.tangentOut);
    EXPECT_EQ(after[11], before[8]);
    std::set<HandleID> all(after.begin(), after.end());
    all.insert(centre);
    // Twelve listed handles and the centre, all different.
    EXPECT_EQ(all.size(), 13u);
    EXPECT_EQ(curve.centerHandle(), centre);
    EXPECT_EQ(curve.handleOrder(), [&] { auto v = after; v.push_back(centre); return v; }());
    EXPECT_EQ(curve.anchorCount(), 4);
    EXPECT_EQ(curve.samples().size(), 4u * S);
    EXPECT_EQ(curve.vertices().size(), 4u * S + 1);
    EXPECT_EQ(curve.triangles().size(), 3u * 4 * S);
    EXPECT_EQ(curve.segmentMiddles().size(), 4u);
    // Insertion grows the vertex array, so the middles must point into the new one: that of
    // segment 3 is vertex 96 + 16 = 112.
    EXPECT_EQ(curve.segmentMiddles()[3], &curve.vertices()[3 * S + 16]);
    EXPECT_EQ(curve.handleCoordinates(ids.point), Coordinates(0.2f, 0.8f));
    EXPECT_EQ(curve.pointOfTangent(ids.tangentIn), ids.point);
    EXPECT_EQ(curve.pointOfTangent(ids.tangentOut), ids.point);
}

TEST(CurveEdit, InsertWithRequestedIdentifiersAndRefusals)
{
    Curve curve({{0, 0}, {1, 0}, {0, 1}});
    const HandleID p1 = idAt(curve, 3);
    const Curve::HandleTriple wanted{HandleID(40), HandleID(41), HandleID(42)};
    const Curve::HandleTriple got = curve.insertPoint(p1, {0.7f, 0.3f}, wanted);
    EXPECT_EQ(got.tangentIn, HandleID(40));
    EXPECT_EQ(got.point, HandleID(41));
    EXPECT_EQ(got.tangentOut, HandleID(42));
    // Inserted after P1, entry 3, the new incoming tangent follows P1's outgoing one at entry 4.
    EXPECT_EQ(listIds(curve)[5], HandleID(40));

    OV2::test::MessageCapture capture;
    // Already used: fresh identifiers instead, reported.
    const Curve::HandleTriple again = curve.insertPoint(p1, {0.6f, 0.2f}, wanted);
    EXPECT_NE(again.point, HandleID(41));
    EXPECT_FALSE(again.point.isNull());
    EXPECT_TRUE(capture.contains(QStringLiteral("already used")));
    // A tangent or an unknown handle is refused.
    const int anchors = curve.anchorCount();
    // A refusal is reported by a triple of null identifiers and leaves the curve as it was, so
    // callers have to test the result before using it.
    EXPECT_TRUE(curve.insertPoint(idAt(curve, 1), {0, 0}).point.isNull());
    EXPECT_TRUE(curve.insertPoint(HandleID(999), {0, 0}).point.isNull());
    EXPECT_EQ(curve.anchorCount(), anchors);
}

TEST(CurveEdit, CentreHandleIdentifierIsNeverReused)
{
    std::vector<HandleID> ids;
    for (quint32 i = 1; i <= 9; ++i)
        ids.push_back(HandleID(i));
    Curve curve({{0, 0}, {1, 0}, {0, 1}}, ids);
    const HandleID centre = curve.centerHandle();
    for (int i = 0; i < 3; ++i) {
        // The centre is not in the point list, so a search for free identifiers that looked there
        // alone could hand out the centre's number.
        const Curve::HandleTriple t = curve.insertPoint(idAt(curve, 0), {0.1f * float(i), 0.05f});
        EXPECT_NE(t.tangentIn, centre);
        EXPECT_NE(t.point, centre);
        EXPECT_NE(t.tangentOut, centre);
    }
    const std::vector<HandleID> all = listIds(curve);
    EXPECT_EQ(std::set<HandleID>(all.begin(), all.end()).size(), all.size());
}

TEST(CurveEdit, RemovingP0RotatesTheListAndTheMinimumIsKept)
{
    Curve curve({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const std::vector<HandleID> before = listIds(curve);
    ASSERT_TRUE(curve.removePoint(before[0]));
    std::vector<HandleID> after = listIds(curve);
    ASSERT_EQ(after.size(), 9u);
    EXPECT_EQ(after.front(), before[3]);
    // P0 takes its own tangents, entries 0, 1 and 11, with it. What is left would begin with P1's
    // incoming tangent, so that entry goes to the end and the list starts on an anchor again.
    EXPECT_EQ(after.back(), before[2]);
    EXPECT_FALSE(curve.hasHandle(before[0]));
    EXPECT_FALSE(curve.hasHandle(before[1]));
    EXPECT_FALSE(curve.hasHandle(before[11]));
    EXPECT_EQ(curve.samples().size(), 3u * S);
    EXPECT_EQ(curve.pointOfTangent(after.back()), after.front());

    OV2::test::MessageCapture capture;
    ASSERT_TRUE(curve.removePoint(after[3]));
    EXPECT_EQ(curve.anchorCount(), 2);
    // Entry 3 was the second anchor, whose removal left two. Going below two is refused, although
    // a curve with one anchor can be constructed.
    EXPECT_FALSE(curve.removePoint(listIds(curve)[0]));
    EXPECT_EQ(curve.anchorCount(), 2);
    EXPECT_TRUE(capture.contains(QStringLiteral("minimum has already been reached")));
}

TEST(CurveEdit, DefaultTangentsAndQueries)
{
    Curve curve({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    const HandleID p1 = idAt(curve, 3);
    curve.makeDefaultTangents(p1);
    // D = (P2 - P0) / 4 = (0.5, 0.5)
    EXPECT_EQ(curve.handleCoordinates(idAt(curve, 2)), Coordinates(1.5f, -0.5f));
    // The tangents are P1 - D = (1.5, -0.5) and P1 + D = (2.5, 0.5), parallel to the line between
    // the neighbouring anchors.
    EXPECT_EQ(curve.handleCoordinates(idAt(curve, 4)), Coordinates(2.5f, 0.5f));
    EXPECT_FALSE(curve.isPolygon());
    EXPECT_TRUE(curve.hasActiveTangents(1));
    EXPECT_FALSE(curve.hasActiveTangents(0));
    const std::array<HandleID, 4> around = curve.surroundingTangents(p1);
    // In path order: the previous anchor's outgoing tangent, the handle's own two, and the next
    // anchor's incoming one, which are the tangents that shape the two segments meeting at P1.
    EXPECT_EQ(around[0], idAt(curve, 1));
    EXPECT_EQ(around[1], idAt(curve, 2));
    EXPECT_EQ(around[2], idAt(curve, 4));
    EXPECT_EQ(around[3], idAt(curve, 5));
    EXPECT_TRUE(curve.isTangent(idAt(curve, 2)));
    EXPECT_FALSE(curve.isTangent(p1));
    EXPECT_EQ(curve.pointOfTangent(idAt(curve, 11)), idAt(curve, 0));
    // The samples follow the new tangents around P1.
    EXPECT_GT(curve.samples()[S - 4].y, -0.5f);
    // A Bezier segment stays within the hull of its control points: the incoming tangent at y =
    // -0.5 pulls the samples below the anchors' 0 but not down to itself.
    EXPECT_LT(curve.samples()[S - 4].y, 0.0f);

    int visited = 0;
    curve.forEachCubicBezierPoint([&](Curve::CubicBezierPoint& in, Curve::CubicBezierPoint& a,
                                      Curve::CubicBezierPoint& out, bool& stop) {
        EXPECT_TRUE(in.isTangent);
        EXPECT_FALSE(a.isTangent);
        EXPECT_TRUE(out.isTangent);
        // Setting the flag on the second visit ends the walk there, with two of the four anchors
        // seen.
        stop = ++visited == 2;
    });
    EXPECT_EQ(visited, 2);
    // The empty braces make an empty std::function, and calling one throws.
    EXPECT_THROW(curve.forEachCubicBezierPoint({}), std::bad_function_call);
}

// --- centre and transforms ------------------------------------------------------------------

TEST(CurveCentre, UncustomisedCentreFollowsARotationAndACustomOneStays)
{
    Curve curve({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // A positive angle turns clockwise: a quarter turn about (1, 0) takes
    // (0, 1), up-left of the centre, to (2, 1), up-right of it.
    curve.rotate({1, 0}, 1.5707963f);
    EXPECT_NEAR(curve.handleCoordinates(idAt(curve, 3)).x, 2.0f, 1e-5f);
    EXPECT_NEAR(curve.handleCoordinates(idAt(curve, 3)).y, 1.0f, 1e-5f);
    EXPECT_NEAR(curve.handleCoordinates(idAt(curve, 6)).x, 2.0f, 1e-5f); // (1, 1) -> (2, 0)
    EXPECT_NEAR(curve.handleCoordinates(idAt(curve, 6)).y, 0.0f, 1e-5f);
    EXPECT_NEAR(curve.centroid().x, 1.5f, 1e-4f);
    // The centroid goes from (0.5, 0.5) to (1.5, 0.5) with the outline and is current at once; the
    // centre follows later, so it is waited for below.
    EXPECT_NEAR(curve.centroid().y, 0.5f, 1e-4f);
    EXPECT_TRUE(OV2::test::spinUntil([&] { return glm::length(curve.customCenterRef() - curve.centroid()) < 1e-5f; }));

    curve.setCustomCenter({5, 5});
    EXPECT_FALSE(curve.centerFollowsCentroid());
    curve.rotate({0, 0}, 0.3f);
    // Waits until no recentring is outstanding, so that one arriving late would show in the
    // comparison below.
    EXPECT_TRUE(OV2::test::spinUntil([&] { return !curve.isRecenterPending(); }));
    EXPECT_EQ(curve.customCenterRef(), Coordinates(5, 5));
    curve.translate({1, -1});
    // A translation carries a custom centre along, from (5, 5) to (6, 4), while the rotation
    // before it left the centre in place.
    EXPECT_EQ(curve.customCenterRef(), Coordinates(6, 4));
    EXPECT_TRUE(curve.contains(curve.centroid()));
    EXPECT_FALSE(curve.isHandleDriven(curve.centerHandle()));
}

// Moves every anchor of the curve by delta, one handle edit each.
void moveAnchors(Curve& curve, const Coordinates& delta)
{
    // Steps of three visit the anchors alone; their tangents go along with them. The outline is
    // bent between the edits and has its shape back after the last one.
    for (std::size_t i = 0; i < curve.cubicBezierPoints().size(); i += 3) {
        const HandleID anchor = idAt(curve, i);
        curve.setHandleCoordinates(anchor, curve.handleCoordinates(anchor) + delta);
    }
}

TEST(CurveCentre, ACustomCentreIsNotCapturedByACentroidThatPassesOverIt)
{
    Curve curve({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const Coordinates custom(1.0f, 0.5f);
    curve.setCustomCenter(custom);
    // The outline slides until its centroid sits on the custom centre, is
    // edited once more there, then slides back.
    moveAnchors(curve, {0.5f, 0.0f});
    ASSERT_NEAR(curve.centroid().x, custom.x, 1e-3f);
    ASSERT_NEAR(curve.centroid().y, custom.y, 1e-3f);
    const HandleID tangent = idAt(curve, 1);
    // Writes the tangent's own position back. The outline does not change, but this is an edit
    // made while centroid and centre coincide, the moment at which a comparison of positions would
    // take the centre for a following one.
    curve.setHandleCoordinates(tangent, curve.handleCoordinates(tangent));
    EXPECT_TRUE(OV2::test::spinUntil([&] { return !curve.isRecenterPending(); }));
    moveAnchors(curve, {-0.5f, 0.0f});
    EXPECT_TRUE(OV2::test::spinUntil([&] { return !curve.isRecenterPending(); }));
    EXPECT_FALSE(curve.centerFollowsCentroid());
    EXPECT_EQ(curve.customCenterRef(), custom);
    // The centre is kept both as the custom centre and as a handle's position, and the two must
    // agree.
    EXPECT_EQ(curve.handleCoordinates(curve.centerHandle()), custom);
}

TEST(CurveCentre, TheCentreFollowsTheCentroidFromAResetOrAMoveOntoItUntilMovedAway)
{
    Curve curve({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const auto settled = [&] { return !curve.isRecenterPending(); };
    EXPECT_TRUE(curve.centerFollowsCentroid());
    moveAnchors(curve, {0.3f, 0.2f});
    ASSERT_TRUE(OV2::test::spinUntil(settled));
    // The centroid starts at (0.5, 0.5) and the centre arrives at (0.8, 0.7) once the pending
    // recentring is done.
    EXPECT_NEAR(curve.customCenterRef().x, 0.8f, 1e-4f);
    EXPECT_NEAR(curve.customCenterRef().y, 0.7f, 1e-4f);

    // The centre handle moved away is a centre of its own, moved back onto
    // the centroid (the way a reset is undone and redone) it follows again.
    const HandleID centre = curve.centerHandle();
    curve.setHandleCoordinates(centre, {2.0f, 2.0f});
    EXPECT_FALSE(curve.centerFollowsCentroid());
    moveAnchors(curve, {0.1f, 0.0f});
    ASSERT_TRUE(OV2::test::spinUntil(settled));
    EXPECT_EQ(curve.customCenterRef(), Coordinates(2.0f, 2.0f));
    curve.setHandleCoordinates(centre, curve.centroid());
    // The following state is decided at the moment the centre handle is set: put on the centroid
    // it follows, put elsewhere it does not.
    EXPECT_TRUE(curve.centerFollowsCentroid());
    moveAnchors(curve, {-0.4f, 0.0f});
    ASSERT_TRUE(OV2::test::spinUntil(settled));
    EXPECT_NEAR(curve.customCenterRef().x, curve.centroid().x, 1e-5f);
    EXPECT_NEAR(curve.customCenterRef().y, curve.centroid().y, 1e-5f);

    curve.setCustomCenter({-1.0f, 0.0f});
    EXPECT_FALSE(curve.centerFollowsCentroid());
    curve.resetCenterToCentroid();
    EXPECT_TRUE(curve.centerFollowsCentroid());
    EXPECT_EQ(curve.customCenterRef(), curve.centroid());
    EXPECT_EQ(curve.handleCoordinates(centre), curve.centroid());
}

TEST(CurveCentre, AStoredCentreIsCustomUnlessItIsTheCentroid)
{
    const std::vector<Coordinates> square{{0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 1}, {1, 1},
                                          {1, 1}, {1, 1}, {1, 0}, {1, 0}, {1, 0}, {0, 0}};
    std::unique_ptr<Curve> following = Curve::fromRawBezierPoints(square, Coordinates(0.5f, 0.5f));
    ASSERT_TRUE(following);
    // The centroid of the square is (0.5, 0.5), so a stored centre at that point counts as
    // following and one at (0.5, 0.3) as custom.
    EXPECT_TRUE(following->centerFollowsCentroid());
    std::unique_ptr<Curve> custom = Curve::fromRawBezierPoints(square, Coordinates(0.5f, 0.3f));
    ASSERT_TRUE(custom);
    EXPECT_FALSE(custom->centerFollowsCentroid());
    EXPECT_EQ(custom->customCenterRef(), Coordinates(0.5f, 0.3f));
    EXPECT_TRUE(Curve::fromRawBezierPoints(square)->centerFollowsCentroid());
}

TEST(CurveCentre, TranslateAndScaleKeepSamplesAndHitTestsInStep)
{
    std::unique_ptr<Curve> curve = make(roundRaw(5, 0.5f, 0.4f, true));
    curve->translate({2, 1});
    EXPECT_TRUE(curve->contains({2, 1}));
    EXPECT_FALSE(curve->contains({0, 0}));
    curve->scale({2, 1}, -2.0f, 1.0f, 0.0f);
    // Scaling x by -2 about (2, 1) doubles the half width from 0.5 to 1, so an offset of 0.9 is
    // now inside. The negative factor also turns the winding over.
    EXPECT_TRUE(curve->contains({2.9f, 1.0f}));
    EXPECT_FALSE(curve->isClockwise()); // mirrored
    std::unique_ptr<Curve> fresh = make(listPositions(*curve));
    for (std::size_t j = 0; j < curve->samples().size(); ++j) {
        EXPECT_NEAR(curve->samples()[j].x, fresh->samples()[j].x, 1e-5f);
        EXPECT_NEAR(curve->samples()[j].y, fresh->samples()[j].y, 1e-5f);
    }
}

// Points around and inside an outline, on its samples' heights and just
// beyond its box on every side.
std::vector<Coordinates> hitQueries(const Curve& curve)
{
    std::vector<Coordinates> queries;
    const std::vector<Coordinates>& samples = curve.samples();
    Coordinates low = samples.front(), high = samples.front();
    for (const Coordinates& p : samples) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    const Coordinates size = high - low;
    // From -10% to 110% of the box in steps of 5%, so the grid also has points on the box's edges
    // and beyond them.
    for (int i = -2; i <= 22; ++i)
        for (int j = -2; j <= 22; ++j)
            queries.push_back(low + Coordinates(size.x * float(i) / 20.0f, size.y * float(j) / 20.0f));
    // Queries level with a sample are the delicate case of an even-odd scan, where a vertex could
    // be counted twice or not at all. As 7 and 32 share no factor, the picks fall at different
    // places within the segments.
    for (std::size_t j = 0; j < samples.size(); j += 7) {
        queries.push_back(samples[j]);
        queries.emplace_back(0.5f * (low.x + high.x), samples[j].y);
    }
    queries.emplace_back(low.x, high.y);
    queries.emplace_back(high.x, low.y);
    // The nearest representable x beyond the box on either side, where a rounded or widened box
    // test would first go wrong.
    queries.emplace_back(std::nextafter(low.x, -1e9f), 0.5f * (low.y + high.y));
    queries.emplace_back(std::nextafter(high.x, 1e9f), 0.5f * (low.y + high.y));
    return queries;
}

void expectHitTestsOfTheSamples(const Curve& curve, const char* step)
{
    for (const Coordinates& q : hitQueries(curve)) {
        // Stops at the first point that differs, with its coordinates in the message.
        ASSERT_EQ(curve.contains(q), OV2::polygonContains(curve.samples(), q)) << step << ": " << q.x << ", " << q.y;
    }
}

// A shape at rest holds no outline index: one is made when a hit test
// falls within the samples' box, or when an edit resamples part of the
// outline, and the answers stay those of a scan of the whole outline.
TEST(CurveOutlineIndex, IsMadeAtTheFirstHitTestWithinTheOutlineAndAnswersAsAScan)
{
    struct Case
    {
        const char* name;
        std::vector<Coordinates> raw;
    };
    // In the square each anchor is given three times running, so an incoming tangent lies on the
    // anchor before its own. The edges are still straight, but the samples are not evenly spaced
    // along them.
    const std::vector<Case> cases = {
        {"square", {{0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 0}, {1, 0}, {1, 0}}},
        {"round clockwise", roundRaw(5, 0.5f, 0.4f, true)},
        {"round anticlockwise", roundRaw(7, 2.0f, 0.3f, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Curve> curve = make(c.raw);
        // Clears the work counters, so that the counts below start after construction.
        curve->resetWork();
        const Coordinates centroid = curve->centroid();
        // Beyond the box on each side and at a NaN height: no index.
        for (const Coordinates& outside : {Coordinates(-10.0f, centroid.y), Coordinates(10.0f, centroid.y),
                                           Coordinates(centroid.x, -10.0f), Coordinates(centroid.x, 10.0f),
                                           Coordinates(centroid.x, std::numeric_limits<float>::quiet_NaN())})
            EXPECT_FALSE(curve->contains(outside));
        // Such points are answered from the box alone. A NaN height fails every ordered
        // comparison, so it has to count as outside as well.
        EXPECT_EQ(curve->work().outlinesIndexed, 0u);
        // The first hit test within the box makes it, the next ones use it.
        EXPECT_TRUE(curve->contains(centroid));
        EXPECT_EQ(curve->work().outlinesIndexed, 1u);
        expectHitTestsOfTheSamples(*curve, "at rest");
        EXPECT_EQ(curve->work().outlinesIndexed, 1u);

        // Whole-shape transforms leave no index behind; a translation of a
        // held one moves it.
        curve->translate({0.25f, -0.5f});
        // The count stays at one: the index was shifted along with the samples and not made again.
        EXPECT_EQ(curve->work().outlinesIndexed, 1u);
        expectHitTestsOfTheSamples(*curve, "translated with its index");
        curve->rotate(curve->centroid(), 0.7f);
        curve->translate({-3.0f, 2.0f});
        curve->scale(curve->centroid(), 1.5f, 0.75f, 0.2f);
        // The rotation dropped the index, and the translation and scaling after it found none to
        // carry on. The counter is cleared to show that none is made until a point falls within
        // the new box.
        curve->resetWork();
        EXPECT_FALSE(curve->contains({1000.0f, 1000.0f}));
        EXPECT_EQ(curve->work().outlinesIndexed, 0u);
        expectHitTestsOfTheSamples(*curve, "transformed at rest");
        EXPECT_EQ(curve->work().outlinesIndexed, 1u);

        // A handle drag resamples two segments: the index is made before
        // they change, once, and follows them.
        std::unique_ptr<Curve> dragged = make(c.raw);
        dragged->resetWork();
        const HandleID anchor = idAt(*dragged, 3);
        for (int step = 1; step <= 3; ++step)
            dragged->setHandleCoordinates(anchor, dragged->handleCoordinates(anchor) + Coordinates(0.05f, -0.03f));
        // Three edits, one index: the first makes it and the other two update it. Remaking it at
        // each step would give three.
        EXPECT_EQ(dragged->work().outlinesIndexed, 1u);
        expectHitTestsOfTheSamples(*dragged, "dragged");
        std::unique_ptr<Curve> fresh = make(listPositions(*dragged));
        for (const Coordinates& q : hitQueries(*dragged))
            ASSERT_EQ(dragged->contains(q), fresh->contains(q)) << q.x << ", " << q.y;
        EXPECT_NEAR(dragged->centroid().x, fresh->centroid().x, 1e-5f);
        EXPECT_NEAR(dragged->centroid().y, fresh->centroid().y, 1e-5f);
        // A full tessellation of a shape being edited makes its index
        // afresh and keeps it, in step with the new samples.
        dragged->resetWork();
        dragged->rebuildTessellation();
        // One for the full rebuild, and still one after the hit tests, which use it. A shape at
        // rest is tessellated without making any.
        EXPECT_EQ(dragged->work().outlinesIndexed, 1u);
        expectHitTestsOfTheSamples(*dragged, "tessellated while edited");
        EXPECT_EQ(dragged->work().outlinesIndexed, 1u);
    }
}

TEST(CurveCentre, BoxCoversTheTravelOfAnAnimatedCentrePoint)
{
    Curve curve({{0, 0}, {0, 0.2f}, {0.2f, 0.2f}});
    const HandleID centre = curve.centerHandle();
    OV2::MappingPoint point(nullptr, {0.9f, -0.8f}, OV2::MappingPointKind::Center);
    curve.addHandleView(centre, &point);
    // The view was put on the centre; not animated, it adds nothing beyond.
    EXPECT_EQ(point.coordinates(), curve.customCenterRef());
    // The slot is protected: it is reached as the connections reach it.
    ASSERT_TRUE(QMetaObject::invokeMethod(&curve, "recomputeBoundingBox"));
    // With nothing animated the full box and the box of the handles are the same.
    EXPECT_EQ(curve.boundingBox()->min, curve.handleBox()->min);
    EXPECT_EQ(curve.boundingBox()->max, curve.handleBox()->max);

    // X animated between 100 and 300 pixels: the box follows at once.
    OV2::AnimableParameterClientWrapper* x = point.xParameter();
    ASSERT_TRUE(x);
    x->setReady(true);
    x->setAnimationMode(1, {});
    x->setMinValue(OV2::AnyValue(100.0f));
    x->setMaxValue(OV2::AnyValue(300.0f));
    // The second argument is false for a horizontal coordinate and true for a vertical one, as in
    // the test of the driven centre below.
    const float left = OV2::pixelToGl(100.0f, false);
    const float right = OV2::pixelToGl(300.0f, false);
    // The triangle spans x from 0 to 0.2. The box must hold that span and both ends of the travel,
    // whichever of them is further left; y is not animated and stays as it was.
    EXPECT_FLOAT_EQ(curve.boundingBox()->min.x, std::min({0.0f, left, right}));
    EXPECT_FLOAT_EQ(curve.boundingBox()->max.x, std::max({0.2f, left, right}));
    EXPECT_EQ(curve.boundingBox()->min.y, curve.handleBox()->min.y);
    EXPECT_EQ(curve.boundingBox()->max.y, curve.handleBox()->max.y);
    // The point is declared after the curve and so destroyed before it, which means its view has
    // to be taken off while the point still exists.
    curve.removeHandleView(centre, &point);
}

// The smallest ressource that can drive a float client: it accepts the Float type alone and has
// the fixed value 0, so the tests push the values they need.
class FloatRessource : public OV2::Ressource
{
public:
    bool isType(int type) const override { return type == OV2::RessourceClient::Float; }
    OV2::AnyValue value() const override { return 0.0f; }
};

TEST(CurveCentre, RessourceClientsDriveTheCentreInPixels)
{
    Curve curve({{0, 0}, {0, 1}, {1, 1}});
    const HandleID centre = curve.centerHandle();
    EXPECT_FALSE(curve.isHandleDriven(centre));
    const Coordinates before = curve.customCenterRef();
    {
        // The inner scope ends this object's life before the last check, which relies on its
        // destruction to release the client.
        FloatRessource lfo;
        lfo.addClient(curve.centerXClient());
        // A ressource on X alone is enough for the centre to count as driven.
        EXPECT_TRUE(curve.isHandleDriven(centre));
        EXPECT_FALSE(curve.isHandleDriven(idAt(curve, 0)));
        lfo.pushValue(OV2::AnyValue(300.0f));
        EXPECT_FLOAT_EQ(curve.customCenterRef().x, OV2::pixelToGl(300.0f, false));
        EXPECT_EQ(curve.customCenterRef().y, before.y);
        // Set directly on the client, with no ressource behind it: a value moves the centre either
        // way, and x keeps what was pushed before.
        curve.centerYClient()->setValue(OV2::AnyValue(100.0f));
        EXPECT_FLOAT_EQ(curve.customCenterRef().y, OV2::pixelToGl(100.0f, true));
        // The driven centre is a handle: the handle box follows it at once.
        const OV2::BoundingBox fresh = OV2::BoundingBox::fromHandles(curve.coordsMap());
        EXPECT_EQ(curve.handleBox()->min, fresh.min);
        EXPECT_EQ(curve.handleBox()->max, fresh.max);
        EXPECT_EQ(curve.handleBox()->corners[0], fresh.corners[0]);
        // A value that is not a float is refused by the setter; a
        // non-finite one is ignored.
        const Coordinates now = curve.customCenterRef();
        // The 3 is an int, and std::any_cast does not convert between types, so it throws where
        // 3.0f would be taken.
        EXPECT_THROW(curve.centerXClient()->setValue(OV2::AnyValue(3)), std::bad_any_cast);
        curve.centerXClient()->setValue(OV2::AnyValue(std::numeric_limits<float>::infinity()));
        EXPECT_EQ(curve.customCenterRef(), now);
        // Neither the refused value nor the ignored one may leave the stored centre and its handle
        // position apart.
        EXPECT_EQ(curve.handleCoordinates(centre), now);
    }
    // The ressource left: nothing drives the centre any more.
    EXPECT_FALSE(curve.isHandleDriven(centre));
}

} // namespace
