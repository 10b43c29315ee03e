// The widgets over the canvas, drawn by the canvas over its frame: their
// picture is rendered again when one of them shows something new on screen,
// not when the window is grabbed, which paints them all as they are.
#include "test_gleventfixture.h"

#include "app/Canevas/ov_shapeszoomwidget.h"

namespace OV2::test {
namespace {

using CanvasSurface = GLEventFixture;

TEST_F(CanvasSurface, TheWidgetsOverTheCanvasAreRenderedAgainOnlyWhenTheyShowSomethingNew)
{
    OV_ShapesZoomWidget* bar = canvas->shapesZoomBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->overlayPicture().isNull(); }, 30000));
    struct Case
    {
        const char* name;
        int percent;
        int grabs;
    };
    // The zoom's texts keep their width: the bar is repainted, not laid out.
    for (const Case& c : {Case{"a new zoom shown", 137, 0}, Case{"after grabs of the window", 163, 3}}) {
        SCOPED_TRACE(c.name);
        settle();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QImage before = canvas->overlayPicture();
        const int renders = canvas->overlayRenders();
        for (int i = 0; i < c.grabs; ++i)
            EXPECT_FALSE(canvas->window()->grab().isNull());
        bar->setZoomPercent(c.percent);
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->overlayPicture() != before; }, 30000))
            << "the new zoom never reached the picture";
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(canvas->overlayRenders(), renders + 1);
    }
}


// The widget's own frame buffer lies under the canvas's window: a repaint of
// the window brings the surface's frame up to date and copies nothing into
// the widget; a grab, which reads the widget, copies the frame and shows it.
TEST_F(CanvasSurface, OnlyAGrabCopiesTheSurfacesFrameIntoTheWidget)
{
    settle();
    const int paints = canvas->paints();
    const int copies = canvas->surfaceFramesCopied();
    // The window system's repaint, as at an expose: the base class's update.
    canvas->QWidget::update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->paints() > paints; }, 30000))
        << "the repaint never reached the surface";
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas->surfaceFramesCopied(), copies) << "a repaint of the window";
    const QImage grabbed = canvas->grab().toImage();
    ASSERT_FALSE(grabbed.isNull());
    EXPECT_EQ(canvas->surfaceFramesCopied(), copies + 1) << "a grab";
    // The grab shows the canvas's frame, not the widget's untouched buffer:
    // the canvas's background colour at a corner away from the bars.
    const QColor corner = grabbed.pixelColor(grabbed.width() - 3, grabbed.height() - 3);
    EXPECT_GT(corner.alpha(), 0);
    EXPECT_NE(corner, QColor(Qt::black));
}

} // namespace
} // namespace OV2::test
