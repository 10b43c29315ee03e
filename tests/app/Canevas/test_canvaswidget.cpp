/*
 * Checks the canvas's view arithmetic (fit, zoom, pan, coordinate conversions) and how the zoom
 * bar, cursor and keyboard focus follow it. The fixture's canvas is not shown: a size is imposed
 * first, since the conversions depend on it, then mouse and wheel events are sent straight to the
 * widget and the results read back at once. The zoom bar is tested in both directions, as a
 * display of the zoom and as a source of requests. The last test needs real focus and pointer
 * crossings, so it shows a window and waits on the event loop.
 */
#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_canvassizewidget.h"
#include "app/Canevas/ov_displayinfomode.h"
#include "app/Canevas/ov_shapeszoomwidget.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace {

// A canvas laid out as if its widget had the given size.
struct CanvasFixture : ::testing::Test
{
    OV_CanvasDrawWidget canvas;
    // Calls the resize handler by name through the meta-object, so the size takes effect without a
    // window or a resize event. The name is looked up at run time: after renaming the handler or
    // changing its two int parameters this still compiles, but the call fails and the old layout
    // stays.
    void layout(int w, int h) { QMetaObject::invokeMethod(&canvas, "onResizedImpl", Q_ARG(int, w), Q_ARG(int, h)); }
    // The pixel delta is left null, so the angle delta alone carries the turn; 120 is one notch of
    // an ordinary wheel. The vertical step comes first in the parameters although QPoint takes it
    // second.
    void wheel(double x, double y, int dy, int dx = 0)
    {
        QWheelEvent event(QPointF(x, y), QPointF(x, y), QPoint(), QPoint(dx, dy), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&canvas, &event);
    }
    // Overrides form a stack and each restore pops one, hence the loop.
    void TearDown() override
    {
        // The override cursors are process-wide.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
};

} // namespace

TEST_F(CanvasFixture, FitFollowsTheLogicalWidth)
{
    // The height is 16:9 of the width alone: 1125 * 9 / 16 = 632.8125, reported as 633. The
    // expected margin starts from the unrounded height, (700 - 632.8125) / 2 = 33.59, and is
    // rounded to 34.
    layout(1125, 700);
    EXPECT_EQ(canvas.canvasHeight(), 633);
    EXPECT_EQ(canvas.canvasWidth(), 1125);
    EXPECT_EQ(canvas.topMargin(), std::round((700 - 632.8125) * 0.5));
    // Taller than the widget: the margin goes negative.
    layout(1920, 600);
    EXPECT_EQ(canvas.canvasHeight(), 1080);
    EXPECT_LT(canvas.topMargin(), 0.0);
    // A height of 0 is laid out as 1.
    layout(800, 0);
    EXPECT_EQ(canvas.logicalHeight(), 1);
}

TEST_F(CanvasFixture, HandleSizeFollowsZoomAndWidth)
{
    layout(1125, 700);
    canvas.setZoom(0.6);
    EXPECT_EQ(canvas.handleSize(), 8);
    layout(1920, 1080);
    EXPECT_EQ(canvas.handleSize(), 6);
    // Never above 10 and always even.
    canvas.setZoom(10.0);
    EXPECT_EQ(canvas.handleSize(), 10);
    canvas.setZoom(0.45);
    EXPECT_EQ(canvas.handleSize() % 2, 0);
}

TEST_F(CanvasFixture, ZoomIsClampedAndShownInTheBar)
{
    layout(1280, 720);
    struct Case { double asked; double zoom; };
    // Requests outside 0.2 to 10 end on the nearer limit. NaN has its own case because every
    // ordered comparison with it is false, so a plain pair of range checks would let it through.
    const Case cases[] = {{50.0, 10.0}, {0.05, 0.2}, {std::numeric_limits<double>::quiet_NaN(), 0.2}, {1.5, 1.5}};
    for (const Case& c : cases) {
        canvas.setZoom(c.asked);
        EXPECT_DOUBLE_EQ(canvas.zoom(), c.zoom) << c.asked;
    }
    // The bar shows zoom * 100 + 40, so the reset zoom of 0.6 reads as 100 and the limit of 10 as
    // 1040.
    canvas.resetView();
    EXPECT_DOUBLE_EQ(canvas.zoom(), 0.6);
    EXPECT_EQ(canvas.shapesZoomBar()->zoomField()->value(), 100);
    canvas.setZoom(10.0);
    EXPECT_EQ(canvas.shapesZoomBar()->zoomField()->value(), 1040);
}

TEST_F(CanvasFixture, ConversionsRoundTripForAnyView)
{
    layout(1300, 760);
    struct View { double zoom; double dx; double dy; double offset; };
    const View views[] = {{0.6, 0, 0, 0}, {2.5, 40, -70, 12}, {0.2, -300, 200, -45}, {10.0, 3.5, 1.25, 0}};
    const OV2::Coordinates points[] = {{0, 0}, {1.7f, -0.9f}, {-1.2f, 0.4f}, {3.0f, 3.0f}};
    for (const View& v : views) {
        canvas.resetView();
        canvas.setZoom(v.zoom);
        canvas.setOffsetX(v.offset);
        // Pan through the wheel-free path: a move-mode drag.
        canvas.setMoveMode(true, false);
        // A move with no button held gives the drag its starting point, so the next move counts as
        // exactly (dx, dy). The pan is kept in units before zoom: 40 pixels at zoom 2.5 give 16,
        // and -300 at 0.2 give -1500.
        QMouseEvent press(QEvent::MouseMove, QPointF(0, 0), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &press);
        QMouseEvent drag(QEvent::MouseMove, QPointF(v.dx, v.dy), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &drag);
        canvas.setMoveMode(false, false);
        EXPECT_NEAR(canvas.panX(), v.dx / v.zoom, 1e-9);
        for (const OV2::Coordinates& p : points) {
            const OV2::Coordinates back = canvas.widgetToCanvas(canvas.canvasToWidget(p));
            EXPECT_NEAR(back.x, p.x, 1e-4);
            EXPECT_NEAR(back.y, p.y, 1e-4);
        }
    }
    canvas.setOffsetX(0);
}

TEST_F(CanvasFixture, CanvasCornersAndRenderingPixelsLandOnTheFittedArea)
{
    layout(1600, 900);
    canvas.setZoom(1.0);
    // The rendering area's corners in canvas coordinates are its frame.
    const QRectF area = canvas.canvasRect();
    EXPECT_NEAR(area.left(), -1920.0 / 1080.0, 1e-6);
    // Canvas y is 1 at the top edge and x spans the aspect ratio on either side of 0, so the top
    // left corner is (-1.778, 1). It lands on the widget's origin because 1600 x 900 is exactly
    // 16:9 and the zoom is 1, which leaves no margin.
    const OV2::Coordinates topLeft = canvas.canvasToWidget(OV2::Coordinates(float(area.left()), 1.0f));
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3);
    EXPECT_NEAR(topLeft.y, 0.0f, 1e-3);
    const QPointF pixel = canvas.pixelToWidget(QPointF(1920, 1080));
    EXPECT_NEAR(pixel.x(), 1600.0, 1e-2);
    EXPECT_NEAR(pixel.y(), 900.0, 1e-2);
    ASSERT_EQ(canvas.canvasRects().size(), 1);
    EXPECT_EQ(canvas.canvasRects().front(), QRect(0, 0, 1600, 900));
    // Lengths scale by 1600 / 1920 and lose their sign: -192 gives 160.
    EXPECT_NEAR(canvas.pixelLengthToWidget(-192.0f), 160.0f, 2e-2);
}

TEST_F(CanvasFixture, WheelZoomsAboutTheCursor)
{
    layout(1400, 800);
    canvas.setZoom(1.0);
    const QPointF cursor(300, 200);
    // Taken before the wheel turns, as the same widget point means another canvas point once the
    // zoom has changed.
    const OV2::Coordinates under = canvas.widgetToCanvas(OV2::Coordinates(300, 200));
    wheel(cursor.x(), cursor.y(), 120);
    EXPECT_NEAR(canvas.zoom(), 1.1, 1e-6);
    OV2::Coordinates after = canvas.canvasToWidget(under);
    EXPECT_NEAR(after.x, 300.0f, 1e-2);
    EXPECT_NEAR(after.y, 200.0f, 1e-2);
    canvas.setZoom(1.0);
    wheel(cursor.x(), cursor.y(), -120);
    EXPECT_NEAR(canvas.zoom(), 0.9, 1e-6);
    // Clamped at 10 while the zoom still changed: the point stays.
    canvas.setZoom(9.5);
    const OV2::Coordinates under2 = canvas.widgetToCanvas(OV2::Coordinates(900, 650));
    // From 9.5 the limit is only about 5 percent away (10 / 9.5 = 1.053), less than two notches
    // ask for. The pan has to be corrected by the zoom really applied; with the requested one the
    // point would slide away from the cursor.
    wheel(900, 650, 240);
    EXPECT_DOUBLE_EQ(canvas.zoom(), 10.0);
    after = canvas.canvasToWidget(under2);
    EXPECT_NEAR(after.x, 900.0f, 5e-2);
    EXPECT_NEAR(after.y, 650.0f, 5e-2);
}

TEST_F(CanvasFixture, HorizontalWheelOnlyMarksTheFacesDirty)
{
    layout(1400, 800);
    canvas.setZoom(1.0);
    QSignalSpy dirty(canvas.canvasPainter(), &OV2::CanvasPainter::markedAsDirty);
    wheel(100, 100, 0, 120);
    EXPECT_DOUBLE_EQ(canvas.zoom(), 1.0);
    EXPECT_GE(dirty.count(), 1);
}

TEST_F(CanvasFixture, AChangedMagnetListRedrawsThePainterFaces)
{
    layout(1400, 800);
    QSignalSpy dirty(canvas.canvasPainter(), &OV2::CanvasPainter::markedAsDirty);
    emit canvas.magnetListChanged();
    EXPECT_EQ(dirty.count(), 1);
    EXPECT_TRUE(canvas.canvasPainter()->isFacesDirty());
}

TEST_F(CanvasFixture, MiddleButtonPansAndReportsTheMoveMode)
{
    layout(1400, 800);
    QSignalSpy toggled(&canvas, &OV_CanvasDrawWidget::moveModeToggled);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &press);
    EXPECT_TRUE(canvas.isMoveMode());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
    // The bar's move button follows without asking the canvas back.
    EXPECT_TRUE(canvas.shapesZoomBar()->moveButton()->isChecked());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &release);
    EXPECT_FALSE(canvas.isMoveMode());
    EXPECT_FALSE(canvas.shapesZoomBar()->moveButton()->isChecked());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(toggled.count(), 2);
    // The bar's own button switches the mode without the signal.
    canvas.shapesZoomBar()->moveButton()->setChecked(true);
    EXPECT_TRUE(canvas.isMoveMode());
    EXPECT_EQ(toggled.count(), 2);
    canvas.shapesZoomBar()->moveButton()->setChecked(false);
    EXPECT_FALSE(canvas.isMoveMode());
}

TEST_F(CanvasFixture, ZoomBarFieldAsksInPercentPlusForty)
{
    layout(1400, 800);
    OV2::OV_CustomSpinBox* field = canvas.shapesZoomBar()->zoomField();
    const auto zoomButton = [&](const char* name) {
        auto* button = canvas.shapesZoomBar()->findChild<QPushButton*>(QLatin1String(name));
        EXPECT_TRUE(button) << name;
        return button;
    };
    // editingFinished is emitted by hand, because it is the finished edit that makes the bar send
    // its request. 150 asks for (150 - 40) / 100 = 1.1; 10 asks for -0.3, which is clamped to 0.2
    // and written back to the field as 60.
    field->setValue(150);
    emit field->editingFinished();
    EXPECT_NEAR(canvas.zoom(), 1.1, 1e-6);
    field->setValue(10);
    emit field->editingFinished();
    EXPECT_DOUBLE_EQ(canvas.zoom(), 0.2);
    EXPECT_EQ(field->value(), 60);
    // Setting the zoom from the canvas sends no request back.
    QSignalSpy requests(canvas.shapesZoomBar(), &OV_ShapesZoomWidget::requestSetZoom);
    QSignalSpy values(field, &OV2::OV_CustomSpinBox::valueChanged_int);
    canvas.setZoom(2.0);
    EXPECT_EQ(field->value(), 240);
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(values.count(), 0);
    // Plus and minus multiply by 1.1 and 0.9.
    zoomButton("pb_plusZoom")->click();
    EXPECT_NEAR(canvas.zoom(), 2.2, 1e-9);
    zoomButton("pb_minusZoom")->click();
    EXPECT_NEAR(canvas.zoom(), 1.98, 1e-9);
    zoomButton("pb_plusZoom_2")->click();
    EXPECT_DOUBLE_EQ(canvas.zoom(), 0.6);
}

TEST_F(CanvasFixture, ResolutionLabelAndSizeSignal)
{
    QSignalSpy size(&canvas, &OV_CanvasDrawWidget::projectionSizeChanged);
    canvas.setRenderingResolution(3840, 2160);
    EXPECT_EQ(canvas.canvasSizeLabel()->text(), QStringLiteral("3840 x 2160"));
    ASSERT_EQ(size.count(), 1);
    // A resolution without area is refused.
    canvas.setRenderingResolution(0, 1080);
    EXPECT_EQ(canvas.renderingWidth(), 3840);
    canvas.setRenderingResolution(1920, 1080);
}

// The pointer coming over the canvas gives it the keyboard from a button or
// a panel beside it, never from a field that takes text.
TEST(CanvasKeyboard, PointerOverTheCanvasTakesTheKeyboardUnlessAFieldTakesText)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* button = new QPushButton(QStringLiteral("Effects"), &host);
    auto* field = new QLineEdit(&host);
    auto* canvas = new OV_CanvasDrawWidget(&host);
    canvas->setMinimumSize(400, 300);
    layout->addWidget(button);
    layout->addWidget(field);
    layout->addWidget(canvas);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 30000));
    // A widget holds the keyboard focus only in the active window, so without this hasFocus would
    // stay false.
    host.activateWindow();
    struct Case
    {
        const char* name;
        QWidget* holder;
        bool canvasTakes;
    };
    const Case cases[] = {{"a button", button, true}, {"a text field", field, false}};
    for (const Case& c : cases) {
        // Park the pointer off the canvas first: a widget gets an enter event only when the
        // pointer crosses into it, and after the first case the pointer is still over the canvas.
        // Focus is given between the two moves, so the crossing is the one thing left that can
        // change its holder.
        QTest::mouseMove(button);
        ASSERT_TRUE(OV2::test::spinUntil([&] { return button->underMouse() && !canvas->underMouse(); }))
            << c.name;
        c.holder->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(OV2::test::spinUntil([&] { return c.holder->hasFocus(); })) << c.name;
        QTest::mouseMove(canvas, canvas->rect().center());
        ASSERT_TRUE(OV2::test::spinUntil([&] { return canvas->underMouse(); })) << c.name;
        EXPECT_EQ(canvas->hasFocus(), c.canvasTakes) << c.name;
        EXPECT_EQ(c.holder->hasFocus(), !c.canvasTakes) << c.name;
    }
}
