// The main window's start and close: from the constructor to initialized()
// (the controllers, the canvas, the menus, the GL context on the render
// thread, the output set-up) and from a confirmed close to the end of the
// destructor and of the controllers (once the Group Effects panel, made after
// the start, is whole), each beside a plain QMainWindow whose
// central widget is a shown QOpenGLWidget, measured in the same run; and the
// Group Effects panel's first show once the start is over (no baseline: a
// press of its button should answer within a frame or two).
// Goals: start within 10 times the plain window, close within 5 times. The
// close is also given to the moment the window leaves the screen (the close
// event over, the window hidden), beside the plain window's whole close: what
// follows the hide, the destructor and the controllers, nobody sees. The
// canvas's window's whole paints up to initialized() are counted too.
// What the program does before and beside the window is done here too: the
// graphics are probed once before the runs (the program does it behind its
// splash screen, before the window), so the canvas takes the samples this
// renderer gets (none on a software one); the first picture's warm-up is
// made with the window when the renderer is worth it and ends at
// initialized(), inside the start.

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Effects/effectsdock.h"
#include "app/controllersfabric.h"
#include "app/firstpicturewarmup.h"
#include "app/graphicscheck.h"
#include "app/mainwindow.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/qml/qmlpluginpreload.h"
#include "app/qmlregistration.h"
#include "app/startup.h"
#include "bench/benchcontext.h"

#include <QMainWindow>
#include <QOpenGLWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

using OV2::bench::spinUntil;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A QOpenGLWidget that says when it first painted.
class PlainCanvas : public QOpenGLWidget
{
public:
    bool painted = false;

protected:
    void paintGL() override { painted = true; }
};

void BM_MainWindowStartAndClose(benchmark::State& state)
{
    static const bool qmlTypes = (OV2::registerQmlTypes(), true);
    (void)qmlTypes;
    // The program starts loading the views' QML plugins with its
    // application object, before the graphics probe; the probe then
    // decides the Qt Quick backend, as the start-up has them.
    static const std::unique_ptr<OV2::QmlPluginPreload> qmlPlugins = OV2::startQmlPluginPreload();
    static const bool probed = [] {
        const OV2::OpenGLProbeResult probe = OV2::probeOpenGL(false);
        OV2::chooseQuickBackend(probe.renderer);
        return probe.isValid();
    }();
    if (!probed) {
        state.SkipWithError("the graphics probe found no OpenGL");
        return;
    }
    double start = 0, close = 0, plainStart = 0, plainClose = 0;
    // Where the start goes: the constructor, then the first show up to the
    // output set-up (the GL context on the render thread), then the rest.
    double constructing = 0, toGraphics = 0, closeEvent = 0;
    // The first constructor of the process, as in the program's own start:
    // the later ones find the QML plugins and types already loaded.
    double firstConstructor = -1;
    // The Group Effects panel's first show, once the start is over.
    double panelShow = 0;
    // The canvas's window's whole paints up to initialized(): the first
    // picture is painted once.
    double canvasWindowPaints = 0;
    char name[] = "Orvane";
    char* argv[] = {name, nullptr};
    for (auto _ : state) {
        OV2::installControllersFabric();
        const Clock::time_point t0 = Clock::now();
        std::unique_ptr<OV2::FirstPictureWarmUp> warmUp;
        if (OV2::FirstPictureWarmUp::worthwhileFor(OV2::probedRenderer()))
            warmUp = std::make_unique<OV2::FirstPictureWarmUp>();
        OV2::installMainWindow(new MainWindow(nullptr, 1, argv));
        const Clock::time_point built = Clock::now();
        MainWindow* window = OV2::installedMainWindow();
        window->resize(1280, 720);
        window->show();
        spinUntil([] { return OV2::OutputSetupBackend::exists(); });
        const Clock::time_point graphics = Clock::now();
        if (!spinUntil([window] { return window->isInitialized(); })) {
            state.SkipWithError("the main window was not initialised");
            return;
        }
        warmUp.reset();
        const Clock::time_point t1 = Clock::now();
        if (const OV_CanvasDrawWidget* canvas = window->canvas())
            canvasWindowPaints += canvas->windowPaints();
        // The hidden Group Effects panel is made after the start, a part
        // per turn of the event loop, and then its outline page: the close
        // is measured with both whole.
        if (!spinUntil([window] {
                OV2::EffectsPanelArea* area = window->effectsPanelArea();
                return area && area->panel() && area->panel()->isPageMade(OV2::EffectType::Border);
            })) {
            state.SkipWithError("the Group Effects panel was not built");
            return;
        }
        // The panel's first show, as its button's press shows it: what the
        // click waits for. Hidden again, it is closed as it was.
        OV2::EffectsPanelArea* area = window->effectsPanelArea();
        const Clock::time_point showing = Clock::now();
        area->buildPanel();
        area->setVisible(true);
        const Clock::time_point panelShown = Clock::now();
        area->setVisible(false);
        const Clock::time_point closing = Clock::now();
        window->setForceClose(true);
        window->close();
        const Clock::time_point closed = Clock::now();
        if (window->isVisible() || (window->windowHandle() && window->windowHandle()->isVisible())) {
            state.SkipWithError("the closed main window is still shown");
            return;
        }
        OV2::applicationPostRoutine();
        const Clock::time_point t2 = Clock::now();
        start += ms(t1 - t0);
        close += ms(t2 - closing);
        constructing += ms(built - t0);
        if (firstConstructor < 0)
            firstConstructor = ms(built - t0);
        toGraphics += ms(graphics - built);
        closeEvent += ms(closed - closing);
        panelShow += ms(panelShown - showing);

        const Clock::time_point p0 = Clock::now();
        auto* plain = new QMainWindow;
        auto* canvas = new PlainCanvas;
        plain->setCentralWidget(canvas);
        plain->resize(1280, 720);
        plain->show();
        spinUntil([canvas] { return canvas->painted; });
        const Clock::time_point p1 = Clock::now();
        plain->close();
        delete plain;
        const Clock::time_point p2 = Clock::now();
        plainStart += ms(p1 - p0);
        plainClose += ms(p2 - p1);
    }
    const double n = double(state.iterations());
    state.counters["start_ms"] = start / n;
    state.counters["close_ms"] = close / n;
    state.counters["start_ratio_to_plain"] = start / plainStart;
    state.counters["close_ratio_to_plain"] = close / plainClose;
    state.counters["hidden_ms"] = closeEvent / n;
    state.counters["hidden_ratio_to_plain"] = closeEvent / plainClose;
    state.counters["panel_first_show_ms"] = panelShow / n;
    state.counters["first_constructor_ms"] = firstConstructor;
    state.counters["canvas_window_paints"] = canvasWindowPaints / n;
    std::printf("main window: constructor %.0f ms, first show to the output set-up %.0f ms, then %.0f ms to "
                "initialized(); close event %.0f ms, destructor and controllers %.0f ms\n",
                constructing / n, toGraphics / n, (start - constructing - toGraphics) / n, closeEvent / n,
                (close - closeEvent) / n);
    std::printf("main window: the first constructor of the process %.0f ms\n", firstConstructor);
    std::printf("main window: the Group Effects panel's first show %.0f ms\n", panelShow / n);
    std::printf("main window: start %.0f ms (%.2f x a plain GL window, goal 10), close %.0f ms (%.2f x, goal 5)\n",
                start / n, start / plainStart, close / n, close / plainClose);
    std::printf("main window: off the screen %.1f ms after the close (%.2f x a plain GL window's whole close)\n",
                closeEvent / n, closeEvent / plainClose);
}
BENCHMARK(BM_MainWindowStartAndClose)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return OV2::bench::runGLBenchmarks(argc, argv, {});
}
