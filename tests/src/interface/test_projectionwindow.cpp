// Projection windows under Xvfb: what a window shows of its scene (warped,
// letterboxed, full screen), the keys, closing, hiding and showing, and a
// teardown that leaves no GL object behind.
#include "support_projectionwindowfixture.h"
#include "support/testsupport.h"

#include <cstdlib>

#include "src/appearance/textureappearance.h"
#include "src/interface/glprojectionwindowbackend.h"
#include "src/interface/projectionblitter.h"
#include "src/interface/projectionoverlay.h"
#include "src/core/glrendertexture.h"
#include "src/core/scene.h"
#include "src/ressource/ressourceclient.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace OV2::test {
namespace {

using ProjectionWindows = ProjectionWindowFixture;

QColor gradientColour(int x, int y, int w, int h)
{
    return QColor(int((x + 0.5) * 255.0 / w), int((y + 0.5) * 255.0 / h), 0);
}

TEST_P(ProjectionWindows, AWindowShowsItsSceneLetterboxedAndWarped)
{
    // 1920 x 1080 rendered on a 400 x 300 window: s = min(300/1080,
    // 400/1920), the image fills the width and 3/4 of the height, centred.
    ProjectionID id;
    ProjectionWindow* w = showWindow(QRect(100, 100, 400, 300), &id);
    ASSERT_TRUE(w);
    // The window shows the blitted picture only: its surface holds no depth
    // or stencil buffer.
    ASSERT_TRUE(w->glBackend());
    EXPECT_EQ(w->glBackend()->requestedFormat().depthBufferSize(), 0);
    EXPECT_EQ(w->glBackend()->requestedFormat().stencilBufferSize(), 0);
    const GLuint image = makeTexture(256, 144, [](int x, int y) { return gradientColour(x, y, 256, 144); });
    feed(w, image);
    Pixels p = drawAndReadUntil(w, [](const Pixels& shown) {
        return shown.width == 400 && shown.height == 300 && near(shown.at(200, 40), gradientColour(128, 1, 256, 144), 6);
    });
    ASSERT_EQ(p.width, 400);
    ASSERT_EQ(p.height, 300);
    // Bars above and below, black (the clear colour), the image between.
    EXPECT_TRUE(near(p.at(200, 10), QColor(0, 0, 0, 255)));
    EXPECT_TRUE(near(p.at(200, 290), QColor(0, 0, 0, 255)));
    const int top = 300 - 1 - int(0.125 * 300);
    EXPECT_TRUE(near(p.at(200, 40), gradientColour(128, 1, 256, 144), 6));
    EXPECT_TRUE(near(p.at(200, top - 2), gradientColour(128, 142, 256, 144), 6));
    for (int x : {20, 100, 300, 380})
        EXPECT_NEAR(p.at(x, 150).red(), (x + 0.5) * 255.0 / 400, 4) << x;

    // The centre control point moved half a cell to the right: the middle
    // of the image (red 128) is shown at x = 0.25, the edges stay.
    std::atomic<int> done{0};
    projections->moveWarpHandle(id, HandleID(13), glm::vec2(0.25f, 0.0f), [&] { ++done; });
    // The move is applied with the next frame drawn.
    drawAndRead(w);
    ASSERT_TRUE(spinUntil([&] { return done.load() == 1; }));
    p = drawAndReadUntil(w, [](const Pixels& shown) { return std::abs(shown.at(250, 150).red() - 128) <= 6; });
    EXPECT_NEAR(p.at(250, 150).red(), 128, 6);
    // Left of it, between the unmoved point at -0.5 and the moved one.
    EXPECT_NEAR(p.at(200, 150).red(), 106, 6);
    // Right of it, half-way to the unmoved point at 0.5.
    EXPECT_NEAR(p.at(275, 150).red(), 159, 6);
    EXPECT_LT(p.at(1, 150).red(), 8);
    EXPECT_GT(p.at(398, 150).red(), 245);
    EXPECT_TRUE(projections->isWarpingValid(id));
}

TEST_P(ProjectionWindows, FullscreenFillsTheScreenAndSoftEdgesFollowTheOverlap)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ProjectionID id = projections->createProjection(0);
    projections->toggleWindowProjectionFullscreen(id, screen);
    ProjectionWindow* w = window(id);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isFullscreen());
    ASSERT_TRUE(waitReady(w));
    EXPECT_EQ(w->backend()->geometry(), screen->geometry());
    EXPECT_TRUE(w->stretchToFill());
    // A second call for the same screen does nothing.
    EXPECT_EQ(window(id), w);
    projections->toggleWindowProjectionFullscreen(id, screen);
    EXPECT_EQ(window(id), w);

    const GLuint white = makeTexture(16, 16, [](int, int) { return QColor(255, 255, 255); });
    feed(w, white);
    // 192 of 1920 pixels shared on the left: a ramp over a tenth of the width.
    projections->setOverlap(id, EdgeSide::Left, 192);
    projections->setEdgeBlendingEnabled(id, true);
    const Pixels p = drawAndReadUntil(w, [](const Pixels& shown) {
        return near(shown.at(shown.width / 2, shown.height / 2), QColor(255, 255, 255))
               && std::abs(shown.at(int(0.05 * shown.width), shown.height / 2).red() - 128) <= 6;
    });
    const int W = p.width;
    EXPECT_TRUE(near(p.at(W / 2, p.height / 2), QColor(255, 255, 255)));
    // Stretched: no bars, and half way through the ramp half bright.
    EXPECT_NEAR(p.at(int(0.05 * W), p.height / 2).red(), 128, 6);
    EXPECT_LT(p.at(0, p.height / 2).red(), 6);
    EXPECT_TRUE(near(p.at(W / 2, 0), QColor(255, 255, 255)));
    EXPECT_FLOAT_EQ(w->blitter()->overlappingRatios().at(EdgeSide::Left), 0.1f);
}

TEST_P(ProjectionWindows, TheTestCardReplacesTheImage)
{
    // Drawn at the window's own size, its grid lines are a few pixels wide.
    projections->setRenderedTextureSize(480, 270);
    ProjectionWindow* w = showWindow(QRect(0, 0, 480, 270));
    feed(w, makeTexture(8, 8, [](int, int) { return QColor(0, 0, 255); }));
    projections->setShowTestCard(true);
    projections->setTestGridColor(w->projectionId(), QColor(0, 255, 0));
    const Pixels p = drawAndReadUntil(w, 120, 0, QColor(0, 255, 0), 10);
    // A grid line (green) along the bottom edge, light grey background
    // elsewhere: no blue of the image left.
    EXPECT_TRUE(near(p.at(120, 0), QColor(0, 255, 0), 10));
    const QColor grey = p.at(int(0.33 * p.width), int(0.65 * p.height));
    EXPECT_GT(grey.red(), 170);
    EXPECT_NEAR(grey.red(), grey.blue(), 3);
}

TEST_P(ProjectionWindows, EscapeClosesEveryWindowAndF11SwitchesFullscreenAndBack)
{
    ProjectionID first;
    ProjectionID second;
    ProjectionWindow* a = showWindow(QRect(0, 0, 320, 200), &first);
    showWindow(QRect(400, 0, 320, 200), &second);
    QSignalSpy recreated(projections.get(), &ProjectionManager::projectionOpennedOrClosed);
    QTest::keyRelease(a->glBackend(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return recreated.count() == 2; }));
    for (ProjectionID id : {first, second}) {
        ASSERT_TRUE(window(id));
        EXPECT_FALSE(window(id)->isOutputVisible());
    }

    // F11 on a window: fullscreen on its screen, then a centred window of
    // half the screen.
    QScreen* screen = QGuiApplication::primaryScreen();
    window(first)->showWindowed(QRect(10, 10, 300, 200));
    ASSERT_TRUE(waitReady(window(first)));
    // Each switch replaces the window: one signal for the removal, one for
    // the new window.
    recreated.clear();
    QTest::keyRelease(window(first)->glBackend(), Qt::Key_F11);
    ASSERT_TRUE(spinUntil([&] { return recreated.count() == 2; }));
    ASSERT_TRUE(window(first)->isFullscreen());
    ASSERT_TRUE(waitReady(window(first)));
    EXPECT_EQ(window(first)->backend()->geometry(), screen->geometry());
    recreated.clear();
    QTest::keyRelease(window(first)->glBackend(), Qt::Key_F11);
    ASSERT_TRUE(spinUntil([&] { return recreated.count() == 2; }));
    EXPECT_FALSE(window(first)->isFullscreen());
    EXPECT_EQ(window(first)->backend()->geometry(), ProjectionWindowBase::centredHalfOf(screen->geometry()));
    EXPECT_FALSE(window(first)->stretchToFill());
    // Other keys do nothing.
    recreated.clear();
    QTest::keyRelease(window(first)->glBackend(), Qt::Key_A);
    QTest::qWait(50);
    EXPECT_EQ(recreated.count(), 0);
}

// An output the program opens by itself goes full screen on its screen,
// unless the main window is there: then it is a centred window beside it,
// which leaves the keyboard to the window that has it. Shown already, it
// stays as it is.
TEST_P(ProjectionWindows, AnOutputOpenedByItselfLeavesTheMainWindowsScreenUncovered)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Where the operator works: a window with the keyboard.
    QWindow desk;
    desk.setGeometry(QRect(0, 0, 400, 300));
    desk.show();
    desk.requestActivate();
    ASSERT_TRUE(spinUntil([&] { return QGuiApplication::focusWindow() == &desk; }));
    for (const bool mainWindowThere : {true, false}) {
        SCOPED_TRACE(mainWindowThere ? "the main window's screen" : "another screen");
        ProjectionManager::Hooks hooks;
        hooks.screenHoldsMainWindow = [&](QScreen* s) { return mainWindowThere && s == screen; };
        projections->setHooks(hooks);
        const ProjectionID id = projections->createProjection(0);
        projections->showWindowProjectionOnScreen(id, screen);
        ProjectionWindow* w = window(id);
        ASSERT_TRUE(w && w->isOutputVisible());
        ASSERT_TRUE(waitReady(w));
        ASSERT_TRUE(spinUntil([&] { return w->glBackend()->isExposed(); }));
        EXPECT_EQ(w->isFullscreen(), !mainWindowThere);
        EXPECT_EQ(w->backend()->geometry(),
                  mainWindowThere ? ProjectionWindowBase::centredHalfOf(screen->geometry()) : screen->geometry());
        if (mainWindowThere) {
            EXPECT_TRUE(w->isShownAside());
            // Its first exposure is past: the keyboard stayed where it was.
            EXPECT_EQ(QGuiApplication::focusWindow(), &desk);
        }
        projections->showWindowProjectionOnScreen(id, screen);
        EXPECT_EQ(window(id), w) << "an output shown there is left as it is";
        projections->closeProjection(id);
    }
}

// Opening an output full screen remakes its projection only when its window
// showed before: one that never showed is as a fresh one, and the end of a
// projection waits on the GUI thread for the render thread's frame.
TEST_P(ProjectionWindows, OpeningAnOutputRemakesOnlyAWindowThatShowed)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    enum class Before { Made, ShownThenClosed, ShownInAWindow };
    const struct
    {
        const char* name;
        Before before;
        // Whether its window showed before the opening.
        bool shownBefore;
    } cases[] = {
        {"made and never shown", Before::Made, false},
        {"shown, then closed (made again hidden)", Before::ShownThenClosed, false},
        {"shown in a window", Before::ShownInAWindow, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectionID id;
        if (c.before == Before::Made) {
            id = projections->createProjection(0);
        } else {
            showWindow(QRect(0, 0, 320, 200), &id);
            if (c.before == Before::ShownThenClosed) {
                projections->closeProjection(id);
                ASSERT_FALSE(window(id)->isOutputVisible());
            }
        }
        // Gone once remade (a new one may take the same address).
        QPointer<ProjectionWindow> before = window(id);
        ASSERT_TRUE(before);
        QSignalSpy soonDeleted(projections.get(), &ProjectionManager::projectionSoonDeleted);
        projections->toggleWindowProjectionFullscreen(id, screen);
        ProjectionWindow* w = window(id);
        ASSERT_TRUE(w);
        EXPECT_EQ(before.isNull(), c.shownBefore);
        if (before)
            EXPECT_EQ(w, before.data());
        EXPECT_EQ(soonDeleted.count(), c.shownBefore ? 1 : 0);
        EXPECT_TRUE(w->isFullscreen());
        ASSERT_TRUE(waitReady(w));
        EXPECT_EQ(w->backend()->geometry(), screen->geometry());
        projections->deleteProjection(id);
    }
}

TEST_P(ProjectionWindows, ClosingAWindowRecreatesItHiddenUnderItsIdentifier)
{
    ProjectionID id;
    ProjectionWindow* w = showWindow(QRect(0, 0, 320, 200), &id);
    std::vector<ProjectionID> reapplied;
    ProjectionManager::Hooks hooks;
    hooks.projectionRecreated = [&](ProjectionID r) { reapplied.push_back(r); };
    projections->setHooks(hooks);
    w->glBackend()->close();
    ASSERT_TRUE(spinUntil([&] { return !reapplied.empty(); }));
    EXPECT_EQ(reapplied, (std::vector<ProjectionID>{id}));
    ASSERT_TRUE(window(id));
    EXPECT_FALSE(window(id)->isOutputVisible());
    EXPECT_FALSE(window(id)->isFullscreen());
}

// Closing every output as the main window does at quit, while the render
// thread draws them on every frame: one window full screen on each screen
// (the second X screen is where a context made for the first one was
// still made current on a surface of the second at the window's end) and
// one plain window. Their contexts go with them on this thread, and the
// windows made again in their place are hidden.
TEST_P(ProjectionWindows, ClosingEveryOutputWhileFramesRunFreesTheirContextsHere)
{
    GLManager::setRenderingModeSource([] {
        GLManager::RenderingMode mode;
        mode.ready = true;
        mode.rendering = true;
        return mode;
    });
    manager->setDisplayedScene(scene);
    manager->updateRenderingMode();
    const GLuint red = makeTexture(8, 8, [](int, int) { return QColor(255, 0, 0); });

    std::vector<ProjectionID> ids;
    std::vector<QPointer<QOpenGLContext>> contexts;
    auto drawn = [&](ProjectionWindow* w) {
        ASSERT_TRUE(waitReady(w));
        feed(w, red);
        const QPoint centre(w->backend()->width() / 2, w->backend()->height() / 2);
        EXPECT_TRUE(near(drawAndReadUntil(w, centre.x(), centre.y(), QColor(255, 0, 0)).at(centre.x(), centre.y()),
                         QColor(255, 0, 0)));
        contexts.emplace_back(w->glBackend()->windowContext());
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        const ProjectionID id = projections->createProjection(0);
        projections->toggleWindowProjectionFullscreen(id, screen);
        ProjectionWindow* w = window(id);
        ASSERT_TRUE(w && w->isFullscreen());
        EXPECT_EQ(w->backend()->screen(), screen);
        drawn(w);
        ids.push_back(id);
    }
    if (QGuiApplication::screens().size() < 2)
        ADD_FAILURE() << "one screen only: run on an X server of two screens (run-isolated.sh --own-display)";
    ProjectionID windowed;
    drawn(showWindow(QRect(0, 0, 320, 200), &windowed));
    ids.push_back(windowed);

    projections->closeAllProjectionWindows();
    for (std::size_t k = 0; k < ids.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(contexts[k].isNull());
        ASSERT_TRUE(window(ids[k]));
        EXPECT_FALSE(window(ids[k])->isOutputVisible());
    }
    // The render side goes on: a window opened again draws.
    drawn(showWindow(QRect(0, 0, 320, 200)));
}

TEST_P(ProjectionWindows, HidingAndShowingKeepsTheContextAndDrawsAgain)
{
    ProjectionWindow* w = showWindow(QRect(0, 0, 320, 200));
    feed(w, makeTexture(8, 8, [](int, int) { return QColor(255, 0, 0); }));
    EXPECT_TRUE(near(drawAndReadUntil(w, 160, 100, QColor(255, 0, 0)).at(160, 100), QColor(255, 0, 0)));
    QOpenGLContext* context = w->glBackend()->windowContext();
    ASSERT_TRUE(context);

    w->hideWindow();
    // Back on this thread while hidden: no frame is drawn.
    EXPECT_EQ(context->thread(), QThread::currentThread());
    if (!singleThreaded())
        EXPECT_FALSE(readyToDraw(w));

    w->showWindowed(QRect(0, 0, 320, 200));
    ASSERT_TRUE(waitReady(w));
    EXPECT_EQ(w->glBackend()->windowContext(), context);
    EXPECT_EQ(context->thread(), manager->renderThread());
    feed(w, makeTexture(8, 8, [](int, int) { return QColor(0, 255, 0); }));
    EXPECT_TRUE(near(drawAndReadUntil(w, 160, 100, QColor(0, 255, 0)).at(160, 100), QColor(0, 255, 0)));
}

// Without Direct3D presentation a new window says why, and presents
// through OpenGL.
TEST_P(ProjectionWindows, ANewWindowPresentsThroughOpenGLAndSaysWhy)
{
    MessageCapture log;
    ProjectionWindow* w = showWindow(QRect(0, 0, 160, 100));
    ASSERT_TRUE(w->glBackend());
    EXPECT_TRUE(log.contains(QStringLiteral("Direct3D 11 projection is not available on this system")))
        << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A frame leaves the render side's contexts as it found them: the window's
// own context, made current by the caller, stays current after the swap (no
// extra release and re-bind per output and frame); another context current
// before the frame is current again after it.
TEST_P(ProjectionWindows, AFrameLeavesTheCurrentContextAsItFoundIt)
{
    ProjectionWindow* w = showWindow(QRect(0, 0, 160, 100));
    ASSERT_TRUE(waitReady(w));
    GLProjectionWindowBackend* backend = w->glBackend();
    QOpenGLContext* windowContext = backend->windowContext();
    ASSERT_TRUE(windowContext);
    QOpenGLContext* afterOwn = nullptr;
    QOpenGLContext* otherBefore = nullptr;
    QOpenGLContext* afterOther = nullptr;
    bool began = false;
    onRender([&] {
        QOpenGLContext* previous = QOpenGLContext::currentContext();
        QSurface* previousSurface = previous ? previous->surface() : nullptr;
        if (!windowContext->makeCurrent(backend))
            return;
        began = backend->beginFrame();
        if (began)
            backend->endFrame();
        afterOwn = QOpenGLContext::currentContext();
        if (previous && previousSurface) {
            previous->makeCurrent(previousSurface);
            otherBefore = QOpenGLContext::currentContext();
            if (backend->beginFrame())
                backend->endFrame();
            afterOther = QOpenGLContext::currentContext();
        } else if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
            current->doneCurrent();
        }
    });
    ASSERT_TRUE(began);
    EXPECT_EQ(afterOwn, windowContext);
    if (otherBefore) {
        EXPECT_NE(otherBefore, windowContext);
        EXPECT_EQ(afterOther, otherBefore);
    }
}

// Paints a flat colour over the output: stands for the canvas overlay.
class FlatOverlay : public ProjectionOverlay
{
public:
    class Painter : public IdleOverlayPainter
    {
    public:
        void releaseGL() override { ++releases; }
        void paint(QOpenGLFunctions_3_3_Core* f, GLuint) override
        {
            f->glClearColor(0.0f, 0.0f, 1.0f, 0.5f);
            f->glClear(GL_COLOR_BUFFER_BIT);
        }
        int releases = 0;
    };
    std::mutex& stateMutex() override { return mutex; }
    bool overlayRequested() const override { return requested; }
    bool hitTest(glm::vec2) override { return false; }
    glm::vec2 cursor() override { return glm::vec2(0.0f); }
    std::unique_ptr<ProjectionOverlayPainter> createPainter(const PainterSetup& setup) override
    {
        size = setup.resolution;
        ++painters;
        return std::make_unique<Painter>();
    }
    std::mutex mutex;
    bool requested = false;
    QSize size;
    int painters = 0;
};

TEST_P(ProjectionWindows, TheOverlayIsDrawnOnlyWhenAskedAndLeavesNoGLObjectBehind)
{
    auto overlay = std::make_shared<FlatOverlay>();
    ProjectionOverlay::install(overlay);
    ProjectionID id;
    ProjectionWindow* w = showWindow(QRect(0, 0, 320, 180), &id);
    feed(w, makeTexture(8, 8, [](int, int) { return QColor(255, 0, 0); }));
    // Highlight on but the displayed sequence is not the edited one, aim
    // off, nothing asked by the canvas: no overlay target is made.
    projections->setHighlightSelection(true);
    EXPECT_TRUE(near(drawAndReadUntil(w, 160, 90, QColor(255, 0, 0)).at(160, 90), QColor(255, 0, 0)));
    EXPECT_FALSE(w->hasOverlayTarget());
    EXPECT_EQ(overlay->painters, 0);

    // The aim cursor asks for it: half-transparent blue over the image.
    projections->setAimEnabled(true);
    const QColor mixed = drawAndReadUntil(w, 160, 90, QColor(128, 0, 128), 6).at(160, 90);
    EXPECT_TRUE(w->hasOverlayTarget());
    EXPECT_EQ(overlay->painters, 1);
    EXPECT_EQ(overlay->size, QSize(1920, 1080));
    EXPECT_TRUE(near(mixed, QColor(128, 0, 128), 6));

    // The names the frame made, to look for after the teardown.
    GLuint program = 0;
    onRender([&] { program = w->blitter()->appearance()->program()->programId(); });
    ASSERT_NE(program, 0u);
    projections->deleteProjection(id);
    ProjectionOverlay::install(nullptr);
    bool programLeft = true;
    onRender([&] {
        ASSERT_TRUE(manager->makeCurrent());
        programLeft = manager->context()->versionFunctions<QOpenGLFunctions_3_3_Core>()->glIsProgram(program);
    });
    EXPECT_FALSE(programLeft);
}

TEST_P(ProjectionWindows, TheTestCardPictureIsRenderedOnceAtTheTextureSize)
{
    projections->setRenderedTextureSize(640, 360);
    QPixmap* picture = projections->testCardPixmap();
    ASSERT_TRUE(picture);
    ASSERT_FALSE(picture->isNull());
    EXPECT_EQ(picture->size(), QSize(640, 360));
    EXPECT_EQ(projections->testCardPixmap(), picture);
    const QImage image = picture->toImage();
    // The thick grid line at the top row (the picture's first row).
    EXPECT_GT(image.pixelColor(160, 0).alpha(), 200);
    EXPECT_GT(image.pixelColor(int(0.33 * 640), int(0.35 * 360)).red(), 170);
    projections->setRenderedTextureSize(320, 180);
    EXPECT_EQ(projections->testCardPixmap()->size(), QSize(320, 180));
}

TEST_P(ProjectionWindows, SceneRegistrationFollowsSetScene)
{
    ProjectionWindow* w = showWindow(QRect(0, 0, 160, 90));
    EXPECT_TRUE(w->hasIdleTimer());
    w->setScene(scene);
    w->setScene(scene);
    manager->waitForPendingTasks();
    EXPECT_FALSE(w->hasIdleTimer());
    auto clients = [&] {
        ThreadAwareLocker guard;
        Scene* s = manager->scene(scene, guard);
        return s && s->mainRenderTexture() ? s->mainRenderTexture()->clients() : std::vector<RessourceClient*>();
    };
    // Registered once, although asked twice.
    EXPECT_EQ(clients(), std::vector<RessourceClient*>{w->sceneTextureClient()});
    feed(w, makeTexture(8, 8, [](int, int) { return QColor(255, 255, 0); }));
    EXPECT_TRUE(near(drawAndReadUntil(w, 80, 45, QColor(255, 255, 0)).at(80, 45), QColor(255, 255, 0)));
    w->setScene(SceneID());
    manager->waitForPendingTasks();
    EXPECT_TRUE(clients().empty());
    EXPECT_EQ(w->sceneTexture(), 0u);
    EXPECT_TRUE(w->hasIdleTimer());
    // Detached: the output is cleared to (transparent) black; the window
    // has no alpha channel to show the transparency.
    const Pixels p = drawAndReadUntil(w, 80, 45, QColor(0, 0, 0), 0);
    EXPECT_EQ(p.at(80, 45).rgb(), QColor(0, 0, 0).rgb());
}

INSTANTIATE_TEST_SUITE_P(Threading, ProjectionWindows, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });

} // namespace
} // namespace OV2::test
