// The Group Effects panel on the real sequence manager and render side:
// the focus starts on Border and follows the rows, a switched category is
// one undo step of its group whose undo and redo move the checkbox, and
// the panel follows effects applied to the selected group only.

#include "app/Groups/support_groupfixture.h"

#include "app/Effects/effectgrouppages.h"
#include "app/Effects/effectspanel.h"
#include "app/Effects/effecttogglewidget.h"
#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"

#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

using namespace OV2;
using namespace OV2::test;

namespace {

class EffectsPanelTest : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        group = makeGroup(2);
        other = makeGroup(3);
        ASSERT_NE(group, nullptr);
        ASSERT_NE(other, nullptr);
        sequence->setCurrentGroup(2);
        panel = std::make_unique<EffectsPanel>();
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    void TearDown() override
    {
        panel.reset();
        GroupFixture::TearDown();
    }
    bool active(OV_GroupContent* g, Effect e) const { return g->groupEffectsBackend()->hasEffect(e); }

    OV_GroupContent* group = nullptr;
    OV_GroupContent* other = nullptr;
    std::unique_ptr<EffectsPanel> panel;
};

TEST_F(EffectsPanelTest, BorderHasTheFocusAtStartAndTheFocusMovesWithTheRows)
{
    EXPECT_EQ(panel->focusedEffectType(), EffectType::Border);
    EXPECT_EQ(panel->stack()->currentIndex(), 0);
    EXPECT_EQ(panel->page(EffectType::Border)->tabs()->currentIndex(), 0);

    panel->toggle(EffectType::Snake)->nameButton()->click();
    EXPECT_EQ(panel->focusedEffectType(), EffectType::Snake);
    int focused = 0;
    for (int t = 0; t < 7; ++t)
        focused += panel->toggle(EffectType(t))->hasEffectFocus() ? 1 : 0;
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(panel->stack()->currentIndex(), 1);
    EXPECT_EQ(panel->fillingPage()->tabs()->currentIndex(), 2);

    panel->showEffectCategory(EffectType::Special);
    EXPECT_EQ(panel->focusedEffectType(), EffectType::Special);
}

// Two rows side by side still show each category's whole name, in the
// font the rows draw it with: the panel widens past its usual width when
// the names need it.
TEST_F(EffectsPanelTest, EveryCategoryNameShowsWhole)
{
    EXPECT_GE(panel->width(), 278);
    for (int t = 0; t < 7; ++t) {
        QPushButton* name = panel->toggle(EffectType(t))->nameButton();
        SCOPED_TRACE(name->text().toStdString());
        ASSERT_FALSE(name->text().isEmpty());
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width());
        EXPECT_LE(name->mapTo(panel.get(), QPoint(name->width(), 0)).x(), panel->width());
    }
}

TEST_F(EffectsPanelTest, SwitchingRotationIsOneUndoStepThatMovesTheCheckbox)
{
    ASSERT_FALSE(active(group, Effect::Rotation));
    const std::size_t before = undo->doneCount();
    panel->toggle(EffectType::Rotation)->checkbox()->click();
    ASSERT_TRUE(spinUntil([&] { return active(group, Effect::Rotation); }));
    settle();
    EXPECT_EQ(undo->doneCount(), before + 1);

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return !active(group, Effect::Rotation); }));
    ASSERT_TRUE(spinUntil([&] { return !panel->toggle(EffectType::Rotation)->isToggled(); }));
    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return active(group, Effect::Rotation); }));
    ASSERT_TRUE(spinUntil([&] { return panel->toggle(EffectType::Rotation)->isToggled(); }));
    EXPECT_FALSE(active(other, Effect::Rotation));
}

TEST_F(EffectsPanelTest, ColourRecordsTheModeTheFillingPageShows)
{
    OV_EffectGroup_Filling* filling = panel->fillingPage();
    ASSERT_NE(filling, nullptr);
    filling->setColorMode(Effect::PlainColorGradient);
    panel->toggle(EffectType::Color)->setToggled(false);
    ASSERT_TRUE(spinUntil([&] { return !panel->toggle(EffectType::Color)->isToggled(); }));
    for (Effect e : {Effect::PlainColorNormal, Effect::PlainColorGradient, Effect::PlainColorRandom})
        if (active(group, e)) {
            group->groupEffectsBackend()->toggleEffect(e, false, [](bool) {});
            ASSERT_TRUE(spinUntil([&] { return !active(group, e); }));
        }
    ASSERT_EQ(filling->colorMode().effect, Effect::PlainColorGradient);
    panel->toggle(EffectType::Color)->checkbox()->click();
    ASSERT_TRUE(spinUntil([&] { return active(group, Effect::PlainColorGradient); }));
    EXPECT_FALSE(active(group, Effect::PlainColorNormal));
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return !active(group, Effect::PlainColorGradient); }));
}

TEST_F(EffectsPanelTest, UndoAfterSelectingAnotherGroupLeavesTheRowsAlone)
{
    panel->toggle(EffectType::Rotation)->checkbox()->click();
    ASSERT_TRUE(spinUntil([&] { return active(group, Effect::Rotation); }));
    settle();
    sequence->setCurrentGroup(3);
    ASSERT_TRUE(QMetaObject::invokeMethod(panel.get(), "markAsDirty"));
    ASSERT_TRUE(spinUntil([&] { return !panel->toggle(EffectType::Rotation)->isToggled(); }));
    // The other group gets rotation on by another road; the undo of the
    // first group's step must not show the first group's state.
    other->groupEffectsBackend()->toggleEffect(Effect::Rotation, true, [](bool) {});
    ASSERT_TRUE(spinUntil([&] { return active(other, Effect::Rotation); }));
    ASSERT_TRUE(QMetaObject::invokeMethod(panel.get(), "markAsDirty"));
    ASSERT_TRUE(spinUntil([&] { return panel->toggle(EffectType::Rotation)->isToggled(); }));
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return !active(group, Effect::Rotation); }));
    settle();
    EXPECT_TRUE(panel->toggle(EffectType::Rotation)->isToggled()) << "the panel shows the selected group";
}

TEST_F(EffectsPanelTest, EffectsAppliedElsewhereRefreshOnlyForTheSelectedGroup)
{
    auto withRotation = [](OV_GroupContent* g) {
        auto blueprint = std::make_shared<GroupEffectsBlueprint>(*g->groupEffectsBackend());
        blueprint->activatedEffects.push_back(Effect::Rotation);
        return blueprint;
    };
    bool done = false;
    other->groupEffectsBackend()->applyBlueprint(withRotation(other), [&](bool) { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    settle();
    EXPECT_FALSE(panel->toggle(EffectType::Rotation)->isToggled());
    done = false;
    group->groupEffectsBackend()->applyBlueprint(withRotation(group), [&](bool) { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_TRUE(spinUntil([&] { return panel->toggle(EffectType::Rotation)->isToggled(); }));
}

} // namespace
