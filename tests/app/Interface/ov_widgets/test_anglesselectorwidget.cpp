// The two-angle editor: the dial and the boxes follow each other, a typed
// angle is brought into -180..180 and reported once as an edit and once as
// a change; the silent setter is silent; the one-hand modes hide the second
// box; an unfocused box leaves the wheel to the panel.

#include "app/Interface/ov_widgets/anglesselectorwidget.h"
#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_directionselector.h"
#include "tests/app/Interface/ov_widgets/support_mousedrag.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

// Drives the editor with real key and mouse events and reads the result at both ends, from the
// widget's own angles and from the dial's. Shown puts a widget on screen for the tests that type,
// drag or ask what is visible; the others work on a widget that is never shown. Signal spies are
// attached before the step they watch and are not cleared within a test, so each count is a
// running total.
struct Shown
{
    Shown()
    {
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget, 30000));
    }
    AnglesSelectorWidget widget;
};

// Replaces the box's text as a user would: selecting everything first keeps the old number from
// mixing with the new one, and Return commits it. The box must contain a QLineEdit, since the
// pointer is used as found.
void type(OV2::LearnableSpinBox* box, const QString& text)
{
    QLineEdit* edit = box->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

TEST(AnglesSelectorWidget, ATypedAngleIsBroughtIntoRangeAndReportedOnce)
{
    Shown s;
    EXPECT_EQ(s.widget.angle1(), 0);
    EXPECT_EQ(s.widget.angle2(), 0);
    EXPECT_EQ(s.widget.dial()->angle1(), 0);
    QSignalSpy changed(&s.widget, &AnglesSelectorWidget::angle1Changed);
    QSignalSpy edited(&s.widget, &AnglesSelectorWidget::angle1Edited);
    // 270 lies outside the range, so one full turn is taken off: 270 - 360 = -90.
    type(s.widget.spinBox(1), QStringLiteral("270"));
    EXPECT_EQ(s.widget.angle1(), -90);
    EXPECT_EQ(s.widget.dial()->angle1(), -90);
    ASSERT_EQ(edited.count(), 1);
    // An edit carries the angle before it and the angle after it, here 0 and -90; a change carries
    // the new angle alone.
    EXPECT_EQ(edited[0][0].toInt(), 0);
    EXPECT_EQ(edited[0][1].toInt(), -90);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), -90);

    // 270 again is the angle already held: no change, no edit.
    type(s.widget.spinBox(1), QStringLiteral("270"));
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(changed.count(), 1);

    QSignalSpy edited2(&s.widget, &AnglesSelectorWidget::angle2Edited);
    type(s.widget.spinBox(2), QStringLiteral("45"));
    EXPECT_EQ(s.widget.dial()->angle2(), 45);
    ASSERT_EQ(edited2.count(), 1);
    EXPECT_EQ(edited2[0][1].toInt(), 45);
    // Still the single edit from the start of the test: editing the second angle is not reported
    // as an edit of the first.
    EXPECT_EQ(edited.count(), 1);
}

TEST(AnglesSelectorWidget, ADragOnTheDialSetsTheBoxAndIsOneEdit)
{
    Shown s;
    QSignalSpy changed(&s.widget, &AnglesSelectorWidget::angle1Changed);
    QSignalSpy edited(&s.widget, &AnglesSelectorWidget::angle1Edited);
    OV_Widget_directionSelector* dial = s.widget.dial();
    // Seen from (30, 30), the path runs from the right to straight above in two moves, a quarter
    // turn from 0 to 90.
    QTest::mousePress(dial, Qt::LeftButton, Qt::NoModifier, QPoint(52, 30));
    OV2::test::dragMove(dial, QPoint(45, 15));
    OV2::test::dragMove(dial, QPoint(30, 6));
    EXPECT_EQ(s.widget.angle1(), 90);
    // The angle follows the pointer during the drag, but the edit waits for the release, so the
    // whole gesture becomes one step from 0 to 90.
    EXPECT_EQ(edited.count(), 0);
    QTest::mouseRelease(dial, Qt::LeftButton, Qt::NoModifier, QPoint(30, 6));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 0);
    EXPECT_EQ(edited[0][1].toInt(), 90);
    // Changes are reported while dragging, unlike edits: press, two moves and release give two in
    // all, the last one at 90.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last()[0].toInt(), 90);
}

TEST(AnglesSelectorWidget, TheSilentSetterMovesTheDialAndSaysNothing)
{
    AnglesSelectorWidget widget;
    QSignalSpy changed(&widget, &AnglesSelectorWidget::angle1Changed);
    widget.setAngle1(90, false);
    EXPECT_EQ(widget.angle1(), 90);
    EXPECT_EQ(widget.dial()->angle1(), 90);
    EXPECT_EQ(changed.count(), 0);
    // Silence must end with the call. Signals left blocked would also swallow the change that the
    // next setter is asked to report.
    EXPECT_FALSE(widget.signalsBlocked());
    widget.setAngle1(45, true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 45);
    widget.setAngle2(-30);
    EXPECT_EQ(widget.dial()->angle2(), -30);
}

TEST(AnglesSelectorWidget, OneHandModesHideTheSecondBoxForGood)
{
    Shown s;
    QWidget* second = s.widget.findChild<QWidget*>(QStringLiteral("angle2Widget"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    s.widget.setMode(0);
    EXPECT_FALSE(second->isVisible());
    // Going on to another one-hand mode must not bring the box back.
    s.widget.setMode(2);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(s.widget.dial()->mode(), 2);
}

TEST(AnglesSelectorWidget, NamesAndTheWheel)
{
    AnglesSelectorWidget widget;
    // The given name is a prefix, joined to each box's own name with " / ". A null prefix adds no
    // separator, as the bare widget shows.
    widget.setLearnableNames(QStringLiteral("Filling / Gradient / Swing"), false);
    EXPECT_EQ(widget.spinBox(1)->command(), QStringLiteral("Filling / Gradient / Swing / Direction 1"));
    EXPECT_EQ(widget.spinBox(2)->command(), QStringLiteral("Filling / Gradient / Swing / Direction 2"));
    AnglesSelectorWidget bare;
    bare.setLearnableNames(QString(), false);
    EXPECT_EQ(bare.spinBox(1)->command(), QStringLiteral("Direction 1"));

    // An unfocused box refuses the wheel and leaves it unaccepted, for the panel.
    OV2::LearnableSpinBox* box = widget.spinBox(1);
    ASSERT_FALSE(box->hasFocus());
    const QPoint p = box->rect().center();
    // 120 is one notch of an ordinary wheel, enough to step a spin box that took the event.
    QWheelEvent wheel(p, box->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers at once and does not take ownership, so the event on the stack can be
    // asked afterwards whether it was accepted.
    QApplication::sendEvent(box, &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(widget.angle1(), 0);
    // StrongFocus takes focus by click and by Tab but, unlike WheelFocus, not by the wheel, so
    // scrolling over the box cannot focus it.
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);
}

TEST(AnglesSelectorWidget, GroupedSelectorsFollowSilently)
{
    AnglesSelectorWidget a;
    AnglesSelectorWidget b;
    // Declared after its members, the group is destroyed before them.
    OV2::ControlsGroup<AnglesSelectorWidget> group;
    group.addMember(&a);
    group.addMember(&b);
    QSignalSpy bChanged(&b, &AnglesSelectorWidget::angle1Changed);
    a.setAngle1(60);
    a.setAngle2(-20);
    EXPECT_EQ(b.angle1(), 60);
    EXPECT_EQ(b.angle2(), -20);
    EXPECT_EQ(b.dial()->angle1(), 60);
    EXPECT_EQ(bChanged.count(), 0);
}
