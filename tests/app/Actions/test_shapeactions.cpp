// The editing actions of shapes and points: each one undone gives back the
// map, its groups and its sequences exactly as they were, and redone gives
// back what its first run made; and the behaviours each one owes beyond
// that (former flags restored, shared points split and joined, pasted and
// mirrored shapes placed, refused resets, sequence switches).

#include "app/Actions/support_actionsfixture.h"

#include "app/Actions/addmapaction.h"
#include "app/Actions/addpointaction.h"
#include "app/Actions/canvaseditactions.h"
#include "app/Actions/createfaceaction.h"
#include "app/Actions/deleteaction.h"
#include "app/Actions/deletemapaction.h"
#include "app/Actions/hideshowaction.h"
#include "app/Actions/lockunlockaction.h"
#include "app/Actions/mappinglambdaaction.h"
#include "app/Actions/movepointsaction.h"
#include "app/Actions/pasteaction.h"
#include "app/Actions/removetangentsaction.h"
#include "app/Actions/resetcenteraction.h"
#include "app/Actions/rotateaction.h"
#include "app/Actions/scaleplayertoaspectratioaction.h"
#include "app/Actions/sequenceaction.h"
#include "app/Actions/settangentssymmetryaction.h"
#include "app/Actions/resetwarpingaction.h"
#include "app/Actions/setwarpingresolutionaction.h"
#include "app/Actions/useasaction.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include <functional>

using namespace OV2;
using namespace OV2::test;

namespace {

// Applies the editing actions to the fixture's map and compares text snapshots taken before the
// action, after it, and after each undo and redo. Most tests go through the fixture's undo stack,
// while some call an action or a manager directly to watch its completion. Direct edits through
// the managers prepare a state without entering the history. Shapes are named by id, because
// undoing a deletion builds new objects and a pointer taken earlier may no longer hold.
class ShapeActions : public ActionsFixture
{
protected:
    // A point after the shape's first vertex, outside the edge to the next
    // one, so that the outline (and its centroid) change.
    std::unique_ptr<UndoRedoAction> insertOutward(MappingGeoObjectID id)
    {
        std::vector<const MappingPoint*> vertices;
        Coordinates sum(0.0f, 0.0f);
        // Only vertices shape the average below; tangents and a centre of the shape's own are left
        // out.
        for (const MappingPoint* p : shape(id).points())
            if (p->kind() == MappingPointKind::Vertex) {
                vertices.push_back(p);
                sum += p->coordinates();
            }
        EXPECT_GE(vertices.size(), 3u);
        // ASSERT cannot be used in a function that returns a value, so the check is repeated to
        // leave before vertices[0] and vertices[1] are read.
        if (vertices.size() < 3)
            return nullptr;
        const Coordinates middle = 0.5f * (vertices[0]->coordinates() + vertices[1]->coordinates());
        const Coordinates centroid = sum / float(vertices.size());
        // Goes from the edge's middle away from the centroid by half their distance. For a square
        // with corners (0, 0), (0.4, 0), (0.4, -0.4) and (0, -0.4), the middle (0.2, 0) and the
        // centroid (0.2, -0.2) give (0.2, 0.1), outside the edge.
        const Coordinates at = middle + 0.5f * (middle - centroid);
        return std::make_unique<AddPointAction>(mid, id, vertices[0]->handleId, at);
    }
    // The player's grid made three columns wide, one of its inner points
    // moved aside; nothing of it left to undo.
    void bendWarp()
    {
        // Goes through the stack only for convenience; the clear that follows makes the finer grid
        // part of the starting state.
        push(std::make_unique<SetWarpingResolutionAction>(mid, P, 3, 0));
        undo->clear();
        const std::vector<MappingPoint*>& handles = shape(P).warpHandles();
        // Index 4 is used next, so at least five handles are needed.
        ASSERT_GT(handles.size(), 4u);
        bool moved = false;
        // Moves the handle on the map itself, so no action records it. The callback writes to a
        // local variable, which is one more reason to wait for it before returning.
        map->moveMappingPoint(handles[4], handles[4]->coordinates() + Coordinates(0.05f, -0.03f), true, {},
                              [&moved] { moved = true; });
        EXPECT_TRUE(spinUntil([&] { return moved; }));
    }
};

// The action is built by a function because building it may first select, hide, lock or bend
// something, and that must not happen before the case's turn comes.
struct UndoCase
{
    const char* name;
    // Prepares the state and builds the action.
    std::function<std::unique_ptr<UndoRedoAction>()> make;
};

TEST_F(ShapeActions, EveryActionUndoesToTheStateBeforeAndRedoesToTheStateAfter)
{
    const std::vector<UndoCase> cases = {
        {"delete two shapes shown in two sequences",
         [this]() {
             DeleteAction::Records records;
             records.push_back(std::make_unique<ObjectToDelete>(this->mid, this->A));
             records.push_back(std::make_unique<ObjectToDelete>(this->mid, this->C));
             return std::make_unique<DeleteAction>(this->mid, std::move(records));
         }},
        {"delete a shared vertex and a shape together",
         [this]() {
             // The 2 asks for a point used by two shapes. Once such a point is split, the same
             // place answers to 1 instead.
             MappingPoint* shared = this->vertexAt({-0.6f, 0.2f}, 2);
             EXPECT_NE(shared, nullptr);
             std::vector<MappingHandle> handles;
             if (shared)
                 handles.push_back(shared->handles().front());
             DeleteAction::Records records;
             records.push_back(std::make_unique<ObjectToDelete>(this->mid, this->B));
             return std::make_unique<DeleteAction>(this->mid, std::move(records), handles, std::vector<TangentPosition>());
         }},
        {"hide shapes of which one is hidden already",
         [this]() {
             // B is hidden before the action is built, so an undo that simply showed all three
             // shapes would not match the snapshot.
             this->sequences->setGroupObjectsVisible(this->sceneId, 1, {this->B}, false);
             return std::make_unique<HideShowAction>(this->mid, this->sceneId, false,
                                                     std::list<MappingGeoObjectID> {this->A, this->B, this->C});
         }},
        {"lock shapes of which one is locked already",
         [this]() {
             // The same trap for locks: B must still be locked after the undo, while A and C must
             // be open.
             this->maps->setMappingGeoObjectLocked(this->mid, this->B, true, true);
             return std::make_unique<LockUnlockAction>(this->mid, true, std::list<MappingGeoObjectID> {this->A, this->B, this->C});
         }},
        {"paste at a position",
         [this]() {
             this->select({this->A, this->D});
             // The buffer is filled while the case is prepared, so the copying itself is no part
             // of what the undo takes back.
             this->maps->copySelectionToBuffer(0, this->mid, false);
             return std::make_unique<PasteAction>(0, this->mid, Coordinates(0.2f, -0.5f));
         }},
        {"paste in place",
         [this]() {
             this->select({this->C, this->P});
             this->maps->copySelectionToBuffer(1, this->mid, false);
             // Without a position the shapes keep the places they were copied from.
             return std::make_unique<PasteAction>(1, this->mid);
         }},
        {"mirror to the right",
         [this]() {
             this->select({this->A, this->B});
             return std::make_unique<SymmetryAction>(this->mid, 1u);
         }},
        {"rotate a shape that shares an edge",
         [this]() {
             // The pivot is the middle of A, which spans x -0.9 to -0.6 and y 0.2 to 0.5.
             return std::make_unique<RotateAction>(this->mid, std::list<MappingGeoObjectID> {this->A},
                                                   Coordinates(-0.75f, 0.35f), 0.5f);
         }},
        {"scale a player to a ratio",
         [this]() { return std::make_unique<ScalePlayerToAspectRatioAction>(this->mid, this->P, 2.0f); }},
        {"move a shared point, split off",
         [this]() {
             MappingPoint* shared = this->vertexAt({-0.6f, 0.5f}, 2);
             EXPECT_NE(shared, nullptr);
             MovedPointDesc before;
             // A null handle stands in when the point was not found, so that the case fails by its
             // checks and not by a null pointer.
             before.point = shared ? shared->handleId : HandleID();
             before.position = Coordinates(-0.6f, 0.5f);
             MovedPointDesc after = before;
             after.position = Coordinates(-0.65f, 0.6f);
             // The id of the split-off point is reserved before the action runs. The redo record
             // splits under this id, and the undo record names the same id as its magnet target,
             // which joins the two points again.
             after.splitID = this->maps->generateHandleID(this->mid);
             before.magnetTarget = after.splitID;
             return std::make_unique<MovePointsAction>(this->mid, std::vector<MovedPointDesc> {before},
                                                       std::vector<MappingGeoObjectID> {this->A},
                                                       std::vector<MovedPointDesc> {after},
                                                       std::vector<MappingGeoObjectID>());
         }},
        {"create a dropped face in the current groups",
         [this]() {
             return std::make_unique<CreateFaceAction>(
                 this->mid, qint32(MappingGeoObjectBlueprint::CurveFromVertices), square(0.3f, -0.3f, 0.2f),
                 CreateFaceAction::GroupAssignment {{this->sceneId, 2u}}, MappingGeoObjectID(), nullptr, nullptr);
         }},
        {"create an ellipse from the menu",
         [this]() {
             // The four points lie 0.15 above, right of, below and left of (0.3, -0.3).
             return std::make_unique<CreateFaceAction>(
                 this->mid, qint32(MappingGeoObjectBlueprint::EllipseFromPoints),
                 std::vector<Coordinates> {{0.3f, -0.15f}, {0.45f, -0.3f}, {0.3f, -0.45f}, {0.15f, -0.3f}},
                 CreateFaceAction::GroupAssignment {{this->sceneId, 1u}}, MappingGeoObjectID(), nullptr, nullptr);
         }},
        {"turn shapes into masks",
         [this]() {
             // The action is given no shape ids, so the selection has to be in place before it is
             // built.
             this->select({this->A, this->C});
             return std::make_unique<UseAsAction>(this->mid, false);
         }},
        {"insert a point into a face with a centre of its own",
         [this]() { return this->insertOutward(this->D); }},
        {"insert a point into a face whose centre follows its centroid",
         [this]() {
             // This case means something only if A's centre really follows its centroid, and that
             // is known to the curve on the render side, which is read under the guard.
             ThreadAwareLocker guard;
             const auto* curve = dynamic_cast<const Curve*>(this->shape(this->A).lockedGeoObject(guard));
             EXPECT_TRUE(curve && curve->centerFollowsCentroid());
             return this->insertOutward(this->A);
         }},
        {"give a corner's folded tangents a mirrored symmetry",
         [this]() {
             MappingPoint* corner = this->vertexAt({-0.1f, 0.5f}, 1);
             EXPECT_NE(corner, nullptr);
             return std::make_unique<SetTangentsSymmetryAction>(this->mid, corner ? corner->handleId : HandleID(), 1);
         }},
        {"put a corner's pulled tangents back at their default places",
         [this]() {
             MappingPoint* corner = this->vertexAt({-0.1f, 0.5f}, 1);
             EXPECT_NE(corner, nullptr);
             // A corner starts with folded tangents. They are unfolded first, since there has to
             // be a tangent that can be pulled away.
             if (corner)
                 this->push(std::make_unique<SetTangentsSymmetryAction>(this->mid, corner->handleId, 3));
             MappingPoint* tangent = corner && !corner->tangents().empty() ? corner->tangents().front() : nullptr;
             EXPECT_NE(tangent, nullptr);
             if (tangent) {
                 MovedPointDesc from;
                 from.point = tangent->handleId;
                 from.position = tangent->coordinates();
                 MovedPointDesc to = from;
                 // Pulls the tangent off its place; if it already stood at its default, the action
                 // would have nothing to change and the case would fail.
                 to.position = tangent->coordinates() + Coordinates(0.05f, 0.07f);
                 this->push(std::make_unique<MovePointsAction>(this->mid, std::vector<MovedPointDesc> {from},
                                                               std::vector<MappingGeoObjectID> {this->C},
                                                               std::vector<MovedPointDesc> {to},
                                                               std::vector<MappingGeoObjectID>()));
             }
             // Drops the preparing edits from the history but keeps their effect, so the undo has
             // to return to the pulled tangents, not to the folded ones.
             this->undo->clear();
             return std::make_unique<MakeDefaultTangentsAction>(this->mid, corner ? corner->handleId : HandleID());
         }},
        {"remove a corner's tangents",
         [this]() {
             MappingPoint* corner = this->vertexAt({-0.1f, 0.5f}, 1);
             EXPECT_NE(corner, nullptr);
             if (corner)
                 this->push(std::make_unique<SetTangentsSymmetryAction>(this->mid, corner->handleId, 1));
             // The corner now has tangents to remove, and only their removal will be in the
             // history.
             this->undo->clear();
             return std::make_unique<RemoveTangentsAction>(this->mid, corner ? corner->handleId : HandleID());
         }},
        {"change a player's warping columns",
         [this]() { return std::make_unique<SetWarpingResolutionAction>(this->mid, this->P, 4, 0); }},
        {"change the columns of a warped grid of 3, which resets the warp",
         [this]() {
             // The grid is bent before its columns go from 3 to 4, so the undo must give back the
             // moved handle as well as the column count.
             this->bendWarp();
             return std::make_unique<SetWarpingResolutionAction>(this->mid, this->P, 4, 0);
         }},
        {"reset a player's bent warp",
         [this]() {
             this->bendWarp();
             return std::make_unique<ResetWarpingAction>(this->mid, this->P);
         }},
        // Last: the map and the groups come back as new objects.
        {"delete the map both sequences draw",
         [this]() {
             // Adds another map, so the deleted one is not the only map there is.
             this->maps->addNewMapping();
             return std::make_unique<DeleteMapAction>(this->mid);
         }},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<UndoRedoAction> action = c.make();
        // The snapshot comes after make() and a settle, so whatever the case prepared belongs to
        // the state the undo must return to.
        settle();
        const std::string before = snapshot();
        push(std::move(action));
        const std::string done = snapshot();
        // Without this check an action that does nothing would pass all the comparisons below.
        EXPECT_NE(done, before) << "the action changed nothing";
        undoOnce();
        EXPECT_EQ(snapshot(), before);
        redoOnce();
        EXPECT_EQ(snapshot(), done);
        // The second undo works on what the redo made, possibly rebuilt objects, and must not
        // depend on anything remembered from the first run.
        undoOnce();
        EXPECT_EQ(snapshot(), before);
        // The next case starts from the fixture's state.
        undo->clear();
        // Undoing the map's deletion makes a new Mapping under the same id, so the cached pointer
        // is fetched again before it is used.
        map = maps->mapping(mid);
        // The lock and hide cases changed B directly, outside the history; these two calls reset
        // it by hand.
        maps->setMappingGeoObjectLocked(mid, B, false, true);
        sequences->setGroupObjectsVisible(sceneId, 1, {B}, true);
        settle();
    }
}

TEST_F(ShapeActions, AMapCopyThatASequenceDrawsTakesTheSequenceAlongThroughUndoAndRedo)
{
    auto add = std::make_unique<AddMapAction>(mid);
    // The copy's id is known before the action has run, and it has to be read here because the
    // move below leaves add empty.
    const MappingID copy = add->mappingId();
    push(std::move(add));
    ASSERT_NE(maps->mapping(copy), nullptr);
    bool switched = false;
    // The switch is made on the manager and never enters the history, yet undo and redo of the map
    // copy must still take account of it.
    sequences->switchSequenceToMapping(secondId, copy, true, false, [&] { switched = true; });
    ASSERT_TRUE(spinUntil([&] { return switched; }));
    settle();
    // The objects of the groups it left go with the next deferred deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(second->mappingId(), copy);
    ASSERT_EQ(second->groupCount(), 1) << "its groups replaced by one";
    EXPECT_EQ(second->groupContents().front()->shapes.size(), maps->mapping(copy)->mappingGeoObjects().size())
        << "showing every shape of the copy";
    // Taken after the switch, so the redo is held to the sequence's new map and group and not only
    // to the copied map.
    const std::string before = snapshot();

    undoOnce();
    EXPECT_EQ(maps->mapping(copy), nullptr);
    EXPECT_TRUE(second->mappingId().isNull()) << "left without a map";
    redoOnce();
    ASSERT_NE(maps->mapping(copy), nullptr);
    EXPECT_EQ(second->mappingId(), copy) << "given back the copy with its group";
    EXPECT_EQ(snapshot(), before);

    // A sequence that is gone is reported, and the caller still goes on.
    MessageCapture log;
    bool completed = false;
    sequences->switchSequenceToMapping(SceneID(4242), mid, true, false, [&] { completed = true; });
    // Checked without waiting, so the completion has to come before the call returns.
    EXPECT_TRUE(completed);
    EXPECT_TRUE(log.contains(QStringLiteral("SequenceManager::switchSequenceToMapping : no such sequence 4242")));
    // Reset, so that the next check can be met only by the second call.
    completed = false;
    sequences->initSequenceFromBlueprint(SceneID(4242), second->blueprint(), [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(log.contains(QStringLiteral("SequenceManager::initSequenceFromBlueprint : no such sequence 4242")));
}

TEST_F(ShapeActions, HideAndLockGiveEachShapeBackItsOwnFormerFlag)
{
    // B starts out hidden and C locked, both set directly, so that each undo below meets a shape
    // whose former flag differs from the others'.
    sequences->setGroupObjectsVisible(sceneId, 1, {B}, false);
    maps->setMappingGeoObjectLocked(mid, C, true, true);
    settle();
    // Dereferences the found object without a check, so it may be asked only about shapes the
    // group holds: A and B in g1, C in g2.
    auto visibleIn = [&](OV_GroupContent* g, MappingGeoObjectID id) { return g->findGroupObject(id)->visible; };

    push(std::make_unique<HideShowAction>(mid, sceneId, false, std::list<MappingGeoObjectID> {A, B, C}));
    EXPECT_FALSE(visibleIn(g1, A));
    EXPECT_FALSE(visibleIn(g2, C));
    // The other sequence is not touched.
    EXPECT_TRUE(second->groupContents().front()->findGroupObject(A)->visible);
    undoOnce();
    EXPECT_TRUE(visibleIn(g1, A));
    EXPECT_FALSE(visibleIn(g1, B)) << "hidden before the hide, hidden after its undo";
    EXPECT_TRUE(visibleIn(g2, C));

    // A is open and C already locked, so the undo has to treat the two differently.
    push(std::make_unique<LockUnlockAction>(mid, true, std::list<MappingGeoObjectID> {A, C}));
    EXPECT_TRUE(shape(A).locked());
    undoOnce();
    EXPECT_FALSE(shape(A).locked());
    EXPECT_TRUE(shape(C).locked()) << "locked before the lock, locked after its undo";
}

TEST_F(ShapeActions, AHideOfShapesWithoutObjectsInTheSequenceCompletesAndChangesNothing)
{
    const std::string before = snapshot();
    // D has no object in this sequence's groups, so the action finds no group to work on.
    auto action = std::make_unique<HideShowAction>(mid, sceneId, false, std::list<MappingGeoObjectID> {D});
    EXPECT_TRUE(action->groupIds().empty());
    push(std::move(action));
    // With no group to wait for, the action must complete by itself; otherwise the stack would
    // stay blocked for later edits.
    EXPECT_FALSE(undo->isWaiting());
    // It still counts as a step, although it changed nothing.
    EXPECT_EQ(undo->doneCount(), 1u);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ShapeActions, DeletedShapesComeBackWithTheirIdsAndGroupsInOneCompletion)
{
    DeleteAction::Records records;
    records.push_back(std::make_unique<ObjectToDelete>(mid, A));
    records.push_back(std::make_unique<ObjectToDelete>(mid, C));
    // Run without the stack, so that the test itself receives every completion and can count them.
    DeleteAction action(mid, std::move(records));
    int completions = 0;
    action.redo([&] { ++completions; });
    settle();
    EXPECT_EQ(map->mappingGeoObject(A), nullptr);
    EXPECT_EQ(g1->findGroupObject(A), nullptr);
    action.undo([&] { ++completions; });
    // One completion comes from the redo and one from the undo, which may finish later than the
    // call.
    ASSERT_TRUE(spinUntil([&] { return completions == 2; }));
    settle();
    // Counted again after settling: if the undo completed once for each of the two shapes, the
    // total would have grown to 3.
    EXPECT_EQ(completions, 2);
    ASSERT_NE(map->mappingGeoObject(A), nullptr);
    EXPECT_NE(g1->findGroupObject(A), nullptr);
    EXPECT_NE(g2->findGroupObject(C), nullptr);
    EXPECT_NE(second->groupContents().front()->findGroupObject(A), nullptr);
    EXPECT_NE(second->groupContents().front()->findGroupObject(C), nullptr);

    // Nothing to delete: the undo completes at once.
    DeleteAction empty(mid, {});
    bool undone = false;
    // The action has no records, and undone is read straight after the call, with no wait.
    empty.undo([&] { undone = true; });
    EXPECT_TRUE(undone);
}

TEST_F(ShapeActions, DeletedShapesGoBackToTheirPlacesInTheirGroupsOrder)
{
    // Group 1 front to back: D, B, A. Deleting the front and the back shapes
    // and undoing must give that order back, not the rebuilt ones in front.
    add(*g1, D);
    ASSERT_EQ(idsOf(g1->shapes), (std::vector<MappingGeoObjectID> {D, B, A}));
    struct Case
    {
        const char* name;
        std::vector<MappingGeoObjectID> deleted;
    };
    // The deletion lists are not always in the group's order, and the last one empties the group,
    // so places cannot be restored by just adding the shapes in the order given.
    const std::vector<Case> cases = {
        {"the front and the back", {D, A}},
        {"the back and the front", {A, D}},
        {"the middle", {B}},
        {"all of them", {B, A, D}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = snapshot();
        DeleteAction::Records records;
        for (MappingGeoObjectID id : c.deleted)
            records.push_back(std::make_unique<ObjectToDelete>(mid, id));
        push(std::make_unique<DeleteAction>(mid, std::move(records)));
        undoOnce();
        // Checks the order by itself before the snapshot, so a wrong order shows up as a short
        // list of ids.
        EXPECT_EQ(idsOf(g1->shapes), (std::vector<MappingGeoObjectID> {D, B, A}));
        EXPECT_EQ(snapshot(), before);
        // Each case starts with an empty history, and the undo has already given back the order D,
        // B, A.
        undo->clear();
    }
}

TEST_F(ShapeActions, APasteAtAPositionPutsTheCentroidThereAndLeavesTheBufferAsItWas)
{
    select({A, B});
    maps->copySelectionToBuffer(0, mid, false);
    const Coordinates target(0.1f, -0.6f);
    auto action = std::make_unique<PasteAction>(0, mid, target);
    // The stack takes ownership with the push. This pointer stays usable as long as the history
    // keeps the action, so nothing may clear the stack before the last use.
    PasteAction* paste = action.get();
    push(std::move(action));
    ASSERT_EQ(paste->records().size(), 2u);
    Coordinates sum(0.0f, 0.0f);
    int count = 0;
    for (MappingGeoObjectID id : paste->shapeIds()) {
        ASSERT_NE(map->mappingGeoObject(id), nullptr);
        // Sums the vertices of each pasted shape in turn; a vertex shared by two of them would
        // count twice, and so weigh double in the average.
        for (const MappingPoint* p : map->mappingGeoObject(id)->points())
            if (p->kind() == MappingPointKind::Vertex) {
                sum += p->coordinates();
                ++count;
            }
        // Pasted in the map it was copied from: into the groups of the copies.
        EXPECT_NE(g1->findGroupObject(id), nullptr);
        EXPECT_NE(second->groupContents().front()->findGroupObject(id), nullptr) << "every sequence of the map";
    }
    // Guards the divisions below; with no vertices found there would be nothing to compare.
    ASSERT_GT(count, 0);
    EXPECT_NEAR(sum.x / float(count), target.x, 1e-4f);
    EXPECT_NEAR(sum.y / float(count), target.y, 1e-4f);
    // Two blueprints are still there, so the paste worked on copies and the buffer can be pasted
    // again.
    EXPECT_EQ(maps->copyBuffer(0).blueprints.size(), 2u);

    // Undo, redo: the same shapes, their records follow them.
    const std::vector<MappingGeoObjectID> first = paste->shapeIds();
    undoOnce();
    for (MappingGeoObjectID id : first)
        EXPECT_EQ(map->mappingGeoObject(id), nullptr);
    redoOnce();
    for (MappingGeoObjectID id : paste->shapeIds())
        EXPECT_NE(map->mappingGeoObject(id), nullptr);
    // The action must now look for the shapes the redo made, not for those of its first run.
    undoOnce();
    for (MappingGeoObjectID id : paste->shapeIds())
        EXPECT_EQ(map->mappingGeoObject(id), nullptr) << "a second undo removes the rebuilt shapes";
}

TEST_F(ShapeActions, AMirrorGoesAcrossTheAxisBeyondTheSelectionAndSelectsTheCopies)
{
    // One direction with the axis expected for it; onX says whether the x or the y coordinate is
    // mirrored.
    struct Case
    {
        unsigned direction;
        bool onX;
        float axis;
    };
    // A spans x -0.9..-0.6 and y 0.2..0.5.
    for (const Case c : {Case {1, true, -0.5f}, Case {3, true, -1.0f}, Case {0, false, 0.6f}, Case {2, false, 0.1f}}) {
        SCOPED_TRACE(c.direction);
        // Selected anew in every round, because the mirror leaves its copy selected.
        select({A});
        auto action = std::make_unique<SymmetryAction>(mid, c.direction);
        SymmetryAction* mirror = action.get();
        push(std::move(action));
        ASSERT_EQ(mirror->records().size(), 1u);
        const MappingGeoObjectID copy = mirror->shapeIds().front();
        const MappingGeoObject* made = map->mappingGeoObject(copy);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(map->selectedMappingGeoObjectIDs(), std::vector<MappingGeoObjectID> {copy});
        for (const MappingPoint* p : made->points()) {
            if (p->kind() != MappingPointKind::Vertex)
                continue;
            // Mirrors the copy's vertex back, and it must land on a vertex of the original. With
            // the axis at -0.5, a copy's x of -0.4 gives 2 * -0.5 + 0.4 = -0.6, the right edge of
            // A.
            const Coordinates mirrored(c.onX ? 2 * c.axis - p->coordinates().x : p->coordinates().x,
                                       c.onX ? p->coordinates().y : 2 * c.axis - p->coordinates().y);
            // Tries a point of one shape first and then a shared one, since the two right corners
            // of A are shared with D.
            EXPECT_NE(vertexAt(mirrored, 1) ? vertexAt(mirrored, 1) : vertexAt(mirrored, 2), nullptr)
                << at(p->coordinates()) << " is no mirror of a point of A";
        }
        undoOnce();
        EXPECT_EQ(map->mappingGeoObject(copy), nullptr);
        EXPECT_NE(map->mappingGeoObject(A), nullptr);
        // Destroys the action, so mirror must not be used after this.
        undo->clear();
    }
}

TEST_F(ShapeActions, ARotationSplitsThePointsSharedWithOtherShapesAndJoinsThemOnUndo)
{
    MappingPoint* top = vertexAt({-0.6f, 0.5f}, 2);
    MappingPoint* bottom = vertexAt({-0.6f, 0.2f}, 2);
    ASSERT_TRUE(top && bottom);
    const std::vector<MappingPoint*> pointsOfD(shape(D).points().begin(), shape(D).points().end());
    // D's places are kept as values, because the rotation gives it new points in place of the
    // shared ones.
    std::vector<Coordinates> placesOfD;
    for (const MappingPoint* p : pointsOfD)
        placesOfD.push_back(p->coordinates());

    auto action = std::make_unique<RotateAction>(mid, std::list<MappingGeoObjectID> {A}, Coordinates(-0.75f, 0.35f), 0.5f);
    int splits = 0;
    // A reserved id marks a point that will be split. The ids are already in the redo records
    // before the action runs.
    for (const MovedPointDesc& d : action->splitPoints().redoPoints())
        splits += d.splitID.isNull() ? 0 : 1;
    EXPECT_EQ(splits, 2) << "the two points of the shared edge";
    push(std::move(action));
    // D kept its places on new points; A turned its own.
    std::size_t i = 0;
    // Compares by index, so D must keep the number and the order of its points through the split.
    for (const MappingPoint* p : shape(D).points())
        EXPECT_EQ(at(p->coordinates()), at(placesOfD[i++]));
    // The old place no longer has a point of two shapes, only D's own; A's corner has turned away.
    EXPECT_EQ(vertexAt({-0.6f, 0.5f}, 2), nullptr);
    EXPECT_NE(vertexAt({-0.6f, 0.5f}, 1), nullptr);

    undoOnce();
    EXPECT_NE(vertexAt({-0.6f, 0.5f}, 2), nullptr) << "one shared point again";
    EXPECT_NE(vertexAt({-0.6f, 0.2f}, 2), nullptr);

    // Shapes that share points only among themselves reserve nothing.
    RotateAction together(mid, std::list<MappingGeoObjectID> {A, D}, Coordinates(-0.6f, 0.35f), 0.5f);
    for (const MovedPointDesc& d : together.splitPoints().redoPoints())
        EXPECT_TRUE(d.splitID.isNull());
}

TEST_F(ShapeActions, ACentreResetIsOneStepAndAResetOfAPointThatIsNoSoleCentreIsRefused)
{
    MappingPoint* centre = shape(D).customCenter();
    ASSERT_NE(centre, nullptr);
    const std::string before = at(centre->coordinates());
    // Gives the x parameter a mode other than 0, so the reset has an animation to clear and the
    // undo something to restore. This edit is not in the history.
    maps->setMappingPointAnimType(mid, centre->handleId, 0, 2, [] {});
    settle();
    ASSERT_TRUE(resetCustomCenter(mid, centre->handleId, true));
    settle();
    // The reset is made of three actions, but the single undo below takes back all of them, as the
    // count of 0 shows.
    EXPECT_EQ(undo->doneCount(), 3u);
    EXPECT_EQ(centre->parameter(0)->animationMode(), 0);
    EXPECT_NE(at(centre->coordinates()), before);
    EXPECT_EQ(map->selectedMappingPoints().size(), 1u);
    undoOnce();
    EXPECT_EQ(at(centre->coordinates()), before);
    EXPECT_EQ(centre->parameter(0)->animationMode(), 2) << "one undo takes all three back";
    EXPECT_EQ(undo->doneCount(), 0u);

    struct Refused
    {
        const char* what;
        HandleID point;
    };
    // This point belongs to two shapes, so it cannot be the sole centre of one.
    MappingPoint* shared = vertexAt({-0.6f, 0.5f}, 2);
    ASSERT_NE(shared, nullptr);
    for (const Refused r : {Refused {"a point of two shapes", shared->handleId}, Refused {"no point", HandleID(99999)}}) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(resetCustomCenter(mid, r.point, true));
        // A refusal must come before anything is pushed; the history is still empty.
        EXPECT_EQ(undo->doneCount(), 0u);
    }
}

// The canvas menu's reset of the selection's centres: every selected face
// with a centre of its own that is not locked, one undo step for all.
TEST_F(ShapeActions, TheSelectionsCentresAreResetInOneStepAndLockedFacesKeepTheirs)
{
    const CanvasEditActions edits = makeCanvasEditActions();
    // The member is a callable that may be unset, so it is checked before it is called.
    ASSERT_TRUE(bool(edits.resetSelectionCentres));
    select({D});
    maps->setMappingGeoObjectLocked(mid, D, true, true);
    settle();
    // The result is the number of centres reset, here 0, and no empty step is added to the
    // history.
    EXPECT_EQ(edits.resetSelectionCentres(mid), 0) << "locked";
    EXPECT_EQ(undo->doneCount(), 0u);
    maps->setMappingGeoObjectLocked(mid, D, false, true);
    select({D, A});
    settle();
    const std::string before = snapshot();
    // Held as a value, since the reset moves the point itself.
    const Coordinates centre = shape(D).customCenter()->coordinates();
    EXPECT_GE(edits.resetSelectionCentres(mid), 1);
    settle();
    Coordinates centroid;
    {
        // The centroid lives on the render side and is read under the guard; the block releases it
        // before the undo below needs the render side.
        ThreadAwareLocker guard;
        centroid = shape(D).lockedGeoObject(guard)->centroid();
    }
    EXPECT_EQ(at(shape(D).customCenter()->coordinates()), at(centroid));
    // Shows that the centre was somewhere else before; otherwise the check above would pass
    // without any reset.
    EXPECT_NE(at(centre), at(centroid));
    undoOnce();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(undo->doneCount(), 0u) << "one step";
}

TEST_F(ShapeActions, AnActionOnTheMapOfAnotherSequenceSwitchesToItWithoutWaitingForTheBroadcast)
{
    const MappingID otherMap = maps->addNewMapping();
    SceneID otherScene;
    // otherScene is written by the posted function and read on the next line, so the post has to
    // have run by then.
    gl->post([&] { otherScene = gl->sceneManager()->addScene(SceneID()); }, true);
    SequenceBackend* other = sequences->addSequence(otherScene);
    other->setMappingId(otherMap);
    other->setInitialized(true);
    sequences->setEditedSequence(otherScene);
    // The action's map must not be the one being edited at this point, or there would be no switch
    // to test.
    ASSERT_TRUE(sequences->isEditedSequence(otherScene));

    // A session whose broadcast never comes back.
    int distributed = 0;
    // Only counts the requests and never applies them, so the edited sequence can change only if
    // the action switches it locally.
    sequences->setEditedSequenceDistributor([&](const netsync::Args&) { ++distributed; });
    SceneID editedWhileRunning;
    auto action = std::make_unique<MappingLambdaAction>(
        mid,
        [&](const UndoRedoAction::Completion& done) {
            // Read inside the action, because the switch has to be complete by the time its work
            // begins, not just afterwards.
            editedWhileRunning = sequences->editedSequence()->id();
            done();
        },
        [](const UndoRedoAction::Completion& done) { done(); });
    push(std::move(action));
    EXPECT_EQ(editedWhileRunning.value(), sceneId.value());
    EXPECT_EQ(distributed, 1) << "the choice still goes to the session";

    // A sequence's action, run while another sequence is edited, edits its
    // own first, here too without waiting for the session.
    sequences->setEditedSequenceDistributor({});
    sequences->setEditedSequence(otherScene);
    ASSERT_TRUE(sequences->isEditedSequence(otherScene));
    sequences->setEditedSequenceDistributor([&](const netsync::Args&) { ++distributed; });
    // The count is not started again, so the second part is measured against its value here.
    const int before = distributed;
    // Cleared, so the id left by the first action cannot satisfy the check below.
    editedWhileRunning = SceneID();
    push(std::make_unique<SequenceLambdaAction>(
        sceneId,
        [&](const UndoRedoAction::Completion& done) {
            editedWhileRunning = sequences->editedSequence()->id();
            done();
        },
        [](const UndoRedoAction::Completion& done) { done(); }));
    // The distributor refers to a local counter and has to be gone before this test returns.
    sequences->setEditedSequenceDistributor({});
    EXPECT_EQ(editedWhileRunning.value(), sceneId.value());
    EXPECT_GT(distributed, before);
}

} // namespace
