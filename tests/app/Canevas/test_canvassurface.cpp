// The widgets over the canvas, drawn by the canvas over its frame: their
// picture is rendered again when one of them shows something new on screen,
// not when the window is grabbed, which paints them all as they are. A paint
// of a part of the canvas puts that part alone on the window, which then
// shows what a whole repaint would.
#include "test_gleventfixture.h"

#include "app/Canevas/ov_shapeszoomwidget.h"
#include "app/Canevas/partialpresent.h"

#include <QOpenGLContext>
#include <QPixmap>
#include <QScreen>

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

TEST_F(CanvasSurface, APartialPaintPresentsItsAreaAloneIntoTheWholePicture)
{
    canvas->makeCurrent();
    const bool partsShown = OV2::canPresentPart(canvas->context());
    canvas->doneCurrent();
    if (!partsShown)
        GTEST_SKIP() << "the window system shows no part of a back buffer alone";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->overlayPicture().isNull(); }, 30000));
    settle();
    const qreal ratio = canvas->devicePixelRatioF();
    const QRect whole(0, 0, int(std::lround(canvas->width() * ratio)), int(std::lround(canvas->height() * ratio)));
    // What the window shows, as the X server holds it.
    const QPoint origin = canvas->mapToGlobal(QPoint(0, 0));
    const auto shown = [&] {
        return canvas->screen()
            ->grabWindow(0, origin.x(), origin.y(), canvas->width(), canvas->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto presented = [&](int paints, const auto& area) {
        return QTest::qWaitFor([&] { return canvas->paints() > paints && area(canvas->lastPresentArea()); }, 30000);
    };
    const auto isWhole = [&](const QRect& r) { return r == whole; };
    // A whole repaint first: it leaves the back buffer holding the picture.
    int paints = canvas->paints();
    canvas->update();
    ASSERT_TRUE(presented(paints, isWhole));

    const auto isOrange = [](const QColor& c) { return c.red() > 200 && c.green() > 120 && c.blue() < 80; };
    const Coordinates at(0.3f, 0.1f);
    const QPointF px = pixel(at) * ratio;
    const QPoint mark(int(px.x()), int(px.y()));
    OV2::CanvasHoveredPoint hovered;
    hovered.position = at;
    paints = canvas->paints();
    canvas->setHoveredPoint(hovered);
    ASSERT_TRUE(presented(paints, [&](const QRect& r) { return r == canvas->lastPaintArea(); }));
    const QRect area = canvas->lastPresentArea();
    EXPECT_TRUE(area.contains(mark));
    EXPECT_LT(area.width() * area.height(), whole.width() * whole.height() / 20)
        << "the hover's paint presented more than its marks";
    QImage part;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        part = shown();
        return isOrange(part.pixelColor(mark));
    }, 30000)) << "the window never showed the hovered mark: " << part.pixelColor(mark).name().toStdString();

    // The same picture drawn and presented whole.
    paints = canvas->paints();
    canvas->update();
    ASSERT_TRUE(presented(paints, isWhole));
    QImage full;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        full = shown();
        return full.size() == part.size();
    }, 30000));
    int unlike = 0;
    QPoint first;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            if (full.pixel(x, y) != part.pixel(x, y) && unlike++ == 0)
                first = QPoint(x, y);
    EXPECT_EQ(unlike, 0) << "first at (" << first.x() << ", " << first.y() << "): "
                         << part.pixelColor(first).name().toStdString() << " against "
                         << full.pixelColor(first).name().toStdString();
}

} // namespace
} // namespace OV2::test
