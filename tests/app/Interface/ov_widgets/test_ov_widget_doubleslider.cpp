// The two-handle range slider, dragged with the mouse in a shown window:
// which handle a press takes, that the handles never cross, what a drag
// reports, and what setters and ranges do to the values.

#include "app/Interface/ov_widgets/ov_widget_doubleslider.h"

#include "support/testsupport.h"
#include "app/Interface/ov_widgets/support_mousedrag.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace test_ov_widget_doubleslider {

// 214 px wide with margin 7: a groove of 200 px, 2 px per unit on 0..100.
struct Slider
{
    Slider()
    {
        slider.resize(214, 20);
        slider.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&slider, 30000));
    }
    QPoint at(float v) const { return QPoint(7 + int(v * 2.f), 10); }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&slider, Qt::LeftButton, {}, from);
        OV2::test::dragMove(&slider, (from + to) / 2);
        OV2::test::dragMove(&slider, to);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, to);
    }
    OV_Widget_DoubleSlider slider;
};

TEST(OV_Widget_DoubleSlider, ADragReportsOneEditAtItsEnd)
{
    Slider s;
    EXPECT_FLOAT_EQ(s.slider.getLeftValue(), 20.f);
    EXPECT_FLOAT_EQ(s.slider.getRightValue(), 80.f);
    QSignalSpy left(&s.slider, &OV_Widget_DoubleSlider::leftValue);
    QSignalSpy edited(&s.slider, &OV_Widget_DoubleSlider::leftValueEdited);
    QSignalSpy rightEdited(&s.slider, &OV_Widget_DoubleSlider::rightValueEdited);
    s.drag(s.at(20), s.at(35));
    EXPECT_FLOAT_EQ(s.slider.getLeftValue(), 35.f);
    EXPECT_EQ(left.count(), 2) << "one per move";
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FLOAT_EQ(edited[0][0].toFloat(), 20.f);
    EXPECT_FLOAT_EQ(edited[0][1].toFloat(), 35.f);
    EXPECT_EQ(rightEdited.count(), 0);

    // Back to where it began: values went out, no edit.
    QTest::mousePress(&s.slider, Qt::LeftButton, {}, s.at(35));
    OV2::test::dragMove(&s.slider, s.at(50));
    OV2::test::dragMove(&s.slider, s.at(35));
    QTest::mouseRelease(&s.slider, Qt::LeftButton, {}, s.at(35));
    EXPECT_EQ(edited.count(), 1);

    // A press away from both handles starts nothing.
    s.drag(s.at(55), s.at(60));
    EXPECT_FLOAT_EQ(s.slider.getLeftValue(), 35.f);
    EXPECT_FLOAT_EQ(s.slider.getRightValue(), 80.f);
}

TEST(OV_Widget_DoubleSlider, HandlesMeetButNeverCross)
{
    Slider s;
    s.drag(s.at(20), s.at(95));
    EXPECT_FLOAT_EQ(s.slider.getLeftValue(), 80.f) << "stopped at the right handle";
    EXPECT_EQ(s.slider.leftHandle(), s.slider.rightHandle());
    // Coincident handles: a press left of the centre pulls the left one,
    // at or right of it the right one.
    s.drag(s.at(80) - QPoint(2, 0), s.at(60));
    EXPECT_FLOAT_EQ(s.slider.getLeftValue(), 60.f);
    EXPECT_FLOAT_EQ(s.slider.getRightValue(), 80.f);
    s.slider.setLeftValue(50.f);
    s.slider.setRightValue(50.f);
    s.drag(s.at(50), s.at(70));
    EXPECT_FLOAT_EQ(s.slider.getRightValue(), 70.f);
    EXPECT_FLOAT_EQ(s.slider.getLeftValue(), 50.f);
    // A jump far beyond the groove's end is ignored.
    QTest::mousePress(&s.slider, Qt::LeftButton, {}, s.at(70));
    OV2::test::dragMove(&s.slider, QPoint(213 + 20, 10));
    QTest::mouseRelease(&s.slider, Qt::LeftButton, {}, QPoint(213 + 20, 10));
    EXPECT_FLOAT_EQ(s.slider.getRightValue(), 70.f);
}

TEST(OV_Widget_DoubleSlider, SettersStoreAsGivenAndOnlyTheRangeClamps)
{
    Slider s;
    QSignalSpy left(&s.slider, &OV_Widget_DoubleSlider::leftValue);
    QSignalSpy edited(&s.slider, &OV_Widget_DoubleSlider::leftValueEdited);
    s.slider.setLeftValue(33.4f);
    EXPECT_FLOAT_EQ(s.slider.getLeftValue(), 33.4f);
    EXPECT_EQ(s.slider.leftHandle().x(), s.at(33).x());
    s.slider.setLeftValue(150.f);
    EXPECT_FLOAT_EQ(s.slider.getLeftValue(), 150.f);
    s.slider.setLeftValue(150.f);
    EXPECT_EQ(left.count(), 3) << "emitted also when unchanged";
    s.slider.setRange(0.f, 10.f);
    EXPECT_FLOAT_EQ(s.slider.getLeftValue(), 10.f);
    EXPECT_FLOAT_EQ(s.slider.getRightValue(), 10.f);
    EXPECT_EQ(edited.count(), 0);
}

} // namespace test_ov_widget_doubleslider
