// The canvas's preview in the main window: against a render thread that
// holds the displayed scene's image for a long frame, a paint that finds the
// image busy keeps what it showed and asks for nothing more, and the image's
// publication brings the next paint; the preview covers the canvas's
// rectangle to its edges.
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
#include "src/core/scene.h"
#include "src/core/scenemanager.h"

#include "app/support_mainwindowfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QOpenGLFunctions_3_3_Core>
#include <QRectF>

#include <glm/vec4.hpp>

#include <chrono>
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
TEST_F(StartedMainWindowTest, ThePreviewCoversTheCanvasRectangleToItsEdges)
{
    OV_CanvasDrawWidget* canvas = window->canvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->isPreview());
    OV_GroupContent* group = edited().currentGroupContent();
    ASSERT_NE(group, nullptr);
    ASSERT_FALSE(addFace(group->groupId, -10.0f, -10.0f, 24.0f).isNull());
    OV2::GroupEffectsBackend& looks = *group->groupEffectsBackend();
    bool on = false;
    looks.toggleEffect(OV2::Effect::PlainColorNormal, true, [&on](bool) { on = true; });
    ASSERT_TRUE(spinUntil([&] { return on && looks.hasEffect(OV2::Effect::PlainColorNormal); }));
    looks.setPlainColor(glm::vec4(0.2f, 0.6f, 0.9f, 1.f));
    const QImage drawn = renderedFrame();
    ASSERT_FALSE(drawn.isNull());
    const QColor colour = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
    ASSERT_EQ(colour.alpha(), 255) << "the shape covers the frame";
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
