// The canvas's preview in the main window: against a render thread that
// holds the displayed scene's image for a long frame, a paint that finds the
// image busy keeps what it showed and asks for nothing more, and the image's
// publication brings the next paint; the preview covers the canvas's
// rectangle to its edges; a new image alone repaints that rectangle only,
// and only where its shapes can show, into the same frame a whole repaint
// draws.
#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Help/ov_helperfunction.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencemanager.h"
#include "app/startup.h"
#include "src/core/glmanager.h"
#include "src/core/glrendertexture.h"
#include "src/core/gltransition.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"

#include "app/support_mainwindowfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLFunctions_3_3_Core>
#include <QRectF>

#include <glm/vec4.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <mutex>

using OV2::test::MainWindowTest;
using OV2::test::StartedMainWindowTest;
using OV2::test::spinUntil;

namespace {

// Holds a scene's render texture on the render thread, as a long frame does,
// until let go; then publishes the image as the frame's end does.
class LongFrame
{
public:
    LongFrame(OV2::GLManager* manager, OV2::SceneID id) : m_manager(manager)
    {
        manager->post(
            [this, id] {
                if (!m_manager->makeCurrent())
                    return;
                auto* f = m_manager->context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
                OV2::Scene* scene = m_manager->sceneManager()->scene(id);
                scene->lockRenderTexture(f, true);
                std::unique_lock<std::mutex> lock(m_mutex);
                m_holding = true;
                m_changed.notify_all();
                // Bounded: a test that fails before letting go still ends.
                m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_letGo; });
                lock.unlock();
                scene->unlockRenderTexture(f, false);
                if (OV2::GLRenderTexture* texture = scene->mainRenderTexture())
                    texture->notifyClients();
            },
            false);
    }
    ~LongFrame() { letGo(); }

    bool waitUntilHolding()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_holding; });
    }
    void letGo()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_letGo = true;
        }
        m_changed.notify_all();
    }

private:
    OV2::GLManager* m_manager;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_letGo = false;
};

// The frame the canvas keeps between paints, read back top row first
// without painting it again: resolved through a frame buffer of one sample,
// since the canvas's may be multisampled.
QImage keptFrame(OV_CanvasDrawWidget& canvas)
{
    canvas.makeCurrent();
    auto* f = canvas.context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
    if (!f) {
        canvas.doneCurrent();
        return QImage();
    }
    const qreal ratio = canvas.devicePixelRatioF();
    QImage frame(int(std::lround(canvas.width() * ratio)), int(std::lround(canvas.height() * ratio)),
                 QImage::Format_RGBA8888);
    GLuint resolved = 0, colour = 0;
    f->glGenRenderbuffers(1, &colour);
    f->glBindRenderbuffer(GL_RENDERBUFFER, colour);
    f->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, frame.width(), frame.height());
    f->glGenFramebuffers(1, &resolved);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
    f->glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, canvas.defaultFramebufferObject());
    f->glDisable(GL_SCISSOR_TEST);
    f->glBlitFramebuffer(0, 0, frame.width(), frame.height(), 0, 0, frame.width(), frame.height(), GL_COLOR_BUFFER_BIT,
                         GL_NEAREST);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved);
    // Whatever the paints left set: whole rows, packed from the first pixel.
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    f->glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    f->glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    f->glReadPixels(0, 0, frame.width(), frame.height(), GL_RGBA, GL_UNSIGNED_BYTE, frame.bits());
    const bool read = f->glGetError() == GL_NO_ERROR;
    f->glBindFramebuffer(GL_FRAMEBUFFER, canvas.defaultFramebufferObject());
    f->glDeleteFramebuffers(1, &resolved);
    f->glDeleteRenderbuffers(1, &colour);
    canvas.doneCurrent();
    return read ? frame.mirrored() : QImage();
}

// Whether the frame's pixel at a point is near a colour.
bool shows(const QImage& frame, const QPoint& at, const QColor& c)
{
    const QColor p = frame.pixelColor(at);
    return std::abs(p.red() - c.red()) <= 40 && std::abs(p.green() - c.green()) <= 40 &&
           std::abs(p.blue() - c.blue()) <= 40;
}

const QColor red(230, 20, 20);
const QColor blue(20, 20, 230);

// A started window whose edited group holds one square with a plain-colour
// look; the canvas's whole frame and the preview's rectangle in pixels.
class PreviewRepaintTest : public StartedMainWindowTest
{
protected:
    // Adds the square and turns its look on; false when either fails.
    bool addColouredFace(float x, float y, float size)
    {
        canvas = window->canvas();
        if (!canvas || !canvas->isPreview())
            return false;
        OV_GroupContent* group = edited().currentGroupContent();
        if (!group || addFace(group->groupId, x, y, size).isNull())
            return false;
        looks = group->groupEffectsBackend();
        bool on = false;
        looks->toggleEffect(OV2::Effect::PlainColorNormal, true, [&on](bool) { on = true; });
        if (!spinUntil([&] { return on && looks->hasEffect(OV2::Effect::PlainColorNormal); }) ||
            canvas->canvasRects().isEmpty())
            return false;
        const qreal ratio = canvas->devicePixelRatioF();
        whole = QRect(0, 0, int(std::lround(canvas->width() * ratio)), int(std::lround(canvas->height() * ratio)));
        const QRect r = canvas->canvasRects().front();
        rect = QRect(int(r.x() * ratio), int(r.y() * ratio), int(r.width() * ratio), int(r.height() * ratio));
        return true;
    }

    void setColour(const QColor& c) { looks->setPlainColor(glm::vec4(c.redF(), c.greenF(), c.blueF(), 1.f)); }

    // Waits until the edited scene shows no transition (a started window
    // shows its first sequence through one): a frame drawn through a
    // transition knows no bounds of its image.
    bool waitForNoTransition()
    {
        OV2::GLManager* manager = window->glManager();
        const OV2::SceneID id = edited().id();
        return spinUntil([&] {
            bool running = true;
            manager->post(
                [&] {
                    OV2::Scene* scene = manager->sceneManager()->scene(id);
                    running = scene && scene->transition() && scene->transition()->isRunning();
                },
                true);
            return !running;
        });
    }

    // Repaints the canvas whole and expects the frame it keeps to be the
    // given one, pixel for pixel.
    void expectWholeRepaintGives(const QImage& frame)
    {
        const int partialPaints = canvas->paints();
        canvas->update();
        ASSERT_TRUE(spinUntil([&] { return canvas->paints() > partialPaints && canvas->lastPaintArea() == whole; }));
        const QImage full = keptFrame(*canvas);
        ASSERT_EQ(full.size(), frame.size());
        int unlike = 0;
        QPoint first;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (full.pixel(x, y) != frame.pixel(x, y) && unlike++ == 0)
                    first = QPoint(x, y);
        EXPECT_EQ(unlike, 0) << "first at (" << first.x() << ", " << first.y() << "): "
                             << frame.pixelColor(first).name(QColor::HexArgb).toStdString() << " against "
                             << full.pixelColor(first).name(QColor::HexArgb).toStdString();
    }

    OV_CanvasDrawWidget* canvas = nullptr;
    OV2::GroupEffectsBackend* looks = nullptr;
    QRect whole;
    QRect rect;
};

} // namespace

TEST_F(MainWindowTest, ABusyPreviewRepaintsOnceAndAgainOnlyOnThePublication)
{
    OV2::installControllersFabric();
    OV2::installMainWindow(makeWindow().release());
    MainWindow* window = OV2::installedMainWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    OV_CanvasDrawWidget* canvas = window->canvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->isPreview());
    OV2::SequenceManager* sequences = OV2::SequenceManager::instance();
    // The first sequence is edited and displayed: the canvas shows its image.
    ASSERT_TRUE(spinUntil([&] {
        const OV2::SequenceBackend* shown = window->playbackEngine()->displayedSequence();
        return shown && sequences->editedSequence() == shown;
    }));
    OV2::SequenceBackend* edited = sequences->editedSequence();
    // A frame of the preview is on screen: the scene's image was read.
    ASSERT_TRUE(spinUntil([&] { return canvas->outputTextureId() != 0 && canvas->sceneReadsBegun() > 0; }));

    LongFrame frame(window->glManager(), edited->id());
    ASSERT_TRUE(frame.waitUntilHolding());
    const int paintsBefore = canvas->paints();
    const int busyBefore = canvas->busyPaintsSkipped();
    // An overlay change while the image is busy: its paint is refused.
    canvas->setSelectionRectangle(QRectF(-0.5, -0.5, 1.0, 1.0));
    ASSERT_TRUE(spinUntil([&] { return canvas->busyPaintsSkipped() > busyBefore; }));
    // The rest of the frame: the refused paint asks for no other.
    QElapsedTimer held;
    held.start();
    spinUntil([&] { return held.elapsed() >= 400; }, 1000);
    EXPECT_LE(canvas->paints() - paintsBefore, 2) << "the canvas repainted while the image stayed busy";

    const int readsBefore = canvas->sceneReadsBegun();
    frame.letGo();
    // The publication repaints the canvas with the new image.
    EXPECT_TRUE(spinUntil([&] { return canvas->sceneReadsBegun() > readsBefore; }));
    canvas->setSelectionRectangle(std::nullopt);
    window->glManager()->waitForPendingTasks();
    OV2::applicationPostRoutine();
    EXPECT_EQ(OV2::installedMainWindow(), nullptr);
    controllersFabricInstance.reset();
}

// A shape of one colour past every edge of the canvas, its centre and
// corners off the canvas too: every pixel of the canvas's rectangle shows
// the preview's colour, to the rectangle's edges, and the backdrop lies
// around it.
TEST_F(PreviewRepaintTest, ThePreviewCoversTheCanvasRectangleToItsEdges)
{
    ASSERT_TRUE(addColouredFace(-10.0f, -10.0f, 24.0f));
    setColour(QColor::fromRgbF(0.2, 0.6, 0.9));
    // The scene's frame once the shape covers it, its centre opaque.
    QColor colour;
    ASSERT_TRUE(spinUntil([&] {
        const QImage drawn = renderedFrame();
        if (drawn.isNull())
            return false;
        colour = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
        return colour.alpha() == 255;
    })) << "the shape never covered the frame: alpha " << colour.alpha();
    const auto near = [](const QColor& a, const QColor& b, int tolerance) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    };
    // The canvas's frame once its preview shows the shape (the faces drawn
    // over it may tint it evenly).
    QImage shot;
    QRect area;
    ASSERT_TRUE(spinUntil([&] {
        if (canvas->canvasRects().isEmpty())
            return false;
        shot = canvas->grabFramebuffer();
        if (shot.isNull())
            return false;
        const qreal ratio = shot.width() / double(canvas->width());
        const QRect r = canvas->canvasRects().front();
        area = QRect(int(r.x() * ratio), int(r.y() * ratio), int(r.width() * ratio), int(r.height() * ratio));
        return near(shot.pixelColor(area.center()), colour, 40);
    })) << shot.pixelColor(area.center()).name().toStdString() << " against " << colour.name().toStdString();
    ASSERT_GE(area.left(), 4);
    const QColor inside = shot.pixelColor(area.center());
    int unlike = 0;
    QPoint first;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near(shot.pixelColor(x, y), inside, 2) && unlike++ == 0)
                first = QPoint(x, y);
    EXPECT_EQ(unlike, 0) << "first at (" << first.x() << ", " << first.y() << "): "
                         << shot.pixelColor(first).name().toStdString() << " against "
                         << inside.name().toStdString();
    // Around the rectangle the canvas shows its backdrop (tinted by the
    // selected shape's fill), not the preview.
    EXPECT_FALSE(near(shot.pixelColor(area.left() / 2, area.center().y()), inside, 40));
    EXPECT_FALSE(near(shot.pixelColor(area.center().x(), (area.bottom() + shot.height()) / 2), inside, 40));
}

// A selected shape over the canvas's right edge, its handles and faces on
// both sides of the preview's border: the image's new colour alone repaints
// the preview's rectangle only, and the
// frame it leaves is the one a whole repaint draws, pixel for pixel; after
// an overlay change that asked for no repaint, the image repaints it all.
TEST_F(PreviewRepaintTest, ANewImageAloneRepaintsThePreviewsRectangleIntoTheWholeFrame)
{
    ASSERT_TRUE(addColouredFace(0.3f, -0.8f, 1.4f));
    setColour(red);
    // Inside the shape, in the canvas rectangle: the centre of the pixels
    // where the preview shows the look's colour.
    QImage frame;
    QPoint inShape;
    ASSERT_TRUE(spinUntil([&] {
        frame = keptFrame(*canvas);
        if (frame.isNull())
            return false;
        qint64 sx = 0, sy = 0, n = 0;
        for (int y = rect.top(); y <= rect.bottom(); y += 2)
            for (int x = rect.left(); x <= rect.right(); x += 2)
                if (shows(frame, QPoint(x, y), red)) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        if (n < 100)
            return false;
        inShape = QPoint(int(sx / n), int(sy / n));
        return shows(frame, inShape, red);
    })) << "the preview never showed the shape";

    const int paintsBefore = canvas->paints();
    setColour(blue);
    ASSERT_TRUE(spinUntil([&] {
        frame = keptFrame(*canvas);
        return canvas->paints() > paintsBefore && shows(frame, inShape, blue);
    })) << frame.pixelColor(inShape).name().toStdString();
    const QRect area = canvas->lastPaintArea();
    EXPECT_TRUE(area.contains(rect)) << "the repaint left part of the preview out";
    EXPECT_TRUE(rect.adjusted(-1, -1, 1, 1).contains(area)) << "the new image repainted more than the preview";

    // The same frame repainted whole.
    expectWholeRepaintGives(frame);

    // An overlay change that asks for no repaint of its own (the
    // point-to-point tool's end): the next image's paint redraws it all.
    const auto showsOnly = [&](const QColor& c) {
        return spinUntil([&] {
            frame = keptFrame(*canvas);
            return shows(frame, inShape, c);
        });
    };
    canvas->setModePointToPoint(true);
    setColour(red);
    ASSERT_TRUE(showsOnly(red)) << frame.pixelColor(inShape).name().toStdString();
    const int wholeBefore = canvas->wholeRepaints();
    canvas->setModePointToPoint(false);
    setColour(blue);
    ASSERT_TRUE(showsOnly(blue)) << frame.pixelColor(inShape).name().toStdString();
    EXPECT_GT(canvas->wholeRepaints(), wholeBefore) << "the overlay's change was left out of the repaints";
}

// A shape well inside the canvas's rectangle: its look's new colour repaints
// only the part of the preview where the image shown or the new one can hold
// colour, and the frame it leaves is the one a whole repaint draws.
TEST_F(PreviewRepaintTest, ANewImageRepaintsThePreviewOnlyWhereItsShapesShow)
{
    // Without FXAA, whose pass may change any pixel, a frame of plain
    // shapes knows where its image can show.
    window->glManager()->setFxaaEnabled(false);
    window->glManager()->setMsaaEnabled(true);
    window->glManager()->waitForPendingTasks();
    ASSERT_TRUE(addColouredFace(-0.3f, -0.3f, 0.5f));
    ASSERT_TRUE(waitForNoTransition()) << "the start's transition never ended";
    setColour(red);
    // The pixels where the preview shows the shape: their box and centre.
    QImage frame;
    QRect shape;
    ASSERT_TRUE(spinUntil([&] {
        frame = keptFrame(*canvas);
        if (frame.isNull())
            return false;
        shape = QRect();
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (shows(frame, QPoint(x, y), red))
                    shape |= QRect(x, y, 1, 1);
        return shape.width() > 10 && shape.height() > 10;
    })) << "the preview never showed the shape";

    // A mark over the preview away from the shape, which the image's
    // repaint must leave as it is.
    OV2::CanvasHoveredPoint hovered;
    hovered.position = OV2::Coordinates(1.0f, 0.6f);
    const int hoverPaints = canvas->paints();
    canvas->setHoveredPoint(hovered);
    ASSERT_TRUE(spinUntil([&] { return canvas->paints() > hoverPaints; }));
    const QRect mark = canvas->canvasPainter()->hoveredPointBounds(hovered);
    ASSERT_TRUE(rect.contains(mark));

    const int paintsBefore = canvas->paints();
    setColour(blue);
    ASSERT_TRUE(spinUntil([&] {
        frame = keptFrame(*canvas);
        return canvas->paints() > paintsBefore && shows(frame, shape.center(), blue);
    })) << frame.pixelColor(shape.center()).name().toStdString();
    const QRect area = canvas->lastPaintArea();
    EXPECT_FALSE(area.intersects(mark));
    EXPECT_TRUE(area.contains(shape)) << "the repaint left part of the shape out";
    EXPECT_TRUE(rect.contains(area)) << "the new image repainted outside the preview";
    EXPECT_LT(area.width() * area.height(), rect.width() * rect.height() / 4)
        << "the new image repainted more of the preview than its shape can reach";
    EXPECT_EQ(canvas->lastPresentArea().isValid() && !canvas->lastPresentArea().contains(whole), true)
        << "the whole window was presented for the shape's change";

    // The same frame repainted whole.
    expectWholeRepaintGives(frame);
}
