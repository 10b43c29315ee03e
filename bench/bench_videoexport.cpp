// The video export of 300 frames at 1280 x 720 (10 s of one animated
// sequence, no sound) beside the ffmpeg program alone encoding the same
// raw RGBA frames with the same arguments, fed from memory, in the same run. Reported: both times and their ratio (goal: at most 1.3), the
// CPU time of each, and the scene's own drawing of the same frames in
// export mode without read-back or encoding, with the ratio of the export to
// the slower of that drawing and ffmpeg alone: on a software renderer the
// drawing, not the exporter, can be what takes the time. Anti-aliasing is
// off for all of it.

#include "app/exports/exportnames.h"
#include "app/exports/videoexporter.h"
#include "bench/benchcontext.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/renderpipeline.h"
#include "src/ressource/ressourceclient.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int Frames = 300;

struct Bench
{
    QTemporaryDir folder;
    std::unique_ptr<OV2::GLManager> gl;
    OV2::SceneID scene;
    bool ready = false;

    bool start()
    {
        QSettings().setValue(QStringLiteral("singleThreaded"), false);
        OV2::setRenderingResolution(QSize(Width, Height));
        OV2::installRenderPipeline();
        OV2::GLManager::setRenderingModeSource([] {
            OV2::GLManager::RenderingMode mode;
            mode.ready = true;
            return mode;
        });
        gl = std::make_unique<OV2::GLManager>();
        std::atomic<bool> up{false};
        if (!gl->initializeGL([&] { up = true; }) || !OV2::bench::spinUntil([&] { return up.load(); }))
            return false;
        gl->setRenderingResolution(QSize(Width, Height));
        // Multisampling and FXAA off: on a software renderer eight samples a
        // pixel cost more than the whole export path, and the measure is of
        // the exporter (read-back, feeding, encoding), not of anti-aliasing.
        gl->setMsaaEnabled(false);
        gl->setFxaaEnabled(false);
        std::atomic<quint32> id{0};
        gl->addScene([&](OV2::SceneID s) { id = s.value(); });
        if (!OV2::bench::spinUntil([&] { return id.load() != 0; }))
            return false;
        scene = OV2::SceneID(id.load());
        std::atomic<quint32> group{0};
        gl->addRenderGroup([&](OV2::RenderGroupID g) { group = g.value(); }, scene);
        if (!OV2::bench::spinUntil([&] { return group.load() != 0; }))
            return false;
        std::atomic<bool> unclipped{false};
        gl->setSceneShadersClipped(scene, false, [&] { unclipped = true; });
        if (!OV2::bench::spinUntil([&] { return unclipped.load(); }))
            return false;
        // A moving gradient: every frame differs, as a show's do. A shader
        // with its own description reads the clock as "time", in
        // milliseconds ("TIME" is only the ISF programs' name).
        const QString shader = folder.filePath(QStringLiteral("moving.frag"));
        QFile f(shader);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("#version 330 core\n"
                "uniform sampler2D processedImage;\n"
                "uniform float time;\n"
                "in vec2 texCoords;\n"
                "out vec4 fragColor;\n"
                "void main() { fragColor = vec4(texCoords, 0.5 + 0.5 * sin(time * 0.003 + texCoords.x * 9.0), 1.0)"
                " + 0.0 * texture(processedImage, texCoords); }\n");
        f.close();
        QFile xml(folder.filePath(QStringLiteral("moving.xml")));
        if (!xml.open(QIODevice::WriteOnly))
            return false;
        xml.write("<SHADER><UNIFORM name=\"processedImage\"><LABEL>Image</LABEL></UNIFORM></SHADER>");
        xml.close();
        std::atomic<int> effect{-1};
        gl->addSceneShaderEffect(scene, shader, {}, [&](OV2::GLShaderEffectId e) { effect = int(e.value()); });
        return OV2::bench::spinUntil([&] { return effect.load() >= 0; }) && effect.load() > 0;
    }

    ~Bench()
    {
        if (gl) {
            gl->setRenderingEnabled(false);
            gl->stop();
        }
        gl.reset();
        OV2::GLManager::setRenderingModeSource({});
    }
};

std::unique_ptr<Bench> g_bench;

// CPU seconds of this process (who = RUSAGE_SELF) or of its ended children
// (RUSAGE_CHILDREN).
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Bytes of the last file each way encoded: pictures that differ from the
// computed ones (a still picture encodes into a fraction of the bytes) make
// the two encodings cost differently.
qint64 g_exportBytes = 0;
qint64 g_aloneBytes = 0;

// Seconds from the first frame to the finished file.
double exportOnce()
{
    OV2::VideoExporter::Services services;
    services.canvasSize = [] { return QSize(Width, Height); };
    services.timeline = [] {
        OV2::TimelineBlueprint timeline;
        timeline.duration = Frames * 1000 / 30;
        OV2::TimelineCueBlueprint cue;
        cue.actionType = OV2::TimelineCue::PlaySequence;
        cue.playedSequenceId = g_bench->scene;
        timeline.cues.push_back(cue);
        return timeline;
    };
    services.sequences.isExportable = [](OV2::SceneID) { return true; };
    OV2::VideoExporter exporter(g_bench->gl.get(), services);
    std::chrono::steady_clock::time_point start;
    bool started = false;
    bool done = false;
    bool ok = false;
    QObject::connect(&exporter, &OV2::VideoExporter::progressChanged, &exporter, [&](OV2::VideoExportProgress) {
        if (!started) {
            started = true;
            start = std::chrono::steady_clock::now();
        }
    });
    QObject::connect(&exporter, &OV2::VideoExporter::succeeded, [&] { done = ok = true; });
    QObject::connect(&exporter, &OV2::VideoExporter::aborted, [&] { done = true; });
    exporter.startRendering();
    OV2::bench::spinUntil([&] { return done; }, 600000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_exportBytes = QFileInfo(exporter.outputPath()).size();
    QFile::remove(exporter.outputPath());
    return ok ? seconds : -1.0;
}

// The frames the export renders, computed here once: red and green the
// texture coordinates, blue the sine that moves with the time (frame k at
// k/30 s), opaque; rows bottom-up as GL reads them. ffmpeg alone encodes the
// same pictures, so that both encodings cost the same.
const std::vector<std::vector<char>>& sceneFrames()
{
    static const std::vector<std::vector<char>> frames = [] {
        std::vector<std::vector<char>> out(Frames, std::vector<char>(std::size_t(Width) * Height * 4));
        const auto byte = [](double v) { return char(int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0))); };
        std::vector<char> blue(Width);
        for (int k = 0; k < Frames; ++k) {
            const double time = double(k) / 30.0;
            for (int x = 0; x < Width; ++x)
                blue[std::size_t(x)] = byte(0.5 + 0.5 * std::sin(time * 3.0 + (x + 0.5) / Width * 9.0));
            char* p = out[std::size_t(k)].data();
            for (int y = 0; y < Height; ++y) {
                const char green = byte((y + 0.5) / Height);
                for (int x = 0; x < Width; ++x, p += 4) {
                    p[0] = byte((x + 0.5) / Width);
                    p[1] = green;
                    p[2] = blue[std::size_t(x)];
                    p[3] = char(255);
                }
            }
        }
        return out;
    }();
    return frames;
}

// The same arguments, the same frames, written from memory.
double ffmpegAlone()
{
    const std::vector<std::vector<char>>& frames = sceneFrames();
    const QString out = g_bench->folder.filePath(QStringLiteral("alone.mov"));
    QFile::remove(out);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    p.start(OV2::VideoExporter::ffmpegProgram(),
            OV2::VideoExporter::ffmpegArguments(Width, Height, 30, QString(), out));
    if (!p.waitForStarted(30000))
        return -1.0;
    for (const std::vector<char>& frame : frames) {
        p.write(frame.data(), qint64(frame.size()));
        while (p.bytesToWrite() > 0)
            if (!p.waitForBytesWritten(30000))
                return -1.0;
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1.0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_aloneBytes = QFileInfo(out).size();
    return seconds;
}

// The render side alone in export mode: the same 300 frames of the same
// scene, drawn and handed to a client that does nothing with them.
double renderAlone()
{
    OV2::GLManager* gl = g_bench->gl.get();
    std::atomic<int> frames{0};
    OV2::RessourceClientDescriptor descriptor;
    descriptor.name = "bench";
    descriptor.label = "bench";
    OV2::RessourceClient client(OV2::RessourceClient::Sampler2D, descriptor, [](const OV2::AnyValue&) {},
                                [&] {
                                    if (++frames == Frames)
                                        gl->setRenderingEnabled(false);
                                },
                                true);
    gl->setRenderingEnabled(false);
    gl->setFixedFrameStep(1000.0 / 30.0);
    gl->setVideoExportMode(true);
    gl->registerClientForSceneTextureRessource(g_bench->scene, &client, {});
    gl->setDisplayedScene(g_bench->scene);
    gl->waitForPendingTasks();
    frames = 0;
    const auto start = std::chrono::steady_clock::now();
    gl->setRenderingEnabled(true);
    OV2::bench::spinUntil([&] { return frames.load() >= Frames; }, 600000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gl->setRenderingEnabled(false);
    gl->unregisterClientForSceneTextureRessource(g_bench->scene, &client, {});
    gl->clearDisplayedScene();
    gl->setVideoExportMode(false);
    gl->waitForPendingTasks();
    return frames.load() >= Frames ? seconds : -1.0;
}

void BM_VideoExport300FramesBesideFFmpegAlone(benchmark::State& state)
{
    if (!g_bench) {
        g_bench = std::make_unique<Bench>();
        g_bench->ready = g_bench->start();
    }
    if (!g_bench->ready) {
        state.SkipWithError("the render side did not start");
        return;
    }
    double exported = 0.0, alone = 0.0, exportCpu = 0.0, exportFFmpegCpu = 0.0, aloneCpu = 0.0;
    double rendered = 0.0, renderCpu = 0.0;
    for (auto _ : state) {
        const double self = cpuSeconds(RUSAGE_SELF);
        const double children = cpuSeconds(RUSAGE_CHILDREN);
        const double e = exportOnce();
        const double afterExport = cpuSeconds(RUSAGE_CHILDREN);
        exportCpu += cpuSeconds(RUSAGE_SELF) - self;
        exportFFmpegCpu += afterExport - children;
        const double a = ffmpegAlone();
        aloneCpu += cpuSeconds(RUSAGE_CHILDREN) - afterExport;
        const double beforeRender = cpuSeconds(RUSAGE_SELF);
        const double r = renderAlone();
        renderCpu += cpuSeconds(RUSAGE_SELF) - beforeRender;
        rendered += r;
        if (e < 0.0 || a < 0.0 || r < 0.0) {
            state.SkipWithError("an encoding failed");
            return;
        }
        exported += e;
        alone += a;
        state.SetIterationTime(e);
    }
    const double n = double(state.iterations());
    state.counters["export_s"] = exported / n;
    state.counters["ffmpeg_alone_s"] = alone / n;
    state.counters["ratio_to_ffmpeg_alone"] = exported / alone;
    state.counters["export_fps"] = double(Frames) * n / exported;
    // Where the time goes on a loaded machine: the export's own CPU (render,
    // read-back, feeding), its ffmpeg's, and ffmpeg's alone.
    state.counters["export_cpu_s"] = exportCpu / n;
    state.counters["export_ffmpeg_cpu_s"] = exportFFmpegCpu / n;
    state.counters["ffmpeg_alone_cpu_s"] = aloneCpu / n;
    // The scene's own drawing in export mode, without read-back or encoding:
    // what of the export's time the scene costs on this renderer.
    state.counters["render_alone_s"] = rendered / n;
    state.counters["render_alone_cpu_s"] = renderCpu / n;
    state.counters["ratio_to_slower_of_render_and_ffmpeg"] = exported / std::max(rendered, alone);
    state.counters["export_file_mb"] = double(g_exportBytes) / 1e6;
    state.counters["ffmpeg_alone_file_mb"] = double(g_aloneBytes) / 1e6;
    std::printf("export of %d frames to ffmpeg alone: %.2f; to the slower of drawing alone and ffmpeg alone: %.2f\n",
                Frames, exported / alone, exported / std::max(rendered, alone));
}
BENCHMARK(BM_VideoExport300FramesBesideFFmpegAlone)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // The exports go to a folder of their own, not the user's documents.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toLocal8Bit());
    return OV2::bench::runGLBenchmarks(argc, argv, [] { g_bench.reset(); });
}
