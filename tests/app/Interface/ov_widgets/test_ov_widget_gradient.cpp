// The gradient editor in a shown window: a new editor, the proportion
// slider's drag, the operator's picks of motion and blend mode, angles
// as turns both ways, colours reaching the dials, and the motion section
// of a radial gradient.

#include "app/Interface/ov_widgets/anglesselectorwidget.h"
#include "app/Interface/ov_widgets/gradientslider.h"
#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/Interface/ov_widgets/ov_widget_gradient.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"

#include "app/Interface/ov_widgets/support_listpick.h"
#include "app/Interface/ov_widgets/support_mousedrag.h"
#include "app/Interface/ov_widgets/support_scrollpanel.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace test_ov_widget_gradient {

using OV2::test::sliderHandleAt;
using OV2::test::spinUntil;

// Drives a gradient editor with simulated input and setter calls, and reads the result from signal
// spies and from the state of its parts. Two kinds of signal are told apart throughout: a change
// signal reports a new value, while an "Edited" signal marks one finished gesture by the operator
// and carries the old value, so setters must not raise it. The tests build a fresh window and
// editor, unfold a section by clicking its title bar before using what is inside, and spin the
// event loop where a result is delivered later.
struct Shown
{
    Shown()
    {
        window.setGeometry(100, 100, 300, 500);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addStretch();
        window.show();
        // Only EXPECT works here: gtest's ASSERT macros return from the function, which a
        // constructor does not allow. A failure is recorded and the test still runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        // Keyboard focus needs an active window; without this the typed angles would never reach
        // their box.
        window.activateWindow();
        EXPECT_TRUE(spinUntil([&] { return window.isActiveWindow(); }));
    }
    QWidget window;
    // The layout makes the editor a child of the window, and the window deletes it. It must not be
    // deleted by hand.
    OV_Widget_Gradient* editor = new OV_Widget_Gradient;
};

TEST(OV_Widget_Gradient, ANewEditor)
{
    Shown s;
    EXPECT_EQ(s.editor->motionModeBox()->currentText(), QStringLiteral("None"));
    EXPECT_EQ(s.editor->motionPages()->currentIndex(), 0);
    EXPECT_EQ(s.editor->blendModeBox()->currentText(), QStringLiteral("RGB"));
    EXPECT_EQ(s.editor->gradientSlider()->value(), 50);
    for (OV_Widget_SlidersMode* speed : {s.editor->rotateSpeed(), s.editor->swingSpeed(), s.editor->blinkSpeed()})
        EXPECT_FLOAT_EQ(speed->value(), 50.f);
    // isHidden() asks for the section's own state, so it tells folded from unfolded whatever the
    // state of its parents.
    EXPECT_TRUE(s.editor->colorSection()->isHidden());
    EXPECT_TRUE(s.editor->motionSection()->isHidden());
    // An editor that is not active gives no values at all; setActive(true) below turns the same
    // call into 21 numbers.
    EXPECT_TRUE(s.editor->values().empty());
    EXPECT_EQ(s.editor->editorName(), QStringLiteral("gradient"));
    EXPECT_EQ(s.editor->noneAngles()->spinBox(1)->command(),
              QStringLiteral("SelectedSeq / SelectedGroup / Filling / Gradient / None / Direction 1"));
    EXPECT_EQ(s.editor->swingAngles()->spinBox(2)->command(),
              QStringLiteral("SelectedSeq / SelectedGroup / Filling / Gradient / Swing / Direction 2"));

    s.editor->setActive(true);
    EXPECT_EQ(s.editor->values().size(), 8u + 2u + 5u + 3u + 3u);
}

TEST(OV_Widget_Gradient, ASliderDragIsOneEditAtTheRelease)
{
    Shown s;
    // The colours section starts folded, so the slider has to be unfolded before it can be
    // pressed.
    QTest::mouseClick(s.editor->colorsTitleBar(), Qt::LeftButton);
    ASSERT_FALSE(s.editor->colorSection()->isHidden());
    OV2::GradientSlider* slider = s.editor->gradientSlider();
    // The handle's position is worked out from the slider's geometry, so the layout must have
    // given it a real width first.
    ASSERT_TRUE(spinUntil([&] { return slider->isVisible() && slider->width() > 40; }));
    QSignalSpy changed(s.editor, &OV_Widget_Gradient::colorsGradientProportionChanged);
    QSignalSpy edited(s.editor, &OV_Widget_Gradient::colorsGradientProportionEdited);
    // The press has to land on the handle, which stands at the starting value of 50. Both moves
    // then belong to one drag.
    QTest::mousePress(slider, Qt::LeftButton, {}, sliderHandleAt(slider, 50));
    OV2::test::dragMove(slider, sliderHandleAt(slider, 60));
    OV2::test::dragMove(slider, sliderHandleAt(slider, 70));
    // No change has been delivered during the moves; the reports wait for the event loop. The
    // edit, by contrast, is there as soon as the release returns.
    EXPECT_EQ(changed.count(), 0) << "queued";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, sliderHandleAt(slider, 70));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FLOAT_EQ(edited[0][0].toFloat(), 50.f);
    // Pixels do not map exactly onto slider steps, hence the tolerance of 2. The old value is
    // exact because it was never read from a pixel.
    EXPECT_NEAR(edited[0][1].toFloat(), 70.f, 2.f);
    ASSERT_TRUE(spinUntil([&] { return changed.count() >= 2; }));
    EXPECT_FLOAT_EQ(changed.last()[0].toFloat(), float(slider->value()));

    // A press and release on the handle without a move leaves the value as it was, so the count of
    // edits stays at 1.
    const QPoint here = sliderHandleAt(slider, slider->value());
    QTest::mousePress(slider, Qt::LeftButton, {}, here);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, here);
    EXPECT_EQ(edited.count(), 1);
    s.editor->setColorsProportion(20);
    EXPECT_EQ(edited.count(), 1);
}

TEST(OV_Widget_Gradient, PicksOfMotionAndBlendMode)
{
    Shown s;
    QSignalSpy motion(s.editor, &OV_Widget_Gradient::motionModeChanged);
    QSignalSpy motionEdited(s.editor, &OV_Widget_Gradient::motionModeEdited);
    // Entry 2 is the swing: the pick gives one change, one edit from none to swing, and page 2 of
    // the stack.
    OV2::test::pickFromList(s.editor->motionModeBox(), 2);
    ASSERT_EQ(motion.count(), 1);
    EXPECT_EQ(motion[0][0].value<OV2::MotionMode>(), OV2::MotionSwing);
    ASSERT_EQ(motionEdited.count(), 1);
    EXPECT_EQ(motionEdited[0][0].value<OV2::MotionMode>(), OV2::MotionNone);
    EXPECT_EQ(motionEdited[0][1].value<OV2::MotionMode>(), OV2::MotionSwing);
    EXPECT_EQ(s.editor->motionPages()->currentIndex(), 2);
    // After a change by code, a pick of the entry shown changes nothing.
    s.editor->setMotionMode(3);
    // The setter counts as a change but not as an edit, so only the first spy grows.
    EXPECT_EQ(motion.count(), 2);
    OV2::test::pickFromList(s.editor->motionModeBox(), 3);
    EXPECT_EQ(motionEdited.count(), 1);

    // The blend mode list sits in the folded colours section.
    QTest::mouseClick(s.editor->colorsTitleBar(), Qt::LeftButton);
    QSignalSpy requested(s.editor, &OV_Widget_Gradient::gradientBlendModeRequested);
    QSignalSpy blendEdited(s.editor, &OV_Widget_Gradient::gradientBlendModeEdited);
    OV2::test::pickFromList(s.editor->blendModeBox(), 2);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].value<OV2::GradientBlendMode>(), OV2::BlendHSV);
    ASSERT_EQ(blendEdited.count(), 1);
    EXPECT_EQ(blendEdited[0][0].value<OV2::GradientBlendMode>(), OV2::BlendRGB);
    EXPECT_EQ(blendEdited[0][1].value<OV2::GradientBlendMode>(), OV2::BlendHSV);
    // Picking the entry already shown still sends a request, so requests go from 1 to 2, but with
    // no difference between old and new there is no second edit.
    OV2::test::pickFromList(s.editor->blendModeBox(), 2);
    EXPECT_EQ(requested.count(), 2);
    EXPECT_EQ(blendEdited.count(), 1);
    // The setter raises neither signal; a request comes from a pick only.
    s.editor->setBlendMode(1);
    EXPECT_EQ(requested.count(), 2);
    EXPECT_EQ(blendEdited.count(), 1);
}

TEST(OV_Widget_Gradient, AnglesTravelAsTurns)
{
    struct Case
    {
        int degrees;
        float turns;
    };
    // Negative degrees wrap into the turn: -90 is 270 of 360, so 0.75. A full 360 stays 1 and is
    // not folded to 0.
    for (const Case& c : {Case {-90, 0.75f}, Case {180, 0.5f}, Case {360, 1.f}, Case {0, 0.f}, Case {90, 0.25f}})
        EXPECT_FLOAT_EQ(OV_Widget_Gradient::turnsFromDegrees(c.degrees), c.turns) << c.degrees;

    Shown s;
    QTest::mouseClick(s.editor->motionTitleBar(), Qt::LeftButton);
    ASSERT_FALSE(s.editor->motionSection()->isHidden());
    QSignalSpy none(s.editor, &OV_Widget_Gradient::noneAngleValueChanged);
    QSignalSpy edited(s.editor, &OV_Widget_Gradient::anglesEdited);
    OV2::LearnableSpinBox* box = s.editor->noneAngles()->spinBox(1);
    box->setFocus();
    ASSERT_TRUE(spinUntil([&] { return box->hasFocus(); }));
    // With the old text selected, the typed characters replace it instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("-90"));
    QTest::keyClick(box, Qt::Key_Return);
    // The number of change reports is left open, since typing may report on the way; only the last
    // one has to be -90 degrees as 0.75 turns. The edit must come exactly once.
    ASSERT_GE(none.count(), 1);
    EXPECT_FLOAT_EQ(none.last()[0].toFloat(), 0.75f);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FLOAT_EQ(edited[0][0].toFloat(), 0.f);
    EXPECT_FLOAT_EQ(edited[0][1].toFloat(), 0.75f);
    EXPECT_FLOAT_EQ(edited[0][2].toFloat(), 0.25f) << "the swing's angle 2";

    // The way back gives signed degrees: 0.75 turns are 270 and show as -90, while 0.5 shows as
    // 180 and not as -180.
    s.editor->setNoneAngle(0.75f);
    EXPECT_EQ(s.editor->noneAngles()->angle1(), -90);
    s.editor->setNoneAngle(0.5f);
    EXPECT_EQ(s.editor->noneAngles()->angle1(), 180);

    QSignalSpy range(s.editor, &OV_Widget_Gradient::minMaxAnglesChanged);
    // The range is reported with its maximum above its minimum. -60 degrees are 300 / 360 =
    // 0.8333; 30 degrees are 0.0833, which lies below that, so a whole turn is added and gives
    // 1.0833.
    s.editor->swingAngles()->setAngle1(-60);
    s.editor->swingAngles()->setAngle2(30);
    ASSERT_GE(range.count(), 1);
    EXPECT_NEAR(range.last()[0].toFloat(), 0.8333f, 1e-4);
    EXPECT_NEAR(range.last()[1].toFloat(), 1.0833f, 1e-4);
    EXPECT_EQ(s.editor->blinkAngles()->angle1(), -60) << "the angles group";
    EXPECT_EQ(s.editor->blinkAngles()->angle2(), 30);

    const float minimum = range.last()[0].toFloat();
    const float maximum = range.last()[1].toFloat();
    // Moves the angles away first, so that setting the reported range again is a real change. The
    // spies are made after this step and count only the next one.
    s.editor->setMinMaxAngles(0.f, 0.25f);
    QSignalSpy swing1(s.editor->swingAngles(), &AnglesSelectorWidget::angle1Changed);
    QSignalSpy blink2(s.editor->blinkAngles(), &AnglesSelectorWidget::angle2Changed);
    s.editor->setMinMaxAngles(minimum, maximum);
    EXPECT_EQ(s.editor->swingAngles()->angle1(), -60);
    EXPECT_EQ(s.editor->swingAngles()->angle2(), 30);
    EXPECT_EQ(s.editor->blinkAngles()->angle1(), -60);
    EXPECT_EQ(s.editor->blinkAngles()->angle2(), 30);
    // Restoring the range moves the angles on both pages without these angle signals, so a range
    // set by code does not echo back from them.
    EXPECT_EQ(swing1.count() + blink2.count(), 0);
}

TEST(OV_Widget_Gradient, GroupedSpeedsAndPhasesAreOne)
{
    Shown s;
    QSignalSpy speed(s.editor, &OV_Widget_Gradient::speedValueChanged);
    // One call reaches the swing's and the blink's speed alike, and the value is reported as a
    // whole number.
    s.editor->setSpeedValue(30);
    EXPECT_FLOAT_EQ(s.editor->swingSpeed()->value(), 30.f);
    EXPECT_FLOAT_EQ(s.editor->blinkSpeed()->value(), 30.f);
    ASSERT_GE(speed.count(), 1);
    EXPECT_EQ(speed.last()[0].toInt(), 30);
    QSignalSpy phase(s.editor, &OV_Widget_Gradient::phaseValueChanged);
    s.editor->setPhaseValue(25);
    EXPECT_EQ(s.editor->nonePhase()->sliderPositionFromSpinBox(), 25);
    EXPECT_EQ(s.editor->blinkPhase()->sliderPositionFromSpinBox(), 25);
    ASSERT_GE(phase.count(), 1);
    EXPECT_EQ(phase.last()[0].toInt(), 25);
}

TEST(OV_Widget_Gradient, ColoursReachTheDialsAndTheSlider)
{
    Shown s;
    QSignalSpy left(s.editor, &OV_Widget_Gradient::leftColorChanged);
    // The slider paints the colours through its style sheet, so the text from before is kept to
    // show that the setter rewrote it.
    const QString before = s.editor->gradientSlider()->styleSheet();
    s.editor->setLeftColor(QColor(10, 20, 30));
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left[0][0].value<QColor>(), QColor(10, 20, 30));
    EXPECT_NE(s.editor->gradientSlider()->styleSheet(), before);
    EXPECT_TRUE(s.editor->gradientSlider()->styleSheet().contains(QStringLiteral("rgba(10, 20, 30, 255)")));
    s.editor->setActive(true);
    const std::list<int> values = s.editor->values();
    // The list opens with the left colour as red, green, blue and alpha; the 255 is QColor's
    // default alpha. values() is empty before setActive(true).
    EXPECT_EQ(std::vector<int>(values.begin(), std::next(values.begin(), 4)), (std::vector<int> {10, 20, 30, 255}));
}

TEST(OV_Widget_Gradient, ARadialGradientHidesTheMotion)
{
    Shown s;
    QTest::mouseClick(s.editor->motionTitleBar(), Qt::LeftButton);
    ASSERT_FALSE(s.editor->motionSection()->isHidden());
    s.editor->setGradientMode(1);
    EXPECT_TRUE(s.editor->motionTitle()->isHidden());
    EXPECT_TRUE(s.editor->motionSection()->isHidden());
    // Back in mode 0 the section returns unfolded, as the click had left it: hiding it for mode 1
    // does not lose the fold state, and the arrow still matches.
    s.editor->setGradientMode(0);
    EXPECT_FALSE(s.editor->motionTitle()->isHidden());
    EXPECT_FALSE(s.editor->motionSection()->isHidden());
    EXPECT_TRUE(s.editor->motionTitleBar()->iconFrame()->styleSheet().contains(QStringLiteral("arrow90_32x32")));
}

TEST(OV_Widget_Gradient, TheWheelOverTheUnfocusedMotionListScrollsThePanel)
{
    auto* editor = new OV_Widget_Gradient;
    OV2::test::ScrollPanel scroll(editor);
    ASSERT_TRUE(scroll.exposed);
    QScrollArea& panel = scroll.panel;
    // Focus goes to the panel so that the motion list is surely without it, which is the case
    // under test.
    panel.setFocus();
    QScrollBar* bar = scroll.bar();
    // Starting at the top, a value above 0 proves that the wheel scrolled the panel.
    bar->setValue(0);
    if (!OV2::test::realWheelDown(editor->motionModeBox()))
        GTEST_SKIP() << "needs an X server and xdotool";
    EXPECT_TRUE(spinUntil([&] { return bar->value() > 0; }));
    // The wheel must not also step the list to another motion mode.
    EXPECT_EQ(editor->motionModeBox()->currentIndex(), 0);
}

} // namespace test_ov_widget_gradient
