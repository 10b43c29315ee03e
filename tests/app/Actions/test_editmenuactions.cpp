// The Edit and Groups menu entries and the layers panel's edits: each one
// pushes exactly one undoable step on the edited sequence's map or groups,
// which undoes to the state before; with nothing to edit, nothing is pushed.

#include "app/Actions/support_actionsfixture.h"

#include "app/Actions/applygroupeffectsaction.h"
#include "app/Actions/editmenuactions.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/layers/sceneviewcontroller.h"

#include <QAction>
#include <functional>
#include <QMenu>

using namespace OV2;
using namespace OV2::test;

namespace {

// Drives the editing entries through two entrances, a menu whose actions are looked up by object
// name and a layers-panel controller called directly, and checks what reaches the undo stack. The
// tests prepare a selection or group effects, let pending work settle, run one edit, then compare
// the state before and after the undo. Shape edits are compared through the fixture's snapshot,
// reorders also through the list of ids in the group, and group effects through their XML, which
// the snapshot leaves out. The stack is emptied between cases so that each count belongs to one
// edit.
class EditMenuActions : public ActionsFixture
{
protected:
    void SetUp() override
    {
        ActionsFixture::SetUp();
        // A failed assertion in the base set-up only returns from that function, so without this
        // check the menu would be built on a half-made world.
        if (HasFatalFailure())
            return;
        addShapeEditActions(&menu, &menu);
        addGroupEffectsResetAction(&menu, &menu);
        // The effects reset acts on the current group, and its test expects group 1 to be the one
        // that changes.
        sequence->setCurrentGroup(1);
        settle();
    }

    // Finds the entry among the menu's descendants by object name, so the name must match exactly.
    // It settles before returning, so callers can read the stack and the shapes straight away.
    void trigger(const char* name)
    {
        QAction* action = menu.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        settle();
    }

    QMenu menu;
};

TEST_F(EditMenuActions, EachShapeEntryPushesOneStepThatUndoesToTheStateBefore)
{
    struct Case
    {
        const char* entry;
        std::vector<MappingGeoObjectID> selection;
    };
    const std::vector<Case> cases = {
        {"actionMirrorUp", {A}},
        {"actionMirrorRight", {A, B}},
        {"actionMirrorDown", {C}},
        {"actionMirrorLeft", {B}},
        {"actionRotateClockwise", {A}},
        {"actionRotateCounterclockwise", {B, C}},
        {"actionUseAsMask", {A, C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The selection is made by hand because select() takes an initializer list and the case
        // holds a vector.
        map->setAllSelected(false, false);
        for (MappingGeoObjectID id : c.selection)
            maps->setMappingGeoObjectSelected(mid, id, true);
        settle();
        // Taken after settling, so that no late render reply or re-centring makes the two
        // snapshots differ. The selection itself is not part of the text.
        const std::string before = snapshot();
        trigger(c.entry);
        EXPECT_FALSE(undo->isWaiting());
        EXPECT_EQ(undo->doneCount(), 1u);
        // Without this, an entry that pushed a step doing nothing would pass the undo check below.
        EXPECT_NE(snapshot(), before) << "the entry changed nothing";
        undoOnce();
        EXPECT_EQ(snapshot(), before);
        undo->clear();
    }
}

TEST_F(EditMenuActions, UseAsShapeTurnsTheSelectedMasksBack)
{
    select({A});
    trigger("actionUseAsMask");
    ASSERT_TRUE(shape(A).mask());
    // Drops the step that made the mask, so the count of 1 below belongs to the second entry and
    // the undo can only take that one back.
    undo->clear();
    select({A});
    trigger("actionUseAsShape");
    EXPECT_EQ(undo->doneCount(), 1u);
    EXPECT_FALSE(shape(A).mask());
    undoOnce();
    EXPECT_TRUE(shape(A).mask());
}

TEST_F(EditMenuActions, WithNothingSelectedNoShapeEntryPushesAStep)
{
    map->setAllSelected(false, false);
    settle();
    // The stack is not cleared between entries, so the count has to stay at 0 through the whole
    // list.
    for (const char* entry : {"actionMirrorUp", "actionMirrorRight", "actionMirrorDown", "actionMirrorLeft",
                              "actionRotateClockwise", "actionRotateCounterclockwise", "actionUseAsMask",
                              "actionUseAsShape"}) {
        SCOPED_TRACE(entry);
        trigger(entry);
        EXPECT_EQ(undo->doneCount(), 0u);
    }
}

TEST_F(EditMenuActions, ResetGroupEffectsIsOneStepOnTheCurrentGroupOnly)
{
    // Gives a group's effects as XML so that they can be compared as bytes. A group without a
    // snapshot gives an empty array.
    auto effectsOf = [this](quint32 group) {
        const auto blueprint = ApplyGroupEffectsAction::snapshotOf(sceneId, group);
        return blueprint ? blueprint->toXml(QStringLiteral("effects")) : QByteArray();
    };
    const QByteArray other = effectsOf(2);
    const QByteArray defaults = effectsOf(1);
    g1->groupEffectsBackend()->setBorderThickness(0.3f);
    // The new thickness has to show before it is recorded. Were `changed` read too early it would
    // equal `defaults`, and the reset could not be told from no change.
    ASSERT_TRUE(spinUntil([&] { return effectsOf(1) != defaults; }));
    const QByteArray changed = effectsOf(1);

    trigger("actionResetGroupEffects");
    EXPECT_EQ(undo->doneCount(), 1u);
    EXPECT_TRUE(spinUntil([&] { return effectsOf(1) != changed; })) << "the current group is reset";
    EXPECT_EQ(effectsOf(2), other);
    undoOnce();
    EXPECT_TRUE(spinUntil([&] { return effectsOf(1) == changed; })) << "the undo gives its effects back";
}

TEST_F(EditMenuActions, TheLayersPanelEditsAreOneStepEachAndUndoToTheStateBefore)
{
    SceneViewController layers;
    struct Case
    {
        const char* name;
        std::vector<MappingGeoObjectID> selection;
        std::function<void()> run;
    };
    // The last row selects nothing because the call names its face by id. D is used since the
    // fixture gives it a centre of its own, so the reset has something to change.
    const std::vector<Case> cases = {
        {"rotate", {A}, [&] { layers.rotateSelection(0.5f); }},
        {"mirror right", {A, B}, [&] { layers.createSymmetryFromSelection(1); }},
        {"use as mask", {A, C}, [&] { layers.useSelectionAsMask(); }},
        {"reset a face's centre", {}, [&] { layers.resetCenterForGroupObject(D.value()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map->setAllSelected(false, false);
        for (MappingGeoObjectID id : c.selection)
            maps->setMappingGeoObjectSelected(mid, id, true);
        settle();
        const std::string before = snapshot();
        c.run();
        settle();
        // This check and the count of 0 after the undo together prove a single step: an edit that
        // pushed two would pass here but leave 1 behind.
        EXPECT_GE(undo->doneCount(), 1u);
        EXPECT_NE(snapshot(), before) << "the edit changed nothing";
        undoOnce();
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(undo->doneCount(), 0u) << "one undo takes the whole edit back";
        undo->clear();
    }
    select({A});
    // Mirror 4 names no direction and the move targets the group A is already in, so neither call
    // may push a step.
    layers.createSymmetryFromSelection(4);
    layers.moveSelectionToGroup(1);
    settle();
    EXPECT_EQ(undo->doneCount(), 0u) << "no such mirror; A is in group 1 already";
    layers.moveSelectionToGroup(2);
    settle();
    EXPECT_NE(g2->findGroupObject(A), nullptr) << "moved into the group named";
    EXPECT_EQ(g1->findGroupObject(A), nullptr);
    undo->clear();
    map->setAllSelected(false, false);
    select({A});
    // Set on the shape directly and not through an action, so the stack stays empty and the count
    // below comes from the panel's edit alone.
    map->mappingGeoObject(A)->setMask(true, [] {});
    settle();
    layers.useSelectionAsShape();
    settle();
    EXPECT_EQ(undo->doneCount(), 1u);
    EXPECT_FALSE(shape(A).mask());
}

// Every way to reorder shapes within their group, from the layers panel and
// from the canvas keys: the order named, one step, undone to the order before
// and redone to the order it made. A reorder that leaves the order as it was
// fails its row.
TEST_F(EditMenuActions, EachReorderWithinAGroupIsOneStepThatUndoesAndRedoes)
{
    SceneViewController layers;
    // With D the group holds three shapes, which keeps one place apart from all the way: moving
    // the last shape forward gives first, last, middle, while moving it to the front gives last,
    // first, middle.
    add(*g1, D);
    settle();
    // The starting order is read from the group, so the rows do not depend on where add() inserts
    // a shape.
    const std::vector<MappingGeoObjectID> start = idsOf(g1->shapes);
    ASSERT_EQ(start.size(), 3u);
    const MappingGeoObjectID first = start[0], middle = start[1], last = start[2];
    struct Case
    {
        const char* name;
        // Left null where the call names the shape itself, and then nothing is selected.
        MappingGeoObjectID selected;
        std::function<void()> run;
        std::vector<MappingGeoObjectID> made;
    };
    const std::vector<Case> cases = {
        {"layers panel drop at the front", {}, [&] { layers.changeGroupObjectOrder(1, last.value(), 0); },
         {last, first, middle}},
        {"layers panel drop below a shape", last, [&] { layers.moveSelectionToGroupBelow(1, int(first.value())); },
         {first, last, middle}},
        {"layers panel drop at the top", last, [&] { layers.moveSelectionToGroupBelow(1, -1); }, {last, first, middle}},
        {"forward", last, [&] { sequences->moveSelectedFaceForward(); }, {first, last, middle}},
        {"backward", first, [&] { sequences->moveSelectedFaceBackward(); }, {middle, first, last}},
        {"to front", last, [&] { sequences->moveSelectedFaceToFront(); }, {last, first, middle}},
        {"to back", first, [&] { sequences->moveSelectedFaceToBack(); }, {middle, last, first}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map->setAllSelected(false, false);
        if (!c.selected.isNull())
            maps->setMappingGeoObjectSelected(mid, c.selected, true);
        settle();
        // Every expected order is written relative to `start`, so a row that left the group in
        // another order must stop the test here.
        ASSERT_EQ(idsOf(g1->shapes), start);
        const std::string before = snapshot();
        c.run();
        settle();
        EXPECT_EQ(undo->doneCount(), 1u);
        EXPECT_EQ(idsOf(g1->shapes), c.made);
        const std::string done = snapshot();
        EXPECT_NE(done, before) << "the reorder changed nothing";
        undoOnce();
        EXPECT_EQ(snapshot(), before);
        redoOnce();
        // Compares the whole snapshot, which also holds the order number of each object, so redo
        // must restore the numbers as well as the sequence of ids.
        EXPECT_EQ(snapshot(), done);
        // Leaves the group in its starting order for the next row.
        undoOnce();
        EXPECT_EQ(idsOf(g1->shapes), start);
        undo->clear();
    }
}

TEST_F(EditMenuActions, TheLayersPanelResetsEveryGroupsEffectsInOneStep)
{
    SceneViewController layers;
    auto effectsOf = [this](quint32 group) {
        const auto blueprint = ApplyGroupEffectsAction::snapshotOf(sceneId, group);
        return blueprint ? blueprint->toXml(QStringLiteral("effects")) : QByteArray();
    };
    const QByteArray defaults = effectsOf(1);
    g1->groupEffectsBackend()->setBorderThickness(0.3f);
    g2->groupEffectsBackend()->setBorderThickness(0.2f);
    // Both groups must differ from the defaults before their effects are recorded, or a later
    // reset would show no change to wait for.
    ASSERT_TRUE(spinUntil([&] { return effectsOf(1) != defaults && effectsOf(2) != defaults; }));
    // Inside this test `second` is the XML of group 2 and hides the fixture's sequence of the same
    // name.
    const QByteArray first = effectsOf(1), second = effectsOf(2);

    layers.resetGroupEffects(2);
    settle();
    EXPECT_EQ(undo->doneCount(), 1u);
    EXPECT_TRUE(spinUntil([&] { return effectsOf(2) != second; }));
    EXPECT_EQ(effectsOf(1), first) << "only the group named";
    undoOnce();
    // Asserted because the last part waits for group 2 to differ from `second`. If this undo had
    // not arrived, that wait would end at once on the old reset.
    ASSERT_TRUE(spinUntil([&] { return effectsOf(2) == second; }));
    undo->clear();

    // The edited sequence has only groups 1 and 2.
    layers.resetGroupEffects(9);
    settle();
    EXPECT_EQ(undo->doneCount(), 0u) << "a group the sequence does not have";

    layers.resetAllGroupEffects();
    settle();
    EXPECT_TRUE(spinUntil([&] { return effectsOf(1) != first && effectsOf(2) != second; }));
    undoOnce();
    // Had each group been given its own step, one undo would leave a count of 1.
    EXPECT_EQ(undo->doneCount(), 0u) << "one step for both groups";
    EXPECT_TRUE(spinUntil([&] { return effectsOf(1) == first && effectsOf(2) == second; }));
}

} // namespace
