/*
 * Checks the drawing helpers at two levels. dashSegments and cubicSamples are plain geometry,
 * compared number by number. vgCubicTo and vgHandle draw through a VgContext, which works on a
 * QPainter between beginFrame and endFrame; the handles are then judged by the pixels left in the
 * QImage.
 */
#include "app/Canevas/vgdrawing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace OV2;

namespace {
// Keeps the x ends alone, which is enough for horizontal segments and lets two dash lists be
// compared in one expectation.
std::vector<std::pair<double, double>> xs(const std::vector<QLineF>& lines)
{
    std::vector<std::pair<double, double>> out;
    for (const QLineF& l : lines)
        out.emplace_back(l.x1(), l.x2());
    return out;
}
} // namespace

TEST(VectorDrawing, DashedLineStartsWithADashAtTheOffsetAndRepeats)
{
    const auto pieces = dashSegments(0, 0, 30, 0, {3, 6}, 6);
    // The period is 3 + 6 = 9, so dashes start at 6, 15 and 24; the next would start at 33, past
    // the end at 30.
    const std::vector<std::pair<double, double>> expected {{6, 9}, {15, 18}, {24, 27}};
    ASSERT_EQ(pieces.size(), expected.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_NEAR(pieces[i].x1(), expected[i].first, 1e-4);
        EXPECT_NEAR(pieces[i].x2(), expected[i].second, 1e-4);
    }
}

TEST(VectorDrawing, DashedLineEdgeCases)
{
    // An offset past the end draws nothing; one length draws it solid;
    // negative lengths count as positive; a zero-length segment draws nothing.
    EXPECT_TRUE(dashSegments(0, 0, 30, 0, {3, 6}, 30).empty());
    EXPECT_TRUE(dashSegments(0, 0, 30, 0, {3, 6}, 45).empty());
    const auto solid = dashSegments(0, 0, 30, 0, {3}, 6);
    ASSERT_EQ(solid.size(), 1u);
    EXPECT_EQ(solid[0], QLineF(0, 0, 30, 0));
    EXPECT_EQ(xs(dashSegments(0, 0, 30, 0, {-3, -6}, 6)), xs(dashSegments(0, 0, 30, 0, {3, 6}, 6)));
    EXPECT_TRUE(dashSegments(5, 5, 5, 5, {3, 6}, 0).empty());
    // A last dash cut by the end of the segment.
    const auto cut = dashSegments(0, 0, 10, 0, {4, 2}, 0);
    // The period is 4 + 2 = 6, so the second dash starts at 6 and reaches 10, where the segment
    // ends.
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_NEAR(cut[1].x1(), 6.0, 1e-4);
    EXPECT_NEAR(cut[1].x2(), 10.0, 1e-4);
}

TEST(VectorDrawing, CubicSamplingHas32PointsWithoutTheEnd)
{
    const QPointF p0(0, 0), p1(0, 10), p2(10, 10), p3(10, 0);
    const auto s = cubicSamples(p0, p1, p2, p3);
    EXPECT_EQ(s[0], p0);
    // t = 1/2 of this symmetric curve.
    EXPECT_NEAR(s[16].x(), 5.0, 1e-9);
    // At t = 1/2 the four points weigh 1/8, 3/8, 3/8 and 1/8, so y is 3/8 * 10 + 3/8 * 10 = 7.5.
    EXPECT_NEAR(s[16].y(), 7.5, 1e-9);
    EXPECT_LT(s[31].x(), 10.0);
    const auto same = cubicSamples(QPointF(3, 4), QPointF(3, 4), QPointF(3, 4), QPointF(3, 4));
    for (const QPointF& p : same)
        EXPECT_EQ(p, QPointF(3, 4));

    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    VgContext vg;
    vg.beginFrame(&painter);
    vg.beginPath();
    vg.moveTo(-5, -5);
    vgCubicTo(vg, p0, p1, p2, p3);
    // The moveTo is one element and the curve adds 32. A cubic added to a QPainterPath directly
    // would add three.
    EXPECT_EQ(vg.path().elementCount(), 33);
}

TEST(VectorDrawing, HandlesFillTheirSquareOrDisc)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    VgContext vg;
    vg.beginFrame(&painter);
    vgHandle(vg, 10, 10, 10, Qt::red, HandleShape::Square);
    vgHandle(vg, 30, 30, 10, Qt::green, HandleShape::Circle);
    // Any other shape fills nothing.
    vgHandle(vg, 30, 10, 10, Qt::blue, static_cast<HandleShape>(7));
    vg.endFrame();
    painter.end();
    // The square reaches its corners; the disc does not.
    EXPECT_EQ(image.pixelColor(6, 6), QColor(Qt::red));
    // The size is the full side: a square of 10 around 10 spans 5 to 15, which leaves 16 outside.
    EXPECT_EQ(image.pixelColor(16, 16), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::green));
    // This pixel's centre lies about 6.4 from (30, 30), beyond the disc's radius of 5.
    EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::black));
}

TEST(VectorDrawing, SaveAndRestoreKeepTheStrokeState)
{
    // No frame is begun: the stroke state is set, saved and restored without a painter.
    VgContext vg;
    vg.strokeColor(Qt::red);
    vg.strokeWidth(3);
    vg.save();
    vg.strokeColor(Qt::blue);
    vg.strokeWidth(7);
    vg.restore();
    EXPECT_EQ(vg.currentStrokeColor(), QColor(Qt::red));
    EXPECT_EQ(vg.currentStrokeWidth(), 3.0f);
    // A restore without a save changes nothing.
    vg.restore();
    EXPECT_EQ(vg.currentStrokeColor(), QColor(Qt::red));
}
