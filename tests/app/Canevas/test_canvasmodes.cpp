/*
 * Switches a canvas widget between its interaction modes and checks what each switch leaves
 * behind: the mode flags, the list of help texts and the application's stack of override cursors.
 * A mode that ends another must also take away that mode's text and cursor, which is why the tests
 * count cursors after a switch. Further tests cover the shift constraint, the magnet edges and the
 * free functions that snap a point to a rectangle. The snapping tests need no canvas; the others
 * share a fixture that sizes one to 1080 by 720.
 */
#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_displayinfomode.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>

#include <cmath>

namespace {
// Override cursors belong to the application and not to the canvas, so one left by a test would be
// counted in the next; TearDown empties the stack for that reason.
struct ModesFixture : ::testing::Test
{
    OV_CanvasDrawWidget canvas;
    // The resize is invoked by name and its result is not checked: if the name or the two int
    // arguments no longer match, the canvas just keeps its former size.
    void SetUp() override { QMetaObject::invokeMethod(&canvas, "onResizedImpl", Q_ARG(int, 1080), Q_ARG(int, 720)); }
    void TearDown() override
    {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    int cursorDepth()
    {
        // Pops every override to count them, then pushes them back.
        std::vector<QCursor> stack;
        while (const QCursor* c = QGuiApplication::overrideCursor()) {
            // Copied before the pop, as the pointer refers to the entry being removed.
            stack.push_back(*c);
            QGuiApplication::restoreOverrideCursor();
        }
        // The last cursor popped was at the bottom, so pushing in reverse rebuilds the same order.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            QGuiApplication::setOverrideCursor(*it);
        return int(stack.size());
    }
};
} // namespace

TEST_F(ModesFixture, HelpTextsShowTheNewestAndHideWhenNoneIsLeft)
{
    canvas.setModePointToPoint(true);
    EXPECT_EQ(canvas.infoBanner()->text(), OV_CanvasDrawWidget::pointToPointHelpText);
    EXPECT_FALSE(canvas.infoBanner()->isHidden());
    canvas.addHelpText(OV_CanvasDrawWidget::constraintHelpText);
    EXPECT_EQ(canvas.infoBanner()->text(), QStringLiteral("Constraint is ON. Release shift to exit."));
    canvas.removeHelpText(OV_CanvasDrawWidget::constraintHelpText);
    EXPECT_EQ(canvas.infoBanner()->text(), OV_CanvasDrawWidget::pointToPointHelpText);
    canvas.setModePointToPoint(false);
    EXPECT_TRUE(canvas.infoBanner()->isHidden());
    EXPECT_TRUE(canvas.helpTexts().isEmpty());
}

TEST_F(ModesFixture, EditEndsPointToPointWithOneTextAndItsCursorGone)
{
    QSignalSpy p2p(&canvas, &OV_CanvasDrawWidget::pointToPointStateChanged);
    canvas.setModePointToPoint(true);
    EXPECT_EQ(cursorDepth(), 1);
    canvas.setModeEdit(true);
    EXPECT_FALSE(canvas.isPointToPointMode());
    EXPECT_TRUE(canvas.isEditMode());
    EXPECT_EQ(cursorDepth(), 0);
    ASSERT_EQ(canvas.helpTexts().size(), 1);
    EXPECT_EQ(canvas.helpTexts().front(),
              QStringLiteral("Select a face and click on the middle of a path to insert a new point."));
    // Two signals: true on entry, then false although nobody called setModePointToPoint(false), so
    // listeners also learn of an end caused by another mode.
    ASSERT_EQ(p2p.count(), 2);
    EXPECT_FALSE(p2p.at(1).at(0).toBool());
    // And back: point-to-point ends edit mode.
    canvas.setModePointToPoint(true);
    EXPECT_FALSE(canvas.isEditMode());
    canvas.setModePointToPoint(false);
}

TEST_F(ModesFixture, ModeTableCursorsAndSignals)
{
    QSignalSpy rotation(&canvas, &OV_CanvasDrawWidget::rotationStateChanged);
    canvas.setModeRotation(true);
    canvas.setModeRotation(true);
    EXPECT_EQ(rotation.count(), 1);
    EXPECT_EQ(cursorDepth(), 1);
    // Scale ends rotation, keeping one cursor.
    canvas.setModeScale(true);
    EXPECT_FALSE(canvas.isRotationMode());
    EXPECT_EQ(cursorDepth(), 1);
    // Warping keeps scale mode and its cursor.
    canvas.setModeWarping(OV2::MappingGeoObjectID(7), true);
    // The order of entry matters: warping entered during scale leaves scale on, whereas scale
    // entered during warping ends it, as TransformModesLeaveEveryOtherMode checks.
    EXPECT_TRUE(canvas.isScaleMode());
    EXPECT_TRUE(canvas.isWarpedShape(OV2::MappingGeoObjectID(7)));
    EXPECT_EQ(canvas.helpTexts().back(), QStringLiteral("Click on \"Exit mode\" or press Esc to exit warping mode."));
    canvas.setModeScale(false);
    EXPECT_EQ(cursorDepth(), 0);
    // Snake ends warping and shows the cross.
    canvas.setModeSnake(true);
    EXPECT_FALSE(canvas.isWarpingMode());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    EXPECT_EQ(canvas.helpTexts().back(), QStringLiteral("Click on \"Validate path\" to apply and exit snake mode."));
    // Rotation ends snake mode and takes its cursor.
    canvas.setModeRotation(true);
    EXPECT_FALSE(canvas.isSnakeMode());
    EXPECT_EQ(cursorDepth(), 1);
    canvas.setModeRotation(false);
    EXPECT_EQ(cursorDepth(), 0);
    EXPECT_TRUE(canvas.helpTexts().isEmpty());
}

TEST_F(ModesFixture, ShiftConstraintNeedsSelectedPointsOrTheDrawingTool)
{
    const OV2::Coordinates origin(0.0f, 0.0f);
    // 1 widget pixel in canvas units at this layout.
    const float pixel = 2.0f / (float(std::min(canvas.canvasWidth(), canvas.canvasHeight())) * float(canvas.zoom()));
    // The shorter side spans 2 canvas units, so with a side of 720 and a zoom of 1 a pixel is 2 /
    // 720, about 0.0028. A move of 30 by 10 pixels is long enough to be constrained and still
    // comes back unchanged, because no point is selected and the drawing tool is off.
    const OV2::Coordinates free(30 * pixel, 10 * pixel);
    EXPECT_EQ(canvas.constrainPosition(free, origin), free);
    EXPECT_FALSE(canvas.isConstraintActive());

    canvas.setModePointToPoint(true);
    // Four pixels: not yet.
    const OV2::Coordinates small(4 * pixel, 1 * pixel);
    EXPECT_EQ(canvas.constrainPosition(small, origin), small);
    EXPECT_FALSE(canvas.isConstraintActive());
    // Six pixels towards 40 degrees: the 45-degree line.
    const float a = 40.0f * 3.14159265f / 180.0f;
    const OV2::Coordinates towards(std::cos(a) * 6.0f * pixel / 0.8f, std::sin(a) * 6.0f * pixel / 0.8f);
    const OV2::Coordinates c = canvas.constrainPosition(towards, origin);
    EXPECT_TRUE(canvas.isConstraintActive());
    // The 40 degrees are rounded to 45, which is pi / 4, and on that line x equals y.
    EXPECT_NEAR(canvas.constraintAngle(), 0.7853982f, 1e-6);
    EXPECT_NEAR(c.x, c.y, 1e-6);
    EXPECT_TRUE(canvas.helpTexts().contains(OV_CanvasDrawWidget::constraintHelpText));
    // Within five pixels an active constraint keeps its angle.
    const OV2::Coordinates back = canvas.constrainPosition(OV2::Coordinates(2 * pixel, 0), origin);
    // Taken alone, (2, 0) points along 0 degrees; x equal to y shows that the 45-degree line still
    // holds.
    EXPECT_NEAR(back.x, back.y, 1e-6);
    canvas.releaseConstraint();
    EXPECT_FALSE(canvas.isConstraintActive());
    EXPECT_FALSE(canvas.helpTexts().contains(OV_CanvasDrawWidget::constraintHelpText));
    canvas.setModePointToPoint(false);
}

TEST_F(ModesFixture, MagnetEdgesKeepTheCanvasEntry)
{
    canvas.setMagnetEdges("Output 1", OV2::EdgeTop);
    canvas.setMagnetEdges("canvas", OV2::EdgeLeft);
    canvas.clearMagnetEdges();
    EXPECT_EQ(canvas.magnetEdges().size(), 2u);
    EXPECT_EQ(canvas.magnetEdges().at("canvas"), 0);
}

TEST(RectangleSnapping, FarthestFeatureWithinReachWins)
{
    const QRectF r(0, 0, 100, 50);
    // This vector receives the move to add to the point: (-3, -4) + (3, 4) is the corner (0, 0).
    QVector2D s(0, 0);
    // 3 beside and 4 off the top-left corner: the corner (25), not the
    // nearer top (16) or left (9) edge.
    const quint16 flags = OV2::snapToRectangle(OV2::Coordinates(-3, -4), r, s, 20, 158, 0);
    // The mask 158 is 0x9E, the edge bits 0x1E plus 0x80. A corner answers with 0x80 and the bits
    // of its two edges, here 0x92 = 0x80 + 0x10 + 0x02, where 0x02 is the top edge.
    EXPECT_EQ(flags, 0x92);
    EXPECT_FLOAT_EQ(s.x(), 3.0f);
    EXPECT_FLOAT_EQ(s.y(), 4.0f);
}

TEST(RectangleSnapping, PreviousFlagsHoldWhileTheSnapPointsTheSameWay)
{
    const QRectF r(0, 0, 100, 50);
    QVector2D s(1, 1);
    // The corner lies (4, 5) away, the same way as the vector (1, 1) already held, so the previous
    // 0x02 is returned and nothing is added.
    EXPECT_EQ(OV2::snapToRectangle(OV2::Coordinates(-4, -5), r, s, 20, 158, 0x02), 0x02);
    EXPECT_EQ(s, QVector2D(1, 1));
    // With a zero snap vector the best vector is always added.
    QVector2D zero(0, 0);
    EXPECT_EQ(OV2::snapToRectangle(OV2::Coordinates(-3, -4), r, zero, 20, 158, 0x02), 0x92);
    EXPECT_EQ(zero, QVector2D(3, 4));
    // Out of reach: nothing.
    QVector2D far(0, 0);
    EXPECT_EQ(OV2::snapToRectangle(OV2::Coordinates(50, 25), r, far, 5, 158, 0), 0);
    EXPECT_EQ(far, QVector2D(0, 0));
    // Only edges in the mask: the nearest edge within t.
    QVector2D edge(0, 0);
    EXPECT_EQ(OV2::snapToRectangle(OV2::Coordinates(50, 3), r, edge, 5, 0x1E, 0), 0x02);
    EXPECT_EQ(edge, QVector2D(0, -3));
}

TEST(RectangleSnapping, IntegerVariantUsesQtEdges)
{
    const QRect r(0, 0, 100, 50); // right() 99, bottom() 49
    QVector2D s(0, 0);
    // The point lands on (100, 50), which is x + width and y + height, one past right() and
    // bottom(): 103 - 3 = 100 and 52 - 2 = 50.
    EXPECT_EQ(OV2::snapToRectangle(QPoint(103, 52), r, s, 10, 158), 0x8C);
    EXPECT_EQ(s, QVector2D(-3, -2));
}

// Entering rotation or scale leaves warping, snake, point-to-point and the
// other transform mode alike: each one's text and cursor go, and the
// painters' copy no longer shows the snake path.
// Whoever ends snake mode, its followers hear it; a follower whose context
// is gone is not called.
TEST_F(ModesFixture, SnakeModeFollowersHearEachStartAndEnd)
{
    // The canvas belongs to the fixture and outlives this vector, which the follower writes to by
    // reference. The context is declared after the vector and so goes first, which cuts the
    // follower off in time.
    std::vector<bool> heard;
    auto context = std::make_unique<QObject>();
    canvas.followSnakeMode(context.get(), [&](bool on) { heard.push_back(on); });
    canvas.setModeSnake(true);
    canvas.setModeRotation(true);
    EXPECT_EQ(heard, (std::vector<bool>{true, false})) << "rotation ends snake mode";
    canvas.setModeRotation(false);
    canvas.setModeSnake(true);
    canvas.finishSnakeMode();
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
    context.reset();
    canvas.setModeSnake(true);
    canvas.setModeSnake(false);
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(ModesFixture, TransformModesLeaveEveryOtherMode)
{
    enum Entered { Rotation, Scale };
    enum Left { Warping, Snake, PointToPoint, OtherTransform };
    const struct
    {
        Entered entered;
        Left left;
    } cases[] = {{Rotation, Warping}, {Rotation, Snake}, {Rotation, PointToPoint}, {Rotation, OtherTransform},
                 {Scale, Warping},    {Scale, Snake},    {Scale, PointToPoint},    {Scale, OtherTransform}};
    // All eight cases run on one canvas, so each must leave its mode again at the end, or the next
    // would start with it on.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entered " << c.entered << ", left " << c.left);
        switch (c.left) {
        case Warping: canvas.setModeWarping(OV2::MappingGeoObjectID(3), true); break;
        case Snake: canvas.setModeSnake(true); break;
        case PointToPoint: canvas.setModePointToPoint(true); break;
        case OtherTransform: c.entered == Rotation ? canvas.setModeScale(true) : canvas.setModeRotation(true); break;
        }
        // Without this check, a mode that never started would pass the checks for having ended.
        ASSERT_TRUE(canvas.isWarpingMode() || canvas.isSnakeMode() || canvas.isPointToPointMode()
                    || canvas.isRotationMode() || canvas.isScaleMode());
        c.entered == Rotation ? canvas.setModeRotation(true) : canvas.setModeScale(true);
        EXPECT_FALSE(canvas.isWarpingMode());
        EXPECT_FALSE(canvas.isSnakeMode());
        // The overlay holds its own copy of the flag, which could stay on after the canvas has
        // left the mode, so it is checked separately.
        EXPECT_FALSE(canvas.sceneStore()->overlay().snakeMode);
        EXPECT_FALSE(canvas.isPointToPointMode());
        EXPECT_EQ(canvas.isRotationMode(), c.entered == Rotation);
        EXPECT_EQ(canvas.isScaleMode(), c.entered == Scale);
        // Only the entered mode's cursor is left, and no help text.
        EXPECT_EQ(cursorDepth(), 1);
        EXPECT_TRUE(canvas.helpTexts().isEmpty()) << canvas.helpTexts().join('|').toStdString();
        c.entered == Rotation ? canvas.setModeRotation(false) : canvas.setModeScale(false);
        EXPECT_EQ(cursorDepth(), 0);
    }
}
