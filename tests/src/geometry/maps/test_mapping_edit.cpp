// Map transforms and selection drags against a real GL manager (render
// thread, and again single-threaded): each operation completes once on the
// GUI thread after its last geometry command, and afterwards every point sits
// where its handles are on the render side.

#include "src/core/glmanager.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"
#include "support_blueprints.h"
#include "support_mapfixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace OV2;

namespace {

using test::polygon;

using test::square;

// Builds small shapes through the fixture's create(), runs one map operation on them and compares
// the GUI side's points with the handles held by the render side's geometry. Shapes are addressed
// by the ids create() returns, and their points by position in points(). Most edits go through
// runOnce, which passes in the completion callback, and expectPointsMatchHandles then checks both
// sides against each other. Code that looks at the geometry itself takes a ThreadAwareLocker first
// and lets it go before waiting for the render side. The suite is instantiated for both values of
// the bool parameter, so expectations have to hold with and without a render thread.
class MappingEditTest : public test::MapFixture
{
protected:
    // Two squares welded at the origin.
    std::vector<MappingGeoObjectID> twoSharing()
    {
        // A positive size runs right and down from the given corner, a negative one left and up.
        // The squares therefore meet in the single point (0, 0), and welding leaves one shared
        // point with two handles there.
        auto a = polygon(square(0, 0, 0.3f));
        auto b = polygon(square(0, 0, -0.3f));
        auto ids = create({a.get(), b.get()});
        map->weldCoincidentPoints();
        return ids;
    }

};

TEST_P(MappingEditTest, RotationTurnsClockwiseAndSharedVertexFollowsInBothShapes)
{
    const auto ids = twoSharing();
    // points() follows the outline in threes: vertex, its outgoing tangent, then the next vertex's
    // incoming tangent. Vertex k thus sits at index 3k, and the list ends with the first vertex's
    // incoming tangent. Index 0 is the welded corner here.
    MappingPoint* shared = shape(ids[0])->points()[0];
    // Without the weld there would be one handle, and the checks on the second shape below would
    // prove nothing.
    ASSERT_EQ(shared->handles().size(), 2u);
    MappingPoint* corner = shape(ids[0])->points()[3]; // second vertex, (0.3, 0)
    ASSERT_EQ(corner->kind(), MappingPointKind::Vertex);
    const Coordinates centre(0.1f, 0.0f);

    // Only the first shape turns: the shared vertex is moved so the second
    // shape's handle of it follows.
    runOnce([&](auto done) { map->rotateMappingGeoObjects({ids[0]}, centre, float(M_PI / 2), done); });
    // Clockwise with y upward: (0.3, 0) about (0.1, 0) goes to (0.1, -0.2).
    EXPECT_NEAR(corner->coordinates().x, 0.1f, 1e-5);
    EXPECT_NEAR(corner->coordinates().y, -0.2f, 1e-5);
    // The shared vertex starts 0.1 left of the centre. A clockwise quarter turn takes the offset
    // (-0.1, 0) to (0, 0.1), which puts the point at (0.1, 0.1).
    EXPECT_NEAR(shared->coordinates().x, 0.1f, 1e-5);
    EXPECT_NEAR(shared->coordinates().y, 0.1f, 1e-5);
    // One of these handles belongs to the square that was not rotated, so this loop is what shows
    // that the move reached the second shape's geometry.
    for (const MappingHandle& h : shared->handles()) {
        EXPECT_NEAR(handlePosition(h).y, 0.1f, 1e-5);
    }
    expectPointsMatchHandles();

    // Both shapes turn back: no double move of the shared vertex.
    runOnce([&](auto done) { map->rotateMappingGeoObjects({ids[0], ids[1]}, centre, float(-M_PI / 2), done); });
    // The shared point is reachable through both ids but has to turn once. One turn back takes the
    // offset (0, 0.1) to (-0.1, 0), which is the origin; a second one would leave it at (0.1,
    // -0.1).
    EXPECT_NEAR(shared->coordinates().x, 0.0f, 1e-5);
    EXPECT_NEAR(shared->coordinates().y, 0.0f, 1e-5);
    EXPECT_NEAR(corner->coordinates().x, 0.3f, 1e-5);
    expectPointsMatchHandles();
}

// Scaling takes a fixed point and one factor for each axis, while the aspect fit finds its own
// factors from the shape's present size. The square is brought back to its first size in between,
// so that the fit starts from round numbers.
TEST_P(MappingEditTest, ScalingAndAspectFitKeepGeometryInStep)
{
    auto a = polygon(square(-1, 1, 2));
    const auto ids = create({a.get()});
    runOnce([&](auto done) { map->scaleMappingGeoObjects(ids, Coordinates(-1, 1), 0.5f, 2.0f, done); });
    MappingPoint* far = shape(ids[0])->points()[6]; // third vertex, (1, -1)
    ASSERT_EQ(far->kind(), MappingPointKind::Vertex);
    // From the fixed point (-1, 1) the offset to this vertex is (2, -2). Factors 0.5 and 2 make it
    // (1, -4), which gives the position (0, -3).
    EXPECT_NEAR(far->coordinates().x, 0.0f, 1e-5);
    EXPECT_NEAR(far->coordinates().y, -3.0f, 1e-5);
    expectPointsMatchHandles();

    // Back to 2 by 2, then fitted to ratio 2: same area, same centre.
    runOnce([&](auto done) { map->scaleMappingGeoObjects(ids, Coordinates(-1, 1), 2.0f, 0.5f, done); });
    runOnce([&](auto done) { map->scalePlayerToAspectRatio(ids[0], 2.0f, done); });
    std::vector<Coordinates> pos;
    // The box is taken over tangents as well as vertices, so a tangent left outside the fitted
    // outline would widen it and fail the size checks.
    for (MappingPoint* p : shape(ids[0])->points())
        pos.push_back(p->coordinates());
    const BoundingBox box = BoundingBox::fromCoordinates(pos);
    // The area stays 4 and the width has to be twice the height: the height is sqrt(4 / 2) = 1.414
    // and the width sqrt(4 * 2) = 2.828.
    EXPECT_NEAR(box.max.x - box.min.x, 2.828f, 1e-3);
    EXPECT_NEAR(box.max.y - box.min.y, 1.414f, 1e-3);
    EXPECT_NEAR((box.max.x + box.min.x) / 2, 0.0f, 1e-5);
    EXPECT_NEAR((box.max.y + box.min.y) / 2, 0.0f, 1e-5);
    expectPointsMatchHandles();

    // Refused fits change nothing and still complete.
    for (float ratio : {0.0f, -1.0f, NAN}) {
        // NAN compares false with everything, so a test for ratio <= 0 alone would let it through.
        // The left edge has to stay at -2.828 / 2 = -1.414 from the fit before.
        runOnce([&](auto done) { map->scalePlayerToAspectRatio(ids[0], ratio, done); });
        EXPECT_NEAR(shape(ids[0])->points()[0]->coordinates().x, -1.414f, 1e-3);
    }
    // An id that names no shape must still lead to the completion call, or a caller waiting for it
    // would hang.
    runOnce([&](auto done) { map->scalePlayerToAspectRatio(MappingGeoObjectID(999), 2.0f, done); });
}

TEST_P(MappingEditTest, DraggingASelectedShapeMovesHandlesOfASharedPointInTheStillShape)
{
    const auto ids = twoSharing();
    MappingPoint* shared = shape(ids[0])->points()[0];
    map->setMappingGeoObjectSelected(ids[0], true, true, true);
    MappingPoint* centre = shape(ids[0])->customCenter();
    // Kept by value, because the centre point itself is moved by the drag and the check below
    // needs its old place.
    const Coordinates centreBefore = centre->coordinates();
    const Coordinates delta(0.05f, -0.02f);
    std::vector<std::pair<HandleID, HandleID>> pairs;
    runOnce([&](auto done) { pairs = map->translateSelection(delta, false, {}, {}, done); });
    // The pairs name points that were split apart. With the split flag false the shared point
    // stays whole, so the list must be empty.
    EXPECT_TRUE(pairs.empty());
    EXPECT_NEAR(shared->coordinates().x, 0.05f, 1e-5);
    for (const MappingHandle& h : shared->handles()) {
        EXPECT_NEAR(handlePosition(h).x, 0.05f, 1e-5) << "every shape holding the point sees it move";
        EXPECT_NEAR(handlePosition(h).y, -0.02f, 1e-5);
    }
    // points() does not contain the custom centre, so the centre needs a check of its own.
    EXPECT_NEAR(centre->coordinates().x, centreBefore.x + delta.x, 1e-5) << "drags move the centre";
    expectPointsMatchHandles();
}

// A drag step is announced once by the map, never point by point; a panel
// showing a centre hears of each step once; every point's parameters read
// right afterwards, the shifted ranges too, and so does a controller action
// on a centre in the middle of the drag.
TEST_P(MappingEditTest, ADragStepIsOneAnnouncementAndEveryParameterReadsRightAfterIt)
{
    auto a = polygon(square(0, 0, 0.3f));
    auto b = polygon(square(0.5f, 0, 0.1f));
    const auto ids = create({a.get(), b.get()});
    int centres = 0;
    for (MappingGeoObjectID id : ids) {
        // Both shapes have to be selected together, since the checks below look at the first one's
        // centre and at the animation range of a vertex of the second.
        map->setMappingGeoObjectSelected(id, true, true, false);
        centres += shape(id)->hasCustomCenter() ? 1 : 0;
    }
    MappingPoint* vertex = shape(ids[1])->points()[0];
    // The range is given in pixels, left end (100, 0) and right end (300, 100). Its two ends must
    // shift along with the point.
    vertex->setAnimationRange(Coordinates(100, 0), Coordinates(300, 100));

    // One counter serves the points of both shapes and their centres, so a single stray signal
    // from any of them shows up as a value other than zero.
    int pointSignals = 0;
    for (MappingGeoObjectID id : ids) {
        for (MappingPoint* p : shape(id)->points())
            QObject::connect(p, &MappingPoint::coordinatesChanged, [&] { ++pointSignals; });
        if (shape(id)->hasCustomCenter())
            QObject::connect(shape(id)->customCenter(), &MappingPoint::coordinatesChanged, [&] { ++pointSignals; });
    }
    int mapSignals = 0;
    QObject::connect(map.get(), &Mapping::mappingStateChanged, [&] { ++mapSignals; });
    ASSERT_TRUE(shape(ids[0])->hasCustomCenter());
    MappingPoint* centre = shape(ids[0])->customCenter();
    // Asking for the backend stands for an open panel on the first shape's centre. Nothing in this
    // test asks for the second centre's backend.
    AnimableParameterBackend* panel = centre->qmlBackend()->centerXPosParamBackend();
    ASSERT_NE(panel, nullptr);
    QSignalSpy panelValue(panel, &AnimableParameterBackend::valueChanged);
    QSignalSpy panelLeft(panel, &AnimableParameterBackend::leftValueChanged);
    // The left end moves with each step, so the expected values in the loop are worked out from
    // this first reading.
    const float leftBefore = panel->leftValue();
    // The other shape's centre has no panel open: it is told nothing.
    ASSERT_TRUE(shape(ids[1])->hasCustomCenter());
    QSignalSpy unwatched(shape(ids[1])->customCenter()->parameter(0), &AnimableParameterBase::valueChanged);
    // Taken once before the drag and used for all later conversions. The second argument of
    // toPixel picks the axis, 0 for x and 1 for y.
    const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
    const Coordinates step(0.02f, -0.01f);
    for (int i = 0; i < 3; ++i) {
        // These two counters start afresh for each step, while the panel's spies keep adding up;
        // that is why the spies are compared with i + 1.
        mapSignals = 0;
        pointSignals = 0;
        bool done = false;
        map->translateSelection(step, false, {}, {}, [&] { done = true; });
        // The counts are read as soon as the completion has fired, so both announcements of the
        // map must have gone out by then.
        ASSERT_TRUE(test::spinUntil([&] { return done; }));
        // The step's own, and the one of the render side's report.
        EXPECT_EQ(mapSignals, 2) << "one announcement for the whole step";
        EXPECT_EQ(pointSignals, 0) << "no point announces itself, not even a centre";
        EXPECT_EQ(panelValue.count(), i + 1) << "the panel hears of every step once";
        EXPECT_EQ(panelLeft.count(), i + 1);
        // Read straight from the parameter, as the panel does.
        EXPECT_NEAR(panel->value(), frame.toPixel(centre->coordinates().x, 0), 1e-3f);
        // A step of 0.02 units is 0.02 * 540 = 10.8 pixels, so the left end stands 32.4 pixels
        // further right after the third step.
        EXPECT_NEAR(panel->leftValue(), leftBefore + (i + 1) * step.x * 540.0f, 1e-2f);
    }
    EXPECT_EQ(unwatched.count(), 0);
    EXPECT_GT(centres, 0);

    // A controller's action on the centre, mid-drag, compares with the moved
    // range: the moved left end changes nothing, another value is one edit.
    std::vector<double> edits;
    MappingPointQmlBackend::Edits installed;
    installed.setCenterAnimation = [&](MappingID, HandleID, int axis, MappingPointQmlBackend::CenterSetting setting,
                                       double value) {
        if (axis == 0 && setting == MappingPointQmlBackend::CenterSetting::LeftValue)
            edits.push_back(value);
    };
    // The edit hooks are installed statically and the new one refers to the local edits vector.
    // The old set is kept so that it can be put back before that vector goes away.
    const MappingPointQmlBackend::Edits previous = MappingPointQmlBackend::installedEdits();
    MappingPointQmlBackend::setEdits(installed);
    const float movedLeft = panel->leftValue();
    // This value equals the current left end and must cause no edit. Compared with the range from
    // before the drag it would differ by 32.4 pixels and be recorded, making two edits instead of
    // one.
    panel->triggerAction(AnimableParameterBackend::SetLeftValue, movedLeft);
    panel->triggerAction(AnimableParameterBackend::SetLeftValue, movedLeft + 10.0f);
    // The result is stored and asserted after the hooks are back in place: a failed ASSERT returns
    // from the test at once and would otherwise leave a hook pointing at a dead local.
    const bool edited = test::spinUntil([&] { return !edits.empty(); });
    MappingPointQmlBackend::setEdits(previous);
    ASSERT_TRUE(edited);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_NEAR(edits[0], movedLeft + 10.0f, 1e-3);
    for (MappingGeoObjectID id : ids) {
        std::vector<MappingPoint*> points = shape(id)->points();
        if (shape(id)->hasCustomCenter())
            points.push_back(shape(id)->customCenter());
        // Goes over the points the drag never announced one by one, to show that their parameters
        // did not go stale for lack of a signal.
        for (MappingPoint* p : points) {
            EXPECT_NEAR(anyCast<float>(p->parameter(0)->value()), frame.toPixel(p->coordinates().x, 0), 1e-3f);
            EXPECT_NEAR(anyCast<float>(p->parameter(1)->value()), frame.toPixel(p->coordinates().y, 1), 1e-3f);
        }
    }
    // 540 pixels a unit at 1920 x 1080.
    EXPECT_NEAR(vertex->parameter(0)->leftValue<float>(), 100.0f + 3 * 0.02f * 540.0f, 1e-2f);
    // Pixel y grows downwards, so three steps of -0.01 raise the right end by 3 * 5.4 = 16.2, from
    // 100 to 116.2.
    EXPECT_NEAR(vertex->parameter(1)->rightValue<float>(), 100.0f + 3 * 0.01f * 540.0f, 1e-2f);
    expectPointsMatchHandles();
}

// With the split flag set, the dragged shape takes the existing point along and the still shape
// gets a new point at the old place.
TEST_P(MappingEditTest, DragWithSplitLeavesAPointBehindAndSkipsLockedShapes)
{
    const auto ids = twoSharing();
    MappingPoint* shared = shape(ids[0])->points()[0];
    map->setMappingGeoObjectSelected(ids[0], true, true, true);
    std::vector<std::pair<HandleID, HandleID>> pairs;
    runOnce([&](auto done) { pairs = map->translateSelection({0.1f, 0.0f}, true, {}, {}, done); });
    ASSERT_EQ(pairs.size(), 1u);
    // The first id of a pair is the point that moved and kept its id, the second the one left
    // behind.
    EXPECT_EQ(pairs[0].first, shared->handleId);
    MappingPoint* behind = map->mappingPoint(pairs[0].second);
    ASSERT_NE(behind, nullptr);
    // Compared exactly, without a tolerance, because the point left behind must not have been
    // moved at all.
    EXPECT_EQ(behind->coordinates(), Coordinates(0, 0));
    EXPECT_TRUE(behind->hasHandleForMappingGeoObject(ids[1]));
    EXPECT_NEAR(shared->coordinates().x, 0.1f, 1e-5);
    expectPointsMatchHandles();

    // A locked shape stays, even while selected; a filter can refuse one too.
    map->setMappingGeoObjectLocked(ids[0], true, true);
    const Coordinates before = shared->coordinates();
    // Nothing can move here, yet runOnce still needs its completion call, so an operation with no
    // work has to report back too.
    runOnce([&](auto done) { map->translateSelection({0.1f, 0.0f}, false, {}, {}, done); });
    EXPECT_EQ(shared->coordinates(), before);
    map->setMappingGeoObjectLocked(ids[0], false, true);
    // Unlocked and selected again, so that the refusing filters are what keeps the shape in place
    // in the next call.
    map->setMappingGeoObjectSelected(ids[0], true, true, true);
    runOnce([&](auto done) {
        // The first filter is asked about shapes, the second about single points with a position.
        // Both refuse, so neither way of moving the shared vertex is left open.
        map->translateSelection({0.1f, 0.0f}, false, [](const MappingGeoObject&) { return false; },
                                [](MappingPoint*, Coordinates, bool) { return false; }, done);
    });
    EXPECT_EQ(shared->coordinates(), before);
    expectPointsMatchHandles();
}

// Both a vertex and one of its own tangents are selected as single points, with no shape selected,
// so the tangent could be moved on two grounds.
TEST_P(MappingEditTest, DraggingLoosePointsSkipsTangentsOfSelectedVertices)
{
    auto a = polygon(square(0, 0, 0.3f));
    const auto ids = create({a.get()});
    MappingPoint* vertex = shape(ids[0])->points()[3];
    ASSERT_EQ(vertex->kind(), MappingPointKind::Vertex);
    // A filter that accepts any point, so that the selection calls below are not refused.
    const auto all = [](MappingPoint*) { return true; };
    map->setMappingPointSelected(vertex, true, false, all);
    MappingPoint* tangent = vertex->tangents().front();
    map->setMappingPointSelected(tangent, true, false, all);
    const Coordinates tangentBefore = tangent->coordinates();
    runOnce([&](auto done) { map->translateSelection({0.0f, 0.1f}, false, {}, {}, done); });
    EXPECT_NEAR(vertex->coordinates().y, 0.1f, 1e-5);
    // The tangent follows its vertex on the render side, not by a second shift.
    EXPECT_TRUE(test::spinUntil([&] { return pointsMatchHandles(); }));
    // The expected shift is 0.1. If the tangent were moved for its own selection and again for its
    // vertex, it would be 0.2.
    EXPECT_NEAR(tangent->coordinates().y, tangentBefore.y + 0.1f, 1e-5);
    expectPointsMatchHandles();
}

TEST_P(MappingEditTest, InsertionAddsASelectedVertexWithInactiveTangentsAfterThePreviousOne)
{
    auto a = polygon(square(0, 0, 0.4f));
    const auto ids = create({a.get()});
    MappingGeoObject* curve = shape(ids[0]);
    map->setMappingGeoObjectSelected(ids[0], true, true, true);
    // A copy, because the insertion changes the curve's own list and the old order is needed for
    // comparing.
    const std::vector<MappingPoint*> before = curve->points();
    ASSERT_EQ(before.size(), 12u);
    MappingPoint* v1 = before[3];
    ASSERT_EQ(v1->kind(), MappingPointKind::Vertex);

    Mapping::InsertedPoints made;
    // The ids are given in curve order: incoming tangent, vertex, outgoing tangent.
    const Mapping::HandleTriple wanted{HandleID(301), HandleID(302), HandleID(303)};
    ASSERT_TRUE(map->insertPoint(made, ids[0], v1->handleId, {0.4f, -0.2f}, wanted));
    ASSERT_NE(made.vertex, nullptr);
    EXPECT_EQ(made.incomingTangent->handleId, HandleID(301));
    EXPECT_EQ(made.vertex->handleId, HandleID(302));
    EXPECT_EQ(made.outgoingTangent->handleId, HandleID(303));
    const std::vector<MappingPoint*>& after = curve->points();
    // One inserted vertex brings its two tangents along, so 12 points become 15.
    ASSERT_EQ(after.size(), 15u);
    // After v1 and its outgoing tangent, before the next vertex's incoming one.
    EXPECT_EQ(after[4], before[4]);
    EXPECT_EQ(after[5], made.incomingTangent);
    EXPECT_EQ(after[6], made.vertex);
    EXPECT_EQ(after[7], made.outgoingTangent);
    EXPECT_EQ(after[8], before[5]);
    EXPECT_FALSE(made.incomingTangent->isActive());
    EXPECT_FALSE(made.outgoingTangent->isActive());
    EXPECT_EQ(made.vertex->tangents().size(), 2u);
    EXPECT_EQ(made.vertex->tangents().front(), made.incomingTangent);
    // The selection passes from the shape to the new vertex, so a following drag moves that vertex
    // and not the whole curve.
    EXPECT_TRUE(made.vertex->selected);
    EXPECT_FALSE(curve->selected());
    EXPECT_EQ(made.vertex->coordinates(), Coordinates(0.4f, -0.2f));
    expectPointsMatchHandles();

    // After the last vertex: just before the first vertex's incoming tangent.
    MappingPoint* last = after[after.size() - 3];
    ASSERT_EQ(last->kind(), MappingPointKind::Vertex);
    // Fetched before the insertion, since afterwards the last positions belong to other points.
    // With 15 points the last vertex is at 12 and this closing tangent at 14.
    MappingPoint* closing = after.back();
    ASSERT_TRUE(map->insertPoint(made, ids[0], last->handleId, {-0.1f, -0.2f}));
    EXPECT_EQ(curve->points().back(), closing);
    // Of now 18 points the new vertex is at 15, its incoming tangent at 14, its outgoing one at 16
    // and the closing tangent at 17.
    EXPECT_EQ(curve->points()[curve->points().size() - 3], made.vertex);
    expectPointsMatchHandles();
}

// Only the middle id of the triple is filled in and it belongs to the other shape's first vertex.
// The insertion must then reuse that point, giving it a handle in each curve.
TEST_P(MappingEditTest, InsertionUnderAnIdInUseSharesThatPointAndBadCallsFailCleanly)
{
    auto a = polygon(square(0, 0, 0.4f));
    auto b = polygon(square(1, 1, 0.4f));
    const auto ids = create({a.get(), b.get()});
    MappingPoint* other = shape(ids[1])->points()[0];
    MappingPoint* v0 = shape(ids[0])->points()[0];
    Mapping::InsertedPoints made;
    ASSERT_TRUE(map->insertPoint(made, ids[0], v0->handleId, {0.2f, 0.1f},
                                 Mapping::HandleTriple{HandleID(), other->handleId, HandleID()}));
    EXPECT_EQ(made.vertex, other);
    EXPECT_TRUE(other->hasHandleForMappingGeoObject(ids[0]));
    EXPECT_TRUE(other->hasHandleForMappingGeoObject(ids[1]));
    // Each shape gives the shared vertex its own incoming and outgoing tangent, two for each of
    // the two curves.
    EXPECT_EQ(other->tangents().size(), 4u);
    expectPointsMatchHandles();

    // A tangent as previous point, an unknown shape: refused, nothing added.
    const std::size_t count = map->mappingPoints().size();
    test::MessageCapture capture;
    EXPECT_FALSE(map->insertPoint(made, ids[0], shape(ids[0])->points()[1]->handleId, {0, 0}));
    // The struct still held the result of the successful call, so a null here shows that a refused
    // call clears it.
    EXPECT_EQ(made.vertex, nullptr);
    EXPECT_FALSE(map->insertPoint(made, MappingGeoObjectID(999), v0->handleId, {0, 0}));
    EXPECT_EQ(map->mappingPoints().size(), count);
}

// insertPoint waits for an answer from the render side, and a lock held by this test makes that
// answer late. The map must then stay as it was, even once the late answer arrives.
TEST_P(MappingEditTest, InsertionGivesUpWhenTheRenderSideDoesNotAnswerInTime)
{
    if (GetParam())
        GTEST_SKIP() << "without a render thread the answer comes at once";
    auto a = polygon(square(0, 0, 0.4f));
    const auto ids = create({a.get()});
    MappingGeoObject* curve = shape(ids[0]);
    // Run at once as a lambda so that the lock is released again as soon as the count is read.
    const std::size_t handles = [&] {
        ThreadAwareLocker guard;
        return manager->geoObject(curve->geoObjectId(), guard)->handleOrder().size();
    }();
    // The timeout is a static setting shared by all maps, so it is set back to 5000 ms further
    // down; later insertions would otherwise give up after 100 ms.
    Mapping::setInsertionWaitTimeout(std::chrono::milliseconds(100));
    Mapping::InsertedPoints made;
    bool inserted = true;
    {
        // Holding the geometry keeps the render side from answering.
        ThreadAwareLocker guard;
        // The lock is taken in a block of its own and must be gone before waitForPendingTasks,
        // which could not finish while this thread keeps the render side from the geometry.
        ASSERT_NE(manager->geoObject(curve->geoObjectId(), guard), nullptr);
        test::MessageCapture capture;
        inserted = map->insertPoint(made, ids[0], curve->points()[0]->handleId, {0.2f, 0.1f});
    }
    Mapping::setInsertionWaitTimeout(std::chrono::milliseconds(5000));
    EXPECT_FALSE(inserted);
    EXPECT_EQ(made.vertex, nullptr);
    EXPECT_EQ(curve->points().size(), 12u);
    // The late answer's handles leave the curve again.
    manager->waitForPendingTasks();
    // Each round first lets the queued work finish and then takes the lock, in that order, so that
    // the render side can get at the geometry between two looks.
    EXPECT_TRUE(test::spinUntil([&] {
        manager->waitForPendingTasks();
        ThreadAwareLocker guard;
        return manager->geoObject(curve->geoObjectId(), guard)->handleOrder().size() == handles;
    }));
    expectPointsMatchHandles();
}

// Three vertices are selected, two on a pentagon and one on a triangle. The deletion records carry
// what is needed to rebuild the pentagon with the same ids, positions and order.
TEST_P(MappingEditTest, DeletingAVertexWritesRecordsAndRestoringBringsItBackUnderItsIds)
{
    auto a = polygon({{0, 0}, {0.4f, 0}, {0.4f, -0.4f}, {0, -0.4f}, {-0.2f, -0.2f}});
    auto tri = polygon({{1, 1}, {1.2f, 1}, {1.1f, 0.8f}});
    const auto ids = create({a.get(), tri.get()});
    MappingGeoObject* curve = shape(ids[0]);
    const auto all = [](MappingPoint*) { return true; };
    MappingPoint* v1 = curve->points()[3];
    MappingPoint* v2 = curve->points()[6];
    // The ids are copied because the points are looked up again by id after the deletion, when the
    // old pointers can no longer be used.
    const HandleID v1Id = v1->handleId, v2Id = v2->handleId;
    const HandleID tangentOut = v1->tangents().back()->handleId;
    const HandleID v1Geo = v1->handles().front().geoHandleId;
    // Give one tangent a place of its own, so restoring must put it back.
    ASSERT_TRUE(map->moveMappingPoint(v1->tangents().back(), {0.5f, 0.1f}, true, {}, [] {}));
    manager->waitForPendingTasks();
    // The moved tangent has to be settled on both sides before the deletion, so that the records
    // take down its new place (0.5, 0.1).
    test::spinUntil([&] { return pointsMatchHandles(); });
    map->setMappingPointSelected(v1, true, false, all);
    map->setMappingPointSelected(v2, true, false, all);
    map->setMappingPointSelected(shape(ids[1])->points()[0], true, false, all);

    std::vector<MappingHandle> handles;
    map->collectPointsToDelete(handles);
    // Two pentagon vertices with two tangents each make six handles. The triangle contributes
    // none, as it would be left with two vertices.
    ASSERT_EQ(handles.size(), 6u) << "the triangle keeps its vertex";
    auto records = std::make_shared<std::vector<DeletedPointDesc>>();
    const std::vector<MappingHandle> removed = map->deletePoints(records, handles);
    EXPECT_EQ(removed.size(), 6u);
    ASSERT_EQ(records->size(), 6u);
    // Records come in threes with the vertex in the middle: 0 to 2 for the first deleted vertex, 3
    // to 5 for the second. That is why 1 and 4 are the vertex records.
    EXPECT_TRUE((*records)[0].tangentRecord);
    EXPECT_FALSE((*records)[1].tangentRecord);
    EXPECT_EQ((*records)[1].previousVertex, curve->points()[0]->handleId);
    // The previous vertex is itself among the deleted ones, so restoring has to bring v1 back
    // before v2 can find its place behind it.
    EXPECT_EQ((*records)[4].previousVertex, v1Id) << "the second vertex follows the first deleted one";
    // Five vertices give 15 points, and losing two of them with their tangents leaves 9.
    EXPECT_EQ(curve->points().size(), 9u);
    EXPECT_EQ(map->mappingPoint(v1Id), nullptr);
    EXPECT_EQ(map->mappingPoint(tangentOut), nullptr);
    EXPECT_EQ(shape(ids[1])->points().size(), 9u);
    expectPointsMatchHandles();

    const std::shared_ptr<std::vector<MappingPoint*>> back = restore(records);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), 6u);
    ASSERT_EQ(curve->points().size(), 15u);
    EXPECT_EQ(curve->points()[3]->handleId, v1Id) << "back in curve order";
    EXPECT_EQ(curve->points()[6]->handleId, v2Id);
    // The handle's id on the geometry side has to return as well, not just the id of the point.
    EXPECT_EQ(curve->points()[3]->handles().front().geoHandleId, v1Geo);
    // Looked up afresh by id, since the point from before the deletion is gone.
    MappingPoint* restoredOut = map->mappingPoint(tangentOut);
    ASSERT_NE(restoredOut, nullptr);
    test::spinUntil([&] { return pointsMatchHandles(); });
    EXPECT_NEAR(restoredOut->coordinates().x, 0.5f, 1e-5);
    EXPECT_NEAR(restoredOut->coordinates().y, 0.1f, 1e-5);
    EXPECT_TRUE(restoredOut->isActive());
    expectPointsMatchHandles();
}

TEST_P(MappingEditTest, RestoringRecordsThatCannotComeBackStillCompletes)
{
    auto a = polygon(square(0, 0, 0.4f));
    const auto ids = create({a.get()});
    auto records = std::make_shared<std::vector<DeletedPointDesc>>();
    int calls = 0;
    // A starting value that no restore here can produce, so the zero below must have been written
    // by the callback.
    std::size_t count = 99;
    const auto done = [&](std::shared_ptr<std::vector<MappingPoint*>> points) {
        ++calls;
        count = points->size();
    };
    // Only tangent records: nothing to do.
    DeletedPointDesc tangent;
    // Tangent records hang on a vertex record; without one there is nothing to insert, and the
    // callback gets an empty list.
    tangent.tangentRecord = true;
    records->push_back(tangent);
    map->restoreDeletedPoints(records, done);
    EXPECT_TRUE(test::spinUntil([&] { return calls > 0; }));
    EXPECT_EQ(count, 0u);
    // A vertex whose previous point is gone for good.
    DeletedPointDesc vertex;
    vertex.shape = ids[0];
    // No point has this id, so the vertex has no place in the curve to go to.
    vertex.previousVertex = HandleID(4242);
    vertex.pointIds = std::array<HandleID, 3>{HandleID(500), HandleID(501), HandleID(502)};
    records->push_back(vertex);
    calls = 0;
    test::MessageCapture capture;
    map->restoreDeletedPoints(records, done);
    EXPECT_TRUE(test::spinUntil([&] { return calls > 0; }));
    // The condition never holds, so this just lets events run for a short while. A second,
    // unwanted completion would arrive in that time and be counted below.
    test::spinUntil([] { return false; }, 30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(capture.contains(QStringLiteral("Could not restore")));
    EXPECT_EQ(shape(ids[0])->points().size(), 12u);
}

TEST_P(MappingEditTest, WholeSelectionDragsAndTransformsReadThePixelSpaceOncePerOperation)
{
    // Many shapes, hundreds of points: the per-point work of a drag step
    // must not set up its pixel conversion again for every point.
    std::vector<std::unique_ptr<MappingGeoObjectBlueprint>> records;
    // Squares 0.05 wide start 0.06 apart, so no corners coincide and each square keeps its own 12
    // outline points.
    for (int i = 0; i < 30; ++i)
        records.push_back(polygon(square(-1.0f + 0.06f * float(i), 0.5f, 0.05f)));
    auto player = std::make_unique<MappingGeoObjectBlueprint>();
    player->type = MappingGeoObjectBlueprint::PlayerFromCorners;
    player->pointsCoordinates = {{-1, -0.2f}, {-0.5f, -0.2f}, {-0.5f, -0.7f}, {-1, -0.7f}};
    records.push_back(std::move(player));
    // These are plain pointers into records, which therefore has to live until create has
    // returned.
    std::vector<const MappingGeoObjectBlueprint*> list;
    for (const auto& r : records)
        list.push_back(r.get());
    const auto ids = create(list);
    ASSERT_EQ(ids.size(), 31u);
    map->setAllSelected(true, false);
    ASSERT_GT(map->mappingPoints().size(), 400u);
    MappingPoint* probe = shape(ids[3])->points()[6];
    const Coordinates start = probe->coordinates();

    // Each operation is wrapped as a function taking the completion callback, which is the form
    // runOnce expects.
    struct Step
    {
        const char* name;
        std::function<void(std::function<void()>)> op;
    };
    // Read once after everything is selected, so rotation and scaling use the same fixed centre
    // even though the first step has moved the shapes.
    const Coordinates centre = map->selectionCentre();
    const Step steps[] = {
        {"translate", [&](auto done) { map->translateSelection({0.01f, -0.02f}, false, {}, {}, done); }},
        {"rotate", [&](auto done) { map->rotateMappingGeoObjects(ids, centre, 0.1f, done); }},
        {"scale", [&](auto done) { map->scaleMappingGeoObjects(ids, centre, 1.1f, 0.9f, done); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // lookups() is a running count, so the difference belongs to this operation. One lookup
        // for each point would make it several hundred.
        const quint64 before = MappingPoint::PixelFrame::lookups();
        runOnce(step.op);
        // Once for the step, once for its completion.
        EXPECT_LE(MappingPoint::PixelFrame::lookups() - before, 2u);
        expectPointsMatchHandles();
    }
    EXPECT_NE(probe->coordinates(), start);
}

// What the render side draws of a curve, copied under its lock.
struct CurveState
{
    // Held by value, so that a state can be compared after the lock is released and the curve has
    // changed again.
    std::vector<Coordinates> samples, normals, vertices, polygonVertices, polygonNormals;
    GeoObject::Triangles triangles, polygonTriangles;
    Coordinates centre;
    bool clockwise = false, polygon = false;
};

CurveState curveState(GLManager& manager, GeoObjectID id)
{
    CurveState s;
    ThreadAwareLocker guard;
    // The manager hands out the general geometry type; the cast yields null for a missing object
    // and for one that is no curve.
    const auto* curve = dynamic_cast<const Curve*>(manager.geoObject(id, guard));
    EXPECT_NE(curve, nullptr);
    // ASSERT macros need a function returning void, so the failure is noted with EXPECT and an
    // empty state is returned.
    if (!curve)
        return s;
    s.samples = curve->samples();
    s.normals = curve->sampleNormals();
    s.vertices = curve->vertices();
    s.polygonVertices = curve->polygonVertices();
    s.polygonNormals = curve->polygonNormals();
    s.triangles = curve->triangles();
    s.polygonTriangles = curve->polygonTriangles();
    s.centre = curve->customCenterRef();
    s.clockwise = curve->isClockwise();
    s.polygon = curve->isPolygon();
    return s;
}

// Empty when both draw the same, else what differs first.
std::string curveDifference(const CurveState& a, const CurveState& b)
{
    const auto near = [](const std::vector<Coordinates>& x, const std::vector<Coordinates>& y) {
        // The sizes are compared first, so the loop may use the same index in both lists. Points
        // count as equal when each axis differs by at most 1e-4.
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (std::abs(x[i].x - y[i].x) > 1e-4f || std::abs(x[i].y - y[i].y) > 1e-4f)
                return false;
        return true;
    };
    // The order of the checks decides which name is reported when several things differ: the two
    // flags come first, then the point lists.
    if (a.polygon != b.polygon)
        return "polygon flag";
    if (a.clockwise != b.clockwise)
        return "orientation";
    if (!near(a.samples, b.samples))
        return "samples";
    if (!near(a.normals, b.normals))
        return "normals";
    if (!near(a.vertices, b.vertices))
        return "vertices";
    if (!near(a.polygonVertices, b.polygonVertices))
        return "polygon vertices";
    if (!near(a.polygonNormals, b.polygonNormals))
        return "polygon normals";
    // Triangles are compared exactly, with no tolerance, so the fill has to be built up in the
    // same way after the undo.
    if (a.triangles != b.triangles || a.polygonTriangles != b.polygonTriangles)
        return "triangles";
    if (!near({a.centre}, {b.centre}))
        return "centre";
    return {};
}

// The snapshot is taken once before the loop. Each case has to return the curve to it, which also
// gives the next case its starting point.
TEST_P(MappingEditTest, AnUndoneMoveGivesTheRenderSideCurveBackAsItWas)
{
    auto b = polygon(square(0, 0, 0.4f));
    const MappingGeoObjectID id = create(*b);
    const GeoObjectID geometry = shape(id)->geoObjectId();
    expectPointsMatchHandles();
    const CurveState before = curveState(*manager, geometry);
    // The case with the pulled tangent relies on this: it can only stop being a polygon if it was
    // one.
    ASSERT_TRUE(before.polygon);
    // Moving this corner from (0, 0) to (0.7, -0.7) passes the far corner (0.4, -0.4). Twice the
    // signed area of the straight outline goes from -0.32 to 0.24, and the change of sign is the
    // outline turning over.
    MappingPoint* vertex = shape(id)->points()[0];
    MappingPoint* tangent = shape(id)->points()[1];
    ASSERT_EQ(vertex->kind(), MappingPointKind::Vertex);
    ASSERT_EQ(tangent->kind(), MappingPointKind::Tangent);

    struct Case
    {
        const char* name;
        std::vector<std::pair<MappingPoint*, Coordinates>> moves;
    };
    // Across the far corner (the outline turns over), a tangent pulled out
    // (no longer a polygon), and both.
    const std::vector<Case> cases = {
        {"a vertex across the shape", {{vertex, {0.7f, -0.7f}}}},
        {"a tangent pulled out", {{tangent, {0.2f, 0.3f}}}},
        {"a vertex and its tangent", {{vertex, {0.5f, -0.6f}}, {tangent, {-0.3f, 0.1f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MovedPointDesc> redo, undo;
        for (const auto& [point, to] : c.moves) {
            // One description serves both lists: push_back stores a copy, so changing the position
            // afterwards leaves the redo entry alone.
            MovedPointDesc m;
            m.point = point->handleId;
            m.animationLeft = Coordinates(0, 0);
            m.animationRight = Coordinates(1920, 1080);
            m.position = to;
            redo.push_back(m);
            // The old position has to be read now, before the redo runs, or the undo would move
            // the point to where it already is.
            m.position = point->coordinates();
            undo.push_back(m);
        }
        runOnce([&](auto done) { map->setPositionAndFineMagnetListOfPointsIfNotLocked(redo, std::nullopt, done); });
        EXPECT_TRUE(test::spinUntil([&] { return !curveDifference(curveState(*manager, geometry), before).empty(); }));
        runOnce([&](auto done) { map->setPositionAndFineMagnetListOfPointsIfNotLocked(undo, std::nullopt, done); });
        // Deferred refreshes of the render side may still be on their way.
        test::spinUntil([&] { return curveDifference(curveState(*manager, geometry), before).empty(); });
        // On failure the text names the first part that differs, which tells more than a plain
        // true or false.
        EXPECT_EQ(curveDifference(curveState(*manager, geometry), before), "");
        expectPointsMatchHandles();
    }
}

// The parameter is false for the render thread and true for single-threaded running, the same
// sense in which the timeout test reads GetParam.
INSTANTIATE_TEST_SUITE_P(Modes, MappingEditTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "SingleThreaded" : "RenderThread"); });

} // namespace
