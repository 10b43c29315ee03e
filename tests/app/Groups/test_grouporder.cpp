// Order of a group's objects inside their sublist, and the undo and redo of
// every group edit: each completes once, and finds its group again by
// identifier (a group that is gone is left alone).

#include "support_groupfixture.h"

#include "app/Groups/sequencelambdaaction.h"

#include <climits>

using namespace OV2;
using namespace OV2::test;

namespace {

// Drives a group of four shapes through moves, removals and edits, comparing the whole shapes list
// against a literal order after the step under test. Some tests call the group's move methods
// directly, and others go through the undo history and step it back and forth. Two tests remove
// the group from the sequence first, so that the history has to cope without it. The expected
// lists are traced from the order that SetUp builds, so changing that order changes nearly every
// number below.
class GroupOrder : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        group = makeGroup(1);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // group without a null check.
        ASSERT_NE(group, nullptr);
        // Shapes front to back: P, C, B, A.
        for (MappingGeoObjectID s : {A, B, C, P})
            ASSERT_NE(add(*group, s), nullptr);
        // An added shape lands at index 0, so adding A, B, C and P in turn leaves P in front and A
        // at index 3.
        ASSERT_EQ(shapes(), (std::vector<MappingGeoObjectID>{P, C, B, A}));
    }
    std::vector<MappingGeoObjectID> shapes() const { return idsOf(group->shapes); }
    // Adds to the selection and leaves what was selected before, so a test that wants another
    // selection has to deselect first.
    void select(std::initializer_list<MappingGeoObjectID> ids)
    {
        for (MappingGeoObjectID id : ids)
            map->mappingGeoObject(id)->setSelected(true);
    }
    // Not owned here. It dangles once the sequence removes group 1, so tests that do so null it at
    // once and must not call shapes() afterwards.
    OV_GroupContent* group = nullptr;
};

TEST_F(GroupOrder, MovesAreClampedToTheSublistAndReturnThePreviousIndex)
{
    // A starts at index 3, which is the value returned, and the requested -5 is clamped to 0.
    EXPECT_EQ(group->moveObject(A, -5), 3);
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{A, P, C, B}));
    // INT_MAX is clamped to the last index, 3. The returned 0 is where the previous move had put
    // A.
    EXPECT_EQ(group->moveObject(A, INT_MAX), 0);
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{P, C, B, A}));
    QSignalSpy orders(group->findGroupObject(B), &GroupObject::orderChanged);
    EXPECT_EQ(group->moveObject(B, 2), 2) << "its own index changes nothing";
    EXPECT_EQ(orders.count(), 0);
    // B goes from 2 to 0, which pushes P to 1 and C to 2 while A keeps 3. The spy watches B alone
    // and spans the previous move too, so a count of one covers both.
    group->moveObject(B, 0);
    EXPECT_EQ(ordersOf(group->shapes), (std::vector<quint32>{0, 1, 2, 3}));
    EXPECT_EQ(orders.count(), 1) << "only objects whose order changed tell";
}

// The place from the back of the shapes list that the group keeps for its
// effects' phases, and the objects it finds by shape, follow every change of
// the list: what a walk of the list finds.
TEST_F(GroupOrder, KeptPlacesAndLookupsFollowAddsMovesAndRemovals)
{
    const auto expectWalked = [this](const char* after) {
        SCOPED_TRACE(after);
        quint32 walked = 0;
        // Walks from the back, so the last shape has place 0 and the front one has size - 1.
        for (auto it = group->shapes.rbegin(); it != group->shapes.rend(); ++it, ++walked) {
            // No place in a list of four can be 99, so a result left unwritten cannot pass for a
            // right one.
            quint32 kept = 99;
            ASSERT_TRUE(group->placeFromBack(**it, kept));
            EXPECT_EQ(kept, walked) << "shape " << (*it)->shapeID().value();
            EXPECT_EQ(group->findGroupObject((*it)->shapeID()), *it);
        }
    };
    expectWalked("adds");
    group->moveObject(A, 0);
    expectWalked("a move to the front");
    group->moveObjectAfter(P, B);
    expectWalked("a move after a target");
    // Fetched before the removal, because the lookup by shape returns null afterwards.
    GroupObject* b = group->findGroupObject(B);
    ASSERT_NE(b, nullptr);
    group->removeGroupObject(B, true, false);
    EXPECT_EQ(group->findGroupObject(B), nullptr);
    quint32 gone = 99;
    // Dereferences b after its removal, so the object has to outlive that call. No settle() comes
    // between the two.
    EXPECT_TRUE(group->placeFromBack(*b, gone));
    // The call still returns true and gives 0, the same answer as for the last shape in the list,
    // so neither value tells that an object is absent.
    EXPECT_EQ(gone, 0u) << "an object not in the list, as the walk finds";
    expectWalked("a removal");
    ASSERT_NE(add(*group, B), nullptr);
    expectWalked("an add after the removal");
    group->removeAllGroupObjects(true);
    EXPECT_TRUE(group->shapes.empty());
    for (MappingGeoObjectID s : {A, B, C, P})
        EXPECT_EQ(group->findGroupObject(s), nullptr);
}

TEST_F(GroupOrder, MovingAfterATargetOrWithoutOneLandsBehindIt)
{
    // A moves towards the front, from 3 to the index just after C, which is 2.
    group->moveObjectAfter(A, C);
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{P, C, A, B}));
    // P moves towards the back: once it leaves index 0, A slides from 2 to 1, so P lands at 2 and
    // not at 3.
    group->moveObjectAfter(P, A);
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{C, A, P, B}));
    group->moveObjectAfter(B, MappingGeoObjectID());
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{C, B, A, P})) << "no target: index 1";
    group->moveObjectAfter(C, MappingGeoObjectID());
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{C, B, A, P})) << "already at 0: stays";
    group->moveObjectAfter(MappingGeoObjectID(999), A);
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{C, B, A, P})) << "not in the group: nothing";
}

TEST_F(GroupOrder, AnOrderChangeIsUndoneAndRedone)
{
    // B goes from index 2 to 0, so the undo has to remember 2 to restore the list.
    group->changeObjectOrder(B, 0);
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{B, P, C, A}));
    undo->undoLastDoneAction();
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{P, C, B, A}));
    undo->redoLastUndoneAction();
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{B, P, C, A}));
}

TEST_F(GroupOrder, UndoingAnOrderChangeOfAGroupThatIsGoneTouchesNothing)
{
    group->changeObjectOrder(B, 0);
    sequence->removeGroupContent(1);
    group = nullptr;
    settle();
    // The action finds no group by its identifiers and completes.
    undo->undoLastDoneAction();
    undo->redoLastUndoneAction();
    // The undo leaves the action waiting to be redone, so the redo has to complete too before
    // nothing is left to redo.
    EXPECT_FALSE(undo->canRedo());
}

TEST_F(GroupOrder, SelectionMovesAndTheirUndo)
{
    struct Case
    {
        const char* name;
        // A pointer to member lets one loop run the four moves through the same move, undo, redo
        // and undo steps.
        void (OV_GroupContent::*move)();
        std::vector<MappingGeoObjectID> after;
    };
    // B and A selected (indexes 2 and 3).
    const Case cases[] = {
        {"forward", &OV_GroupContent::moveSelectionForward, {P, B, A, C}},
        // The last one stays last; the one before it passes it.
        {"backward", &OV_GroupContent::moveSelectionBackward, {P, C, A, B}},
        {"to front", &OV_GroupContent::moveSelectionToFront, {B, A, P, C}},
        {"to back", &OV_GroupContent::moveSelectionToBack, {P, C, B, A}},
    };
    // Both shapes move as a block and keep their relative order: forward takes B from 2 to 1 and A
    // from 3 to 2. They are already last, so "to back" leaves the list unchanged.
    select({B, A});
    for (const Case& c : cases) {
        const std::vector<MappingGeoObjectID> before = shapes();
        (group->*c.move)();
        EXPECT_EQ(shapes(), c.after) << c.name;
        undo->undoLastDoneAction();
        EXPECT_EQ(shapes(), before) << c.name << " undone";
        undo->redoLastUndoneAction();
        EXPECT_EQ(shapes(), c.after) << c.name << " redone";
        // Puts P, C, B, A back, the order from which the next row's result is worked out.
        undo->undoLastDoneAction();
    }
}

TEST_F(GroupOrder, MovingTheFrontObjectForwardOrTheLastBackwardKeepsItThere)
{
    select({P});
    group->moveSelectionForward();
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{P, C, B, A}));
    // Without this P would stay selected and take part in the backward move.
    map->mappingGeoObject(P)->setSelected(false);
    select({A});
    group->moveSelectionBackward();
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{P, C, B, A}));
}

TEST_F(GroupOrder, MovingTheSelectionAfterATarget)
{
    select({P});
    const std::size_t actions = undo->doneCount();
    group->moveSelectionAfter(B);
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{C, B, P, A}));
    // A selection move enters the history as a single action, so one undo takes it back.
    EXPECT_EQ(undo->doneCount(), actions + 1);
    undo->undoLastDoneAction();
    EXPECT_EQ(shapes(), (std::vector<MappingGeoObjectID>{P, C, B, A}));
    // Only the target selected: nothing to move, nothing pushed.
    map->mappingGeoObject(P)->setSelected(false);
    select({B});
    const std::size_t pushed = undo->doneCount();
    group->moveSelectionAfter(B);
    EXPECT_EQ(undo->doneCount(), pushed);
    // Has to exist before the call whose message it is to catch.
    MessageCapture capture;
    group->moveSelectionAfter(MappingGeoObjectID(999));
    EXPECT_TRUE(capture.contains(QStringLiteral("Could not find group object with mgoid 999 !")));
}

TEST_F(GroupOrder, EffectEditsCompleteOnceAlsoWhenTheirGroupIsGone)
{
    int redone = 0;
    int undone = 0;
    int completions = 0;
    // The edit must call done, since that is how the action learns that its step has finished.
    auto redo = [&](OV_GroupContent&, std::function<void()> done) {
        ++redone;
        done();
    };
    auto undoEdit = [&](OV_GroupContent&, std::function<void()> done) {
        ++undone;
        done();
    };
    group->pushEffectsUndoAction(redo, undoEdit, false);
    EXPECT_EQ(redone, 1) << "run now";
    // The last argument tells whether the edit has already been made: true records it without
    // running redo, false runs it at once.
    group->pushEffectsUndoAction(redo, undoEdit, true);
    EXPECT_EQ(redone, 1) << "already done";
    undo->undoLastDoneAction();
    EXPECT_EQ(undone, 1);

    // A lambda action of a group that is gone still completes.
    SequenceLambdaAction direct(sceneId, [&](std::function<void()> done) { done(); },
                                [&](std::function<void()> done) { done(); });
    direct.redo([&] { ++completions; });
    EXPECT_EQ(completions, 1);
    sequence->removeGroupContent(1);
    group = nullptr;
    // The second action was undone above, so this reaches the first one, whose group no longer
    // exists.
    undo->undoLastDoneAction();
    EXPECT_EQ(undone, 1) << "no group: the edit does not run";
    undo->redoLastUndoneAction();
    EXPECT_EQ(redone, 1);
}

TEST(SequenceLambdaActions, ACompletionCalledTwiceCountsOnceAndAnEmptyStepStillCompletes)
{
    int completions = 0;
    SequenceLambdaAction twice(SceneID(1), [](std::function<void()> done) {
        done();
        done();
    }, {});
    // The step calls done twice, yet the caller's completion runs once and the action is idle
    // again afterwards.
    twice.redo([&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(twice.isIdle());
    MessageCapture capture;
    // The undo function was given as {}, so there is nothing to run and the action itself calls
    // the completion.
    twice.undo([&] { ++completions; });
    EXPECT_EQ(completions, 2) << "an empty function is reported, the history moves on";
    EXPECT_TRUE(capture.contains(QStringLiteral("Empty undo or redo function")));
}

} // namespace
