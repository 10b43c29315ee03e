// The point pad: the corners give the range's corners, a drag past the
// edge keeps the dot on the edge, moves without a button do nothing, a new
// range keeps the dot and reports the new point, a point outside the range
// keeps its value with its dot on the edge; one edit per gesture.

#include "app/Interface/ov_widgets/ov_widget_pointselector.h"
#include "tests/app/Interface/ov_widgets/support_mousedrag.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

struct Pad
{
    Pad()
    {
        pad.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&pad, 30000));
    }
    OV_Widget_PointSelector pad;
};

} // namespace

TEST(OV_Widget_PointSelector, PressesGiveTheValuesOfTheirPlace)
{
    Pad p;
    EXPECT_EQ(p.pad.size(), QSize(128, 72));
    EXPECT_EQ(p.pad.selectedPixel(), QPointF(64, 36));
    QSignalSpy changed(&p.pad, &OV_Widget_PointSelector::ptSelectChanged);
    const struct
    {
        QPoint at;    // (0, 0) would be the centre for QTest
        OV2::Coordinates point;
    } cases[] = {{{-5, -5}, {-1, 1}}, {{128, 72}, {1, -1}}, {{32, 18}, {-0.5f, 0.5f}}, {{96, 54}, {0.5f, -0.5f}}};
    for (const auto& c : cases) {
        QTest::mousePress(&p.pad, Qt::LeftButton, Qt::NoModifier, c.at);
        QTest::mouseRelease(&p.pad, Qt::LeftButton, Qt::NoModifier, c.at);
        EXPECT_FLOAT_EQ(p.pad.point().x, c.point.x) << c.at.x();
        EXPECT_FLOAT_EQ(p.pad.point().y, c.point.y) << c.at.y();
    }
    ASSERT_EQ(changed.count(), 4);
    EXPECT_EQ(changed.last()[0].value<OV2::Coordinates*>()->x, 0.5f);

    // The same place again is no change.
    QTest::mouseClick(&p.pad, Qt::LeftButton, Qt::NoModifier, QPoint(96, 54));
    EXPECT_EQ(changed.count(), 4);
}

TEST(OV_Widget_PointSelector, ADragKeepsTheDotOnThePad)
{
    Pad p;
    QSignalSpy changed(&p.pad, &OV_Widget_PointSelector::ptSelectChanged);
    QTest::mousePress(&p.pad, Qt::LeftButton, Qt::NoModifier, QPoint(96, 36));
    OV2::test::dragMove(&p.pad, QPoint(200, 36));
    EXPECT_EQ(p.pad.selectedPixel(), QPointF(128, 36));
    EXPECT_FLOAT_EQ(p.pad.point().x, 1.0f);
    OV2::test::dragMove(&p.pad, QPoint(200, -50));
    EXPECT_EQ(p.pad.selectedPixel(), QPointF(128, 0));
    EXPECT_FLOAT_EQ(p.pad.point().y, 1.0f);
    EXPECT_EQ(changed.count(), 3);
    QTest::mouseRelease(&p.pad, Qt::LeftButton, Qt::NoModifier, QPoint(200, -50));
    EXPECT_EQ(changed.count(), 3) << "the release moves nothing";

    // Without a pressed button a move changes nothing.
    QMouseEvent hover(QEvent::MouseMove, QPointF(10, 10), p.pad.mapToGlobal(QPoint(10, 10)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&p.pad, &hover);
    EXPECT_EQ(p.pad.selectedPixel(), QPointF(128, 0));
    EXPECT_EQ(changed.count(), 3);
}

TEST(OV_Widget_PointSelector, RangesAndPointsByCode)
{
    OV_Widget_PointSelector pad;
    QSignalSpy changed(&pad, &OV_Widget_PointSelector::ptSelectChanged);
    pad.setRange({0, 0}, {10, 100});
    EXPECT_EQ(pad.selectedPixel(), QPointF(64, 36));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(pad.point(), OV2::Coordinates(5, 50));
    pad.setPoint({2.5f, 75});
    EXPECT_EQ(pad.selectedPixel(), QPointF(32, 18));
    EXPECT_EQ(changed.count(), 1);

    // Outside the range: the value stays, the dot sits on the edge.
    pad.setPoint({20, -10});
    EXPECT_EQ(pad.point(), OV2::Coordinates(20, -10));
    EXPECT_EQ(pad.selectedPixel(), QPointF(128, 72));

    // A range without width keeps the dot where it is.
    pad.setPoint({5, 50});
    pad.setRange({3, 0}, {3, 100});
    EXPECT_EQ(pad.selectedPixel(), QPointF(64, 36));
    EXPECT_EQ(pad.point(), OV2::Coordinates(3, 50));
    pad.setPoint({7, 10});
    EXPECT_EQ(pad.selectedPixel(), QPointF(64, 36));
}
