// The filling page on the real sequence manager, effects backend and undo
// history: when it reads the group (never at construction, once when a
// hidden page is shown), that reading never writes, that typed edits write
// by the page's scales as one undo step whose undo restores the value and
// the editor, that like editors carry a user edit to every special fill,
// the special-mode switch and its undo (completions in any order), the
// refused modes, the learn names, and the snake tab's units.

#include "app/Groups/support_groupfixture.h"

#include "app/Effects/filleffectparameters.h"
#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "src/interface/learnablebase.h"
#include "src/interface/learnablecontrols.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/learnablespinbox.h"

#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>

using namespace OV2;
using namespace OV2::test;

namespace {

class FillingPageTest : public OneGroupFixture
{
protected:
    void SetUp() override
    {
        OneGroupFixture::SetUp();
        add(*group, A);
        add(*group, B);
        sequence->setCurrentGroup(3);
        page = std::make_unique<OV_EffectGroup_Filling>();
    }
    void TearDown() override
    {
        page.reset();
        OneGroupFixture::TearDown();
    }
    GroupEffectsBackend& fx() const { return *group->groupEffectsBackend(); }
    void showPage()
    {
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void switchOn(Effect e)
    {
        fx().toggleEffect(e, true, [](bool) {});
        ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(e); }));
        settle();
    }
    // Types text into a box as the operator does: focus, select, type, Return.
    void focus(QWidget* widget)
    {
        widget->window()->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return widget->window()->isActiveWindow(); }));
        widget->setFocus();
        ASSERT_TRUE(spinUntil([&] { return widget->hasFocus(); }));
    }
    // The next special fill, picked with the keyboard on the mode list.
    void pickNextSpecialMode()
    {
        page->showCategory(EffectType::Special);
        focus(page->specialModeSelector());
        QTest::keyClick(page->specialModeSelector(), Qt::Key_Down);
    }
    template<class Box>
    void type(Box* box, const QString& text)
    {
        focus(box);
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static float value(const AnimableEffectParameter& p) { return anyCast<float>(p.value()); }
    static bool near(float a, float b) { return std::fabs(a - b) < 1e-6f; }

    std::unique_ptr<OV_EffectGroup_Filling> page;
};

TEST_F(FillingPageTest, ConstructionReadsNothingAndAHiddenPageReadsOnceWhenShown)
{
    fx().setFillInsidePercentage(0.3f);
    EXPECT_FLOAT_EQ(page->insideFill->value(), 50.f) << "construction read the group";
    EXPECT_TRUE(page->needsRefresh);
    page->updateFromSelectedGroup();
    EXPECT_FLOAT_EQ(page->insideFill->value(), 50.f) << "a hidden page read the group";
    EXPECT_TRUE(page->needsRefresh);

    showPage();
    EXPECT_FLOAT_EQ(page->insideFill->value(), 30.f);
    EXPECT_FALSE(page->needsRefresh);

    // A second show without a group change reads nothing.
    fx().setFillInsidePercentage(0.6f);
    page->hide();
    showPage();
    EXPECT_FLOAT_EQ(page->insideFill->value(), 30.f);

    // Marked while hidden: the next show reads once.
    page->hide();
    page->needsRefresh = true;
    showPage();
    EXPECT_FLOAT_EQ(page->insideFill->value(), 60.f);
    EXPECT_FALSE(page->isRefreshing());
}

TEST_F(FillingPageTest, WithTheCategoryOnOnlyTheActiveFillsPageIsRead)
{
    switchOn(Effect::FillOutside);
    fx().setFillOutsidePercentage(0.25f);
    fx().setFillInsidePercentage(0.75f);
    showPage();
    EXPECT_EQ(page->specialMode(), 7) << "the group's active fill became the mode";
    EXPECT_EQ(page->specialStack()->currentIndex(), 1);
    EXPECT_EQ(page->specialModeSelector()->currentIndex(), 1);
    EXPECT_FLOAT_EQ(page->outsideFill->value(), 25.f);
    EXPECT_FLOAT_EQ(page->insideFill->value(), 25.f) << "the fill group shows the read value everywhere";
    EXPECT_FLOAT_EQ(value(fx().fillInside().fillPercentage), 0.75f) << "reading wrote into another fill";
}

TEST_F(FillingPageTest, ReadingAPageShownByAModeChoiceWritesNothing)
{
    showPage();
    const std::size_t before = undo->doneCount();
    fx().setFillOutsidePercentage(0.3f);
    pickNextSpecialMode();
    ASSERT_EQ(page->specialMode(), 7);
    EXPECT_FLOAT_EQ(page->outsideFill->value(), 30.f);
    // The choice is one step; reading the Outside page wrote nothing.
    EXPECT_EQ(undo->doneCount(), before + 1);
    for (const AnimableEffectParameter* p :
         {&fx().fillInside().fillPercentage, &fx().fillCorner().fillPercentage, &fx().fillSwipeSolo().fillPercentage,
          &fx().fillSwipeGlobal().fillPercentage, &fx().fillStairs().fillPercentage})
        EXPECT_FLOAT_EQ(value(*p), 0.5f) << p->uniform();
}

TEST_F(FillingPageTest, ATypedFillIsWrittenByItsScaleToEverySpecialFillAsOneUndoStep)
{
    showPage();
    const std::size_t before = undo->doneCount();
    type(page->insideFill->numberBox(), QStringLiteral("37"));
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillInside().fillPercentage) == 0.37f; }));
    EXPECT_EQ(undo->doneCount(), before + 1) << "one step for the edit, none for the copies";
    for (const AnimableEffectParameter* p :
         {&fx().fillOutside().fillPercentage, &fx().fillCorner().fillPercentage, &fx().fillSwipeSolo().fillPercentage,
          &fx().fillSwipeGlobal().fillPercentage, &fx().fillStairs().fillPercentage})
        EXPECT_FLOAT_EQ(value(*p), 0.37f) << p->uniform();

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillInside().fillPercentage) == 0.5f; }));
    EXPECT_FLOAT_EQ(page->insideFill->value(), 50.f) << "the editor follows the undo";
    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillInside().fillPercentage) == 0.37f; }));
    EXPECT_FLOAT_EQ(page->insideFill->value(), 37.f);
}

TEST_F(FillingPageTest, PhaseCentreAndSpeedEditsUseTheirUnits)
{
    showPage();
    const std::size_t before = undo->doneCount();
    type(page->insidePhase->spinBox(), QStringLiteral("-0.5"));
    ASSERT_TRUE(spinUntil([&] { return fx().fillInside().fillPercentage.interSetPhaseFactor() == -0.5f; }));
    EXPECT_FLOAT_EQ(fx().fillStairs().fillPercentage.interSetPhaseFactor(), -0.5f) << "through the phase group";
    EXPECT_EQ(undo->doneCount(), before + 1);

    page->showCategory(EffectType::Special);
    page->setSpecialMode(12);
    type(page->hypnoticSpeed->numberBox(), QStringLiteral("100"));
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillHypno().frequency) == 2.0f; }));

    QTest::mouseClick(page->insideCenter->defaultButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !fx().fillInside().usesCustomCenter; }));
    EXPECT_FALSE(fx().fillMosaic().usesCustomCenter) << "through the centre group";
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().fillInside().usesCustomCenter; }));
    EXPECT_TRUE(page->insideCenter->isCustomCenter());
}

TEST_F(FillingPageTest, TheLfoPhaseIsWrittenAndRecorded)
{
    showPage();
    page->insideFill->setParameterAnimationMode(1);
    const std::size_t before = undo->doneCount();
    type(page->insideFill->phaseBox(), QStringLiteral("25"));
    ASSERT_TRUE(spinUntil([&] { return fx().fillInside().fillPercentage.phase() == 0.25f; }));
    EXPECT_EQ(undo->doneCount(), before + 1);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().fillInside().fillPercentage.phase() == 0.f; }));
}

TEST_F(FillingPageTest, LfoBoundsStaySortedWhenAnEditIsUndone)
{
    switchOn(Effect::FillInside);
    showPage();
    page->insideFill->setParameterAnimationMode(1);
    type(page->insideFill->rightBox(), QStringLiteral("40"));
    ASSERT_TRUE(spinUntil([&] { return near(anyCast<float>(fx().fillInside().fillPercentage.maxValue()), 0.4f); }));
    type(page->insideFill->leftBox(), QStringLiteral("10"));
    ASSERT_TRUE(spinUntil([&] { return near(anyCast<float>(fx().fillInside().fillPercentage.minValue()), 0.1f); }));
    type(page->insideFill->rightBox(), QStringLiteral("90"));
    ASSERT_TRUE(spinUntil([&] { return near(anyCast<float>(fx().fillInside().fillPercentage.maxValue()), 0.9f); }));
    // Undo the maximum (back to 0.4), then the minimum edit (back to 0.2):
    // and redo the minimum: the stored range never turns over.
    undo->undoLastDoneAction();
    undo->undoLastDoneAction();
    undo->redoLastUndoneAction();
    settle();
    const auto& p = fx().fillInside().fillPercentage;
    EXPECT_LE(anyCast<float>(p.minValue()), anyCast<float>(p.maxValue()));
}

TEST_F(FillingPageTest, AModeChoiceSwitchesTheFillsAndItsUndoRestoresTheSelector)
{
    switchOn(Effect::FillInside);
    showPage();
    page->showCategory(EffectType::Special);
    const std::size_t before = undo->doneCount();
    QComboBox* selector = page->specialModeSelector();
    pickNextSpecialMode();
    ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(Effect::FillOutside) && !fx().hasEffect(Effect::FillInside); }));
    EXPECT_EQ(undo->doneCount(), before + 1);

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(Effect::FillInside); }));
    EXPECT_FALSE(fx().hasEffect(Effect::FillOutside));
    EXPECT_EQ(page->specialMode(), 6);
    EXPECT_EQ(selector->currentIndex(), 0);
    EXPECT_EQ(page->specialStack()->currentIndex(), 0);
}

TEST_F(FillingPageTest, SpecialModesOutsideTheTenFillsAreRefused)
{
    page->setSpecialMode(9);
    ASSERT_EQ(page->specialMode(), 9);
    for (int refused : {5, 16, -1}) {
        page->setSpecialMode(refused);
        EXPECT_EQ(page->specialMode(), 9) << refused;
        EXPECT_EQ(page->specialStack()->currentIndex(), 3);
    }
    EXPECT_EQ(page->effectOf(EffectType::Special), Effect::FillSwipeSolo);
}

TEST_F(FillingPageTest, AValueOfAnotherTypeEndsTheReadButNotThePage)
{
    fx().fillInside().fillPercentage.applyValue(AnyValue(glm::vec4(1.f)), fx().groupObjects(), 0);
    showPage();
    EXPECT_FALSE(page->isRefreshing()) << "the failed read left the page refreshing";
    type(page->outsideFade->numberBox(), QStringLiteral("12"));
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillOutside().fade) == 0.12f; }));
}

TEST_F(FillingPageTest, SnakeTimesAndSpeedUseMillisecondsAndReadBackToTheNearest)
{
    showPage();
    page->showCategory(EffectType::Snake);
    const std::size_t before = undo->doneCount();
    type(page->snakeSustain->spinBox(), QStringLiteral("1.2"));
    ASSERT_TRUE(spinUntil([&] { return fx().snake().sustain == 1200; }));
    EXPECT_EQ(undo->doneCount(), before + 1);
    QTest::mouseClick(page->snakeDirection->leftButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return fx().snake().direction == LEFT; }));
    EXPECT_EQ(undo->doneCount(), before + 2);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().snake().direction == RIGHT; }));

    fx().setSnakeFrequency(15 * 0.02f);
    page->hide();
    page->needsRefresh = true;
    showPage();
    EXPECT_EQ(page->snakeSpeed->sliderPositionFromSpinBox(), 15);
    EXPECT_EQ(page->snakeSustain->sliderPositionFromSpinBox(), 120);
}

TEST_F(FillingPageTest, ApplyOnBoxesWriteAndUndoWithoutASecondStep)
{
    showPage();
    page->showCategory(EffectType::Snake);
    const std::size_t before = undo->doneCount();
    QTest::mouseClick(page->snakeApplyOnSpecialBox(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !fx().snake().applyOnSpecial; }));
    EXPECT_EQ(undo->doneCount(), before + 1);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().snake().applyOnSpecial; }));
    EXPECT_TRUE(page->snakeApplyOnSpecialBox()->isChecked());
}

TEST_F(FillingPageTest, LearnNamesAreRegisteredInTheirOrderOddOnesIncluded)
{
    const QString b = QStringLiteral("SelectedSeq / SelectedGroup / Filling / ");
    const QString s = b + QStringLiteral("Special / ");
    const QString n = b + QStringLiteral("Snake / ");
    const QStringList golden = {
        s + "Inside / Fill", s + "Inside / Fill / PhaseOffset", s + "Inside / Fade", s + "Inside",
        b + "Outside / Fill", b + "Outside / Fill / PhaseOffset", b + "Outside / Fade", s + "Outside",
        s + "Corner / Fill", s + "Corner / Fill / PhaseOffset", s + "Swipe Solo / Fill",
        s + "Swipe Solo / Fill / PhaseOffset", s + "Swipe Solo / Fade", s + "Swipe Global / Fill",
        s + "Swipe Global / Fade", s + "Stairs / Fill", s + "Stairs / Fill / PhaseOffset", s + "Stairs / Fade",
        b + "Hypnotic / Speed", s + "Hypnotic / Speed / PhaseOffset", s + "Hypnotic", b + "Stripes / Speed",
        s + "Stripes / Speed / PhaseOffset", b + "Stripes / Width", b + "Stripes / Spacing",
        s + "Double Stripes / Speed 1", s + "Double Stripes / Speed 2", s + "Double Stripes / Speed / PhaseOffset",
        s + "Double Stripes / Width 1", s + "Double Stripes / Width 2", s + "Double Stripes / Spacing 1",
        s + "Double Stripes / Spacing 2", s + "Mosaic / Speed", s + "Mosaic / Speed / PhaseOffset", s + "Mosaic",
        n + "Step / Sustain", n + "Step / Release", n + "Speed", b + "Snake",
    };
    EXPECT_EQ(page->learnableNames(), golden);
    const auto& commands = LearnableBase::learnCommands();
    for (const QString& command : {b + "Outside / Fill / Value", s + "Inside / Origin / Center",
                                   n + "Step / Sustain / Value", b + "Snake / Direction / Left"})
        EXPECT_TRUE(commands.contains(command)) << command.toStdString();
}

} // namespace

// The special-mode switch on a fake group whose switches complete later, in
// a shuffled order.
TEST(SwitchSpecialFillTo, TheTargetGoesOnOnlyAfterAllTenCompletionsInAnyOrder)
{
    for (unsigned seed : {1u, 7u, 42u}) {
        std::vector<std::pair<int, bool>> calls;
        std::vector<std::function<void()>> pending;
        SpecialFillSwitcher switcher{[] { return true; },
                                     [&](int effect, bool on, std::function<void()> next) {
                                         calls.emplace_back(effect, on);
                                         pending.push_back(std::move(next));
                                     }};
        int done = 0;
        switchSpecialFillTo(switcher, 12, [&] { ++done; });
        ASSERT_EQ(calls.size(), 9u) << "the nine others are switched off first";
        for (const auto& c : calls) {
            EXPECT_FALSE(c.second);
            EXPECT_NE(c.first, 12);
        }
        std::vector<std::function<void()>> offs(pending.begin(), pending.end());
        std::shuffle(offs.begin(), offs.end(), std::mt19937(seed));
        for (std::size_t i = 0; i + 1 < offs.size(); ++i) {
            offs[i]();
            EXPECT_EQ(calls.size(), 9u) << "the target went on before every switch was done";
        }
        offs.back()();
        ASSERT_EQ(calls.size(), 10u);
        EXPECT_EQ(calls.back(), std::make_pair(12, true));
        EXPECT_EQ(done, 0) << "done before the target is on";
        pending.back()();
        EXPECT_EQ(done, 1);
    }
}

TEST(SwitchSpecialFillTo, WithTheCategoryOffNothingIsSwitched)
{
    int calls = 0;
    int done = 0;
    SpecialFillSwitcher switcher{[] { return false; }, [&](int, bool, std::function<void()>) { ++calls; }};
    switchSpecialFillTo(switcher, 7, [&] { ++done; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(done, 1);
}
