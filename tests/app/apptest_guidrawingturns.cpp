// The GUI thread's OpenGL drawing and the render thread's frames take turns
// on the software rasteriser, through the application object's event
// delivery: while a frame renders, a window composed with OpenGL draws after
// it, a window drawn without OpenGL at once, and the frame that falls due
// meanwhile waits for the window's drawing. Runs with its own OV_Orvane and
// a render thread whose frame lasts until the test lets it end.
// ORVANE_OWN_DISPLAY: it counts its windows' drawing, which the windows of
// tests running beside it on a shared display would cause by uncovering them.

#include "app/guidrawingturns.h"
#include "app/Help/ov_orvane.h"
#include "app/qmlregistration.h"
#include "src/core/base/gldriverpin.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/renderdevice.h"
#include "support/testcrashdumps.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using OV2::GLManager;
using OV2::GLWorker;
using OV2::test::spinUntil;

namespace {

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The frames: each waits, inside the frame, until it may end. The start of
// each of the first frames is kept by its number.
std::atomic<bool> g_frameMayEnd{true};
std::atomic<int> g_framesStarted{0};
std::array<std::atomic<std::int64_t>, 256> g_frameStarts{};

class CountingGLView : public QOpenGLWidget
{
public:
    std::atomic<int> paints{0};
    // When each drawing happened, by its number.
    std::vector<std::int64_t> paintTimes;

protected:
    void paintGL() override
    {
        paintTimes.push_back(steadyMs());
        ++paints;
    }
};

class CountingPlainWindow : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class GuiDrawingTurns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousSteps = GLWorker::renderSteps();
        GLWorker::RenderSteps steps;
        steps.renderScenes = [](GLManager&) {
            const std::int64_t start = steadyMs();
            const int number = g_framesStarted.load();
            if (number < int(g_frameStarts.size()))
                g_frameStarts[std::size_t(number)] = start;
            ++g_framesStarted;
            QElapsedTimer waited;
            waited.start();
            while (!g_frameMayEnd.load() && waited.elapsed() < 20000)
                QThread::msleep(1);
        };
        GLWorker::setRenderSteps(steps);
        manager = std::make_unique<GLManager>();
        std::atomic<bool> done{false};
        ASSERT_TRUE(manager->initializeGL([&] { done = true; }));
        ASSERT_TRUE(spinUntil([&] { return done.load(); }));
        if (!OV2::isSoftwareRenderer(OV2::renderDevice()))
            GTEST_SKIP() << "the frames and the GUI take turns on a software rasteriser only";
    }
    void TearDown() override
    {
        g_frameMayEnd = true;
        manager.reset();
        GLWorker::setRenderSteps(m_previousSteps);
    }

    GLWorker::RenderSteps m_previousSteps;
    std::unique_ptr<GLManager> manager;
};

} // namespace

TEST_F(GuiDrawingTurns, AWindowComposedWithOpenGLDrawsAfterTheFrameAndTheNextFrameAfterIt)
{
    QWidget glWindow;
    auto* view = new CountingGLView;
    auto* layout = new QVBoxLayout(&glWindow);
    layout->addWidget(view);
    glWindow.setGeometry(0, 0, 320, 240);
    glWindow.show();
    CountingPlainWindow plain;
    plain.setGeometry(400, 0, 200, 150);
    plain.show();
    ASSERT_TRUE(spinUntil([&] { return view->paints.load() > 0 && plain.paints > 0; }));

    g_frameMayEnd = false;
    const int framesBefore = g_framesStarted.load();
    manager->setRenderingEnabled(true);
    manager->worker()->requestFrame();
    // The frame is marked rendering before it reaches its scenes: a busy
    // machine can hold the render thread between the two. The frames after
    // it are counted from the one that got there.
    ASSERT_TRUE(spinUntil([&] { return g_framesStarted.load() > framesBefore && GLWorker::isFrameRendering(); }));
    const int framesRendering = g_framesStarted.load();
    const int glPaints = view->paints.load();
    const int plainPaints = plain.paints;
    view->update();
    plain.update();
    // Drawn without the rasteriser: at once, the GUI thread free.
    EXPECT_TRUE(spinUntil([&] { return plain.paints > plainPaints; }));
    EXPECT_FALSE(spinUntil([&] { return view->paints.load() > glPaints; }, 300))
        << "the window composed with OpenGL drew while the frame rendered";
    // A frame asked for now falls due once this one ends.
    manager->worker()->requestFrame();

    const std::int64_t frameEnded = steadyMs();
    g_frameMayEnd = true;
    ASSERT_TRUE(spinUntil([&] { return view->paints.load() > glPaints; })) << "the window did not draw after the frame";
    ASSERT_TRUE(spinUntil([&] { return g_framesStarted.load() > framesRendering; }));
    ASSERT_LT(framesRendering, int(g_frameStarts.size()));
    // The next frame waits for the window's drawing, for the longest hold at
    // most: a GUI thread that a busy machine keeps from drawing that long
    // lets the frame go first.
    const std::int64_t nextStart = g_frameStarts[std::size_t(framesRendering)].load();
    const std::int64_t drawnAfter = view->paintTimes.at(std::size_t(glPaints));
    if (nextStart < drawnAfter)
        EXPECT_GE(nextStart - frameEnded, GLWorker::GuiDrawingHoldMs - 1) // whole milliseconds either side
            << "the next frame began before the window drew, without waiting for it";
    manager->setRenderingEnabled(false);
}

// Only a window Qt composes with OpenGL draws inside a GUI drawing scope:
// one holding an OpenGL widget, or a QML view drawn with OpenGL. A QML view
// drawn by Qt Quick's software renderer paints into its window's raster
// picture, its window flushed without OpenGL, as a plain window is. The
// renderer of QML views is picked once in a process: its QML view is the
// program's only one.
TEST(GuiDrawingTurnOfAWindow, OnlyAWindowComposedWithOpenGLDrawsInAGuiDrawingScope)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    struct Case
    {
        const char* holds;
        std::function<QWidget*(QWidget*)> make;
        OV2::GuiDrawingTurn turn;
    };
    const std::vector<Case> cases{
        {"nothing drawn with OpenGL", [](QWidget* w) { return new QWidget(w); }, OV2::GuiDrawingTurn::Deliver},
        {"an OpenGL widget", [](QWidget* w) { return new QOpenGLWidget(w); }, OV2::GuiDrawingTurn::DeliverDrawing},
        {"a QML view drawn in software", [](QWidget* w) { return new QQuickWidget(w); }, OV2::GuiDrawingTurn::Deliver},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* inner = new QWidget(&window);
        QWidget* child = c.make(inner);
        if (auto* view = qobject_cast<QQuickWidget*>(child))
            ASSERT_EQ(view->quickWindow()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        QEvent update(QEvent::UpdateRequest);
        EXPECT_EQ(int(OV2::guiDrawingTurn(&window, &update)), int(c.turn)) << "a window holding " << c.holds;
        EXPECT_EQ(int(OV2::guiDrawingTurn(inner, &update)), int(OV2::GuiDrawingTurn::Deliver))
            << "a child widget's update, holding " << c.holds;
    }
}

int main(int argc, char** argv)
{
    OV2::pinGlDriverForLeakCheck();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    OV2::registerMetaTypes();
    OV_Orvane app(argc, argv);
    app.connectInternalSignals();
    ::testing::InitGoogleTest(&argc, argv);
    OV2::test::installTestCrashDumps();
    return RUN_ALL_TESTS();
}
