// The geometric object base: handle tables, moves through the hooks,
// whole-shape transforms, boxes and centroid, scene objects and the polygon
// helpers.

#include "src/core/sceneglobject.h"
#include "src/geometry/boundingbox.h"
#include "src/geometry/geoobject.h"
#include "support/testsupport.h"
#include "support/quadmesh.h"
#include "support/testmesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_geoobject {

using namespace OV2;

namespace {

constexpr float kPi = 3.14159265f;

// Listed counter-clockwise from the lower left. Handle n sits on entry n - 1, so handle 3 is the
// upper right corner (1, 1).
std::vector<Coordinates> square() { return {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}; }

std::vector<quint32> order(const GeoObject& geo)
{
    std::vector<quint32> out;
    for (HandleID h : geo.handleOrder())
        out.push_back(h.value());
    return out;
}

void expectNear(const Coordinates& a, const Coordinates& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

} // namespace

TEST(GeoObjectHandles, OrderReRegistrationAndRemoval)
{
    Quad4 geo(square());
    EXPECT_EQ(order(geo), (std::vector<quint32>{1, 2, 3, 4}));
    ASSERT_NE(geo.handleBox(), nullptr);
    expectNear(geo.handleBox()->min, {-1, -1});
    expectNear(geo.handleBox()->max, {1, 1});

    Coordinates far(5.0f, 7.0f);
    // Position 0 puts the new handle in front of the four corners. The accessor returns a
    // reference to the local, so that local has to outlive the registration; the box takes it in
    // and grows to (5, 7).
    geo.addHandle(HandleID(9), [&far]() -> Coordinates& { return far; }, 0);
    EXPECT_EQ(order(geo), (std::vector<quint32>{9, 1, 2, 3, 4}));
    expectNear(geo.handleBox()->max, {5, 7});

    // Registering a known handle again swaps its accessor only.
    Coordinates nearer(2.0f, 2.0f);
    // The index -1 has no effect on a handle that is already known, so 9 stays in front. The box
    // has to shrink from (5, 7) to (2, 2), because the old accessor no longer counts.
    geo.addHandle(HandleID(9), [&nearer]() -> Coordinates& { return nearer; }, -1);
    EXPECT_EQ(order(geo), (std::vector<quint32>{9, 1, 2, 3, 4}));
    expectNear(geo.handleCoordinates(HandleID(9)), {2, 2});
    expectNear(geo.handleBox()->max, {2, 2});

    geo.removeHandle(HandleID(9));
    EXPECT_EQ(order(geo), (std::vector<quint32>{1, 2, 3, 4}));
    EXPECT_FALSE(geo.hasHandle(HandleID(9)));
    expectNear(geo.handleBox()->max, {1, 1});

    test::MessageCapture capture;
    geo.removeHandle(HandleID(42));
    EXPECT_TRUE(capture.contains(QStringLiteral("Could not erase given ID in at least one container")));
    EXPECT_EQ(order(geo).size(), 4u);

    const std::vector<Coordinates*> list = geo.handleCoordinatesList();
    ASSERT_EQ(list.size(), 4u);
    // Compares addresses, not values: the list points at the handles' own storage, in handle
    // order, so entry 2 is handle 3.
    EXPECT_EQ(list[2], &geo.handleCoordinatesRef(HandleID(3)));
}

TEST(GeoObjectHandles, MoveRunsEveryStepAndUnknownHandleChangesNothing)
{
    Quad4 geo(square());
    // The extra point widens the bounding box alone. After the recompute its top is at 3, while
    // the handle box stays at 1.
    geo.extra = {{0, 3}};
    geo.recomputeBoundingBox();
    expectNear(geo.boundingBox()->max, {1, 3});
    expectNear(geo.handleBox()->max, {1, 1});

    // From (1, 1) to (3, 1): the hook is given the difference (2, 0), not the new position.
    geo.setHandleCoordinates(HandleID(3), {3, 1});
    ASSERT_EQ(geo.moves.size(), 1u);
    EXPECT_EQ(geo.moves[0].first, 3u);
    expectNear(geo.moves[0].second, {2, 0});
    EXPECT_EQ(geo.retessellated, (std::vector<quint32>{3}));
    expectNear(geo.vertices()[2], {3, 1});
    expectNear(geo.handleBox()->max, {3, 1});
    // The right edge follows the handle to 3, while the top stays at 3 because of the extra point.
    expectNear(geo.boundingBox()->max, {3, 3});
    expectNear(geo.centroid(), polygonCentroid(geo.points()));
    // The square's centroid was at x = 0. The moved corner makes a trapezoid whose centroid lies
    // near x = 0.56, so a centroid left at its old value would fail here.
    EXPECT_GT(geo.centroid().x, 0.1f);

    // The same position still runs every step, with a zero delta.
    geo.setHandleCoordinates(HandleID(3), {3, 1});
    ASSERT_EQ(geo.moves.size(), 2u);
    expectNear(geo.moves[1].second, {0, 0});

    test::MessageCapture capture;
    geo.setHandleCoordinates(HandleID(77), {9, 9});
    EXPECT_TRUE(capture.contains(QStringLiteral("HandleID 77 does not exist in geoObject coordsMap")));
    EXPECT_EQ(geo.moves.size(), 2u);
    expectNear(geo.handleBox()->max, {3, 1});

    // Non-finite input is dropped.
    geo.setHandleCoordinates(HandleID(1), {NAN, 0});
    EXPECT_EQ(geo.moves.size(), 2u);
    expectNear(geo.points()[0], {-1, -1});
}

TEST(GeoObjectTransforms, TranslateMovesEverythingByExactlyTheDelta)
{
    Quad4 geo(square());
    geo.extra = {{0, 3}};
    geo.recomputeBoundingBox();
    // Both components are exact in binary floating point, as are the square's corners, so the sums
    // below do not round and can be compared for equality.
    const Coordinates delta(0.25f, -0.5f);
    const Coordinates centroid = geo.centroid();
    geo.translate(delta);
    EXPECT_EQ(geo.handleBox()->min, Coordinates(-1, -1) + delta);
    EXPECT_EQ(geo.handleBox()->max, Coordinates(1, 1) + delta);
    EXPECT_EQ(geo.boundingBox()->max, Coordinates(1, 3) + delta);
    EXPECT_EQ(geo.centroid(), centroid + delta);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(geo.vertices()[i], square()[i] + delta);
        EXPECT_EQ(geo.points()[i], square()[i] + delta);
    }
}

TEST(GeoObjectTransforms, RotationIsClockwiseAndScaleFollowsTheTurnedFrame)
{
    // For a rotation the two factors go unused and are filled with 1. For a scale the angle is the
    // turn of the frame in which the factors apply.
    struct Case {
        const char* name;
        Coordinates point, centre;
        float angle, sx, sy;
        bool isScale;
        Coordinates expected;
    };
    // In the quarter-turned frame the x axis points down, so the factor 2 for x stretches the
    // vertical: (1, 1) becomes (1, 2). About the centre (1, 1), the half turn takes the offset (1,
    // 0) to (-1, 0), which gives (0, 1).
    const Case cases[] = {
        {"quarter turn clockwise", {1, 0}, {0, 0}, kPi / 2, 1, 1, false, {0, -1}},
        {"quarter turn of (0,1)", {0, 1}, {0, 0}, kPi / 2, 1, 1, false, {1, 0}},
        {"about another centre", {2, 1}, {1, 1}, kPi, 1, 1, false, {0, 1}},
        {"zero angle", {0.3f, -0.7f}, {5, 5}, 0, 1, 1, false, {0.3f, -0.7f}},
        {"scale along x", {1, 1}, {0, 0}, 0, 2, 1, true, {2, 1}},
        {"scale in a quarter-turned frame", {1, 1}, {0, 0}, kPi / 2, 2, 1, true, {1, 2}},
        {"unit scale at any angle", {0.4f, 0.9f}, {0.1f, 0.2f}, 0.7f, 1, 1, true, {0.4f, 0.9f}},
        {"scale about a centre", {3, 1}, {1, 1}, 0, 0.5f, 3, true, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Coordinates got = c.isScale ? scalePoint(c.point, c.centre, c.sx, c.sy, c.angle)
                                          : rotatePoint(c.point, c.centre, c.angle);
        expectNear(got, c.expected);

        // The object moves its own data and its vertices alike.
        Quad4 geo({c.point, c.point + Coordinates(1, 0), c.point + Coordinates(1, 1), c.point + Coordinates(0, 1)});
        if (c.isScale)
            geo.scale(c.centre, c.sx, c.sy, c.angle);
        else
            geo.rotate(c.centre, c.angle);
        expectNear(geo.points()[0], c.expected);
        expectNear(geo.vertices()[0], c.expected);
        expectNear(geo.vertices()[2], geo.points()[2]);
        expectNear(geo.centroid(), polygonCentroid(geo.points()), 1e-4f);
        // After a turn other corners may hold the extremes, so the expected box is built from the
        // moved points rather than by moving the old box.
        const BoundingBox box = BoundingBox::fromCoordinates(geo.points());
        expectNear(geo.handleBox()->min, box.min);
        expectNear(geo.handleBox()->max, box.max);
    }
}

TEST(GeoObjectSceneObjects, NotifiedOnMovesAndDetachedOneOccurrenceAtATime)
{
    Quad4 geo(square());
    {
        // The constructor attaches the object to the geometry and the destructor detaches it, so
        // both are listed without an explicit call.
        SceneGLObject a(&geo);
        SceneGLObject b(&geo);
        EXPECT_EQ(geo.sceneObjects(), (std::vector<SceneGLObject*>{&a, &b}));
        // Attaching again adds a second entry, giving a, b, a. The detach takes out the first
        // match, which leaves b, a.
        geo.attachSceneObject(&a);
        EXPECT_EQ(geo.sceneObjects().size(), 3u);
        geo.detachSceneObject(&a);
        EXPECT_EQ(geo.sceneObjects(), (std::vector<SceneGLObject*>{&b, &a}));
    }
    // The locals go in reverse order: b takes out its entry, then a the one it has left.
    EXPECT_TRUE(geo.sceneObjects().empty());
    test::MessageCapture capture;
    geo.detachSceneObject(reinterpret_cast<SceneGLObject*>(&geo));
    EXPECT_TRUE(capture.contains(QStringLiteral("Attached scobj not found")));
}

TEST(PolygonHelpers, AreaCentroidContainmentAndConvexity)
{
    const std::vector<Coordinates> ccw = square();
    // The same ring walked backwards: the area keeps its size of 2 x 2 and changes its sign.
    const std::vector<Coordinates> cw(ccw.rbegin(), ccw.rend());
    EXPECT_FLOAT_EQ(polygonSignedArea(ccw), 4.0f);
    EXPECT_FLOAT_EQ(polygonSignedArea(cw), -4.0f);
    expectNear(polygonCentroid(ccw), {0, 0});
    expectNear(polygonCentroid({{0, 0}, {4, 0}, {4, 2}, {0, 2}}), {2, 1});
    // Zero area: the mean of the points, never NaN; nothing at all: origin.
    expectNear(polygonCentroid({{0, 0}, {1, 1}, {2, 2}}), {1, 1});
    expectNear(polygonCentroid({{3, 3}}), {3, 3});
    expectNear(polygonCentroid({}), {0, 0});

    EXPECT_TRUE(polygonContains(ccw, {0, 0}));
    EXPECT_FALSE(polygonContains(ccw, {2, 0}));
    EXPECT_FALSE(polygonContains({}, {0, 0}));
    // Even-odd on a crossed ring: only its two side lobes are inside.
    const std::vector<Coordinates> bowtie{{-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
    // A ray to the right from (0, 0.5) crosses the diagonal at x = 0.5 and the side at x = 1. Two
    // crossings mean outside. From (0.5, 0) it meets the side alone, so that point is inside.
    EXPECT_FALSE(polygonContains(bowtie, {0, 0.5f}));
    EXPECT_TRUE(polygonContains(bowtie, {0.5f, 0}));

    EXPECT_TRUE(isClockwiseConvexPolygon(cw));
    EXPECT_FALSE(isClockwiseConvexPolygon(ccw));
    // Clockwise, but (0, 1) lies on the straight line between its neighbours: a corner without a
    // turn is refused.
    EXPECT_FALSE(isClockwiseConvexPolygon({{-1, 1}, {0, 1}, {1, 1}, {0, -1}}));
    // The crossed ring turns right at two corners and left at the other two.
    EXPECT_FALSE(isClockwiseConvexPolygon(bowtie));
    // The empty ring passes this check although it contains no point.
    EXPECT_TRUE(isClockwiseConvexPolygon({}));

    Quad4 geo(square());
    EXPECT_TRUE(geo.contains({0.5f, 0.5f}));
    EXPECT_FALSE(geo.contains({1.5f, 0.5f}));
}

} // namespace test_geoobject
