// The filling page on the real sequence manager, effects backend and undo
// history: when it reads the group (never at construction, once when a
// hidden page is shown), that reading never writes, that typed edits write
// by the page's scales as one undo step whose undo restores the value and
// the editor, that like editors carry a user edit to every special fill,
// the special-mode switch and its undo (completions in any order), the
// colour-mode switch with its gradient shape and its undo, the
// refused modes, the learn names, the snake tab's units and switches, the
// boxes that fold together, the fill directions, the gradient and
// random-colour pages, and edits seen in the drawn frame.

#include "app/Binding/learnableregistration.h"
#include "app/Effects/support_commandnames.h"
#include "app/Groups/support_groupfixture.h"

#include "app/Effects/filleffectparameters.h"
#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_foldablesection.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_applyon.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/Interface/ov_widgets/ov_widget_filldirection.h"
#include "app/Interface/ov_widgets/ov_widget_gradient.h"
#include "app/Interface/ov_widgets/ov_widget_randomcolor.h"
#include "app/Interface/ov_widgets/ov_widget_randomcoloritem.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget_toggle.h"
#include "app/Interface/ov_widgets/ov_widget_speedmode.h"
#include "app/Interface/ov_widgets/ov_widget_speedtempo.h"
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"
#include "app/Interface/ov_widgets/gradientslider.h"
#include "app/Interface/ov_widgets/ov_widget_fillingmodes.h"
#include "app/Interface/ov_widgets/ov_widget_fillspecial.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/stats/ov_stats.h"
#include "app/Interface/ov_widgets/support_mousedrag.h"
#include "src/interface/learnablebase.h"
#include "src/interface/learnablecontrols.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/learnablespinbox.h"

#include <QMetaMethod>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>

using namespace OV2;
using namespace OV2::test;

namespace {

// Gives every test a selected group holding two shapes and a page that has been built but not
// shown. Tests change the group either through fx(), which goes past the page, or through the
// page's editors, and then compare the two sides and the number of undo steps.
class FillingPageTest : public OneGroupFixture
{
protected:
    // The page's controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    // The page is made last, when a group with shapes is already selected. A page that read its
    // group while being built would thus have something to read, and the construction test would
    // notice.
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
        // The page goes before the base fixture takes down what the page works on. Left to the
        // member's destructor, it would outlive that teardown.
        page.reset();
        OneGroupFixture::TearDown();
    }
    // Looks the backend up at each call. Changes made through it do not pass through the page's
    // editors, which is how tests put the group and the page at odds on purpose.
    GroupEffectsBackend& fx() const { return *group->groupEffectsBackend(); }
    // Shown with every box open, as the operator works with it.
    void showPage()
    {
        // An assertion that fails in here leaves this helper but not the calling test, which then
        // goes on with a page that may not be exposed.
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), 30000));
        // Boxes start folded, and the tests type into editors that lie inside them. A test about
        // folding itself must not use this helper.
        for (OV_FoldableSection* box : page->foldableBoxes())
            box->setUnfolded(true);
    }
    void switchOn(Effect e)
    {
        // Switches on the backend, not through the page. The completion is ignored and the
        // effect's presence is polled instead; settle() then lets queued work finish, so that an
        // undo count taken afterwards does not move by itself.
        fx().toggleEffect(e, true, [](bool) {});
        ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(e); }));
        settle();
    }
    // Types text into a box as the operator does: focus, select, type, Return.
    void focus(QWidget* widget)
    {
        // The window has to be active first: Qt gives a widget the keyboard focus only within the
        // active window, so hasFocus() would otherwise stay false.
        widget->window()->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return widget->window()->isActiveWindow(); }));
        widget->setFocus();
        ASSERT_TRUE(spinUntil([&] { return widget->hasFocus(); }));
    }
    // A mode picked as the operator does: a click on its button.
    void pickSpecialMode(Effect mode)
    {
        // The category comes first because clickMode() waits for the button to be visible, which
        // it is not while another category is shown.
        page->showCategory(EffectType::Special);
        clickMode(page->specialModeSelector(), toInt(mode));
    }
    void pickColorMode(int code)
    {
        page->showCategory(EffectType::Color);
        clickMode(page->colorModeSelector(), code);
    }
    // Shared by both selectors. A code that has no button ends the click with a failure, and the
    // wait covers the time the page needs to bring the button on screen.
    static void clickMode(OV_EffectModeSelector* selector, int code)
    {
        QPushButton* button = selector->buttonOfMode(code);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(spinUntil([&] { return button->isVisible(); }));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Works for any box that has selectAll(). Selecting first makes the typed text replace the old
    // number, so "37" over a shown 50 gives 37 and does not mix with the old digits. Return then
    // ends the edit.
    template<class Box>
    void type(Box* box, const QString& text)
    {
        focus(box);
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static float value(const AnimableEffectParameter& p) { return anyCast<float>(p.value()); }
    // For numbers that reach the group as a product with a step, where an exact comparison could
    // miss by the last bit.
    static bool near(float a, float b) { return std::fabs(a - b) < 1e-6f; }

    // Where the tests read the click counts. It is declared before the page, so it is also
    // destroyed after it.
    OV_Stats stats;
    // Held by pointer so that it can be built late in SetUp(), dropped early in TearDown() and
    // rebuilt within a test.
    std::unique_ptr<OV_EffectGroup_Filling> page;
};

// Before any group is read into it, each float editor of the special pages
// starts where its parameter's row starts a new set: its value, LFO ends and
// range are the parameter's value, animation range and absolute range in
// steps of the editor's scale.
TEST_F(FillingPageTest, EachSpecialFloatEditorStartsAtItsParametersDefaultsAndRanges)
{
    // Sets that belong to no group, so they hold the defaults. The cases below keep references to
    // their members.
    const FillInsideEffectParameters inside;
    const FillOutsideEffectParameters outside;
    const FillCornerEffectParameters corner;
    const FillSwipeSoloEffectParameters swipeSolo;
    const FillSwipeGlobalEffectParameters swipeGlobal;
    const FillStairsEffectParameters stairs;
    const FillHypnoEffectParameters hypno;
    const FillStripesEffectParameters stripes;
    const FillDoubleStripesEffectParameters doubleStripes;
    const FillMosaicEffectParameters mosaic;
    struct Case
    {
        const char* what;
        OV_Widget_SlidersMode* editor;
        // The default, the animation range and the absolute range are all read from this one
        // parameter.
        const AnimableEffectParameter& parameter;
        // The parameter's value of one editor step.
        float step;
    };
    const OV_EffectGroup_Filling& p = *page;
    // Fills, fades, widths and spacings count in steps of 0.01, speeds in steps of 0.02. The same
    // position 50 thus stands for a fill of 0.5 and for a speed of 1.0.
    const std::vector<Case> cases{
        {"inside fill", p.insideFill, inside.fillPercentage, 0.01f},
        {"inside fade", p.insideFade, inside.fade, 0.01f},
        {"outside fill", p.outsideFill, outside.fillPercentage, 0.01f},
        {"outside fade", p.outsideFade, outside.fade, 0.01f},
        {"corner fill", p.cornerFill, corner.fillPercentage, 0.01f},
        {"swipe solo fill", p.swipeSoloFill, swipeSolo.fillPercentage, 0.01f},
        {"swipe solo fade", p.swipeSoloFade, swipeSolo.fade, 0.01f},
        {"swipe global fill", p.swipeGlobalFill, swipeGlobal.fillPercentage, 0.01f},
        {"swipe global fade", p.swipeGlobalFade, swipeGlobal.fade, 0.01f},
        {"stairs fill", p.stairsFill, stairs.fillPercentage, 0.01f},
        {"stairs fade", p.stairsFade, stairs.fade, 0.01f},
        {"hypnotic speed", p.hypnoticSpeed, hypno.frequency, 0.02f},
        {"stripes speed", p.stripesSpeed, stripes.speed, 0.02f},
        {"stripes width", p.stripesWidth, stripes.width, 0.01f},
        {"stripes spacing", p.stripesSpacing, stripes.spacing, 0.01f},
        {"double stripes speed 1", p.doubleStripesSpeed1, doubleStripes.speed1, 0.02f},
        {"double stripes speed 2", p.doubleStripesSpeed2, doubleStripes.speed2, 0.02f},
        {"double stripes width 1", p.doubleStripesWidth1, doubleStripes.width1, 0.01f},
        {"double stripes width 2", p.doubleStripesWidth2, doubleStripes.width2, 0.01f},
        {"double stripes spacing 1", p.doubleStripesSpacing1, doubleStripes.spacing1, 0.01f},
        {"double stripes spacing 2", p.doubleStripesSpacing2, doubleStripes.spacing2, 0.01f},
        {"mosaic speed", p.mosaicSpeed, mosaic.frequency, 0.02f},
    };
    // Well below the smallest step used here, 0.01, so rounding passes and an editor that is one
    // step off does not.
    constexpr float Tolerance = 1e-4f;
    for (const Case& c : cases) {
        // Ends the test on a missing editor, with its name, before the lines below use the
        // pointer.
        ASSERT_NE(c.editor, nullptr) << c.what;
        const AnimableEffectParameter& q = c.parameter;
        EXPECT_NEAR(c.editor->value() * c.step, value(q), Tolerance) << c.what << ": value";
        EXPECT_NEAR(c.editor->leftValue() * c.step, anyCast<float>(q.minValue()), Tolerance) << c.what << ": LFO minimum";
        EXPECT_NEAR(c.editor->rightValue() * c.step, anyCast<float>(q.maxValue()), Tolerance) << c.what << ": LFO maximum";
        // The slider's ends are compared with the absolute range; the LFO ends above are compared
        // with the animation range, which is a separate pair.
        EXPECT_NEAR(c.editor->slider()->minimum() * c.step, anyCast<float>(q.absoluteMin()), Tolerance) << c.what;
        EXPECT_NEAR(c.editor->slider()->maximum() * c.step, anyCast<float>(q.absoluteMax()), Tolerance) << c.what;
    }
}

// Follows needsRefresh through its states: set after construction, kept by a read that is asked
// for while hidden, cleared by the first show, and left alone by a later show unless something
// sets it again.
TEST_F(FillingPageTest, ConstructionReadsNothingAndAHiddenPageReadsOnceWhenShown)
{
    // Puts the group at 0.3 while the page still shows its own start of 50. From here on, a 30 in
    // the editor proves that a read took place.
    fx().setFillInsidePercentage(0.3f);
    EXPECT_FLOAT_EQ(page->insideFill->value(), 50.f) << "construction read the group";
    EXPECT_TRUE(page->needsRefresh);
    // Asked to read while hidden, the page leaves its editors alone and keeps the mark for the
    // next show.
    page->updateFromSelectedGroup();
    EXPECT_FLOAT_EQ(page->insideFill->value(), 50.f) << "a hidden page read the group";
    EXPECT_TRUE(page->needsRefresh);

    showPage();
    EXPECT_FLOAT_EQ(page->insideFill->value(), 30.f);
    EXPECT_FALSE(page->needsRefresh);

    // A second show without a group change reads nothing.
    fx().setFillInsidePercentage(0.6f);
    // The group now holds 0.6, but the mark is down, so showing the page again keeps the old 30.
    page->hide();
    showPage();
    EXPECT_FLOAT_EQ(page->insideFill->value(), 30.f);

    // Marked while hidden: the next show reads once.
    page->hide();
    // With the mark raised by hand, the next show picks up the 0.6 that the show before it passed
    // over.
    page->needsRefresh = true;
    showPage();
    EXPECT_FLOAT_EQ(page->insideFill->value(), 60.f);
    EXPECT_FALSE(page->isRefreshing());
}

// The two fills get different values, so the number on screen tells which of them was read.
TEST_F(FillingPageTest, WithTheCategoryOnOnlyTheActiveFillsPageIsRead)
{
    switchOn(Effect::FillOutside);
    fx().setFillOutsidePercentage(0.25f);
    fx().setFillInsidePercentage(0.75f);
    showPage();
    // Mode numbers are the codes of the effects: Inside is 6 and Outside is 7. The page's place in
    // the stack is the code less 6, which makes it 1 here.
    EXPECT_EQ(page->specialMode(), 7) << "the group's active fill became the mode";
    EXPECT_EQ(page->specialStack()->currentIndex(), 1);
    EXPECT_EQ(page->specialModeSelector()->fillSpecialMode(), Effect::FillOutside);
    EXPECT_FLOAT_EQ(page->outsideFill->value(), 25.f);
    // The inside editor shows 25 although the inside fill holds 0.75. Editors of one kind follow
    // each other on screen even during a read, but the following must not write into the other
    // fills, as the next line checks.
    EXPECT_FLOAT_EQ(page->insideFill->value(), 25.f) << "the fill group shows the read value everywhere";
    EXPECT_FLOAT_EQ(value(fx().fillInside().fillPercentage), 0.75f) << "reading wrote into another fill";
}

// Showing the Outside page moves the editors of its kind to 30 as well. If those moves were
// treated as user edits, the other fills would lose their 0.5.
TEST_F(FillingPageTest, ReadingAPageShownByAModeChoiceWritesNothing)
{
    showPage();
    // Taken after the page is shown, so what showing does is not counted.
    const std::size_t before = undo->doneCount();
    fx().setFillOutsidePercentage(0.3f);
    pickSpecialMode(Effect::FillOutside);
    ASSERT_EQ(page->specialMode(), 7);
    EXPECT_FLOAT_EQ(page->outsideFill->value(), 30.f);
    // The choice is one step; reading the Outside page wrote nothing.
    EXPECT_EQ(undo->doneCount(), before + 1);
    // Outside is left out because it was set to 0.3 above. These five must still hold the default
    // of 0.5.
    for (const AnimableEffectParameter* p :
         {&fx().fillInside().fillPercentage, &fx().fillCorner().fillPercentage, &fx().fillSwipeSolo().fillPercentage,
          &fx().fillSwipeGlobal().fillPercentage, &fx().fillStairs().fillPercentage})
        EXPECT_FLOAT_EQ(value(*p), 0.5f) << p->uniform();
}

// The counterpart of the read tests: the same links between like editors do write into the other
// fills when the user makes the edit, and the whole spread has to count as one step.
TEST_F(FillingPageTest, ATypedFillIsWrittenByItsScaleToEverySpecialFillAsOneUndoStep)
{
    showPage();
    const std::size_t before = undo->doneCount();
    // 37 on the editor times the step of 0.01 gives the 0.37 that the group must hold.
    type(page->insideFill->numberBox(), QStringLiteral("37"));
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillInside().fillPercentage) == 0.37f; }));
    EXPECT_EQ(undo->doneCount(), before + 1) << "one step for the edit, none for the copies";
    // The Inside fill was typed into; these five get their value through the links and have to
    // arrive at the same number.
    for (const AnimableEffectParameter* p :
         {&fx().fillOutside().fillPercentage, &fx().fillCorner().fillPercentage, &fx().fillSwipeSolo().fillPercentage,
          &fx().fillSwipeGlobal().fillPercentage, &fx().fillStairs().fillPercentage})
        EXPECT_FLOAT_EQ(value(*p), 0.37f) << p->uniform();

    // One undo has to bring back both sides, the group's value and the number in the editor. The
    // redo then repeats the edit without any typing.
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillInside().fillPercentage) == 0.5f; }));
    EXPECT_FLOAT_EQ(page->insideFill->value(), 50.f) << "the editor follows the undo";
    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillInside().fillPercentage) == 0.37f; }));
    EXPECT_FLOAT_EQ(page->insideFill->value(), 37.f);
}

// Colour editors are linked like the fill editors. One edit has to arrive at each of the others a
// single time, without echoes coming back round the links.
TEST_F(FillingPageTest, AnInsideColourReachesTheNineOtherSpecialColoursOnceEachAsOneStep)
{
    showPage();
    std::vector<OV_Widget_Color*> others = {page->outsideColor, page->cornerColor, page->swipeSoloColor,
                                           page->swipeGlobalColor, page->stairsColor, page->hypnoticColor,
                                           page->stripesColor, page->doubleStripesColor, page->mosaicColor};
    // The spies are held by pointer because a QSignalSpy is a QObject and cannot be copied or
    // moved inside a vector.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (OV_Widget_Color* e : others)
        spies.push_back(std::make_unique<QSignalSpy>(e, &OV_EffectSubGroupProperties::valueChanged));
    const std::size_t before = undo->doneCount();
    const glm::vec4 red(1.f, 0.f, 0.f, 1.f);
    // Has to be read before the new colour is set, since the edit signal carries both the old and
    // the new colour, and the undo is compared with it.
    const glm::vec4 was = page->insideColor->value();
    // What the colour dialog does on closing: the colour, then the edit.
    page->insideColor->setValue(red);
    emit page->insideColor->colorEdited(was, red);
    for (std::size_t i = 0; i < others.size(); ++i) {
        // A count of 2 would mean that a linked editor passed the change on again, and 0 that it
        // was left out.
        EXPECT_EQ(spies[i]->count(), 1) << i;
        EXPECT_EQ(others[i]->value(), red) << i;
    }
    // Two of the ten fills are checked in the group, the edited one and a linked one. The loop
    // before has looked at the editors only.
    EXPECT_EQ(anyCast<glm::vec4>(fx().fillInside().color.value()), red);
    EXPECT_EQ(anyCast<glm::vec4>(fx().fillMosaic().color.value()), red);
    EXPECT_EQ(undo->doneCount(), before + 1);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return anyCast<glm::vec4>(fx().fillInside().color.value()) == was; }));
    EXPECT_EQ(page->insideColor->value(), was);
}

// Three kinds of editor with three ways of turning what is shown into what is stored: the phase
// goes over unchanged, the speed is scaled by 0.02, and the centre is a yes or no.
TEST_F(FillingPageTest, PhaseCentreAndSpeedEditsUseTheirUnits)
{
    showPage();
    const std::size_t before = undo->doneCount();
    // No scale here: -0.5 in the box is a factor of -0.5 in the group.
    type(page->insidePhase->spinBox(), QStringLiteral("-0.5"));
    ASSERT_TRUE(spinUntil([&] { return fx().fillInside().fillPercentage.interSetPhaseFactor() == -0.5f; }));
    EXPECT_FLOAT_EQ(fx().fillStairs().fillPercentage.interSetPhaseFactor(), -0.5f) << "through the phase group";
    EXPECT_EQ(undo->doneCount(), before + 1);

    page->showCategory(EffectType::Special);
    // 12 is the hypnotic fill. Its page has to be the one on show before its speed box can take
    // the focus.
    page->setSpecialMode(12);
    // 100 steps of 0.02 make a frequency of 2.0.
    type(page->hypnoticSpeed->numberBox(), QStringLiteral("100"));
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillHypno().frequency) == 2.0f; }));

    // A group starts with a custom centre, so choosing the default one is a real change, and the
    // undo has to bring the custom centre back.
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
    // Switches the LFO on before the steps are counted, so that the count below covers the phase
    // edit alone.
    page->insideFill->setParameterAnimationMode(1);
    const std::size_t before = undo->doneCount();
    // The box shows hundredths of a cycle, so 25 is stored as 0.25.
    type(page->insideFill->phaseBox(), QStringLiteral("25"));
    ASSERT_TRUE(spinUntil([&] { return fx().fillInside().fillPercentage.phase() == 0.25f; }));
    EXPECT_EQ(undo->doneCount(), before + 1);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().fillInside().fillPercentage.phase() == 0.f; }));
}

// The two ends are edited in turn, so undoing them passes through combinations of old and new
// ends. In none of these may the minimum end up above the maximum.
TEST_F(FillingPageTest, LfoBoundsStaySortedWhenAnEditIsUndone)
{
    // The fill is switched on first, so the edits and their undos run on an active effect.
    switchOn(Effect::FillInside);
    showPage();
    page->insideFill->setParameterAnimationMode(1);
    // The stored pair runs from a maximum of 0.4, through a minimum of 0.1, to a maximum of 0.9.
    // The two undos and the redo should lead back to 0.1 and 0.4.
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
    // Compares the two ends with each other and not with fixed numbers, as the order is the rule
    // under test.
    EXPECT_LE(anyCast<float>(p.minValue()), anyCast<float>(p.maxValue()));
}

// A mode choice switches one fill off and another on, and moves the selector and the stack. All of
// that has to come back with a single undo.
TEST_F(FillingPageTest, AModeChoiceSwitchesTheFillsAndItsUndoRestoresTheSelector)
{
    switchOn(Effect::FillInside);
    showPage();
    page->showCategory(EffectType::Special);
    const std::size_t before = undo->doneCount();
    OV_Widget_FillSpecial* selector = page->specialModeSelector();
    pickSpecialMode(Effect::FillOutside);
    // Waits for both halves at once, because the old fill goes off and the new one comes on in
    // separate steps.
    ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(Effect::FillOutside) && !fx().hasEffect(Effect::FillInside); }));
    EXPECT_EQ(undo->doneCount(), before + 1);

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(Effect::FillInside); }));
    EXPECT_FALSE(fx().hasEffect(Effect::FillOutside));
    // Code 6 is the Inside fill, the first page of the stack. The page's mode, the selector and
    // the stack are checked one by one, as each keeps its own state.
    EXPECT_EQ(page->specialMode(), 6);
    EXPECT_EQ(selector->fillSpecialMode(), Effect::FillInside);
    EXPECT_EQ(page->specialStack()->currentIndex(), 0);
}

// Covers the two things a colour button can do: change the effect together with the gradient's
// shape, or change the shape alone when the gradient is already on. Either way it is one step.
TEST_F(FillingPageTest, AColourModeClickSwitchesTheFillingWithItsShapeAsOneStepWhoseUndoRestoresThePlainColour)
{
    switchOn(Effect::PlainColorNormal);
    // Shape 2 is stored while the gradient is off. The 0 expected below can then come only from
    // the click and not from a default.
    fx().setGradientMode(2);
    showPage();
    ASSERT_EQ(page->colorModeSelector()->fillingMode(), FillingEffect(Effect::PlainColorNormal));
    const std::size_t before = undo->doneCount();

    // The gradient buttons start at code 40 and the shape is what lies above it: 40 writes shape 0
    // and 41 writes shape 1.
    pickColorMode(40); // linear gradient
    ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(Effect::PlainColorGradient); }));
    EXPECT_FALSE(fx().hasEffect(Effect::PlainColorNormal));
    EXPECT_EQ(fx().plainColorGradient().gradientMode, 0) << "the chosen shape was not written";
    EXPECT_EQ(undo->doneCount(), before + 1);
    EXPECT_EQ(page->colorStack()->currentIndex(), 1);

    // A second shape of the same gradient writes the shape only.
    pickColorMode(41);
    ASSERT_TRUE(spinUntil([&] { return fx().plainColorGradient().gradientMode == 1; }));
    EXPECT_TRUE(fx().hasEffect(Effect::PlainColorGradient));
    EXPECT_EQ(undo->doneCount(), before + 2);

    // The first undo takes back the shape alone and leaves the gradient on. The plain colour
    // returns with the second one.
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().plainColorGradient().gradientMode == 0; }));
    EXPECT_EQ(page->colorModeSelector()->fillingMode(), FillingEffect(Effect::PlainColorGradient, 0));
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(Effect::PlainColorNormal); }));
    EXPECT_FALSE(fx().hasEffect(Effect::PlainColorGradient));
    EXPECT_EQ(page->colorModeSelector()->fillingMode(), FillingEffect(Effect::PlainColorNormal));
    // The selector and the page each remember the mode, so both are checked, as is the stack
    // below.
    EXPECT_EQ(page->colorMode(), FillingEffect(Effect::PlainColorNormal));
    EXPECT_EQ(page->colorStack()->currentIndex(), 0);
}

// Choosing a colour mode brings up a page that was not read when the group was, so the choice
// itself has to trigger the read.
TEST_F(FillingPageTest, AColourModeClickReadsThePageItShows)
{
    switchOn(Effect::PlainColorNormal);
    // Stored while the plain colour is active, so the gradient editor can show 25 only by reading
    // it later.
    fx().setGradientColorsProportion(0.25f);
    showPage();
    ASSERT_TRUE(page->randomColors->rows().empty()) << "a page off screen was read";
    pickColorMode(50); // random colours
    ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(Effect::PlainColorRandom); }));
    // A new group's pool has three colours. Before the click the list was empty, so these rows
    // come from the read.
    EXPECT_EQ(page->randomColors->rows().size(), 3u) << "the random page shows no pool";
    pickColorMode(40);
    ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(Effect::PlainColorGradient); }));
    // 0.25 is shown as 25 whole percents. The value in the group must remain as it was set.
    EXPECT_EQ(page->gradientEditor->gradientSlider()->value(), 25);
    EXPECT_FLOAT_EQ(fx().plainColorGradient().colorsProportion, 0.25f) << "reading the page wrote";
}

// Reading moves the selector just as a click does. The difference is that no step may be recorded
// and nothing may be written.
TEST_F(FillingPageTest, AGroupsGradientShapeIsReadIntoTheSelectorWithoutAStep)
{
    switchOn(Effect::PlainColorGradient);
    fx().setGradientMode(3);
    // Counted after the group is set up and before the page is shown, so a step recorded by the
    // read would stand out.
    const std::size_t before = undo->doneCount();
    showPage();
    EXPECT_EQ(page->colorModeSelector()->fillingMode(), FillingEffect(Effect::PlainColorGradient, 3));
    EXPECT_EQ(page->colorStack()->currentIndex(), 1);
    EXPECT_EQ(fx().plainColorGradient().gradientMode, 3);
    EXPECT_EQ(undo->doneCount(), before);
}

// The toggle handlers are called directly, as the panel calls them. The statistics count a
// category under its own key: 2 for colour, 3 for special and 4 for snake.
TEST_F(FillingPageTest, CategorySwitchesWriteTheModesEffectAndCountOnlyRealSwitchesOn)
{
    showPage();
    // 13 is the stripes fill. Switching the category on has to start the chosen mode and not the
    // first one.
    page->setSpecialMode(13);
    page->onSpecialToggled(true);
    ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(Effect::FillStripes); }));
    EXPECT_EQ(stats.values().clicks.value(3), 1);
    // The panel mirroring the group's state switches nothing and counts nothing.
    page->onSpecialToggled(true);
    EXPECT_EQ(stats.values().clicks.value(3), 1);
    // Switching off reaches the group but leaves the count at 1, since only switching on is
    // counted.
    page->onSpecialToggled(false);
    ASSERT_TRUE(spinUntil([&] { return !fx().hasEffect(Effect::FillStripes); }));
    EXPECT_EQ(stats.values().clicks.value(3), 1);

    page->onSnakeToggled(true);
    ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(Effect::Snake); }));
    EXPECT_EQ(stats.values().clicks.value(4), 1);
    // The mode is chosen before the toggle, so the toggle has to switch on the gradient and not
    // the plain colour.
    page->setColorMode(Effect::PlainColorGradient);
    page->onColorToggled(true);
    ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(Effect::PlainColorGradient); }));
    EXPECT_EQ(stats.values().clicks.value(2), 1);
}

// The colour and special selectors light their chosen mode only while
// their category is on, switched from the page or read from the group.
TEST_F(FillingPageTest, EachSelectorShowsWhetherItsCategoryIsOn)
{
    showPage();
    // The selector marks its lit state in a dynamic property on its item container, so the test
    // reads the property and does not compare pictures.
    const auto lit = [](OV_EffectModeSelector* selector) {
        return selector->itemContainer()->property("effectActivate").toBool();
    };
    const struct
    {
        const char* category;
        // A member pointer, so that both categories can run through the same steps.
        void (OV_EffectGroup_Filling::*toggle)(bool);
        OV_EffectModeSelector* selector;
        Effect effect;
    } cases[] = {{"colour", &OV_EffectGroup_Filling::onColorToggled, page->colorModeSelector(), Effect::PlainColorNormal},
                 {"special", &OV_EffectGroup_Filling::onSpecialToggled, page->specialModeSelector(),
                  Effect::FillInside}};
    // Modes are fixed first, so the effect to wait for in each case is known.
    page->setColorMode(Effect::PlainColorNormal);
    page->setSpecialMode(int(Effect::FillInside));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        ((*page).*c.toggle)(true);
        ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(c.effect); }));
        EXPECT_TRUE(lit(c.selector));
        ((*page).*c.toggle)(false);
        ASSERT_TRUE(spinUntil([&] { return !fx().hasEffect(c.effect); }));
        EXPECT_FALSE(lit(c.selector));
        // Read from a group whose category is on.
        fx().toggleEffect(c.effect, true, [](bool) {});
        // This time the effect comes on behind the page's back. The selector has to light up from
        // the read alone, after the toggle had just switched it dark.
        ASSERT_TRUE(spinUntil([&] { return fx().hasEffect(c.effect); }));
        page->updateFromSelectedGroup();
        EXPECT_TRUE(lit(c.selector));
    }
}

// The ten fills have the codes 6 to 15. 5 and 16 are the nearest numbers outside, and -1 stands
// for no mode at all.
TEST_F(FillingPageTest, SpecialModesOutsideTheTenFillsAreRefused)
{
    // Starts from a mode in the middle of the range, so a refused number that fell back to the
    // first or last mode would be seen.
    page->setSpecialMode(9);
    ASSERT_EQ(page->specialMode(), 9);
    for (int refused : {5, 16, -1}) {
        page->setSpecialMode(refused);
        EXPECT_EQ(page->specialMode(), 9) << refused;
        EXPECT_EQ(page->specialStack()->currentIndex(), 3);
    }
    // The code 9, still in force after the refusals, is the Swipe Solo fill.
    EXPECT_EQ(page->effectOf(EffectType::Special), Effect::FillSwipeSolo);
}

TEST_F(FillingPageTest, AValueOfAnotherTypeEndsTheReadButNotThePage)
{
    // Puts a four-part vector where the page expects a float, so the cast fails in the middle of
    // the read.
    fx().fillInside().fillPercentage.applyValue(AnyValue(glm::vec4(1.f)), fx().groupObjects(), 0);
    showPage();
    // If the flag stayed up, the page would go on taking edits for its own reading. The typed edit
    // below proves that writing still works.
    EXPECT_FALSE(page->isRefreshing()) << "the failed read left the page refreshing";
    type(page->outsideFade->numberBox(), QStringLiteral("12"));
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillOutside().fade) == 0.12f; }));
}

// The sustain has three scales: seconds in the box, milliseconds in the group, and slider
// positions of 10 ms each. So 1.2 typed is 1200 stored and position 120.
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

    // In float, 15 times 0.02 divided by 0.02 can come out a little below 15. Cutting off the
    // fraction would show 14, so the read has to round.
    fx().setSnakeFrequency(15 * 0.02f);
    page->hide();
    // Raised by hand because the frequency was set past the page, which would not read again on
    // its own.
    page->needsRefresh = true;
    showPage();
    EXPECT_EQ(page->snakeSpeed->sliderPositionFromSpinBox(), 15);
    // The undo above took back the direction only, so the sustain of 1200 ms is still there and
    // has to read back as 120.
    EXPECT_EQ(page->snakeSustain->sliderPositionFromSpinBox(), 120);
}

// Showing an undone state ticks the box again, and a ticked box normally means an edit. This makes
// sure that it is not recorded as a new one.
TEST_F(FillingPageTest, ApplyOnBoxesWriteAndUndoWithoutASecondStep)
{
    showPage();
    page->showCategory(EffectType::Snake);
    const std::size_t before = undo->doneCount();
    QPushButton* special = page->snakeApplyOn()->specialButton();
    ASSERT_TRUE(spinUntil([&] { return special->isVisible(); }));
    QTest::mouseClick(special, Qt::LeftButton);
    // The box starts ticked, so the click takes the snake off the special fill.
    ASSERT_TRUE(spinUntil([&] { return !fx().snake().applyOnSpecial; }));
    EXPECT_EQ(undo->doneCount(), before + 1);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().snake().applyOnSpecial; }));
    EXPECT_TRUE(special->isChecked());
    // Back at the count from before the click: the undo removed one step and the tick that
    // followed added none.
    EXPECT_EQ(undo->doneCount(), before) << "showing the undone state recorded a step";
}

TEST_F(FillingPageTest, LearnNamesAreRegisteredInTheirOrderOddOnesIncluded)
{
    // Three prefixes, because a control's name does not always follow its page: Outside has names
    // with and without "Special", and the double stripes' directions are named under "Snake".
    const QString b = QStringLiteral("SelectedSeq / SelectedGroup / Filling / ");
    const QString s = b + QStringLiteral("Special / ");
    const QString n = b + QStringLiteral("Snake / ");
    // Compared as a list, so order and repeats count too. "Filling / Snake" stands in the last row
    // twice and has to be there twice.
    const QStringList golden = {
        b + "Color / Plain / Color", b + "Color / Random / Transition",
        s + "Inside / Color", s + "Inside / Fill", s + "Inside / Fill / PhaseOffset", s + "Inside / Fade", s + "Inside",
        b + "Outside / Color", b + "Outside / Fill", b + "Outside / Fill / PhaseOffset", b + "Outside / Fade",
        s + "Outside",
        s + "Corner", s + "Corner / Fill", s + "Corner / Fill / PhaseOffset",
        s + "Swipe Solo / Color", s + "Swipe Solo / Fill", s + "Swipe Solo / Fill / PhaseOffset",
        s + "Swipe Solo / Fade", s + "Swipe Solo / Direction",
        s + "Swipe Global / Color", s + "Swipe Global / Fill", s + "Swipe Global / Fade", s + "Swipe Global / Direction",
        s + "Stairs / Color", s + "Stairs / Fill", s + "Stairs / Fill / PhaseOffset", s + "Stairs / Fade",
        s + "Stairs / Direction",
        b + "Hypnotic / Color", b + "Hypnotic / Speed", s + "Hypnotic / Speed / PhaseOffset", s + "Hypnotic",
        b + "Stripes / Color", b + "Stripes / Speed", s + "Stripes / Speed / PhaseOffset", b + "Stripes / Width",
        b + "Stripes / Spacing", s + "Stripes / Direction",
        s + "Double Stripes / Color", s + "Double Stripes / Speed 1", s + "Double Stripes / Speed 2",
        s + "Double Stripes / Speed / PhaseOffset", s + "Double Stripes / Width 1", s + "Double Stripes / Width 2",
        s + "Double Stripes / Spacing 1", s + "Double Stripes / Spacing 2",
        n + "Double Stripes / Direction 1", n + "Double Stripes / Direction 2",
        s + "Mosaic / Color", s + "Mosaic / Speed", s + "Mosaic / Speed / PhaseOffset", s + "Mosaic",
        b + "Snake", n + "Step / Sustain", n + "Step / Release", n + "Speed", b + "Snake",
    };
    EXPECT_EQ(page->learnableNames(), golden);
    // A learn name is the stem; the commands add the control's own part, so "Outside / Fill" gives
    // "Outside / Fill / Value". A sample of them is looked up, one or more from different kinds of
    // editor.
    const auto& commands = LearnableBase::learnCommands();
    for (const QString& command : {b + "Outside / Fill / Value", s + "Corner / Color Tempo Mult.", s + "Inside / Origin / Center",
                                   n + "Step / Sustain / Value", b + "Snake / Direction / Left",
                                   b + "Snake / Special / Checkbox", s + "Stairs / Direction",
                                   n + "Double Stripes / Direction 2", b + "Color / Random / Transition / Smooth"})
        EXPECT_TRUE(commands.contains(command)) << command.toStdString();
}

// Boxes of one kind, such as the fades, fold as one across the fills, while a snake box moves by
// itself.
TEST_F(FillingPageTest, ABoxFoldsItsKindAcrossThePagesOnceEachAndSnakeBoxesFoldAlone)
{
    // Shown directly and not with showPage(), which would unfold the boxes and leave nothing to
    // test.
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), 30000));
    page->showCategory(EffectType::Special);
    // Finds a box by its object name and reports a name that leads to none, so a renamed box is
    // named in the failure.
    auto box = [&](const QString& name) {
        auto* b = OV_FoldableSection::of(page->box(name));
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    };
    std::vector<OV_FoldableSection*> fades;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // These five fills have a fade box. "Inside" gives the name
    // "widget_specialInsideFadeCategory".
    for (const char* fill : {"Inside", "Outside", "SwipeSolo", "SwipeGlobal", "Stairs"}) {
        fades.push_back(box(QStringLiteral("widget_special%1FadeCategory").arg(QLatin1String(fill))));
        spies.push_back(std::make_unique<QSignalSpy>(fades.back(), SIGNAL(foldOrUnfold(bool))));
    }
    OV_FoldableSection* insideFillBox = box(QStringLiteral("widget_specialInsideFillCategory"));
    OV_FoldableSection* plainBox = box(QStringLiteral("widget_colorPlainColorCategory"));
    for (OV_FoldableSection* b : fades)
        ASSERT_TRUE(b->isFolded()) << "boxes start folded";

    auto* insideFade = qobject_cast<OV_Widget_SimpleWidget*>(fades.front());
    ASSERT_TRUE(spinUntil([&] { return insideFade->titleBar()->isVisible(); }));
    // One click on the Inside fade. The four other fades have to follow without being clicked.
    QTest::mouseClick(insideFade->titleBar(), Qt::LeftButton);
    for (std::size_t i = 0; i < fades.size(); ++i) {
        EXPECT_FALSE(fades[i]->isFolded()) << i;
        // The link runs between all five, so a box that passed the fold on again would show up
        // here with a second signal.
        EXPECT_EQ(spies[i]->count(), 1) << "box " << i << " changed more than once";
    }
    // The fill box lies on the same page as the clicked fade and the colour box in another
    // category. Neither is of the fade kind, so both stay folded.
    EXPECT_TRUE(insideFillBox->isFolded()) << "another kind followed";
    EXPECT_TRUE(plainBox->isFolded());
    QTest::mouseClick(insideFade->titleBar(), Qt::LeftButton);
    for (OV_FoldableSection* b : fades)
        EXPECT_TRUE(b->isFolded());

    page->showCategory(EffectType::Snake);
    auto* path = qobject_cast<OV_Widget_SimpleWidget*>(box(QStringLiteral("widget_snakePathCategory")));
    OV_FoldableSection* step = box(QStringLiteral("widget_snakeSizeCategory"));
    OV_FoldableSection* speed = box(QStringLiteral("widget_snakeTempoSpeedCategory"));
    ASSERT_TRUE(spinUntil([&] { return path->titleBar()->isVisible(); }));
    QTest::mouseClick(path->titleBar(), Qt::LeftButton);
    EXPECT_FALSE(path->isFolded());
    EXPECT_TRUE(step->isFolded());
    EXPECT_TRUE(speed->isFolded());
    // Looks at every box of the page, so a snake box that was linked to some box not named above
    // is found as well.
    for (OV_FoldableSection* b : page->foldableBoxes())
        if (b != path)
            EXPECT_TRUE(b->isFolded()) << b->objectName().toStdString();
}

// Angles are typed in degrees and stored in radians. The linked directions take the edit over; the
// second one of the double stripes is its own.
TEST_F(FillingPageTest, DirectionsWriteRadiansThroughTheirGroupAndTheSecondDoubleStripesOneAlone)
{
    showPage();
    page->showCategory(EffectType::Special);
    // 11 is the stairs fill, whose direction box is typed into below.
    page->setSpecialMode(11);
    // About 1.5708. It is built from the same float product as the expected write, which is why
    // the group's value can be compared exactly.
    const float quarter = 90.0f * 0.017453294f;
    const std::size_t before = undo->doneCount();
    type(page->stairsDirection->spinBox(), QStringLiteral("90"));
    ASSERT_TRUE(spinUntil([&] { return fx().fillStairs().angle == quarter; }));
    EXPECT_FLOAT_EQ(fx().fillSwipeSolo().angle, quarter) << "through the direction group";
    EXPECT_FLOAT_EQ(fx().fillSwipeGlobal().angle, quarter);
    EXPECT_FLOAT_EQ(fx().fillStripes().angle, quarter);
    EXPECT_FLOAT_EQ(fx().fillDoubleStripes().angle1, quarter);
    EXPECT_FLOAT_EQ(fx().fillDoubleStripes().angle2, 0.f) << "the second direction is in no group";
    EXPECT_EQ(undo->doneCount(), before + 1);

    // 14 is the double stripes fill. Its first direction has followed the edit to 90 degrees, so a
    // 0 in the second editor shows that the two are not mixed up in the read.
    page->setSpecialMode(14);
    EXPECT_EQ(page->doubleStripesDirection2->angle1(), 0) << "the page read its second direction";
    type(page->doubleStripesDirection2->spinBox(), QStringLiteral("30"));
    // 30 degrees are about 0.5236 radians. The two lines below make sure that the linked angles
    // did not move along.
    ASSERT_TRUE(spinUntil([&] { return fx().fillDoubleStripes().angle2 == 30.0f * 0.017453294f; }));
    EXPECT_FLOAT_EQ(fx().fillDoubleStripes().angle1, quarter);
    EXPECT_FLOAT_EQ(fx().fillStairs().angle, quarter);
    EXPECT_EQ(undo->doneCount(), before + 2) << "a second direction's edit is one step";

    // Undone in reverse order: first the second direction alone, then the linked edit of the
    // stairs.
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().fillDoubleStripes().angle2 == 0.f; }));
    EXPECT_EQ(page->doubleStripesDirection2->angle1(), 0);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().fillStairs().angle == 0.f; }));
    EXPECT_EQ(page->stairsDirection->angle1(), 0);

    // Read back to the nearest degree.
    fx().setFillStairsAngle(quarter);
    page->setSpecialMode(11);
    page->hide();
    page->needsRefresh = true;
    showPage();
    // The stored radians divided by the factor may miss 90 by a rounding error, so the editor must
    // take the nearest whole degree.
    EXPECT_EQ(page->stairsDirection->angle1(), 90);
}

// Checks the gradient editor both ways: what the group holds is shown, and what is edited is
// written, each edit as one step.
TEST_F(FillingPageTest, GradientEditsWriteByTheirScalesAsOneStepAndReadBack)
{
    switchOn(Effect::PlainColorGradient);
    // Set before the page is shown, so the 37 on the slider and the motion mode below come from
    // the read.
    fx().setGradientColorsProportion(0.37f);
    fx().setGradientMotionMode(1);
    showPage();
    ASSERT_EQ(page->colorStack()->currentIndex(), 1);
    OV_Widget_Gradient* g = page->gradientEditor;
    EXPECT_EQ(g->gradientSlider()->value(), 37);
    EXPECT_EQ(g->motionModeBox()->currentIndex(), 1);

    const std::size_t before = undo->doneCount();
    const float speedBefore = fx().plainColorGradient().angle.frequency();
    // This speed has a scale of its own: 30 gives 1.2, so one step is worth 0.04, twice that of
    // the special fills' speeds.
    type(g->rotateSpeed()->numberBox(), QStringLiteral("30"));
    ASSERT_TRUE(spinUntil([&] { return near(fx().plainColorGradient().angle.frequency(), 1.2f); }));
    EXPECT_EQ(undo->doneCount(), before + 1);

    // What a swatch's colour dialog does on closing: the colour, then the edit.
    const QColor was = g->leftSwatch()->color();
    g->setLeftColor(Qt::red);
    emit g->leftColorEdited(was, Qt::red);
    EXPECT_EQ(fx().plainColorGradient().color1, glm::vec4(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(undo->doneCount(), before + 2);

    undo->undoLastDoneAction();
    // Waits for the colour to leave red; what it returned to is then checked on the swatch,
    // against the colour noted before the edit.
    ASSERT_TRUE(spinUntil([&] { return fx().plainColorGradient().color1 != glm::vec4(1.f, 0.f, 0.f, 1.f); }));
    EXPECT_EQ(g->leftSwatch()->color(), was);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return near(fx().plainColorGradient().angle.frequency(), speedBefore); }));
}

TEST_F(FillingPageTest, AProportionBetweenWholePercentsIsReadWithoutBeingWrittenBack)
{
    // As a randomised look or an undo brings them: the slider shows whole
    // percents, the group keeps its own value.
    switchOn(Effect::PlainColorGradient);
    showPage();
    OV_Widget_Gradient* g = page->gradientEditor;
    const std::size_t before = undo->doneCount();
    // Neither number is a whole percent: 57.39 is shown as 57 and 26.021 as 26.
    for (const auto& [exact, shown] : {std::pair{0.5739f, 57}, std::pair{0.26021f, 26}}) {
        fx().setGradientColorsProportion(exact);
        page->updateFromSelectedGroup();
        EXPECT_EQ(g->gradientSlider()->value(), shown);
        // The slider's reports arrive on the event loop's next passes.
        settle();
        // An exact comparison on purpose. Writing back the shown percent would turn 0.5739 into
        // 0.57, which a loose one might let through.
        EXPECT_EQ(fx().plainColorGradient().colorsProportion, exact) << "the shown percent was written back";
    }
    EXPECT_EQ(undo->doneCount(), before);
}

// The slider knows whole percents only, so an undo that took its value from the slider would
// return 0.57. The group's own 0.5739 has to be remembered from before the drag.
TEST_F(FillingPageTest, AProportionDragsUndoRestoresTheGroupsValueBetweenWholePercentsExactly)
{
    switchOn(Effect::PlainColorGradient);
    const float exact = 0.5739f;
    fx().setGradientColorsProportion(exact);
    showPage();
    OV_Widget_Gradient* g = page->gradientEditor;
    QTest::mouseClick(g->colorsTitleBar(), Qt::LeftButton);
    GradientSlider* slider = g->gradientSlider();
    // The drag aims at pixels, so the slider needs its laid-out width before the positions of its
    // handle mean anything.
    ASSERT_TRUE(spinUntil([&] { return slider->isVisible() && slider->width() > 40; }));
    ASSERT_EQ(slider->value(), 57);
    auto proportion = [&] { return fx().plainColorGradient().colorsProportion; };
    const std::size_t before = undo->doneCount();

    // A drag that comes back to the percent it started from is no edit: the
    // group keeps its own value, not the percent written on the way.
    QTest::mousePress(slider, Qt::LeftButton, {}, sliderHandleAt(slider, 57));
    dragMove(slider, sliderHandleAt(slider, 70));
    // The drag writes while it is still going on. Without this wait the way back might start
    // before anything was written, and there would be nothing to restore.
    ASSERT_TRUE(spinUntil([&] { return proportion() > 0.6f; }));
    dragMove(slider, sliderHandleAt(slider, 57));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, sliderHandleAt(slider, 57));
    ASSERT_EQ(slider->value(), 57);
    // Exactly 0.5739 and not 0.57, although the slider stands at 57 in both cases.
    ASSERT_TRUE(spinUntil([&] { return proportion() == exact; })) << proportion();
    EXPECT_EQ(undo->doneCount(), before);

    QTest::mousePress(slider, Qt::LeftButton, {}, sliderHandleAt(slider, 57));
    dragMove(slider, sliderHandleAt(slider, 66));
    dragMove(slider, sliderHandleAt(slider, 80));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, sliderHandleAt(slider, 80));
    // Read from the slider and not taken to be 80, as a pixel need not fall on the exact percent
    // that was aimed at.
    const int dropped = slider->value();
    ASSERT_GT(dropped, 70);
    // The same float product as the expected write, so that the comparison can be exact.
    const float after = float(dropped) * 0.01f;
    ASSERT_TRUE(spinUntil([&] { return proportion() == after; })) << proportion();
    settle();
    EXPECT_EQ(proportion(), after);
    ASSERT_EQ(undo->doneCount(), before + 1) << "one step for the drag";

    // Two rounds, because a first undo could restore the right number and still spoil what the
    // following redo and undo work from.
    for (int round = 0; round < 2; ++round) {
        undo->undoLastDoneAction();
        ASSERT_TRUE(spinUntil([&] { return proportion() == exact; })) << proportion();
        EXPECT_EQ(slider->value(), 57);
        undo->redoLastUndoneAction();
        ASSERT_TRUE(spinUntil([&] { return proportion() == after; })) << proportion();
        EXPECT_EQ(slider->value(), dropped);
    }
    // The slider's reports of the values the steps showed write nothing.
    undo->undoLastDoneAction();
    settle();
    EXPECT_EQ(proportion(), exact);
}

// The pool is ordered and the rows show it by index, so a colour that came back at the end would
// be a different pool even with the same three entries.
TEST_F(FillingPageTest, RandomColoursShowThePoolAndAnUndoneRemovalComesBackAtItsIndex)
{
    switchOn(Effect::PlainColorRandom);
    showPage();
    ASSERT_EQ(page->colorStack()->currentIndex(), 2);
    OV_Widget_RandomColor* list = page->randomColors;
    ASSERT_EQ(list->rows().size(), 3u);
    EXPECT_EQ(list->rows()[1]->color(), QColor(0, 153, 255));
    EXPECT_EQ(list->rows()[1]->weight(), 5);
    EXPECT_TRUE(page->randomTransition->isRightChecked()) << "a new group's transition is \"None\"";
    // A copy, taken before the removal, to compare the restored pool with in order and in content.
    const std::vector<WeightedColor> pool = fx().plainColorRandom().pool();

    // Clicks the title bar only if the rows are hidden, as a click on an open section would close
    // it.
    if (!list->rowsSection()->isVisible())
        QTest::mouseClick(list->titleBar(), Qt::LeftButton);
    QPushButton* remove = list->rows()[1]->deleteButton();
    ASSERT_TRUE(spinUntil([&] { return remove->isVisible(); }));
    const std::size_t before = undo->doneCount();
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return fx().plainColorRandom().pool().size() == 2; }));
    // With the middle colour gone, the last one moves up from index 2 to index 1.
    EXPECT_EQ(fx().plainColorRandom().pool()[1], pool[2]);
    EXPECT_EQ(undo->doneCount(), before + 1);

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().plainColorRandom().pool().size() == 3; }));
    EXPECT_EQ(fx().plainColorRandom().pool(), pool) << "the colour came back elsewhere";
    // The list is polled, since its rows may follow the group's pool a little later.
    ASSERT_TRUE(spinUntil([&] { return list->rows().size() == 3 && list->rows()[1]->color() == QColor(0, 153, 255); }));

    // "Smooth" is a fade of 1, one step.
    const std::size_t afterUndo = undo->doneCount();
    QTest::mouseClick(page->randomTransition->leftButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return fx().plainColorRandom().fade == 1.f; }));
    EXPECT_EQ(undo->doneCount(), afterUndo + 1);
}

// The switch decides which of two editors is on screen and also sets the snake's mode in the
// group, so both are checked after the click and after the undo.
TEST_F(FillingPageTest, TheSnakeSpeedOrTempoSwitchShowsItsEditorWritesTheModeAndIsOneStep)
{
    showPage();
    page->showCategory(EffectType::Snake);
    // A new snake starts in tempo mode, so the tempo editor is the one on show.
    ASSERT_TRUE(spinUntil([&] { return page->snakeSpeedTempo->isVisible(); }));
    EXPECT_FALSE(page->snakeSpeed->isVisible());
    auto* box = qobject_cast<OV_Widget_SimpleWidget_Toggle*>(page->box(QStringLiteral("widget_snakeTempoSpeedCategory")));
    ASSERT_NE(box, nullptr);
    const std::size_t before = undo->doneCount();
    // The time button leaves tempo mode. The speed editor appears with it and can then be typed
    // into.
    QTest::mouseClick(box->header()->timeButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !fx().snake().tempoMode; }));
    EXPECT_TRUE(page->snakeSpeed->isVisible());
    EXPECT_FALSE(page->snakeSpeedTempo->isVisible());
    EXPECT_EQ(undo->doneCount(), before + 1);
    // 75 steps of 0.02 make 1.5.
    type(page->snakeSpeed->spinBox(), QStringLiteral("75"));
    ASSERT_TRUE(spinUntil([&] { return near(fx().snake().frequency, 1.5f); }));

    // The first undo takes back the speed, the second the switch, so the wait below is for the
    // state before both.
    undo->undoLastDoneAction();
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().snake().tempoMode; }));
    EXPECT_TRUE(page->snakeSpeedTempo->isVisible()) << "the undone switch shows the tempo editor again";
}

// The colour editor's LFO phase is written at once and recorded as one step.
TEST_F(FillingPageTest, AColoursLfoPhaseIsWrittenAtOnceAsOneStep)
{
    showPage();
    page->showCategory(EffectType::Special);
    // Comes before the count, so switching the LFO on is not taken for part of the phase edit.
    page->insideColor->setParameterAnimationMode(1);
    const std::size_t before = undo->doneCount();
    type(page->insideColor->phaseBox(), QStringLiteral("25"));
    ASSERT_TRUE(spinUntil([&] { return fx().fillInside().color.phase() == 0.25f; }));
    EXPECT_EQ(undo->doneCount(), before + 1);
    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return fx().fillInside().color.phase() == 0.f; }));
}

// The page on a render side that draws: the group's shapes as the
// sequence's scene shows them.
class DrawnFillingPage : public FillingPageTest
{
protected:
    // The size of the frames that drawnFrame() returns to the tests of this fixture. Points found
    // in one frame can be used in the next, as the size stays the same.
    QSize drawingResolution() const override { return QSize(320, 180); }

    // The centre of the first patch of that colour (one shape); none when
    // the colour is nowhere.
    static std::optional<QPoint> centreOf(const QImage& image, const QColor& colour)
    {
        // Holds the pixels still to be visited. The scan goes row by row and both loops stop at
        // the first match, which then starts the patch.
        std::vector<QPoint> todo;
        for (int y = 0; y < image.height() && todo.empty(); ++y)
            for (int x = 0; x < image.width() && todo.empty(); ++x)
                if (alike(image.pixelColor(x, y), colour))
                    todo.push_back(QPoint(x, y));
        if (todo.empty())
            return std::nullopt;
        // One flag per pixel, row after row: at a width of 320 the pixel (5, 2) has the index 2 *
        // 320 + 5 = 645.
        std::vector<bool> seen(std::size_t(image.width() * image.height()), false);
        long sx = 0, sy = 0, n = 0;
        while (!todo.empty()) {
            const QPoint p = todo.back();
            todo.pop_back();
            // The bounds are tested first, since neighbours are put in without a check and an
            // outside point must not be used as an index. Pixels already counted or of another
            // colour end the spread here.
            if (!image.rect().contains(p) || seen[std::size_t(p.y() * image.width() + p.x())] ||
                !alike(image.pixelColor(p), colour))
                continue;
            seen[std::size_t(p.y() * image.width() + p.x())] = true;
            sx += p.x();
            sy += p.y();
            ++n;
            // Spreads in four directions, not diagonally, so two shapes that touch at a corner
            // count as separate patches.
            for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                todo.push_back(p + d);
        }
        // The mean position of the patch. The starting pixel has already matched, so n is at least
        // 1. For a ring or a bent shape the mean can lie outside the patch itself.
        return QPoint(int(sx / n), int(sy / n));
    }
    // The fill's green shows there, at whatever opacity its look gives.
    static bool greenAt(const QImage& image, const QPoint& p)
    {
        // The limit for green is low because a see-through fill is darker on the frame, while red
        // and blue must stay near zero to rule out grey and white.
        const QColor c = image.pixelColor(p);
        return c.green() > 50 && c.red() < 30 && c.blue() < 30;
    }
    // Each channel may differ by up to 39, which allows for blended edges: a red of 220 still
    // matches 255, a red of 215 does not.
    static bool alike(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    }
};

// Goes the whole way from an editor to the picture. The plain red shows where a shape lies, and
// that one point is then watched while the green fill is emptied, filled and undone.
TEST_F(DrawnFillingPage, EditsThroughTheEditorsShowInTheDrawnFrameAtTheShapes)
{
    switchOn(Effect::PlainColorNormal);
    showPage();
    // The plain colour, as the colour dialog gives it.
    const glm::vec4 red(1.f, 0.f, 0.f, 1.f);
    const glm::vec4 was = page->plainColor->value();
    page->plainColor->setValue(red);
    emit page->plainColor->colorEdited(was, red);
    ASSERT_EQ(anyCast<glm::vec4>(fx().plainColorNormal().color.value()), red);
    // The position is kept for the rest of the test, since an empty fill leaves nothing in the
    // frame to search for.
    const std::optional<QPoint> shape = centreOf(drawnFrame(), Qt::red);
    ASSERT_TRUE(shape) << "the plain colour is nowhere in the frame";

    // The Inside fill, green, from empty to full by its slider.
    ASSERT_TRUE(fx().hasEffect(Effect::PlainColorNormal));
    // The plain colour has to go, otherwise its red would lie at the watched point and greenAt()
    // could not tell an empty fill from a full one.
    fx().toggleEffect(Effect::PlainColorNormal, false, [](bool) {});
    switchOn(Effect::FillInside);
    const glm::vec4 green(0.f, 1.f, 0.f, 1.f);
    // The colour is set ahead of the two typed fills, so the last undo step is the fill of 100 and
    // not the colour.
    page->insideColor->setValue(green);
    type(page->insideFill->numberBox(), QStringLiteral("0"));
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillInside().fillPercentage) == 0.f; }));
    EXPECT_FALSE(greenAt(drawnFrame(), *shape)) << "an empty fill shows at the shape's centre";
    type(page->insideFill->numberBox(), QStringLiteral("100"));
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillInside().fillPercentage) == 1.f; }));
    EXPECT_TRUE(greenAt(drawnFrame(), *shape)) << "a full fill is missing at the shape's centre";

    // Undone, the fill is empty again in the frame.
    undo->undoLastDoneAction();
    // One undo leads from 100 back to the typed 0, not to the 50 that the editor started with.
    ASSERT_TRUE(spinUntil([&] { return value(fx().fillInside().fillPercentage) == 0.f; }));
    EXPECT_FALSE(greenAt(drawnFrame(), *shape));
}

} // namespace

// The special-mode switch on a fake group whose switches complete later, in
// a shuffled order.
TEST(SwitchSpecialFillTo, TheTargetGoesOnOnlyAfterAllTenCompletionsInAnyOrder)
{
    // Fixed seeds, so the completion orders are shuffled but the same on each run with the same
    // library.
    for (unsigned seed : {1u, 7u, 42u}) {
        std::vector<std::pair<int, bool>> calls;
        // The completions are kept here and not run, which lets the test decide when and in which
        // order each switch is finished.
        std::vector<std::function<void()>> pending;
        // The first function tells whether the category is on, the second stands for the group's
        // switch. It notes the call and holds back its completion.
        SpecialFillSwitcher switcher{[] { return true; },
                                     [&](int effect, bool on, std::function<void()> next) {
                                         calls.emplace_back(effect, on);
                                         pending.push_back(std::move(next));
                                     }};
        int done = 0;
        switchSpecialFillTo(switcher, 12, [&] { ++done; });
        // Ten fills less the target make nine. All of them are asked to go off before a single one
        // has finished.
        ASSERT_EQ(calls.size(), 9u) << "the nine others are switched off first";
        for (const auto& c : calls) {
            EXPECT_FALSE(c.second);
            EXPECT_NE(c.first, 12);
        }
        // A copy, because running the last completion switches the target on and adds to pending
        // while the others are being run.
        std::vector<std::function<void()>> offs(pending.begin(), pending.end());
        std::shuffle(offs.begin(), offs.end(), std::mt19937(seed));
        // Runs all but the last one. After each of them the number of calls must still be nine.
        for (std::size_t i = 0; i + 1 < offs.size(); ++i) {
            offs[i]();
            EXPECT_EQ(calls.size(), 9u) << "the target went on before every switch was done";
        }
        // The ninth completion is the one that lets the target go on, whichever fill it belongs
        // to.
        offs.back()();
        ASSERT_EQ(calls.size(), 10u);
        EXPECT_EQ(calls.back(), std::make_pair(12, true));
        EXPECT_EQ(done, 0) << "done before the target is on";
        // The newest entry is now the target's own completion. Only after it may the caller be
        // told that the switch is finished.
        pending.back()();
        EXPECT_EQ(done, 1);
    }
}

// With the category off, the choice of a mode has nothing to switch. The caller is still told,
// exactly once, so whatever waits for the end of the switch goes on.
TEST(SwitchSpecialFillTo, WithTheCategoryOffNothingIsSwitched)
{
    int calls = 0;
    int done = 0;
    SpecialFillSwitcher switcher{[] { return false; }, [&](int, bool, std::function<void()>) { ++calls; }};
    switchSpecialFillTo(switcher, 7, [&] { ++done; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(done, 1);
}

namespace {
// The page's own methods as other code connects and invokes them by name:
// the signal, the fold slots, then the parameter slots (odd spellings kept).
const char* const kFillingMethods[] = {
    "snakeModeOn", "onwidget_colorPlainColorCategoryValueChanged", "onwidget_colorRandomShuffleCategoryValueChanged",
    "onwidget_specialInsideColorCategoryValueChanged", "onwidget_specialInsideFillCategoryValueChanged",
    "onwidget_specialInsideFadeCategoryValueChanged", "onwidget_specialInsidePathCategoryValueChanged",
    "onwidget_specialOutsideColorCategoryValueChanged", "onwidget_specialOutsideFillCategoryValueChanged",
    "onwidget_specialOutsideFadeCategoryValueChanged", "onwidget_specialOutsidePathCategoryValueChanged",
    "onwidget_specialCornerColorCategoryValueChanged", "onwidget_specialCornerFillCategoryValueChanged",
    "onwidget_specialSwipeSoloColorCategoryValueChanged", "onwidget_specialSwipeSoloFillCategoryValueChanged",
    "onwidget_specialSwipeSoloFadeCategoryValueChanged", "onwidget_specialSwipeSoloPathCategoryValueChanged",
    "onwidget_specialSwipeGlobalColorCategoryValueChanged", "onwidget_specialSwipeGlobalFillCategoryValueChanged",
    "onwidget_specialSwipeGlobalFadeCategoryValueChanged", "onwidget_specialSwipeGlobalPathCategoryValueChanged",
    "onwidget_specialStairsColorCategoryValueChanged", "onwidget_specialStairsFillCategoryValueChanged",
    "onwidget_specialStairsFadeCategoryValueChanged", "onwidget_specialStairsPathCategoryValueChanged",
    "onwidget_specialHypnoticColorCategoryValueChanged", "onwidget_specialHypnoticSpeedCategoryValueChanged",
    "onwidget_specialHypnoticPathCategoryValueChanged", "onwidget_specialStripesColorCategoryValueChanged",
    "onwidget_specialStripesSpeedCategoryValueChanged", "onwidget_specialStripesWidthCategoryValueChanged",
    "onwidget_specialStripesSpacingCategoryValueChanged", "onwidget_specialStripesPathCategoryValueChanged",
    "onwidget_specialDoubleStripesColorCategoryValueChanged",
    "onwidget_specialDoubleStripesSpeedCategoryValueChanged",
    "onwidget_specialDoubleStripesWidthCategoryValueChanged",
    "onwidget_specialDoubleStripesSpacingCategoryValueChanged",
    "onwidget_specialDoubleStripesPathCategoryValueChanged", "onwidget_specialMosaicColorCategoryValueChanged",
    "onwidget_specialMosaicSpeedCategoryValueChanged", "onwidget_specialMosaicPathCategoryValueChanged",
    "onwidget_snakePathCategoryValueChanged", "onwidget_snakeSizeCategoryValueChanged",
    "onwidget_snakeTempoSpeedCategoryValueChanged", "onColorModeChanged", "onColorPlainColorValueChanged",
    "onColorPlainColorAnimationModeChanged", "onGradientColorMinMaxAnglesChanged",
    "onGradientColorNoneAngleValueChanged", "onGradientColorLeftColorChanged", "onGradientColorRightColorChanged",
    "onGradientColorSpeedValueChanged", "onGradientColorPhaseValueChanged", "onGradientColorMotionModeChanged",
    "onGradientColorRotateOrientationChanged", "onGradientColorColorsProportionChanged",
    "onGradientBlendModeRequested", "onRandomColorAdd", "onRandomColorRemove", "onRandomColorChanged",
    "onRandomColorWeightChanged", "onRandomFadeChanged", "onRandomColorFrequencyChanged",
    "onRandomSpeedOrTempoChanged", "onSpecialModeChanged", "onSpecialInsideColorValueChanged",
    "onSpecialInsideColorAnimationModeChanged", "onSpecialInsidePhaseSliderValueChanged",
    "onSpecialInsideCustomCenterUseChanged", "onSpecialOutsideColorValueChanged",
    "onSpecialOutsideColorAnimationModeChanged", "onSpecialOutsidePhaseSliderValueChanged",
    "onSpecialOutsideCustomCenterUseChanged", "onSpecialCornerColorValueChanged",
    "onSpecialCornerColorAnimationModeChanged", "onSpecialCornerPhaseSliderValueChanged",
    "onSpecialSwipewipeSoloColorValueChanged", "onSpecialSwipeSoloColorAnimationModeChanged",
    "onSpecialSwipeSoloPhaseSliderValueChanged", "onSpecialSwipeSoloDirectionAngleValueChanged",
    "onSpecialSwipeGlobalColorValueChanged", "onSpecialSwipeGlobalColorAnimationModeChanged",
    "onSpecialSwipeGlobalDirectionAngleValueChanged", "onSpecialStairsColorValueChanged",
    "onSpecialStairsColorAnimationModeChanged", "onSpecialStairsPhaseSliderValueChanged",
    "onSpecialStairsDirectionAngleValueChanged", "onSpecialHypnoticColorValueChanged",
    "onSpecialHypnoColorAnimationModeChanged", "onSpecialHypnoticPhaseValueChanged",
    "onSpecialHypnoticCustomCenterUseChanged", "onSpecialStripesColorValueChanged",
    "onSpecialStripesColorAnimationModeChanged", "onSpecialStripesPhaseSliderValueChanged",
    "onSpecialStripesDirectionAngleValueChanged", "onSpecialDoubleStripesColorValueChanged",
    "onSpecialDoubleStripesColorAnimationModeChanged", "onSpecialDoubleStripesPhaseValueChanged",
    "onSpecialDoubleStripesDirectionAngle1ValueChanged", "onSpecialDoubleStripesDirectionAngle2ValueChanged",
    "onSpecialMosaicColorValueChanged", "onSpecialMosaicColorAnimationModeChanged",
    "onSpecialMosaicPhaseSliderValueChanged", "onSpecialMosaicCustomCenterUseChanged",
    "onColorPlainColorTempoChanged", "onSpecialInsideColorTempoChanged", "onSpecialOutsideColorTempoChanged",
    "onSpecialCornerColorTempoChanged", "onSpecialSwipeSoloColorTempoChanged",
    "onSpecialSwipeGlobalColorTempoChanged", "onSpecialStairsColorTempoChanged", "onSpecialHypnoColorTempoChanged",
    "onSpecialStripesColorTempoChanged", "onSpecialStripesSpacingSliderTempoChanged",
    "onSpecialDoubleStripesColorTempoChanged", "onSpecialMosaicColorTempoChanged", "onSnakeSustainTimeValueChanged",
    "onSnakeReleaseTimeValueChanged", "onSnakeSpeedTempoValueChanged", "onSnakeSpeedValueChanged",
    "onSnakeSpeedOrTempoChanged", "onSnakeDirectionToggleValueChanged", "onSnakeModeChanged",
    "onSnakeApplyOnColorChanged", "onSnakeApplyOnSpecialChanged",
};

// The names of a meta-object's own methods, in declaration order.
QStringList ownMethodNames(const QMetaObject* meta)
{
    // Counting starts at methodOffset(), which skips the methods inherited from the base classes.
    QStringList names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        names << QString::fromLatin1(meta->method(i).name());
    return names;
}

// The array's length is deduced from the argument, so names can be added to the list without
// keeping a count.
template<std::size_t N>
QStringList listOf(const char* const (&names)[N])
{
    QStringList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}
} // namespace

TEST_F(FillingPageTest, TheMetaObjectHoldsItsMethodsByNameAndASlotInvokedByNameWrites)
{
    const QMetaObject* meta = page->metaObject();
    // Order counts as well as spelling: renaming, moving, adding or dropping a slot in the class
    // needs the same change in the list.
    EXPECT_EQ(ownMethodNames(meta), listOf(kFillingMethods));
    // The meta-object lists signals ahead of slots, so the one signal comes first and the loop
    // below can expect slots from there on.
    EXPECT_EQ(meta->method(meta->methodOffset()).methodType(), QMetaMethod::Signal);
    for (int i = meta->methodOffset() + 1; i < meta->methodCount(); ++i)
        EXPECT_EQ(meta->method(i).methodType(), QMetaMethod::Slot) << meta->method(i).name().constData();

    showPage();
    page->showCategory(EffectType::Snake);
    settle();
    const int sustain = fx().snake().sustain;
    // The group must not hold the target value already, or the last wait would pass without the
    // slot having written anything.
    ASSERT_NE(sustain, 1200);
    {
        // Shown without its change signal: only the slot can write it.
        QSignalBlocker quiet(page->snakeSustain);
        // Position 120 is 1200 ms. With the signals blocked, the editor and the group now differ.
        page->snakeSustain->setValue(120);
    }
    settle();
    // Confirms that the blocked change did not reach the group, so the write after the call by
    // name is the slot's own work.
    EXPECT_EQ(fx().snake().sustain, sustain);
    // The call returns false if no slot of that name exists without arguments. The slot takes its
    // value from the editor and not from the caller.
    ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "onSnakeSustainTimeValueChanged"));
    ASSERT_TRUE(spinUntil([&] { return fx().snake().sustain == 1200; }));
}

// Built, the page answers to the names its rows and its editors' kinds
// give, and to no other: those of controls it makes late included.
TEST_F(FillingPageTest, ItsControlsAnswerToTheNamesItsRowsGive)
{
    // The fixture's page goes first and the recording starts before the new one is built, so that
    // the names recorded are those of one page from its construction on.
    page.reset();
    RecordedOscCommands recorded;
    page = std::make_unique<OV_EffectGroup_Filling>();
    // The base is taken from the page's own constant, so the expected names and the recorded ones
    // start from the same prefix.
    const QString base = QString::fromLatin1(OV_EffectGroup_Filling::learnBase);
    expectRegisteredAsNamed(recorded, OV_EffectGroup_Filling::commandNames(base), base);
}
