// The sequence manager's operations on a render side: two-phase creation at
// a cell, removal, copy, paste, duplicate, drafts and grids, each undoable
// where the operator can undo it, and each completing once.
#include "app/Actions/undoredostack.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupcontentblueprint.h"
#include "app/Help/ov_helperfunction.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/sequences/sequencemanager.h"
#include "src/core/glmanager.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/geometry/maps/mappingmanager.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

using namespace OV2;

namespace {

// What an undo must give back: every sequence with its cell, name and mark,
// and the grids.
struct State
{
    // Keyed by scene identifier. The tuple holds grid identifier, column, row, name and draft
    // mark, so the fixture's first sequence reads {1, 0, 0, "Seq 1", false}.
    std::map<quint32, std::tuple<quint32, int, int, QString, bool>> sequences;
    // Only the names, in the manager's order. Grid identifiers and sizes, the edited sequence and
    // the clipboard are not compared, so a test that cares about those checks them itself.
    std::vector<QString> grids;
    // Each sequence's groups front to back: group and render group ids.
    std::map<quint32, std::vector<std::pair<quint32, quint32>>> groups;
    // Groups are vectors, so two states with the same groups in another order are unequal; that is
    // what lets a group move show up as a change.
    bool operator==(const State& o) const
    {
        return sequences == o.sequences && grids == o.grids && groups == o.groups;
    }
};

// Starts each test with a render side, an undo stack and a manager that holds one sequence in one
// grid. The mapping and scene services are set through static functions and so outlive the manager
// object; that is why they are put in place before it is made and emptied again afterwards.
class SequenceOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt copies the arguments of queued signals through its meta-type system, which has to
        // know SceneID before such a signal is delivered.
        qRegisterMetaType<SceneID>();
        gl = test::startMapRenderSide(false);
        stack = std::make_unique<UndoRedoStack>();
        maps = std::make_unique<MappingManager>();
        // This is a local copy: what the sequence manager adds to it takes effect only once
        // setServices() hands it back.
        MappingManager::Services services = MappingManager::services();
        SequenceManager::completeMappingServices(services);
        MappingManager::setServices(std::move(services));
        GLManager* manager = gl.get();
        // The service works on the GLManager through a plain pointer while gl keeps the ownership.
        // It has to be in place before the first sequence is made, since that sequence's scene is
        // requested through it.
        SequenceManager::setSceneService(SequenceManager::sceneServiceOf(manager));
        sequences = std::make_unique<SequenceManager>();
        bool ready = false;
        // The callback may come after the call has returned, hence the wait. A null sequence
        // leaves ready false, so a failed creation shows up as a wait that runs out.
        sequences->createFirstSequence([&](SequenceBackend* s) { ready = s != nullptr; });
        ASSERT_TRUE(test::spinUntil([&] { return ready; }));
        first = sequences->editedSequence()->id();
    }
    // Takes things down against their dependencies: the undo steps go before the manager they act
    // on, the manager before the services it calls, and the scene service before the render side
    // it points to.
    void TearDown() override
    {
        stack.reset();
        sequences.reset();
        SequenceManager::setSceneService({});
        MappingManager::setServices({});
        maps.reset();
        test::stopMapRenderSide(gl);
    }

    // Reads everything through the manager's public interface into values, so a state taken
    // earlier does not change when the manager does.
    State state() const
    {
        State st;
        for (SceneID id : sequences->sequenceIds()) {
            const SequenceBackend* s = sequences->sequence(id);
            const auto cell = sequences->cellOfSequence(id);
            // A sequence without a cell is recorded as grid 0 at (-1, -1), which cannot be
            // mistaken for one at the cell (0, 0).
            st.sequences[id.value()] = {cell ? cell->grid.value() : 0u, cell ? cell->coordinates.x() : -1,
                                        cell ? cell->coordinates.y() : -1, s->name(), s->isMarkedAsDraft()};
            // The map entry is made by the first group pushed, so a sequence without groups has no
            // entry here and a lookup with at() would throw for it.
            for (const OV_GroupContent* g : s->groupContents())
                st.groups[id.value()].push_back({g->groupId, g->renderGroupID().value()});
        }
        for (const SequencesGrid* g : sequences->grids())
            st.grids.push_back(g->name());
        return st;
    }
    // Whichever grid is at the front now, looked up again on each call. There has to be at least
    // one grid.
    SequencesGridID firstGrid() const { return sequences->grids().front()->id(); }
    // Takes column then row, while cellAt() takes row then column: at(2, 1) asks for cellAt(1, 2).
    // It looks in the first grid only, gives a null identifier for an empty cell and needs the
    // cell itself to exist.
    SceneID at(int x, int y) const
    {
        const SequenceBackend* s = sequences->grids().front()->cellAt(unsigned(y), unsigned(x))->sequence();
        return s ? s->id() : SceneID();
    }

    std::unique_ptr<GLManager> gl;
    std::unique_ptr<UndoRedoStack> stack;
    std::unique_ptr<MappingManager> maps;
    std::unique_ptr<SequenceManager> sequences;
    // The sequence made in SetUp(). Tests hold identifiers rather than pointers across undo and
    // redo, because a sequence that comes back is found by its identifier.
    SceneID first;
};

} // namespace

TEST_F(SequenceOperations, AFreshManagerHasTheDefaultGridAndAnEditedFirstSequence)
{
    // Has to stop the test on failure, as front() on an empty list is undefined.
    ASSERT_EQ(sequences->grids().size(), 1u);
    const SequencesGrid* grid = sequences->grids().front();
    EXPECT_EQ(grid->id(), SequencesGridID(1));
    EXPECT_EQ(grid->name(), QStringLiteral("Sequences"));
    EXPECT_EQ(grid->size(), QSize(10, 10));
    EXPECT_EQ(sequences->editedSequencesGrid(), grid);
    EXPECT_EQ(at(0, 0), first);
    EXPECT_TRUE(sequences->hasOnlyOneSequence());
    EXPECT_FALSE(sequences->editedSequence()->mappingId().isNull()) << "a first sequence gets a new map";
    // The scene is made on the render thread, so its work has to be finished before the scene
    // manager is asked about it.
    ASSERT_TRUE(test::settleRenderSide(*gl));
    EXPECT_TRUE(gl->sceneManager()->hasScene(first)) << "its scene was made on the render side";
}

TEST_F(SequenceOperations, AddingAtATakenCellShiftsItAndUndoRedoKeepTheIdentifier)
{
    sequences->addSequenceAt(firstGrid(), QPoint(0, 0), false);
    ASSERT_EQ(sequences->sequenceIds().size(), 2u);
    const SceneID added = at(0, 0);
    EXPECT_NE(added, first);
    EXPECT_EQ(at(1, 0), first) << "the occupant moved one column right";
    EXPECT_EQ(sequences->editedSequence()->id(), added);
    EXPECT_EQ(sequences->sequence(added)->mappingId(), sequences->sequence(first)->mappingId())
        << "a new sequence shows the edited sequence's map";
    // The renaming pushes no undo step: the next undo takes back the creation. As the redo brings
    // "Chorus" back, the step has to keep the sequence as it was when undone, not as it was first
    // made.
    sequences->sequence(added)->assignName(QStringLiteral("Chorus"));

    stack->undoLastDoneAction();
    EXPECT_FALSE(sequences->hasSequence(added));
    EXPECT_EQ(sequences->editedSequence()->id(), first);
    stack->redoLastUndoneAction();
    ASSERT_TRUE(sequences->hasSequence(added)) << "the same scene identifier comes back";
    EXPECT_EQ(sequences->sequence(added)->name(), QStringLiteral("Chorus"));
}

// A new sequence names its scene and its first group itself: both are in
// place, the group current, when the creation returns, before the render
// thread has made anything; the render side then makes them under the same
// identifiers, and the creation's undo and redo keep them.
TEST_F(SequenceOperations, ANewSequenceAndItsFirstGroupArePlacedAtOnceUnderTheRenderSidesIdentifiers)
{
    using Ids = std::vector<RenderGroupID>;
    // The render groups of the scene as the render thread has it; none
    // without the scene.
    auto drawnGroups = [&](SceneID id) {
        // An empty optional means there is no scene, which differs from a scene that has no render
        // groups.
        std::optional<Ids> ids;
        EXPECT_TRUE(test::settleRenderSide(*gl));
        // The lambda writes to a local that is read right after, so the call has to wait for the
        // render thread; the last argument asks for that.
        gl->post([&] {
            if (gl->sceneManager()->hasScene(id)) {
                const auto& order = gl->sceneManager()->scene(id)->renderGroups().ids();
                ids = Ids(order.begin(), order.end());
            }
        }, true);
        return ids;
    };
    SequenceBackend* made = nullptr;
    // A counter rather than a flag, so that a second completion would show. It is checked when the
    // call returns and again after the render side has settled.
    int calls = 0;
    sequences->createSequence([&](SequenceBackend* s) {
        made = s;
        ++calls;
    }, SequenceManager::Cell {firstGrid(), QPoint(2, 0)}, false, nullptr);
    // There is deliberately no wait before this check: spinning here would hide a creation that
    // finishes only after the render thread has answered.
    EXPECT_EQ(calls, 1) << "the sequence is ready when the call returns";
    ASSERT_NE(made, nullptr);
    const SceneID added = made->id();
    EXPECT_EQ(at(2, 0), added);
    EXPECT_EQ(made->name(), QStringLiteral("Seq 2"));
    EXPECT_EQ(sequences->editedSequence(), made);
    ASSERT_EQ(made->groupContents().size(), 1u);
    const RenderGroupID group = made->groupContents().front()->renderGroupID();
    EXPECT_FALSE(group.isNull());
    EXPECT_EQ(made->currentGroupId(), group);
    // Compares the whole list, so a scene with an extra render group, or with its group under
    // another identifier, fails as well as one that is absent.
    EXPECT_EQ(drawnGroups(added), std::optional<Ids>(Ids {group}));
    EXPECT_EQ(calls, 1);

    // The same through the undoable creation.
    sequences->addSequenceAt(firstGrid(), QPoint(4, 0), false);
    const SceneID undone = at(4, 0);
    ASSERT_FALSE(undone.isNull());
    const State before = state();
    const std::optional<Ids> groups = drawnGroups(undone);
    // Both parts are needed before front() is called below: the scene has to exist, and it has to
    // hold exactly one render group.
    ASSERT_TRUE(groups && groups->size() == 1u);
    EXPECT_EQ(sequences->sequence(undone)->currentGroupId(), groups->front());
    stack->undoLastDoneAction();
    EXPECT_FALSE(sequences->hasSequence(undone));
    EXPECT_EQ(drawnGroups(undone), std::nullopt) << "its scene went";
    stack->redoLastUndoneAction();
    // The state holds the render group identifiers too, so equality means the redo reuses them
    // instead of asking for new ones.
    EXPECT_EQ(state(), before);
    EXPECT_EQ(drawnGroups(undone), groups);
}

TEST_F(SequenceOperations, RemovalKeepsTheLastSequenceAndItsUndoRestoresTheCell)
{
    sequences->removeSequence(first, true);
    EXPECT_TRUE(sequences->hasSequence(first)) << "the only sequence stays";
    // Also shows that the creation of the first sequence in SetUp() left no undo step.
    EXPECT_FALSE(stack->canUndo());

    sequences->addSequenceAt(firstGrid(), QPoint(3, 2), false);
    // Adding a sequence makes it the edited one, which is how its identifier is found here.
    const SceneID second = sequences->editedSequence()->id();
    const State before = state();
    sequences->removeSequence(second, true);
    EXPECT_FALSE(sequences->hasSequence(second));
    EXPECT_EQ(sequences->editedSequence()->id(), first) << "the other sequence is edited";
    stack->undoLastDoneAction();
    EXPECT_EQ(state(), before);

    // Stale identifiers from the interface are refused.
    const std::size_t done = stack->doneCount();
    // No sequence here has the identifier 4242. Each call below has to leave the state, the
    // clipboard and the undo stack as they are.
    sequences->removeSequence(SceneID(4242), true);
    sequences->copySequence(SceneID(4242));
    sequences->duplicateSequence(SceneID(4242));
    sequences->markSequenceAsDraft(SceneID(4242), true, true);
    // Callers may be waiting for the callback, so a refused request still has to call it, once and
    // with a null group.
    int groupCallbacks = 0;
    sequences->addGroupInSeq(SceneID(4242), true, false, -1, RenderGroupID(), [&](OV_GroupContent* g) {
        EXPECT_EQ(g, nullptr);
        ++groupCallbacks;
    });
    sequences->deleteGroupInSeq(SceneID(4242), 1, true);
    int moves = 0;
    sequences->moveGroupInSequence(SceneID(4242), 1, 0, [&] { ++moves; }, true);
    // Here the sequence exists but the group does not. Together with the unknown sequence above,
    // that makes the two callbacks counted below.
    sequences->moveGroupInSequence(first, 4242, 0, [&] { ++moves; }, true);
    EXPECT_EQ(groupCallbacks, 1);
    EXPECT_EQ(moves, 2) << "the caller still hears back";
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(sequences->hasSequenceInClipboard());
    EXPECT_EQ(stack->doneCount(), done) << "no undo step for what is not there";
}

TEST_F(SequenceOperations, CopyPasteAndDuplicate)
{
    // Counts changes between empty and filled: one for the copy, none for the two pastes, and one
    // more when duplicating empties the clipboard.
    QSignalSpy clip(sequences.get(), &SequenceManager::hasSequenceInClipboardChanged);
    sequences->sequence(first)->assignName(QStringLiteral("Verse"));
    sequences->copySequence(first);
    EXPECT_TRUE(sequences->hasSequenceInClipboard());
    // The clipboard's copy names no scene, so each paste gets a scene of its own and the same
    // content can be pasted repeatedly.
    EXPECT_TRUE(sequences->clipboard()->sceneId.isNull());
    sequences->pasteSequenceAt(firstGrid(), QPoint(0, 1));
    // Pasted right beside the first one on purpose: duplicating the sequence at (0, 1) then finds
    // its target cell (1, 1) taken and has to move p2 on to (2, 1).
    sequences->pasteSequenceAt(firstGrid(), QPoint(1, 1));
    const SceneID p1 = at(0, 1);
    const SceneID p2 = at(1, 1);
    EXPECT_FALSE(p1.isNull());
    EXPECT_FALSE(p2.isNull());
    EXPECT_NE(p1, p2);
    // Names stay unique: each paste takes the next free suffix.
    EXPECT_EQ(sequences->sequence(p1)->name(), QStringLiteral("Verse (1)"));
    EXPECT_EQ(sequences->sequence(p2)->name(), QStringLiteral("Verse (2)"));
    EXPECT_TRUE(sequences->hasSequenceInClipboard()) << "the clipboard keeps its copy";
    EXPECT_EQ(clip.count(), 1);

    sequences->duplicateSequence(p1);
    EXPECT_FALSE(at(1, 1).isNull());
    EXPECT_NE(at(1, 1), p2) << "the copy went to x + 1 and shifted the occupant";
    EXPECT_EQ(at(2, 1), p2);
    // Duplicating leaves the clipboard empty even though it was filled before, so a paste that is
    // to follow needs a new copy.
    EXPECT_FALSE(sequences->hasSequenceInClipboard());
    EXPECT_EQ(clip.count(), 2) << "filled to empty once";
}

// The copy's render groups come with its scene: each group of the copy has
// the source's group and render group identifiers, in the same order on both
// sides, and its scene holds those render groups and no other.
TEST_F(SequenceOperations, ADuplicateHasItsSourcesGroupsOnBothSides)
{
    for (int i = 0; i < 2; ++i) {
        bool grouped = false;
        // The pointer converts to bool, so a null group leaves grouped false and the wait fails.
        // Waiting inside the loop keeps the two additions one after the other.
        sequences->addGroupInSeq(first, false, false, -1, RenderGroupID(), [&](OV_GroupContent* g) { grouped = g; });
        ASSERT_TRUE(test::spinUntil([&] { return grouped; }));
    }
    SequenceBackend* source = sequences->sequence(first);
    // Makes the order differ from the order of creation: groups made as A, B, C now stand as C, A,
    // B. A copy that followed creation order would otherwise pass unnoticed.
    source->moveGroup(source->groupContents().back()->groupId, 0);
    const State before = state();
    const std::vector<std::pair<quint32, quint32>> groups = before.groups.at(first.value());
    ASSERT_EQ(groups.size(), 3u);

    // The copy is built in the call, while the render thread makes its scene.
    sequences->duplicateSequence(first);
    ASSERT_EQ(sequences->sequenceIds().size(), 2u);
    const SceneID copy = at(1, 0);
    ASSERT_FALSE(copy.isNull());
    ASSERT_EQ(sequences->sequence(copy)->groupCount(), 3);
    gl->waitForPendingTasks();
    // The copy and its source hold equal render group identifiers in two scenes, so such an
    // identifier is only meaningful together with its scene.
    EXPECT_EQ(state().groups.at(copy.value()), groups);
    std::vector<int> orders;
    std::vector<RenderGroupID> inCopy;
    for (const OV_GroupContent* g : sequences->sequence(copy)->groupContents()) {
        orders.push_back(g->order);
        inCopy.push_back(g->renderGroupID());
    }
    // Each group also stores its place, which has to run from 0 without gaps and agree with the
    // list; the move above changed both.
    EXPECT_EQ(orders, (std::vector<int> {0, 1, 2}));
    std::vector<RenderGroupID> drawn;
    gl->post([&] {
        // Without the scene, drawn stays empty and cannot equal the three groups of the copy.
        if (Scene* scene = gl->sceneManager()->scene(copy))
            drawn = scene->renderGroups().ids();
    }, true);
    EXPECT_EQ(drawn, inCopy);
}

// A copy is built on the scene it names before the render side makes it:
// when the render side makes none, or another, the copy goes again.
TEST_F(SequenceOperations, ACopyWhoseSceneIsNotMadeAsNamedGoesWithAMessage)
{
    GLManager* manager = gl.get();
    // Two ways to break the naming: the render side reports no scene at all, or it makes a real
    // one under an identifier it picks itself.
    for (bool madeElsewhere : {false, true}) {
        SCOPED_TRACE(madeElsewhere ? "made under another identifier" : "not made");
        // Starts from the ordinary service and replaces addScene alone. Removal still has to work,
        // since the scene made under another identifier must be taken away again.
        SequenceManager::SceneService scenes = SequenceManager::sceneServiceOf(manager);
        scenes.addScene = [manager, madeElsewhere](SceneID, std::vector<RenderGroupID> groups,
                                                   SequenceManager::SceneService::Created created) {
            // Ignores the requested identifier and passes a null one, so that the render side
            // chooses. The other branch answers within the call, with a null scene and one null
            // render group per requested group.
            if (madeElsewhere)
                manager->addSceneWithRenderGroups(std::move(created), SceneID(), std::move(groups));
            else
                created(SceneID(), std::vector<RenderGroupID>(groups.size()));
        };
        SequenceManager::setSceneService(scenes);
        const std::vector<SceneID> before = sequences->sequenceIds();
        // Made anew in each round, so the count of one below belongs to that round alone.
        test::MessageCapture capture;
        sequences->duplicateSequence(first);
        // The copy is built before the answer is dealt with, so it may still be there when the
        // call returns.
        ASSERT_TRUE(test::spinUntil([&] { return sequences->sequenceIds() == before; }));
        EXPECT_EQ(capture.count(QStringLiteral("the render side did not make the scene")), 1);
        gl->waitForPendingTasks();
        std::vector<SceneID> drawn;
        // Listed on the render thread, after its pending tasks, so that the removal of the
        // unwanted scene has already run. One scene per sequence should remain.
        gl->post([&] { drawn = gl->sceneManager()->sceneIds(); }, true);
        EXPECT_EQ(drawn.size(), before.size()) << "a scene made elsewhere goes too";
    }
    // Puts the ordinary service back, as the manager goes on using it until the fixture takes it
    // down.
    SequenceManager::setSceneService(SequenceManager::sceneServiceOf(manager));
}

TEST_F(SequenceOperations, NewSequencesAreNamedAfterTheirPlaceAndRenamesStayUnique)
{
    EXPECT_EQ(sequences->sequence(first)->name(), QStringLiteral("Seq 1"));
    sequences->addSequenceAt(firstGrid(), QPoint(3, 0), false);
    const SceneID second = at(3, 0);
    ASSERT_FALSE(second.isNull());
    // Column 3 still gives "Seq 2": the empty cells in between do not count towards the number.
    EXPECT_EQ(sequences->sequence(second)->name(), QStringLiteral("Seq 2"));
    // Made after the sequence got its first name, so it counts only the renames below.
    QSignalSpy renamed(sequences->sequence(second), &SequenceBackend::nameChanged);
    sequences->sequence(second)->assignName(QStringLiteral("Seq 1"));
    EXPECT_EQ(sequences->sequence(second)->name(), QStringLiteral("Seq 1 (1)"));
    EXPECT_EQ(renamed.count(), 1);
    // The sequence's own name must not count as taken. "Seq 1" belongs to the first sequence, so
    // the request resolves to "Seq 1 (1)" once more, not to "Seq 1 (2)", and no signal is sent.
    sequences->sequence(second)->assignName(QStringLiteral("Seq 1"));
    EXPECT_EQ(renamed.count(), 1) << "the same unique name again changes nothing";
}

TEST_F(SequenceOperations, GridsAreAddedNavigatedAndKeptWhileTheyHoldEverySequence)
{
    // A new grid becomes the edited one, so with two grids the next step wraps round to the first
    // and the previous one wraps back to this.
    const SequencesGridID tab = sequences->addNewSequencesGrid();
    EXPECT_EQ(sequences->grid(tab)->name(), QStringLiteral("Tab 2"));
    EXPECT_EQ(sequences->editedSequencesGrid()->id(), tab);
    sequences->nextSequencesGrid();
    EXPECT_EQ(sequences->editedSequencesGrid()->id(), firstGrid()) << "after the last comes the first";
    sequences->previousSequencesGrid();
    EXPECT_EQ(sequences->editedSequencesGrid()->id(), tab);

    test::MessageCapture messages;
    sequences->setEditedSequencesGrid(SequencesGridID(77));
    EXPECT_TRUE(messages.contains(QStringLiteral("no grid exists with this ID")));
    EXPECT_EQ(sequences->editedSequencesGrid()->id(), tab);

    // Refused although a second grid exists: that one is empty, and removing this one would leave
    // no sequence at all.
    sequences->removeSequencesGrid(firstGrid());
    EXPECT_EQ(sequences->grids().size(), 2u) << "it holds every sequence";

    sequences->addSequenceAt(tab, QPoint(0, 0), false);
    const SceneID inTab = sequences->editedSequence()->id();
    // The grid now holds only part of the sequences, so it can go. Its sequence is removed as an
    // undoable step while the grid itself is not, which is why the undo has to find another cell.
    sequences->removeSequencesGrid(tab);
    EXPECT_EQ(sequences->grids().size(), 1u);
    EXPECT_FALSE(sequences->hasSequence(inTab));
    stack->undoLastDoneAction();
    ASSERT_TRUE(sequences->hasSequence(inTab));
    EXPECT_EQ(sequences->cellOfSequence(inTab)->grid, firstGrid()) << "its grid is gone: the first free cell";
}

// Removing a grid's sequences, as a grid or as a row, pushes one undoable
// removal each: another thread reaches the manager meanwhile, so no lock
// is held across a push.
TEST_F(SequenceOperations, NoManagerLockIsHeldWhileAGridsSequencesAreRemoved)
{
    sequences->addSequenceAt(firstGrid(), QPoint(3, 6), false);
    const SequencesGridID tab = sequences->addNewSequencesGrid();
    sequences->addSequenceAt(tab, QPoint(0, 0), false);
    ASSERT_EQ(sequences->sequenceIds().size(), 3u);
    // Counts the probes that got through to the manager; blocked counts those still waiting when
    // their time ran out.
    int reached = 0;
    int blocked = 0;
    // The destructor of a future from std::async waits for its task. A blocked probe destroyed
    // inside the callback would wait for a lock its own caller holds, so it is moved here and ends
    // after the removal has returned.
    std::vector<std::future<bool>> probes;
    GLManager* manager = gl.get();
    SequenceManager::SceneService scenes;
    scenes.addScene = SequenceManager::sceneServiceOf(manager).addScene;
    // The manager calls this in the middle of a removal, which makes it the place to try the
    // manager from outside.
    scenes.removeScene = [&, manager](SceneID id) {
        // A separate thread is needed because a recursive lock would let the same thread through.
        // The launch policy forces one: a deferred task would not start until get() and never be
        // ready in time.
        std::future<bool> probe = std::async(std::launch::async, [&] {
            // Asks for the first sequence, which neither removal touches, so true means that the
            // probe really reached it.
            return sequences->applyOnSequence(first, [](SequenceBackend&) {});
        });
        if (probe.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            reached += probe.get() ? 1 : 0;
        else {
            ++blocked;
            probes.push_back(std::move(probe)); // ends once the lock is free
        }
        manager->removeScene(id);
    };
    SequenceManager::setSceneService(std::move(scenes));
    // Taken after the additions, so the difference below comes from the two removals alone.
    const std::size_t done = stack->doneCount();
    sequences->removeSequencesGrid(tab);
    // Row 6 holds only the sequence added at (3, 6). With the one in the removed grid, that makes
    // two removals and two probes.
    sequences->grids().front()->deleteRow(6);
    EXPECT_EQ(sequences->sequenceIds().size(), 1u);
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(blocked, 0);
    EXPECT_EQ(stack->doneCount(), done + 2) << "one undoable removal each";
}

TEST_F(SequenceOperations, DraftMarksAreUndoable)
{
    sequences->markSequenceAsDraft(first, true, true);
    EXPECT_TRUE(sequences->sequence(first)->isMarkedAsDraft());
    stack->undoLastDoneAction();
    EXPECT_FALSE(sequences->sequence(first)->isMarkedAsDraft());
    stack->redoLastUndoneAction();
    EXPECT_TRUE(sequences->sequence(first)->isMarkedAsDraft());
}

// Every undoable operation: undo gives back the state before it, redo the
// state after it.
TEST_F(SequenceOperations, UndoThenRedoOfEveryOperationGivesBackTheSameState)
{
    sequences->addSequenceAt(firstGrid(), QPoint(2, 0), false);
    const SceneID second = sequences->editedSequence()->id();
    // Fills the clipboard for the paste below. Duplicating empties it, so the paste has to stand
    // before the duplicate in the list.
    sequences->copySequence(second);
    // A new sequence starts with one group; the first gets a second one.
    ASSERT_EQ(sequences->sequence(first)->groupCount(), 1);
    bool grouped = false;
    sequences->addGroupInSeq(first, false, false, -1, RenderGroupID(), [&](OV_GroupContent* g) { grouped = g; });
    ASSERT_TRUE(test::spinUntil([&] { return grouped; }));
    // Read once the second group is there. Being last of two, this group really changes place when
    // it is moved to the front.
    const quint32 back = sequences->sequence(first)->groupContents().back()->groupId;
    // One sequence alone on row 6 and one alone in column 7, nothing after
    // them: deleting the row or the column removes only that sequence.
    sequences->addSequenceAt(firstGrid(), QPoint(3, 6), false);
    sequences->addSequenceAt(firstGrid(), QPoint(7, 3), false);
    ASSERT_FALSE(at(3, 6).isNull() || at(7, 3).isNull());
    // The operations share one fixture and reuse second and back, so each has to be undone before
    // the next one runs. They also have to finish within the call, as nothing below waits for
    // them.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"add group", [&] { sequences->addGroupInSeq(first, true, false); }},
        {"delete group", [&] { sequences->deleteGroupInSeq(first, back, true); }},
        {"move group", [&] { sequences->moveGroupInSequence(first, back, 0, {}, true); }},
        {"add", [&] { sequences->addSequenceAt(firstGrid(), QPoint(1, 1), false); }},
        {"remove", [&] { sequences->removeSequence(second, true); }},
        {"cut", [&] { sequences->cutSequence(first); }},
        {"paste", [&] { sequences->pasteSequenceAt(firstGrid(), QPoint(4, 4)); }},
        {"duplicate", [&] { sequences->duplicateSequence(first); }},
        {"draft", [&] { sequences->markSequenceAsDraft(second, true, true); }},
        {"delete a grid row", [&] { sequences->grids().front()->deleteRow(6); }},
        {"delete a grid column", [&] { sequences->grids().front()->deleteColumn(7); }},
    };
    for (const auto& [name, run] : operations) {
        SCOPED_TRACE(name);
        const State before = state();
        const std::size_t done = stack->doneCount();
        run();
        // Stops the test on failure: without exactly one new step, the undo below would take back
        // some other operation.
        ASSERT_EQ(stack->doneCount(), done + 1) << "one undoable step";
        const State after = state();
        // An operation that did nothing would pass all the undo and redo checks, so it is caught
        // here.
        EXPECT_FALSE(after == before);
        stack->undoLastDoneAction();
        EXPECT_TRUE(state() == before);
        stack->redoLastUndoneAction();
        EXPECT_TRUE(state() == after);
        // Checks that a step can be undone again after a redo, and gives the next operation its
        // starting state.
        stack->undoLastDoneAction();
        ASSERT_TRUE(state() == before);
    }
}

TEST_F(SequenceOperations, AProjectsGridsAndSequencesAreLoadedAndTheFirstIsEdited)
{
    // Builds a sequence's record with only a name and a position, column first: QPoint(2, 1) is
    // looked up below as cellAt(1, 2).
    auto record = [](quint32 grid, QPoint at, const QString& name) {
        auto b = std::make_shared<SequenceBlueprint>();
        b->name = name;
        b->position = SequencePosition {SequencesGridID(grid), at};
        return b;
    };
    SequencerBlueprint project;
    // The middle grid has a width of 0 and cannot be made. The other two are valid, so the load
    // has to go on past it.
    project.grids = {{SequencesGridID(5), QStringLiteral("Intro"), QSize(4, 3)},
                     {SequencesGridID(6), QStringLiteral("Broken"), QSize(0, 3)},
                     {SequencesGridID(7), QStringLiteral("Show"), QSize(4, 3)}};
    // A negative cell and the grid left out both send their sequence to the
    // first free cell of the first grid, which is then edited.
    project.sequences = {record(7, QPoint(2, 1), QStringLiteral("B")), record(7, QPoint(-1, 0), QStringLiteral("A")),
                         record(6, QPoint(0, 0), QStringLiteral("C"))};
    bool cleared = false;
    // Removes the fixture's own sequence, after which first names nothing. The wait keeps it out
    // of the counts taken after the load.
    sequences->clear(false, [&] { cleared = true; });
    ASSERT_TRUE(test::spinUntil([&] { return cleared; }));
    int completions = 0;
    test::MessageCapture capture;
    // The registry is shared by the whole process, so entries from earlier loads have to go before
    // this one is counted.
    projectLoadingRegistry().clear();
    sequences->loadFromBlueprint(project, [&] { ++completions; });
    ASSERT_TRUE(test::spinUntil([&] { return completions > 0; }));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(capture.contains(QStringLiteral("invalid \"size\"")));
    // Told with the load, not as a fault of the program.
    for (const QString& message : capture.messages())
        EXPECT_FALSE(message.contains(QStringLiteral("ov_verify")) && message.contains(QStringLiteral("grid")))
            << message.toStdString();
    const QStringList leftOut = projectLoadingRegistry().leftOut();
    // Two entries for three misplaced items: the grid and sequence "A" are listed, while "C",
    // which only lost its grid, gets no entry of its own.
    ASSERT_EQ(leftOut.size(), 2);
    EXPECT_EQ(leftOut[0], QStringLiteral("The grid \"Broken\" has an invalid \"size\""));
    EXPECT_TRUE(leftOut[1].startsWith(QStringLiteral("The sequence \"A\": A sequence is at the cell (-1, 0)")))
        << leftOut[1].toStdString();
    ASSERT_EQ(sequences->grids().size(), 2u);
    EXPECT_EQ(sequences->grids()[0]->name(), QStringLiteral("Intro"));
    ASSERT_EQ(sequences->sequenceIds().size(), 3u);
    SequencesGrid* show = sequences->grid(SequencesGridID(7));
    ASSERT_NE(show, nullptr);
    ASSERT_NE(show->cellAt(1, 2)->sequence(), nullptr);
    EXPECT_EQ(show->cellAt(1, 2)->sequence()->name(), QStringLiteral("B"));
    const auto any = [](const SequenceBackend*) { return true; };
    EXPECT_EQ(show->countSequences(any), 1u);
    SequencesGrid* intro = sequences->grids()[0];
    // "A" and "C" both ended up here, so together with "B" in the other grid no sequence was lost.
    EXPECT_EQ(intro->countSequences(any), 2u);
    EXPECT_EQ(sequences->editedSequencesGrid(), intro);
    ASSERT_NE(sequences->editedSequence(), nullptr);
    // The project lists "B" first, but the edited sequence is the first one in the edited grid,
    // not the first in the list.
    EXPECT_EQ(sequences->editedSequence(), intro->findFirstSequence(any, false));
}

// A sequence holds at most SequenceBlueprint::maxGroups groups: a project
// whose sequences bring more loads the first ones of each and tells the
// user once, naming every such sequence.
TEST_F(SequenceOperations, SequencesWithMoreGroupsThanTheyHoldAreLoadedAndTheRestListedAsLeftOut)
{
    auto record = [](const QString& name, int groups, QPoint at) {
        auto b = std::make_shared<SequenceBlueprint>();
        b->name = name;
        b->position = SequencePosition {SequencesGridID(5), at};
        // Group identifiers run from 1 to the wanted number, each unique within its sequence.
        for (int id = 1; id <= groups; ++id) {
            auto g = std::make_shared<GroupContentBlueprint>();
            g->groupId = id;
            g->name = QStringLiteral("Group %1").arg(id);
            b->groups.push_back(g);
        }
        return b;
    };
    const int max = SequenceBlueprint::maxGroups;
    SequencerBlueprint project;
    project.grids = {{SequencesGridID(5), QStringLiteral("Show"), QSize(4, 3)}};
    // Covers both sides of the limit: exactly max is accepted whole, max + 1 is the smallest
    // excess, and max + 34 shows that the size of the excess does not matter.
    project.sequences = {record(QStringLiteral("Crowded"), max + 34, QPoint(0, 0)),
                         record(QStringLiteral("Full"), max, QPoint(1, 0)),
                         record(QStringLiteral("Over"), max + 1, QPoint(2, 0))};
    bool cleared = false;
    sequences->clear(false, [&] { cleared = true; });
    ASSERT_TRUE(test::spinUntil([&] { return cleared; }));
    projectLoadingRegistry().clear();
    int completions = 0;
    sequences->loadFromBlueprint(project, [&] { ++completions; });
    // Given its own limit because this load makes 3 * max groups, far more than the other tests.
    ASSERT_TRUE(test::spinUntil([&] { return completions > 0; }, 60000));
    // The project's one message at the end of the load lists them.
    const QString leftOut = projectLoadingRegistry().leftOut().join(QLatin1Char('\n'));
    // One entry for each overfull sequence rather than for each dropped group: 34 + 1 groups are
    // left out, yet only two entries appear.
    EXPECT_EQ(projectLoadingRegistry().leftOut().size(), 2) << leftOut.toStdString();
    EXPECT_TRUE(leftOut.contains(QStringLiteral("\"Crowded\" has %1 groups, more than %2").arg(max + 34).arg(max)))
        << leftOut.toStdString();
    EXPECT_TRUE(leftOut.contains(QStringLiteral("\"Over\" has %1 groups, more than %2").arg(max + 1).arg(max)))
        << leftOut.toStdString();
    EXPECT_FALSE(leftOut.contains(QStringLiteral("\"Full\""))) << leftOut.toStdString();
    SequencesGrid* grid = sequences->grid(SequencesGridID(5));
    ASSERT_NE(grid, nullptr);
    // The two overfull sequences, in row 0, have to be cut to the limit exactly, neither refused
    // nor loaded in full.
    for (int column : {0, 2}) {
        ASSERT_NE(grid->cellAt(0, column)->sequence(), nullptr);
        EXPECT_EQ(grid->cellAt(0, column)->sequence()->groupCount(), max);
    }
}
