// The links the undoable actions reach the sequences through: the manager
// installs all four while it lives and they answer from its sequences; with
// a link taken out, an action runs where it is and leaves the groups alone.

#include "app/Actions/support_actionsfixture.h"

#include "app/Actions/hideshowaction.h"
#include "app/Actions/sequenceaction.h"
#include "app/Actions/sequencegroupedits.h"
#include "app/Actions/sequencemaps.h"
#include "app/Actions/sequenceshapes.h"
#include "app/Actions/sequencetargets.h"

#include <algorithm>
#include <functional>
#include <set>

using namespace OV2;
using namespace OV2::test;

namespace {

class SequenceActionLinksTest : public ActionsFixture
{
protected:
    // This asks the installed link without a null check, so it can be called only while the
    // manager lives and the link is in place.
    std::set<quint32> groupIdsOf(SceneID id) const
    {
        std::set<quint32> out;
        for (const SequenceGroupEdits::Group& g : SequenceGroupEdits::installed()->groupsOf(id))
            out.insert(g.id);
        return out;
    }
};

// Takes one link out for its lifetime, then puts the one it found back.
template<class Link>
struct TakenOut
{
    // The initializer runs before the constructor's body, so the link is remembered before it is
    // taken out. Swapping the two would store null and leave the link out for the tests that
    // follow.
    Link* kept = Link::installed();
    TakenOut() { Link::install(nullptr); }
    ~TakenOut() { Link::install(kept); }
};

// The four pointers are fetched once and used until the manager is destroyed near the end. After
// that they must not be touched, so the installed links are asked for again.
TEST_F(SequenceActionLinksTest, TheManagerInstallsEveryLinkAnsweringFromItsSequencesAndTakesThemOutWhenItGoes)
{
    SequenceTargets* targets = SequenceTargets::installed();
    SequenceMaps* mapsLink = SequenceMaps::installed();
    SequenceGroupEdits* groups = SequenceGroupEdits::installed();
    SequenceShapes* shapes = SequenceShapes::installed();
    ASSERT_TRUE(targets && mapsLink && groups && shapes);

    const std::optional<SequenceTargets::Edited> edited = targets->edited();
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->scene, sceneId);
    EXPECT_EQ(edited->mapping, mid);

    const std::vector<SceneID> showing = targets->sequencesShowing(mid);
    // The sequences are compared as sets, because their order is no part of what the link promises
    // here.
    EXPECT_EQ(std::set<SceneID>(showing.begin(), showing.end()), (std::set<SceneID> {sceneId, secondId}));
    EXPECT_TRUE(targets->sequencesShowing(maps->addNewMapping()).empty());

    std::set<SceneID> recorded;
    // The records are turned back into sequence ids through the same link, so this checks both of
    // its directions against the result of the targets link.
    for (const auto& record : mapsLink->recordsOfSequencesShowing(mid))
        recorded.insert(mapsLink->sceneOf(*record));
    EXPECT_EQ(recorded, (std::set<SceneID> {sceneId, secondId}));

    EXPECT_EQ(groupIdsOf(sceneId), (std::set<quint32> {1, 2}));
    EXPECT_EQ(groupIdsOf(secondId), (std::set<quint32> {1}));
    EXPECT_TRUE(groups->groupsOf(SceneID(9999)).empty());
    // The return value tells whether the group was found. The function passed in is empty, so the
    // successful call below leaves the group as it was.
    EXPECT_FALSE(groups->applyOnGroup(secondId, 2, [](OV_GroupContent&) {})) << "the second sequence has no group 2";
    EXPECT_TRUE(groups->applyOnGroup(sceneId, 2, [](OV_GroupContent&) {}));

    // The current group changes only to a group the sequence has.
    ASSERT_EQ(groups->currentGroupOf(secondId), std::optional<quint32>(1));
    // The refusal is silent: nothing is returned, so only the unchanged current group shows it.
    groups->setCurrentGroup(secondId, 2);
    EXPECT_EQ(groups->currentGroupOf(secondId), std::optional<quint32>(1));
    groups->setCurrentGroup(sceneId, 2);
    EXPECT_EQ(groups->currentGroupOf(sceneId), std::optional<quint32>(2));
    groups->setCurrentGroup(sceneId, 1);
    EXPECT_EQ(groups->currentGroupOf(sceneId), std::optional<quint32>(1));

    // A shape's object taken to the front of its sublist lands at the end
    // where the first one taken there was, and no undo step is pushed.
    const auto ends = [this] {
        // Both ends are read anew on each call, since every reordering may change them.
        return std::make_pair((*g1->shapes.begin())->shapeID(), (*g1->shapes.rbegin())->shapeID());
    };
    const std::size_t steps = undo->doneCount();
    groups->changeObjectOrder(sceneId, 1, A, 0);
    // The test does not fix which end of the list counts as the front; the first move tells. If A
    // lands first, B must land first too; if A lands last, so must B.
    const bool frontFirst = ends().first == A;
    ASSERT_TRUE(frontFirst || ends().second == A);
    groups->changeObjectOrder(sceneId, 1, B, 0);
    EXPECT_EQ(frontFirst ? ends().first : ends().second, B);
    // The group has to be unknown to the sequence, which has only 1 and 2. B then keeps the place
    // it took in the move before.
    groups->changeObjectOrder(sceneId, 7, A, 0);
    EXPECT_EQ(frontFirst ? ends().first : ends().second, B) << "an unknown group changes nothing";
    EXPECT_EQ(undo->doneCount(), steps);

    targets->editSequence(secondId);
    EXPECT_TRUE(sequences->isEditedSequence(secondId));

    // Destroying the manager is what takes the links out; each must then read as null, not as a
    // pointer to something gone.
    sequences.reset();
    EXPECT_EQ(SequenceTargets::installed(), nullptr);
    EXPECT_EQ(SequenceMaps::installed(), nullptr);
    EXPECT_EQ(SequenceGroupEdits::installed(), nullptr);
    EXPECT_EQ(SequenceShapes::installed(), nullptr);
}

// The second sequence is the edited one before each push, while the action belongs to the first.
// The id seen during the run thus tells whether the action switched sequences: the first with the
// link, the second without it.
TEST_F(SequenceActionLinksTest, ASequenceActionEditsItsSequenceOnlyThroughTheTargetsLink)
{
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "targets installed" : "no targets");
        sequences->setEditedSequence(secondId);
        ASSERT_TRUE(sequences->isEditedSequence(secondId));
        // The optional lets only the first round take the link out. It ends with the round, so the
        // second round finds the link back in place.
        std::optional<TakenOut<SequenceTargets>> out;
        if (!installed)
            out.emplace();
        SceneID editedWhileRunning;
        push(std::make_unique<SequenceLambdaAction>(
            sceneId,
            [&](const UndoRedoAction::Completion& done) {
                // The edited sequence is read inside the action, while it runs, and done() then
                // reports the action as finished.
                editedWhileRunning = sequences->editedSequence()->id();
                done();
            },
            [](const UndoRedoAction::Completion& done) { done(); }));
        EXPECT_EQ(editedWhileRunning, installed ? sceneId : secondId);
    }
}

TEST_F(SequenceActionLinksTest, HidingAShapeReachesTheGroupsOnlyThroughTheShapesLink)
{
    // The object is looked up on each call. A missing object counts as not hidden, so the result
    // is true only for one that exists and is invisible.
    const auto hidden = [&] {
        const AbstractGroupObject* object = g1->findGroupObject(A);
        return object && !object->visible;
    };
    {
        TakenOut<SequenceShapes> out;
        const std::string before = snapshot();
        push(std::make_unique<HideShowAction>(mid, sceneId, false, std::list<MappingGeoObjectID> {A}));
        EXPECT_EQ(snapshot(), before) << "no group object changes without the link";
        // The undo also runs without the link, as TakenOut ends only at the closing brace. The
        // stack is then clear of this step before the same action is pushed again.
        undoOnce();
    }
    push(std::make_unique<HideShowAction>(mid, sceneId, false, std::list<MappingGeoObjectID> {A}));
    EXPECT_TRUE(hidden());
    undoOnce();
    EXPECT_FALSE(hidden());
}

} // namespace
