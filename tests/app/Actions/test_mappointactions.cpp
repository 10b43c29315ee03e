// The undoable edits of a map point: its animation type goes back to the
// type recorded when the edit was made, a move places the redo or the undo
// records (position and the centre's range), and an edit of a map that has
// gone is reported without blocking the history.
#include "app/Actions/mappinglambdaaction.h"
#include "app/Actions/movepointsaction.h"
#include "app/Actions/setmappingpointanimationmodeaction.h"
#include "app/Actions/undoredostack.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/glmanager.h"
#include "src/geometry/curve.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using namespace OV2;

namespace {

// Runs the undoable edits of one point on a map that holds a single square face, once for each
// render mode. SetUp creates the map, waits for its id and caches raw pointers to the map, its
// shape and the shape's centre. Tests hand actions to the stack through push, undo and redo, which
// wait for the render side, and then read the cached objects directly. The cached pointers own
// nothing and hold only while the map exists, so a test that removes the map has to go on with
// ids.
class PointActions : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The render side starts before the manager and the stack are made; TearDown ends them in
        // the opposite order.
        gl = test::startMapRenderSide(GetParam());
        maps = std::make_unique<MappingManager>();
        stack = std::make_unique<UndoRedoStack>();
        MappingBlueprint record;
        auto square = std::make_unique<MappingGeoObjectBlueprint>();
        square->type = MappingGeoObjectBlueprint::CurveFromVertices;
        square->pointsCoordinates = {{0, 0}, {0.4f, 0}, {0.4f, -0.4f}, {0, -0.4f}};
        // The middle of the square, whose corners span x 0 to 0.4 and y 0 to -0.4. Giving it
        // explicitly is what lets customCenter() return a point below.
        square->customCenter = Coordinates(0.2f, -0.2f);
        record.mappingGeoObjects.push_back(std::move(square));
        // The id arrives through a callback, perhaps after this call has returned, so nothing may
        // look up the map until id is no longer null.
        maps->addMappingFromBlueprint(record, [this](MappingID given) { id = given; });
        ASSERT_TRUE(test::spinUntil([this] { return !id.isNull(); }));
        map = maps->mapping(id);
        ASSERT_NE(map, nullptr);
        shape = *map->mappingGeoObjects().begin();
        centre = shape->customCenter();
        ASSERT_NE(centre, nullptr);
    }
    void TearDown() override
    {
        // Actions go first, then the maps they edit, and the render side last, while nothing is
        // left that could still post work to it.
        stack.reset();
        maps.reset();
        test::stopMapRenderSide(gl);
    }

    // Pushes as not yet done and waits for the render side to settle.
    void push(std::unique_ptr<UndoRedoAction> action)
    {
        stack->pushAction(std::move(action));
        // A failed ASSERT leaves only this helper, not the test that called it; the test's own
        // checks still run afterwards.
        ASSERT_TRUE(test::settleRenderSide(*gl));
    }
    void undo()
    {
        stack->undoLastDoneAction();
        ASSERT_TRUE(test::settleRenderSide(*gl));
    }
    void redo()
    {
        stack->redoLastUndoneAction();
        ASSERT_TRUE(test::settleRenderSide(*gl));
    }

    std::unique_ptr<GLManager> gl;
    std::unique_ptr<MappingManager> maps;
    std::unique_ptr<UndoRedoStack> stack;
    MappingID id;
    Mapping* map = nullptr;
    MappingGeoObject* shape = nullptr;
    MappingPoint* centre = nullptr;
};

TEST_P(PointActions, AnAnimationModeIsUndoneToTheModeRecordedWhenBuilt)
{
    for (int axis : {0, 1}) {
        AnimableParameterClientWrapper* parameter = centre->parameter(axis);
        const int before = parameter->animationMode();
        // The old mode is recorded by the constructor, before the stack has run anything, which is
        // why it can be checked ahead of the push.
        auto action = std::make_unique<SetMappingPointAnimationModeAction>(id, centre->handleId, axis, 4);
        EXPECT_EQ(action->oldMode(), before) << axis;
        push(std::move(action));
        EXPECT_EQ(parameter->animationMode(), 4) << axis;
        // 1 - axis picks the other one: 0 gives 1 and 1 gives 0. Comparing it with this axis's
        // former mode relies on both axes starting out in the same mode.
        EXPECT_EQ(centre->parameter(1 - axis)->animationMode(), before) << axis << ": the other axis stays";

        // Changed by other means in between: undo still restores the record.
        maps->setMappingPointAnimType(id, centre->handleId, axis, 2, [] {});
        undo();
        EXPECT_EQ(parameter->animationMode(), before) << axis;
        redo();
        EXPECT_EQ(parameter->animationMode(), 4) << axis;
        // Leaves the axis in its first mode again, which the next round needs when it compares the
        // other axis with its own starting mode.
        undo();
    }
}

TEST_P(PointActions, AMoveAppliesTheRedoRecordsAndUndoTheUndoRecords)
{
    MovedPointDesc old;
    old.point = centre->handleId;
    old.position = centre->coordinates();
    // One coordinate carries the same end of both ranges: its x is the left value of the x
    // parameter, its y that of the y parameter.
    old.animationLeft = Coordinates(centre->xParameter()->leftValue<float>(), centre->yParameter()->leftValue<float>());
    old.animationRight =
        Coordinates(centre->xParameter()->rightValue<float>(), centre->yParameter()->rightValue<float>());
    // Copying keeps the point's handle, so the two records differ only in the position and the
    // range.
    MovedPointDesc moved = old;
    moved.position = Coordinates(0.3f, -0.1f);
    moved.animationLeft = Coordinates(100.0f, 200.0f);
    moved.animationRight = Coordinates(300.0f, 400.0f);
    // A second record names a point that is gone by the time the move runs.
    MovedPointDesc gone;
    gone.point = HandleID(987654);

    test::MessageCapture capture;
    // The undo records come first and the redo records third. The missing point leads the redo
    // list, so the real move is reached only if a failed record does not stop the ones after it.
    push(std::make_unique<MovePointsAction>(id, std::vector<MovedPointDesc>{old, gone},
                                            std::vector<MappingGeoObjectID>{}, std::vector<MovedPointDesc>{gone, moved},
                                            std::vector<MappingGeoObjectID>{}));
    EXPECT_TRUE(capture.contains(QStringLiteral("Mapping point does not exist !")));
    // A record without its point is reported, yet the action still completes and counts as done.
    ASSERT_EQ(stack->doneCount(), 1u);
    EXPECT_NEAR(centre->coordinates().x, 0.3f, 1e-6f);
    EXPECT_NEAR(centre->coordinates().y, -0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(centre->xParameter()->leftValue<float>(), 100.0f);
    EXPECT_FLOAT_EQ(centre->yParameter()->leftValue<float>(), 200.0f);
    EXPECT_FLOAT_EQ(centre->xParameter()->rightValue<float>(), 300.0f);
    EXPECT_FLOAT_EQ(centre->yParameter()->rightValue<float>(), 400.0f);

    undo();
    EXPECT_NEAR(centre->coordinates().x, old.position.x, 1e-6f);
    EXPECT_NEAR(centre->coordinates().y, old.position.y, 1e-6f);
    EXPECT_FLOAT_EQ(centre->xParameter()->leftValue<float>(), old.animationLeft.x);
    EXPECT_FLOAT_EQ(centre->yParameter()->rightValue<float>(), old.animationRight.y);
    EXPECT_EQ(stack->undoneCount(), 1u);

    // Empty lists complete at once and change nothing.
    const Coordinates here = centre->coordinates();
    // After the undo above no action is done, so the count of 1 that follows can only be this
    // empty move.
    push(std::make_unique<MovePointsAction>(id, std::vector<MovedPointDesc>{}, std::vector<MappingGeoObjectID>{},
                                            std::vector<MovedPointDesc>{}, std::vector<MappingGeoObjectID>{}));
    EXPECT_EQ(stack->doneCount(), 1u);
    EXPECT_EQ(centre->coordinates().x, here.x);
}

TEST_P(PointActions, AnUndoneMoveHasTheRenderSideSampleItsCurvesAgainAndSoDoItsLaterRedos)
{
    // The samples the render side writes for the face while fn runs.
    const auto samplesWrittenBy = [&](const std::function<void()>& fn) {
        {
            // The inner block releases the guard before fn runs, because fn waits for the render
            // side and the lock must not be held through that wait.
            ThreadAwareLocker guard;
            auto* curve = dynamic_cast<Curve*>(gl->geoObject(shape->geoObjectId(), guard));
            EXPECT_NE(curve, nullptr);
            if (curve)
                curve->resetWork();
        }
        fn();
        ThreadAwareLocker guard;
        // Looked up afresh under a new guard instead of keeping the pointer from before fn. If the
        // curve is missing the result is 0, which the check on the first move rejects.
        auto* curve = dynamic_cast<Curve*>(gl->geoObject(shape->geoObjectId(), guard));
        return curve ? curve->work().samplesWritten : std::uint64_t(0);
    };
    // A vertex is moved here, not the centre, because the outline and therefore its samples depend
    // on it.
    MappingPoint* vertex = shape->points()[0];
    ASSERT_EQ(vertex->kind(), MappingPointKind::Vertex);
    MovedPointDesc before;
    before.point = vertex->handleId;
    before.position = vertex->coordinates();
    before.animationLeft = Coordinates(0.0f, 0.0f);
    before.animationRight = Coordinates(1920.0f, 1080.0f);
    MovedPointDesc after = before;
    after.position = before.position + Coordinates(0.05f, 0.1f);

    const std::uint64_t done = samplesWrittenBy([&] {
        push(std::make_unique<MovePointsAction>(id, std::vector<MovedPointDesc>{before},
                                                std::vector<MappingGeoObjectID>{},
                                                std::vector<MovedPointDesc>{after},
                                                std::vector<MappingGeoObjectID>{}));
    });
    const std::uint64_t undone = samplesWrittenBy([&] { undo(); });
    const std::uint64_t redone = samplesWrittenBy([&] { redo(); });
    EXPECT_GT(done, 0u);
    // The same handle moves back, and every segment of the four sampled
    // again, for the curve and for its polygon set.
    const std::uint64_t whole = 4 * (Curve::samplesPerSegment + Curve::polygonSamplesPerSegment);
    // Exact equality matters: it demands one full sampling on top of the move's own cost and would
    // also catch a second one.
    EXPECT_EQ(undone, done + whole);
    EXPECT_EQ(redone, done + whole);
    EXPECT_NEAR(vertex->coordinates().x, after.position.x, 1e-6f);
}

TEST_P(PointActions, AnEditOfAMapThatHasGoneIsReportedAndTheHistoryGoesOn)
{
    // Copied by value, since centre points into the map that is removed further down while the
    // closures still need the handle.
    const HandleID point = centre->handleId;
    std::string steps;
    // Builds one direction of an action. hz and step are copied because the factory call ends
    // before the closure runs; steps is a reference, so the closures may run only within this
    // test.
    auto speed = [&](float hz, char step) {
        return [this, point, hz, step, &steps](const UndoRedoAction::Completion& done) {
            steps += step;
            maps->setMappingPointAnimSpeed(id, point, 0, hz);
            // Called whether or not the map was found. Without it the stack would go on waiting
            // for this action.
            done();
        };
    };
    const float before = centre->xParameter()->frequency();
    push(std::make_unique<MappingLambdaAction>(id, speed(2.5f, 'R'), speed(before, 'U')));
    EXPECT_FLOAT_EQ(centre->xParameter()->frequency(), 2.5f);
    push(std::make_unique<SetMappingPointAnimationModeAction>(id, point, 0, 3));

    // Removed behind the stack's back, so both actions stay in the history with an id that no
    // longer leads to a map.
    maps->removeMapping(id);
    ASSERT_TRUE(test::settleRenderSide(*gl));
    test::MessageCapture capture;
    // The mode change was pushed last and is undone first, giving the first message; the second
    // undo runs the speed closure and adds the U.
    undo();
    undo();
    EXPECT_TRUE(capture.contains(QStringLiteral("MappingManager::setMappingPointAnimType: No such mapping")));
    EXPECT_TRUE(capture.contains(QStringLiteral("MappingManager::setMappingPointAnimSpeed: No such mapping")));
    EXPECT_EQ(steps, "RU");
    EXPECT_EQ(stack->doneCount(), 0u);
    EXPECT_EQ(stack->undoneCount(), 2u);
    EXPECT_FALSE(stack->isWaiting());
    // The speed action was undone last, so it is the one redone. The mode change stays undone,
    // which leaves one action done.
    redo();
    EXPECT_EQ(steps, "RUR");
    EXPECT_EQ(stack->doneCount(), 1u);
}

// Every TEST_P above runs twice; the value reaches startMapRenderSide through GetParam().
INSTANTIATE_TEST_SUITE_P(Modes, PointActions, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Test name suffixes may hold only letters, digits and underscores
                             // and must differ from each other, hence plain words.
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });

} // namespace
