// The widgets over the canvas, drawn by the canvas over its frame: their
// picture is rendered again when one of them shows something new on screen,
// not when the window is grabbed, which paints them all as they are. A paint
// of a part of the canvas puts that part alone on the window, which then
// shows what a whole repaint would. The window's drawable takes the kept
// frame's colour alone, and one program draws every picture the canvas shows
// as it is.
#include "test_gleventfixture.h"

#include "support/windowpresents.h"

#include "app/Canevas/ov_shapeszoomwidget.h"
#include "app/Canevas/partialpresent.h"
#include "src/core/base/glutils.h"
#include "src/core/base/memoryaccount.h"
#include "src/core/passthroughshader.h"

#include <QFile>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OV2::test {
namespace {

using CanvasSurface = GLEventFixture;

// The window that draws the canvas: the surface the canvas's context is
// made current on.
QWindow* canvasWindow(OV_CanvasDrawWidget& canvas)
{
    if (!canvas.context())
        return nullptr;
    canvas.makeCurrent();
    QSurface* surface = canvas.context()->surface();
    canvas.doneCurrent();
    return surface && surface->surfaceClass() == QSurface::Window ? static_cast<QWindow*>(surface) : nullptr;
}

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

// A paint asked while the canvas is off the screen, hidden with its window
// as the main window is at a close, or its window alone put away as a
// minimised window is, is not drawn; the show that brings the canvas back
// paints it, what changed while it was away included.
TEST_F(CanvasSurface, APaintAskedWhileOffTheScreenIsDrawnByTheShowThatBringsTheCanvasBack)
{
    QWindow* surface = canvasWindow(*canvas);
    ASSERT_NE(surface, nullptr) << "no window draws the canvas";
    // The paint requests the canvas's window takes while away.
    struct Requests : QObject
    {
        int taken = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::UpdateRequest)
                ++taken;
            return false;
        }
    };
    struct Case
    {
        const char* name;
        std::function<void()> away;
        std::function<void()> back;
        Coordinates hovered;
    };
    const Case cases[] = {
        {"hidden with the canvas", [&] { canvas->hide(); }, [&] { canvas->show(); }, Coordinates(0.3f, 0.1f)},
        {"its window alone put away", [&] { surface->hide(); }, [&] { surface->show(); }, Coordinates(0.7f, 0.2f)},
    };
    const auto isOrange = [](const QColor& c) { return c.red() > 200 && c.green() > 120 && c.blue() < 80; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        int paints = canvas->paints();
        canvas->update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->paints() > paints; }, 30000));
        Requests requests;
        surface->installEventFilter(&requests);
        c.away();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !surface->isExposed() || !canvas->isVisible(); }, 30000));
        paints = canvas->paints();
        OV2::CanvasHoveredPoint hovered;
        hovered.position = c.hovered;
        canvas->setHoveredPoint(hovered);
        ASSERT_TRUE(QTest::qWaitFor([&] { return requests.taken > 0; }, 30000)) << "the hover asked no paint";
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(canvas->paints(), paints) << "the canvas was painted off the screen";
        surface->removeEventFilter(&requests);

        c.back();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get(), 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return surface->isExposed() && canvas->paints() > paints; }, 30000))
            << "the show painted nothing";
        const QPoint mark = (pixel(c.hovered) * canvas->devicePixelRatioF()).toPoint();
        const QPoint origin = canvas->mapToGlobal(QPoint(0, 0));
        QColor shown;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QImage screen =
                canvas->screen()->grabWindow(0, origin.x(), origin.y(), canvas->width(), canvas->height()).toImage();
            shown = screen.pixelColor(mark);
            return isOrange(shown);
        }, 30000)) << "the shown canvas lacks the mark hovered while away: " << shown.name().toStdString();
    }
}

// A repaint of the canvas widget, as the main window's first expose brings
// just after the canvas's window drew its first frame, while that window
// shows its kept frame: the canvas's own paint decides what changed, and the
// window is not painted and presented whole again. The screen shows what
// the paint left: the same picture when nothing changed, the new mark when
// a hover was asked before the repaint.
TEST_F(CanvasSurface, AWidgetRepaintOverAKeptFrameLeavesTheWindowsWholePaintOut)
{
    QWindow* surface = canvasWindow(*canvas);
    ASSERT_NE(surface, nullptr) << "no window draws the canvas";
    const auto isOrange = [](const QColor& c) { return c.red() > 200 && c.green() > 120 && c.blue() < 80; };
    const QPoint origin = canvas->mapToGlobal(QPoint(0, 0));
    const auto screen = [&] {
        return canvas->screen()->grabWindow(0, origin.x(), origin.y(), canvas->width(), canvas->height()).toImage();
    };
    struct Case
    {
        const char* name;
        std::optional<Coordinates> hovered;
    };
    for (const Case& c : {Case{"nothing changed", std::nullopt}, Case{"a hover asked", Coordinates(0.4f, 0.15f)}}) {
        SCOPED_TRACE(c.name);
        settle();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_TRUE(surface->isExposed());
        const QImage before = screen();
        const int paints = canvas->paints();
        const int windowPaints = canvas->windowPaints();
        if (c.hovered) {
            OV2::CanvasHoveredPoint hovered;
            hovered.position = *c.hovered;
            canvas->setHoveredPoint(hovered);
        }
        canvas->QWidget::update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->paints() > paints; }, 30000))
            << "the repaint never reached the canvas's paint";
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(canvas->windowPaints(), windowPaints) << "the window was painted whole again";
        if (!c.hovered) {
            EXPECT_EQ(screen(), before) << "the picture on the screen changed";
            continue;
        }
        const QPoint mark = (pixel(*c.hovered) * canvas->devicePixelRatioF()).toPoint();
        QColor shown;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            shown = screen().pixelColor(mark);
            return isOrange(shown);
        }, 30000)) << "the hovered mark is not on the screen: " << shown.name().toStdString();
        canvas->setHoveredPoint(std::nullopt);
    }
}

// The canvas holds no picture of its own under its window: a show, a resize
// or a repaint of the window copies nothing out of the kept frame; a grab,
// which reads the widget, copies the frame and shows it.
TEST_F(CanvasSurface, OnlyAGrabCopiesTheFrameOutOfTheCanvasWindow)
{
    settle();
    const int shownCopies = canvas->surfaceFramesCopied();
    const QSize shown = canvas->size();
    canvas->resize(shown - QSize(100, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->paints() > 0 && canvas->size() == shown - QSize(100, 60); }, 30000));
    const auto container = std::find_if(canvas->children().begin(), canvas->children().end(), [](QObject* o) {
        return o->inherits("QWindowContainer");
    });
    ASSERT_NE(container, canvas->children().end());
    EXPECT_EQ(static_cast<QWidget*>(*container)->size(), canvas->size()) << "the canvas's window follows the resize";
    settle();
    EXPECT_EQ(canvas->surfaceFramesCopied(), shownCopies) << "a show or a resize";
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
    // The grab shows the canvas's frame, not an untouched picture: the
    // canvas's background colour at a corner away from the bars.
    const QColor corner = grabbed.pixelColor(grabbed.width() - 3, grabbed.height() - 3);
    EXPECT_GT(corner.alpha(), 0);
    EXPECT_NE(corner, QColor(Qt::black));
}

// The window holding the canvas holds no OpenGL widget: Qt flushes its
// picture as a raster image, with no OpenGL composition of the window (no
// window-sized texture, back buffer or buffer swap of its own), at its show
// and at each repaint, while the canvas's own window shows the canvas's
// frames with its swaps.
TEST_F(CanvasSurface, TheWindowHoldingTheCanvasIsShownWithoutOpenGL)
{
    settle();
    QWindow* top = canvas->window()->windowHandle();
    ASSERT_NE(top, nullptr);
    QWindow* own = canvasWindow(*canvas);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, top);
    EXPECT_GT(glSwapsOf(own), 0) << "the canvas's window's swaps are not counted";
    EXPECT_GT(rasterFlushesOf(top), 0) << "the window's flushes are not counted";
    EXPECT_EQ(glSwapsOf(top), 0) << "the window's show composed it with OpenGL";
    const int ownSwaps = glSwapsOf(own);
    const int flushes = rasterFlushesOf(top);
    // A repaint of the whole window and of a widget drawn over the canvas,
    // flushed at once, and a new picture of the canvas's.
    canvas->window()->repaint();
    canvas->shapesZoomBar()->repaint();
    canvas->resize(canvas->size() - QSize(40, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return glSwapsOf(own) > ownSwaps; }, 30000))
        << "the canvas's window never showed its new size";
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    EXPECT_GT(rasterFlushesOf(top), flushes) << "the repaints never reached the screen";
    EXPECT_EQ(glSwapsOf(top), 0) << "a repaint composed the window with OpenGL";
    const QImage picture = canvas->window()->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    const QColor corner = picture.pixelColor(canvas->width() - 3, canvas->height() - 3);
    EXPECT_NE(corner, QColor(Qt::black)) << "the grab of the window holds no picture of the canvas";
}

// The picture of the widgets over the canvas is held for their parts of it
// only, not for the whole canvas, and shows on the screen where they are:
// each of its opaque pixels over the zoom bar is the screen's pixel there.
TEST_F(CanvasSurface, TheWidgetsPictureIsHeldForTheirPartsOfTheCanvasOnly)
{
    OV_ShapesZoomWidget* bar = canvas->shapesZoomBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->overlayPicture().isNull(); }, 30000));
    settle();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QRect barArea(canvas->mapFromGlobal(bar->mapToGlobal(QPoint())), bar->size());
    const std::vector<QRect> areas = canvas->overlayAreas();
    EXPECT_TRUE(std::any_of(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(barArea); }))
        << "the bar lies outside the pieces";
    qint64 held = 0;
    for (const QRect& a : areas)
        held += qint64(a.width()) * a.height();
    EXPECT_LT(held, qint64(canvas->width()) * canvas->height() / 8)
        << "the pieces cover " << held << " of a canvas of " << canvas->width() << "x" << canvas->height();

    const QImage picture = canvas->overlayPicture().convertToFormat(QImage::Format_ARGB32);
    const qreal dpr = picture.devicePixelRatio();
    QScreen* screen = canvas->screen();
    ASSERT_NE(screen, nullptr);
    const QPoint barOnScreen = bar->mapToGlobal(QPoint());
    int opaque = 0;
    const auto shownWhereItLies = [&] {
        const QImage shown = screen->grabWindow(0, barOnScreen.x(), barOnScreen.y(), bar->width(), bar->height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        if (shown.size() != bar->size() * dpr)
            return false;
        int mismatched = 0;
        opaque = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb drawn = picture.pixel((QPointF(barArea.topLeft()) * dpr).toPoint() + QPoint(x, y));
                if (qAlpha(drawn) != 255)
                    continue;
                ++opaque;
                if ((drawn & 0xffffff) != (shown.pixel(x, y) & 0xffffff))
                    ++mismatched;
            }
        }
        return mismatched == 0;
    };
    EXPECT_TRUE(QTest::qWaitFor(shownWhereItLies, 30000)) << "the bar is not shown where it lies";
    EXPECT_GT(opaque, bar->width() * bar->height() / 4) << "too few opaque pixels to compare";
}

// The canvas paints into the window's kept frame, which has its own depth
// and stencil buffer; the window's drawable only receives that frame's
// colour and the widgets over it, so it is made without a depth or stencil
// buffer of its own, a canvas-sized image fewer.
TEST_F(CanvasSurface, TheWindowsDrawableHasNoDepthOrStencilBufferAndTheKeptFrameHasBoth)
{
    // A canvas made under a default format with the program's depth and
    // stencil buffers; the default goes back at the end.
    const QSurfaceFormat previous = QSurfaceFormat::defaultFormat();
    QSurfaceFormat withBuffers = previous;
    withBuffers.setDepthBufferSize(defaultSurfaceFormat().depthBufferSize());
    withBuffers.setStencilBufferSize(defaultSurfaceFormat().stencilBufferSize());
    QSurfaceFormat::setDefaultFormat(withBuffers);
    const auto restore = qScopeGuard([&] { QSurfaceFormat::setDefaultFormat(previous); });
    OV_CanvasDrawWidget own;
    own.resize(600, 400);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own, 30000));
    QWindow* surface = canvasWindow(own);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        surface = canvasWindow(own);
        return surface && own.paints() > 0 && own.defaultFramebufferObject() != 0;
    }, 30000)) << "the canvas's window never painted";
    ASSERT_GT(withBuffers.depthBufferSize(), 0);
    const QSurfaceFormat drawable = own.context()->format();
    EXPECT_LE(drawable.depthBufferSize(), 0);
    EXPECT_LE(drawable.stencilBufferSize(), 0);
    own.makeCurrent();
    auto* f = own.context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->initializeOpenGLFunctions());
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (GLenum attachment : {GLenum(GL_DEPTH), GLenum(GL_STENCIL)}) {
        GLint type = -1;
        f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                 &type);
        EXPECT_EQ(type, GL_NONE) << "the drawable has a " << (attachment == GL_DEPTH ? "depth" : "stencil")
                                 << " buffer";
    }
    f->glBindFramebuffer(GL_FRAMEBUFFER, own.defaultFramebufferObject());
    GLint keptType = GL_NONE;
    f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &keptType);
    EXPECT_NE(keptType, GL_NONE) << "the kept frame lost its depth-stencil buffer";
    EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));
    own.doneCurrent();
}

// The kept frame's depth-stencil buffer serves the painter while it draws.
// Once the canvas rests it goes, and the memory account says so. The next
// paint makes it again before it draws, and draws the same picture.
TEST_F(CanvasSurface, TheKeptFrameLetsItsDepthStencilBufferGoAtRestAndTheNextPaintMakesItAgain)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->overlayPicture().isNull(); }, 30000));
    settle();
    const auto keptDepthStencil = [&] {
        canvas->makeCurrent();
        auto* f = canvas->context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
        GLint type = -1;
        if (f && f->initializeOpenGLFunctions()) {
            f->glBindFramebuffer(GL_FRAMEBUFFER, canvas->defaultFramebufferObject());
            f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                                     GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
            EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));
        }
        canvas->doneCurrent();
        return type;
    };
    const auto viewAccount = [] {
        std::optional<MemoryAccount::Entry> found;
        for (const MemoryAccount::Entry& e : MemoryAccount::entries())
            if (e.name == QLatin1String("canvas view") && e.bytes > 0)
                found = e;
        return found;
    };
    // A hovered point, whose mark the painter draws over the faces.
    OV2::CanvasHoveredPoint hovered;
    hovered.position = Coordinates(0.3f, 0.1f);
    const int paints = canvas->paints();
    canvas->setHoveredPoint(hovered);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->paints() > paints; }, 30000));
    const QImage painted = canvas->grabFramebuffer();
    ASSERT_FALSE(painted.isNull());
    EXPECT_NE(keptDepthStencil(), GL_NONE) << "a paint left the kept frame without its depth-stencil buffer";
    const std::optional<MemoryAccount::Entry> held = viewAccount();
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->holds.contains(QLatin1String("depth-stencil"))) << held->holds.toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return keptDepthStencil() == GL_NONE; }, 30000))
        << "the kept frame held its depth-stencil buffer through the rest";
    const std::optional<MemoryAccount::Entry> resting = viewAccount();
    ASSERT_TRUE(resting);
    EXPECT_FALSE(resting->holds.contains(QLatin1String("depth-stencil"))) << resting->holds.toStdString();
    EXPECT_EQ(held->bytes - resting->bytes,
              imageBytes(resting->width, resting->height, canvas->format().samples()));

    // A grab alone shows the kept frame as it is: the canvas is asked to
    // paint it all again.
    const int restPaints = canvas->paints();
    canvas->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->paints() > restPaints; }, 30000));
    EXPECT_NE(keptDepthStencil(), GL_NONE) << "the paint after the rest drew without a depth-stencil buffer";
    const QImage again = canvas->grabFramebuffer();
    const std::optional<MemoryAccount::Entry> back = viewAccount();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bytes, held->bytes);
    ASSERT_EQ(again.size(), painted.size());
    int unlike = 0;
    QPoint first;
    for (int y = 0; y < again.height(); ++y)
        for (int x = 0; x < again.width(); ++x)
            if (again.pixel(x, y) != painted.pixel(x, y) && unlike++ == 0)
                first = QPoint(x, y);
    EXPECT_EQ(unlike, 0) << "first at (" << first.x() << ", " << first.y() << "): "
                         << again.pixelColor(first).name().toStdString() << " against "
                         << painted.pixelColor(first).name().toStdString();
}

// The programs of the canvas's context, by the sources of their stages.
struct ProgramSources
{
    std::vector<std::string> stages;
};

std::vector<ProgramSources> programSources(QOpenGLFunctions_3_3_Core& f)
{
    std::vector<ProgramSources> programs;
    // Names are handed out from 1 up; the canvas's context has a few dozen.
    for (GLuint name = 1; name < 4096; ++name) {
        if (!f.glIsProgram(name))
            continue;
        GLuint shaders[8] = {};
        GLsizei count = 0;
        f.glGetAttachedShaders(name, 8, &count, shaders);
        std::vector<std::string> sources;
        for (GLsizei i = 0; i < count; ++i) {
            GLint length = 0;
            f.glGetShaderiv(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
            std::string text(std::size_t(std::max(length, 1)), '\0');
            GLsizei written = 0;
            f.glGetShaderSource(shaders[i], GLsizei(text.size()), &written, text.data());
            text.resize(std::size_t(written));
            sources.push_back(text);
        }
        programs.push_back({sources});
    }
    return programs;
}

// The preview of the renderer's picture, the faces and the widgets over the
// canvas are each a texture drawn as it is: one pass-through program draws
// them all, rather than a program of each owner (each program costs its
// link and the driver's compiled variants of it).
TEST_F(CanvasSurface, OneProgramDrawsEveryPictureTheCanvasShowsAsItIs)
{
    QWindow* surface = canvasWindow(*canvas);
    ASSERT_NE(surface, nullptr) << "no window draws the canvas";
    // The widgets' pieces are drawn over the canvas by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->overlayPicture().isNull(); }, 30000));
    settle();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QFile plain(QString::fromLatin1(passthroughPlainFragmentShaderPath));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    // Its text after the version line: GL's copy has Qt's definitions there.
    const QByteArray whole = plain.readAll();
    const std::string body = whole.mid(whole.indexOf('\n') + 1).toStdString();
    ASSERT_GT(body.size(), 20u);
    canvas->makeCurrent();
    auto* f = canvas->context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->initializeOpenGLFunctions());
    int passThrough = 0;
    const std::vector<ProgramSources> programs = programSources(*f);
    for (const ProgramSources& program : programs)
        passThrough += std::any_of(program.stages.begin(), program.stages.end(),
                                   [&](const std::string& text) { return text.find(body) != std::string::npos; })
                           ? 1
                           : 0;
    EXPECT_FALSE(programs.empty());
    EXPECT_EQ(passThrough, 1) << "programs drawing a texture as it is, of " << programs.size();
}

// The canvas's window draws its first frame with the context the warm-up
// made on its thread: nothing of it was made at the first paint.
TEST(CanvasSurfaceContext, TheFirstPaintDrawsWithTheContextTheWarmUpMade)
{
    OV_CanvasDrawWidget own;
    own.resize(400, 300);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.paints() > 0 && own.context(); }, 30000))
        << "the canvas's window never painted";
    EXPECT_TRUE(own.isContextWarmedUp()) << "the first paint made a context of its own";
    EXPECT_TRUE(QOpenGLContext::areSharing(own.context(), QOpenGLContext::globalShareContext()));
    EXPECT_EQ(own.context()->thread(), QThread::currentThread());
    EXPECT_TRUE(own.canvasPainter()->isGLInitialised());
}

// The window's surface going (its container destroys it before deleting
// it, as at a close) frees the context while that surface is there to make
// it current on: nothing is left for a stand-in surface to free later. A
// window made again paints with a new context of its own.
TEST(CanvasSurfaceContext, TheSurfaceGoingFreesTheContextOnItAndAWindowMadeAgainPaintsWithANewOne)
{
    OV_CanvasDrawWidget own;
    own.resize(400, 300);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.paints() > 0 && own.context(); }, 30000));
    QWindow* surface = canvasWindow(own);
    ASSERT_NE(surface, nullptr);
    QPointer<QOpenGLContext> first = own.context();
    surface->destroy();
    EXPECT_TRUE(first.isNull()) << "the context outlived its window's surface";
    EXPECT_EQ(own.context(), nullptr);
    EXPECT_FALSE(own.canvasPainter()->isGLInitialised()) << "the painter kept objects of the freed context";

    const int paints = own.paints();
    surface->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface->isExposed() && own.paints() > paints && own.context(); }, 30000))
        << "the window made again never painted";
    EXPECT_TRUE(own.canvasPainter()->isGLInitialised());
    EXPECT_FALSE(own.isContextWarmedUp()) << "the warm-up's context is taken once";
    const QImage shown = own.grabFramebuffer();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(20, shown.height() / 2), QColor(QStringLiteral("#1e1e1e"))) << "the new context drew no background";
}

} // namespace
} // namespace OV2::test
