// Outputs made and destroyed while the render thread draws frames: the
// teardown never waits for the render thread while holding what the
// render thread's scene registration takes, and leaves nothing the render
// thread can still reach.
#include "support_projectionwindowfixture.h"

#include "src/interface/projectionoverlay.h"

#include <QTest>
#include <QTimer>

#include <atomic>

namespace OV2::test {
namespace {

using ProjectionTeardownTsan = ProjectionWindowFixture;

// Counts the frames that drew an overlay.
class CountingOverlay : public ProjectionOverlay
{
public:
    class Painter : public IdleOverlayPainter
    {
    public:
        explicit Painter(std::atomic<int>& frames) : m_frames(frames) {}
        void paint(QOpenGLFunctions_3_3_Core*, GLuint) override { ++m_frames; }

    private:
        std::atomic<int>& m_frames;
    };
    std::mutex& stateMutex() override { return mutex; }
    bool overlayRequested() const override { return false; }
    bool hitTest(glm::vec2) override { return false; }
    glm::vec2 cursor() override { return glm::vec2(0.0f); }
    std::unique_ptr<ProjectionOverlayPainter> createPainter(const PainterSetup&) override
    {
        return std::make_unique<Painter>(frames);
    }
    std::mutex mutex;
    std::atomic<int> frames{0};
};

TEST_P(ProjectionTeardownTsan, CreateAndDestroyWhileFramesRun)
{
    auto overlay = std::make_shared<CountingOverlay>();
    ProjectionOverlay::install(overlay);
    // Frames run all the time, driven by the displayed scene.
    GLManager::setRenderingModeSource([] {
        GLManager::RenderingMode mode;
        mode.ready = true;
        mode.rendering = true;
        mode.slow = false;
        return mode;
    });
    projections->setAimEnabled(true);
    manager->setDisplayedScene(scene);
    manager->updateRenderingMode();
    // The still scene is drawn again at every frame that is asked for: the
    // frames are asked for all along, as a moving image keeps them coming.
    QTimer asking;
    QObject::connect(&asking, &QTimer::timeout, [this] { manager->requestOutputFrame(); });
    asking.start(5);

    // A shown window draws on every frame of the scene.
    ProjectionID shownId;
    ProjectionWindow* shown = showWindow(QRect(0, 0, 200, 120), &shownId);
    ASSERT_TRUE(shown);
    shown->setScene(scene);
    const int before = overlay->frames.load();
    ASSERT_TRUE(spinUntil([&] { return overlay->frames.load() >= before + 3; }));

    // Six rounds make each kind of output once with and once without the
    // wait: a race detector sees a race the first time both sides touch the
    // memory, so more rounds only cost time.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const int type = round % 3 == 0 ? 0 : (round % 3 == 1 ? 3 : 4);
        const ProjectionID id = projections->createProjection(type);
        AbstractProjectionBase* p = projections->projection(id);
        ASSERT_TRUE(p);
        p->setScene(scene);
        if (round % 3 == 0) {
            auto* w = window(id);
            w->showWindowed(QRect(220, 0, 160, 90));
            ASSERT_TRUE(waitReady(w));
            const int seen = overlay->frames.load();
            ASSERT_TRUE(spinUntil([&] { return overlay->frames.load() >= seen + 2; }));
        }
        // Half of them go while their registration may still be queued.
        if (round % 2 == 0)
            QTest::qWait(5);
        projections->deleteProjection(id);
    }
    // The shown one is closed and re-made while frames go on.
    projections->closeProjection(shownId);
    ASSERT_TRUE(window(shownId));
    const int later = overlay->frames.load();
    manager->waitForPendingTasks();
    projections.reset();
    manager->setRenderingEnabled(false);
    ProjectionOverlay::install(nullptr);
    EXPECT_GE(later, before + 3);
}

INSTANTIATE_TEST_SUITE_P(RenderThread, ProjectionTeardownTsan, ::testing::Values(false));

} // namespace
} // namespace OV2::test
