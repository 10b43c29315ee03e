// Edits of how shapes sit in groups and of group effects: masks and shapes
// switched back exactly, a group-effects edit that could not be undone is
// never pushed, and map services on a map that is gone still answer.

#include "app/Actions/support_actionsfixture.h"

#include "app/Actions/applygroupeffectsaction.h"
#include "app/Actions/useasaction.h"
#include "app/Groups/groupeffectsblueprint.h"

#include <functional>

using namespace OV2;
using namespace OV2::test;

namespace {

class GroupActions : public ActionsFixture
{
};

TEST_F(GroupActions, TurningIntoMasksSwitchesOnlyTheSelectedShapesAndUndoLeavesTheMaskAlone)
{
    bool masked = false;
    maps->setMappingGeoObjectMask(mid, C, true, [&] { masked = true; });
    ASSERT_TRUE(spinUntil([&] { return masked; }));
    settle();
    select({A, B, C});
    auto action = std::make_unique<UseAsAction>(mid, false);
    EXPECT_EQ(action->shapes(), (std::vector<MappingGeoObjectID> {A, B}));
    push(std::move(action));
    EXPECT_TRUE(shape(A).mask());
    EXPECT_TRUE(shape(B).mask());
    undoOnce();
    EXPECT_FALSE(shape(A).mask());
    EXPECT_FALSE(shape(B).mask());
    EXPECT_TRUE(shape(C).mask());

    // Into shapes with no mask selected: completes at once, changes nothing.
    select({A});
    push(std::make_unique<UseAsAction>(mid, true));
    EXPECT_FALSE(undo->isWaiting());
    EXPECT_FALSE(shape(A).mask());
}

TEST_F(GroupActions, AGroupEffectsEditWithoutARecordOfTheFormerEffectsIsNotPushed)
{
    test::MessageCapture capture;
    // No group 9 in the sequence: its effects cannot be recorded.
    EXPECT_FALSE(pushGroupEffectsAction(std::make_unique<ResetGroupEffectsAction>(sceneId, 9u)));
    EXPECT_FALSE(pushGroupEffectsAction(std::make_unique<CopyGroupEffectsAction>(sceneId, 1u, sceneId, 9u)));
    EXPECT_EQ(undo->doneCount(), 0u);
    EXPECT_FALSE(capture.contains(QStringLiteral("Will crash")));

    // A group that exists gives a complete action that is pushed and undone.
    auto reset = std::make_unique<ResetGroupEffectsAction>(sceneId, 1u);
    EXPECT_TRUE(reset->isComplete());
    EXPECT_TRUE(pushGroupEffectsAction(std::move(reset)));
    settle();
    EXPECT_EQ(undo->doneCount(), 1u);
    undoOnce();
    EXPECT_EQ(undo->undoneCount(), 1u);
}

TEST_F(GroupActions, MapServicesCalledForAMapThatIsGoneAnswerAndSayWhy)
{
    const MappingID gone(777);
    using Service = std::function<void(std::function<void()>)>;
    struct Case
    {
        const char* name;
        Service call;
    };
    const std::vector<Case> cases = {
        {"setPositionAndFineMagnetListOfPointsIfNotLocked",
         [&](std::function<void()> done) {
             maps->setPositionAndFineMagnetListOfPointsIfNotLocked(gone, {}, std::nullopt, done);
         }},
        {"setTangentPositions", [&](std::function<void()> done) { maps->setTangentPositions(gone, {}, done); }},
        {"rotateMappingGeoObjects",
         [&](std::function<void()> done) { maps->rotateMappingGeoObjects(gone, {A}, {0, 0}, 0.5f, done); }},
        {"scalePlayerToAspectRatio",
         [&](std::function<void()> done) { maps->scalePlayerToAspectRatio(gone, P, 1.0f, done); }},
        {"restoreDeletedPoints",
         [&](std::function<void()> done) {
             maps->restoreDeletedPoints(gone, std::make_shared<std::vector<DeletedPointDesc>>(),
                                        [done](std::shared_ptr<std::vector<MappingPoint*>>) { done(); });
         }},
        {"setMappingGeoObjectMask",
         [&](std::function<void()> done) { maps->setMappingGeoObjectMask(gone, A, true, done); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MessageCapture capture;
        int calls = 0;
        c.call([&] { ++calls; });
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(capture.contains(QStringLiteral("no map with the id 777")));
    }
}

} // namespace
