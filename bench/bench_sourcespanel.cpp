// Filling the sources panel: 50 PNG images (1280x720) and 10 H.264 clips
// (640x360, made with the ffmpeg program) added to the bin at once, timed
// until every tile shows its media's picture. Beside it in the same run, the
// least work of the same result: QImageReader decoding each image and
// scaling it to the tile, and the ffmpeg program taking the first frame of
// each clip. The GUI thread's longest stall while the panel fills is
// reported too (a 1 ms timer's longest gap, with the thread's processor
// time within it). Goal: within 2x, no stall over
// 16 ms.
#include "app/media/sourcespanelconnection.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/media/mediacontroller.h"
#include "bench/benchcontext.h"
#include "src/core/glmanager.h"
#include "src/core/glcoordinates.h"
#include "src/core/renderpipeline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>

using namespace OV2;
using OV2::bench::spinUntil;

namespace {

constexpr int kImages = 50;
constexpr int kClips = 10;

struct World
{
    QTemporaryDir dir;
    QStringList images;
    QStringList clips;
    std::unique_ptr<GLManager> gl;
    std::unique_ptr<OV_SourcesBinPanel> panel;
    std::unique_ptr<MediaController> controller;

    bool build();
    // The controller, then (once the render side's tasks are done) the
    // panel, then the GL manager.
    void release()
    {
        controller.reset();
        if (gl)
            gl->waitForPendingTasks();
        panel.reset();
        gl.reset();
    }
};

World& world() { return bench::programWorld<World>(); }

bool setUp() { return bench::builtWorld<World>() != nullptr; }

bool makeImages(World& w)
{
    for (int i = 0; i < kImages; ++i) {
        QImage image(1280, 720, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient g(0, 0, 1280, 720);
        g.setColorAt(0, QColor::fromHsv((i * 7) % 360, 200, 230));
        g.setColorAt(1, QColor::fromHsv((i * 7 + 120) % 360, 255, 90));
        painter.fillRect(image.rect(), g);
        painter.end();
        const QString path = w.dir.filePath(QStringLiteral("image%1.png").arg(i));
        if (!image.save(path))
            return false;
        w.images << path;
    }
    return true;
}

bool makeClips(World& w)
{
    for (int i = 0; i < kClips; ++i) {
        const QString path = w.dir.filePath(QStringLiteral("clip%1.mp4").arg(i));
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                           QStringLiteral("testsrc2=s=640x360:r=25"), "-frames:v", "50", "-c:v",
                                           "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", path});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return false;
        w.clips << path;
    }
    return true;
}

bool World::build()
{
    World& w = *this;
    if (!w.dir.isValid() || !makeImages(w) || !makeClips(w))
        return false;
    // The program's render side with its GL context, as the main window
    // starts it.
    setRenderingResolution(QSize(640, 360));
    installRenderPipeline();
    GLManager::setRenderingModeSource([] {
        GLManager::RenderingMode mode;
        mode.ready = true;
        return mode;
    });
    w.gl = std::make_unique<GLManager>();
    std::atomic<bool> glReady{false};
    if (!w.gl->initializeGL([&] { glReady = true; }) || !spinUntil([&] { return glReady.load(); }))
        return false;
    w.panel = std::make_unique<OV_SourcesBinPanel>();
    w.panel->resize(360, 900);
    w.panel->show();
    w.controller = std::make_unique<MediaController>(w.gl.get());
    connectSourcesPanel(*w.panel, *w.controller);
    return true;
}

// The calling thread's processor time.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// A media's picture rather than a blank or a single-colour placeholder.
bool isPicture(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return false;
    const QImage image = pixmap.toImage();
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

QList<OV_SourcePreview*> tiles(OV_SourcesBinPanel& panel)
{
    return panel.findChildren<OV_SourcePreview*>();
}

// The least work of the same pictures: each image decoded and scaled to the
// tile, each clip's first frame taken by ffmpeg.
void baseline(const World& w)
{
    for (const QString& path : w.images) {
        QImageReader reader(path);
        const QImage image = reader.read();
        benchmark::DoNotOptimize(image.scaled(62, 36, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    for (const QString& clip : w.clips) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", clip, "-frames:v", "1", "-f", "image2pipe",
                                           "-vcodec", "png", "-"});
        p.waitForFinished(60000);
        benchmark::DoNotOptimize(p.readAllStandardOutput());
    }
}

void BM_PanelFillsBesideDecodingTheSamePictures(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no media (ffmpeg or GL missing)");
        return;
    }
    World& w = world();
    const QStringList files = w.images + w.clips;
    double panel = 0.0, least = 0.0;
    qint64 stall = 0;
    double stallWork = 0.0;
    int runs = 0;
    for (auto _ : state) {
        // The GUI thread's gaps between ticks of a 1 ms timer.
        // With it, the GUI thread's own processor time in that gap: a gap
        // mostly spent off the processor is the machine's scheduling, not
        // the panel's work.
        QElapsedTimer gap;
        qint64 longest = 0;
        double longestWork = 0.0;
        double lastCpu = threadCpuMs();
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 g = gap.restart();
            const double cpu = threadCpuMs();
            if (g > longest) {
                longest = g;
                longestWork = cpu - lastCpu;
            }
            lastCpu = cpu;
        });
        QElapsedTimer timer;
        timer.start();
        gap.start();
        ticks.start();
        w.controller->addFileSources(files, MediaID());
        // A tile whose media had nothing to show yet asks again, every
        // 20 ms.
        QElapsedTimer again;
        again.start();
        const bool filled = spinUntil([&] {
            const QList<OV_SourcePreview*> all = tiles(*w.panel);
            if (all.size() < files.size())
                return false;
            const bool ask = again.elapsed() >= 20;
            if (ask)
                again.restart();
            bool every = true;
            for (OV_SourcePreview* t : all)
                if (!isPicture(t->picture())) {
                    every = false;
                    if (ask)
                        t->refresh();
                }
            return every;
        }, 120000);
        panel += double(timer.nsecsElapsed()) * 1e-9;
        ticks.stop();
        if (longest > stall) {
            stall = longest;
            stallWork = longestWork;
        }
        state.PauseTiming();
        if (!filled) {
            state.SkipWithError("the tiles did not all show their pictures");
            break;
        }
        w.controller->clear();
        w.gl->waitForPendingTasks();
        QCoreApplication::processEvents();
        timer.restart();
        baseline(w);
        least += double(timer.nsecsElapsed()) * 1e-9;
        state.ResumeTiming();
        ++runs;
    }
    if (runs == 0)
        return;
    state.counters["panel_ms"] = panel / runs * 1e3;
    state.counters["decoding_ms"] = least / runs * 1e3;
    state.counters["ratio_to_decoding"] = panel / least;
    state.counters["longest_gui_stall_ms"] = double(stall);
    state.counters["longest_gui_stall_working_ms"] = stallWork;
    std::printf("sources panel: %.0f ms to fill, decoding alone %.0f ms, ratio %.2f, longest GUI stall %lld ms "
                "(%.1f ms of it on the processor)\n",
                panel / runs * 1e3, least / runs * 1e3, panel / least, static_cast<long long>(stall), stallWork);
}
BENCHMARK(BM_PanelFillsBesideDecodingTheSamePictures)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWorldBenchmarks<World>(argc, argv);
}
