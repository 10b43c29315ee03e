// The Edit and Groups menu entries: each one pushes exactly one undoable
// step on the edited sequence's map or current group, which undoes to the
// state before; with nothing to edit, an entry pushes nothing.

#include "app/Actions/support_actionsfixture.h"

#include "app/Actions/applygroupeffectsaction.h"
#include "app/Actions/editmenuactions.h"
#include "app/Groups/groupeffectsblueprint.h"

#include <QAction>
#include <QMenu>

using namespace OV2;
using namespace OV2::test;

namespace {

class EditMenuActions : public ActionsFixture
{
protected:
    void SetUp() override
    {
        ActionsFixture::SetUp();
        if (HasFatalFailure())
            return;
        addShapeEditActions(&menu, &menu);
        addGroupEffectsResetAction(&menu, &menu);
        sequence->setCurrentGroup(1);
        settle();
    }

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
        map->setAllSelected(false, false);
        for (MappingGeoObjectID id : c.selection)
            maps->setMappingGeoObjectSelected(mid, id, true);
        settle();
        const std::string before = snapshot();
        trigger(c.entry);
        EXPECT_FALSE(undo->isWaiting());
        EXPECT_EQ(undo->doneCount(), 1u);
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
    auto effectsOf = [this](quint32 group) {
        const auto blueprint = ApplyGroupEffectsAction::snapshotOf(sceneId, group);
        return blueprint ? blueprint->toXml(QStringLiteral("effects")) : QByteArray();
    };
    const QByteArray other = effectsOf(2);
    const QByteArray defaults = effectsOf(1);
    g1->groupEffectsBackend()->setBorderThickness(0.3f);
    ASSERT_TRUE(spinUntil([&] { return effectsOf(1) != defaults; }));
    const QByteArray changed = effectsOf(1);

    trigger("actionResetGroupEffects");
    EXPECT_EQ(undo->doneCount(), 1u);
    EXPECT_TRUE(spinUntil([&] { return effectsOf(1) != changed; })) << "the current group is reset";
    EXPECT_EQ(effectsOf(2), other);
    undoOnce();
    EXPECT_TRUE(spinUntil([&] { return effectsOf(1) == changed; })) << "the undo gives its effects back";
}

} // namespace
