// The angle dial: the pointer's direction to the nearest degree, one wrap
// of 360; a click in the one-hand mode points hand 1; a drag of either dot
// turns its hand, one edit per press-drag-release that changed the angle;
// the modes limit what can be grabbed; the sector fills from angle 1
// counter-clockwise to angle 2.

#include "app/Interface/ov_widgets/ov_widget_directionselector.h"
#include "tests/app/Interface/ov_widgets/support_mousedrag.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

// Drives the dial with simulated presses, moves and releases and compares its angles, hand
// positions, signals and painted pixels. Dial shows a widget of 60 by 60 px, so its centre is (30,
// 30), and a hand reaches 22.5 px from there. Angle 0 points right and 90 up, although y grows
// downwards on screen. The press points follow from this: a hand at 0 has its dots near (52, 30)
// and (8, 30). Changed signals are counted for every new angle, edited signals only for finished
// mouse gestures.
struct Dial
{
    Dial()
    {
        dial.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dial, 30000));
    }
    OV_Widget_directionSelector dial;
};

// Moves in two steps, first to the midpoint, so the widget sees a path and not one jump: from (52,
// 30) to (30, 6) it passes (41, 18). The release is at the target, where the last move already
// ended.
void drag(QWidget* w, QPoint from, QPoint to)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint mid = (from + to) / 2;
    OV2::test::dragMove(w, mid);
    OV2::test::dragMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace

TEST(OV_Widget_directionSelector, PointersAndWrapsGiveWholeDegrees)
{
    const QPointF centre(30, 30);
    const struct
    {
        // The last two pointers lie one pixel either side of the line to the left, where the sign
        // flips: (10, 29) is 20 left and 1 up, about 177.1 degrees, so 177; (10, 31) gives -177.
        QPointF pointer;
        int angle;
    } pointers[] = {{{50, 30}, 0},  {{30, 10}, 90},   {{30, 50}, -90}, {{40, 20}, 45},
                    {{40, 40}, -45}, {{20, 20}, 135}, {{10, 29}, 177}, {{10, 31}, -177}};
    for (const auto& p : pointers)
        EXPECT_EQ(OV_Widget_directionSelector::angleTowards(centre, p.pointer), p.angle)
            << p.pointer.x() << "," << p.pointer.y();
    // A pointer on the centre has no angle, and the empty optional keeps that apart from a real 0.
    EXPECT_EQ(OV_Widget_directionSelector::angleTowards(centre, centre), std::nullopt);
    // At most one turn is added or taken off, so 600 becomes 240 and not -120. Both 180 and -180
    // stay as they are.
    const std::pair<int, int> wraps[] = {{270, -90}, {360, 0}, {-360, 0}, {600, 240}, {180, 180}, {-180, -180}};
    for (const auto& [given, wrapped] : wraps)
        EXPECT_EQ(OV_Widget_directionSelector::wrap(given), wrapped) << given;
}

TEST(OV_Widget_directionSelector, SettersReportEachChangeOnceAndMoveTheHand)
{
    Dial d;
    EXPECT_EQ(d.dial.size(), QSize(60, 60));
    // 30 + 22.5 = 52.5: the hand points right at angle 0.
    EXPECT_NEAR(d.dial.handEnd(1).x(), 52.5, 0.01);
    EXPECT_NEAR(d.dial.handEnd(1).y(), 30, 0.01);
    QSignalSpy changed(&d.dial, &OV_Widget_directionSelector::angle1Changed);
    QSignalSpy edited(&d.dial, &OV_Widget_directionSelector::angle1Edited);
    d.dial.setAngle1(270);
    EXPECT_EQ(d.dial.angle1(), -90);
    // At -90 the hand points down, so its end is at 30 + 22.5 and its opposite dot at 30 - 22.5.
    EXPECT_NEAR(d.dial.handEnd(1).y(), 52.5, 0.01);
    EXPECT_NEAR(d.dial.handOpposite(1).y(), 7.5, 0.01);
    // 270 was stored as -90, so this sets the same angle and must not be reported again.
    d.dial.setAngle1(-90);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), -90);
    d.dial.setAngle1(180);
    EXPECT_EQ(d.dial.angle1(), 180);

    QSignalSpy changed2(&d.dial, &OV_Widget_directionSelector::angle2Changed);
    d.dial.setAngles(30, 60);
    // Drops what the earlier setters reported, so that only the change made by reset() is counted
    // below.
    changed.clear();
    d.dial.reset();
    EXPECT_EQ(d.dial.angle1(), 0);
    EXPECT_EQ(d.dial.angle2(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 0);
    EXPECT_EQ(changed2.last()[0].toInt(), 0);
    EXPECT_NEAR(d.dial.handEnd(2).x(), 52.5, 0.01);
    EXPECT_EQ(edited.count(), 0);
}

TEST(OV_Widget_directionSelector, AClickPointsHandOneOnlyInTheOneHandMode)
{
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        // A fresh dial for each mode, so hand 1 starts at 0 every time.
        Dial d;
        d.dial.setMode(mode);
        QSignalSpy changed(&d.dial, &OV_Widget_directionSelector::angle1Changed);
        QSignalSpy edited(&d.dial, &OV_Widget_directionSelector::angle1Edited);
        // Straight above the centre and far from both dots of hand 1, so this is a click on the
        // dial and not a grab.
        QTest::mouseClick(&d.dial, Qt::LeftButton, Qt::NoModifier, QPoint(30, 12));
        if (mode == 0) {
            EXPECT_EQ(d.dial.angle1(), 90);
            ASSERT_EQ(changed.count(), 1);
            ASSERT_EQ(edited.count(), 1);
            EXPECT_EQ(edited[0][0].toInt(), 0);
            EXPECT_EQ(edited[0][1].toInt(), 90);
            // A click on the centre has no direction.
            QTest::mouseClick(&d.dial, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
            EXPECT_EQ(d.dial.angle1(), 90);
            EXPECT_EQ(edited.count(), 1);
        } else {
            EXPECT_EQ(d.dial.angle1(), 0);
            EXPECT_EQ(changed.count(), 0);
            EXPECT_EQ(edited.count(), 0);
        }
    }
}

TEST(OV_Widget_directionSelector, DraggingADotTurnsItsHandWithOneEdit)
{
    Dial d;
    QSignalSpy changed(&d.dial, &OV_Widget_directionSelector::angle1Changed);
    QSignalSpy edited(&d.dial, &OV_Widget_directionSelector::angle1Edited);
    drag(&d.dial, QPoint(52, 30), QPoint(30, 6));
    EXPECT_EQ(d.dial.angle1(), 90);
    EXPECT_GE(changed.count(), 1);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 0);
    EXPECT_EQ(edited[0][1].toInt(), 90);

    // A drag that comes back where it began is no edit.
    const int changes = changed.count();
    // Hand 1 now points up with its dot at (30, 7.5), so the press goes there.
    QTest::mousePress(&d.dial, Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
    OV2::test::dragMove(&d.dial, QPoint(52, 30));
    OV2::test::dragMove(&d.dial, QPoint(30, 8));
    QTest::mouseRelease(&d.dial, Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
    EXPECT_EQ(d.dial.angle1(), 90);
    // One change for each move, 90 to 0 and back to 90. The release compares with the angle at the
    // press, finds it equal and reports no edit.
    EXPECT_EQ(changed.count(), changes + 2);
    EXPECT_EQ(edited.count(), 1);

    // The opposite dot (now at the bottom) dragged to the right points the
    // hand's end to the left.
    drag(&d.dial, QPoint(30, 52), QPoint(55, 30));
    // The dragged dot now lies at 0 degrees, and the hand is always half a turn from it, hence
    // 180.
    EXPECT_EQ(d.dial.angle1(), 180);
    EXPECT_NEAR(d.dial.handEnd(1).x(), 7.5, 0.01);
    ASSERT_EQ(edited.count(), 2);
    EXPECT_EQ(edited[1][0].toInt(), 90);
    EXPECT_EQ(edited[1][1].toInt(), 180);
}

TEST(OV_Widget_directionSelector, TheModesLimitWhatCanBeGrabbed)
{
    // No hand: nothing to grab.
    Dial none;
    none.dial.setMode(1);
    QSignalSpy noneChanged(&none.dial, &OV_Widget_directionSelector::angle1Changed);
    drag(&none.dial, QPoint(52, 30), QPoint(30, 6));
    EXPECT_EQ(none.dial.angle1(), 0);
    EXPECT_EQ(noneChanged.count(), 0);

    // One hand: hand 2's dot, where it would be, is not grabbed.
    Dial one;
    one.dial.setAngle2(90);
    QSignalSpy oneChanged2(&one.dial, &OV_Widget_directionSelector::angle2Changed);
    // The press is where hand 2's dot would be. In this mode a press may turn hand 1, so only hand
    // 2 is checked.
    drag(&one.dial, QPoint(30, 8), QPoint(8, 30));
    EXPECT_EQ(one.dial.angle2(), 90);
    EXPECT_EQ(oneChanged2.count(), 0);

    // Two hands: hand 2 turns, hand 1 stays.
    Dial two;
    two.dial.setMode(3);
    two.dial.setAngle2(90);
    QSignalSpy edited2(&two.dial, &OV_Widget_directionSelector::angle2Edited);
    QSignalSpy edited1(&two.dial, &OV_Widget_directionSelector::angle1Edited);
    // Hand 1 lies flat at 0, so the press at the top can only meet hand 2's dot.
    drag(&two.dial, QPoint(30, 8), QPoint(30, 55));
    EXPECT_EQ(two.dial.angle2(), -90);
    EXPECT_EQ(two.dial.angle1(), 0);
    ASSERT_EQ(edited2.count(), 1);
    EXPECT_EQ(edited2[0][0].toInt(), 90);
    EXPECT_EQ(edited2[0][1].toInt(), -90);
    EXPECT_EQ(edited1.count(), 0);
}

TEST(OV_Widget_directionSelector, TheSectorRunsCounterClockwiseFromAngleOneToAngleTwo)
{
    Dial d;
    d.dial.setMode(2);
    const QColor sector(QStringLiteral("#474747"));
    const QColor disc(QStringLiteral("#282828"));
    d.dial.setAngles(0, 90);
    QImage image = d.dial.grab().toImage();
    // The samples lie 8 px from the centre along each axis, one to a quarter, clear of the hands
    // and of the sector's edges, so exact colours can be compared. This one is at 45 degrees,
    // inside 0 to 90.
    EXPECT_EQ(image.pixelColor(38, 22), sector);
    EXPECT_EQ(image.pixelColor(22, 22), disc);
    EXPECT_EQ(image.pixelColor(22, 38), disc);
    // The same angles swapped cover the other 270 degrees: three quarters are filled and the upper
    // right one is not.
    d.dial.setAngles(90, 0);
    image = d.dial.grab().toImage();
    EXPECT_EQ(image.pixelColor(38, 22), disc);
    EXPECT_EQ(image.pixelColor(22, 22), sector);
    EXPECT_EQ(image.pixelColor(22, 38), sector);
    EXPECT_EQ(image.pixelColor(38, 38), sector);
}
