// Frames per second of 1920x1080 RGBA transfers: upload through each of the
// uploader's paths, the double-buffered pixel buffers (one frame late) and
// client memory (the software rasteriser's; straight from the frame), with
// RGBA straight, or turned over in the copy when flipped, BGRA reordered by
// the transfer, UYVY and NV12 planes converted by the layout shader; download
// through each of the downloader's paths (pixel buffers, or the downloader's
// own memory); beside a plain glTexSubImage2D from memory
// and a plain glReadPixels into memory of the same size, on the same context
// (BGRA frames also beside a plain glTexSubImage2D that takes them as
// GL_BGRA, the driver reordering them).
// Each frame ends with glFinish, so the rate includes the GPU side; the
// download also counts the frames it dropped because the previous read-back
// was still under way. Each download, through either path, is paired with a
// plain glReadPixels whose frame the consumer takes the same way (read where
// it lies, or copied out once more), timed apart in the same iteration.
#include "bench/benchcontext.h"
#include "src/core/coreresources.h"
#include "src/core/renderdevice.h"
#include "src/core/texturecreation.h"
#include "src/core/texturedownloader.h"
#include "src/core/textureuploader.h"

#include <benchmark/benchmark.h>

#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <cstdio>
#include <string>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int W = 1920;
constexpr int H = 1080;
constexpr std::size_t Bytes = std::size_t(W) * H * 4;

struct Bench
{
    OV2::bench::GLBenchContext gl;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    std::vector<std::uint8_t> frameA, frameB, received, copy;
    GLuint texture = 0;
    GLuint fbo = 0;
    bool ok = false;

    Bench()
        : frameA(Bytes), frameB(Bytes), received(Bytes), copy(Bytes)
    {
        OV2::initCoreResources();
        if (!gl.create())
            return;
        f = gl.f;
        for (std::size_t i = 0; i < Bytes; ++i) {
            frameA[i] = static_cast<std::uint8_t>(i * 7);
            frameB[i] = static_cast<std::uint8_t>(255 - i * 3);
        }
        OV2::TextureDescription d;
        d.width = W;
        d.height = H;
        d.data = frameA.data();
        OV2::createTexture(texture, d, f);
        f->glGenFramebuffers(1, &fbo);
        f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        ok = f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    ~Bench()
    {
        if (!f)
            return;
        gl.makeCurrent();
        f->glDeleteFramebuffers(1, &fbo);
        f->glDeleteTextures(1, &texture);
        gl.doneCurrent();
    }
};

std::unique_ptr<Bench> g_bench;
// Per upload benchmark ("kind/path"), each repetition's ratio of its upload
// to the plain call paired with it.
std::map<std::string, std::vector<double>> g_pairedRatios;
// The same for BGRA frames, to a plain glTexSubImage2D that takes them as
// they are (GL_BGRA: the driver reorders them).
std::map<std::string, std::vector<double>> g_ownLayoutRatios;
// Per download benchmark ("take/path"), each repetition's ratio to the plain
// glReadPixels paired with it, its frame taken the same way.
std::map<std::string, std::vector<double>> g_downloadRatios;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

Bench& bench()
{
    if (!g_bench)
        g_bench = std::make_unique<Bench>();
    return *g_bench;
}

void setRate(benchmark::State& state)
{
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Bytes));
}

const char* const kUploadKinds[] = {"RGBA",         "RGBA flipped", "UYVY flipped",
                                    "BGRA",         "NV12 flipped", "RGBA flipped, bottom row first"};
constexpr int kUploadKindCount = 6;

const char* const kPaths[] = {"through the pixel buffers", "from client memory"};
const OV2::TransferPath kPathValues[] = {OV2::TransferPath::PixelBuffers, OV2::TransferPath::ClientMemory};

// range(0): 0 RGBA, 1 RGBA flipped, 2 UYVY flipped, 3 BGRA, 4 NV12 flipped,
// 5 RGBA flipped from frames that come bottom row first (as the decoder
// hands videos' RGBA pictures out); range(1): the path, of kPaths.
void BM_Upload(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const int kind = static_cast<int>(state.range(0));
    static const OV2::PixelFormat formats[] = {OV2::PixelFormat::RGBA, OV2::PixelFormat::RGBA, OV2::PixelFormat::UYVY,
                                               OV2::PixelFormat::BGRA, OV2::PixelFormat::NV12, OV2::PixelFormat::RGBA};
    const OV2::PixelFormat format = formats[kind];
    const int path = static_cast<int>(state.range(1));
    state.SetLabel(std::string(kUploadKinds[kind]) + ", " + kPaths[path]);
    OV2::TextureUploader uploader(&b.gl.context, &b.gl.surface, kind == 1 || kind == 2 || kind >= 4, kPathValues[path]);
    uploader.swapBuffers();
    OV2::FrameData frame{W, H, format, b.frameA.data()};
    frame.bottomRowFirst = kind == 5;
    uploader.allocate(frame, b.f);
    // Each upload is paired with a plain glTexSubImage2D of the same frame,
    // timed apart outside the benchmark's clock: on a shared machine the
    // two then meet the same load, which the plain benchmark run before or
    // after does not.
    bool second = false;
    std::chrono::steady_clock::duration ours{}, plain{}, ownLayout{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        uploader.swapBuffers();
        frame.pixels = second ? b.frameB.data() : b.frameA.data();
        uploader.upload(frame, b.f);
        b.f->glFinish();
        const auto uploaded = std::chrono::steady_clock::now();
        state.PauseTiming();
        b.f->glBindTexture(GL_TEXTURE_2D, b.texture);
        b.f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels);
        b.f->glBindTexture(GL_TEXTURE_2D, 0);
        b.f->glFinish();
        plain += std::chrono::steady_clock::now() - uploaded;
        if (format == OV2::PixelFormat::BGRA) {
            const auto before = std::chrono::steady_clock::now();
            b.f->glBindTexture(GL_TEXTURE_2D, b.texture);
            b.f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, frame.pixels);
            b.f->glBindTexture(GL_TEXTURE_2D, 0);
            b.f->glFinish();
            ownLayout += std::chrono::steady_clock::now() - before;
        }
        ours += uploaded - start;
        state.ResumeTiming();
        second = !second;
    }
    if (plain.count() > 0)
        g_pairedRatios[std::to_string(kind) + "/" + std::to_string(path)].push_back(
            std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(plain).count());
    if (ownLayout.count() > 0)
        g_ownLayoutRatios[std::to_string(kind) + "/" + std::to_string(path)].push_back(
            std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(ownLayout).count());
    setRate(state);
}

void BM_UploadPlainTexSubImage(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    bool second = false;
    for (auto _ : state) {
        b.f->glBindTexture(GL_TEXTURE_2D, b.texture);
        b.f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE,
                             second ? b.frameB.data() : b.frameA.data());
        b.f->glBindTexture(GL_TEXTURE_2D, 0);
        second = !second;
        b.f->glFinish();
    }
    setRate(state);
}

const char* const kTakes[] = {"read in place", "copied out"};

// How a consumer takes a handed-out frame: 0 reads it where it lies (a byte
// of every page, so that all of it is really there), 1 copies it out, as a
// consumer that keeps it does.
void takeFrame(const std::uint8_t* in, int take, std::uint8_t* out)
{
    if (take == 1) {
        std::memcpy(out, in, Bytes);
        return;
    }
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < Bytes; i += 4096)
        sum = static_cast<std::uint8_t>(sum + in[i]);
    out[0] = sum;
}

// range(0): how the frame is taken, of kTakes; range(1): the path, of kPaths.
void BM_Download(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const int take = static_cast<int>(state.range(0));
    const int path = static_cast<int>(state.range(1));
    state.SetLabel(std::string(kTakes[take]) + ", " + kPaths[path]);
    OV2::TextureDownloader downloader(kPathValues[path]);
    downloader.init(&b.gl.context, &b.gl.surface, W, H, false);
    std::uint8_t* out = b.copy.data();
    const auto handed = [out, take](const void* pixels, int) {
        takeFrame(static_cast<const std::uint8_t*>(pixels), take, out);
    };
    std::chrono::steady_clock::duration ours{}, plain{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        downloader.download(b.texture, OV2::PixelFormat::RGBA, OV2::PixelFormat::RGBA, handed);
        b.f->glFinish();
        const auto downloaded = std::chrono::steady_clock::now();
        state.PauseTiming();
        b.f->glBindFramebuffer(GL_READ_FRAMEBUFFER, b.fbo);
        b.f->glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, b.received.data());
        b.f->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        b.f->glFinish();
        takeFrame(b.received.data(), take, out);
        plain += std::chrono::steady_clock::now() - downloaded;
        ours += downloaded - start;
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(b.copy.data());
    if (plain.count() > 0)
        g_downloadRatios[std::to_string(take) + "/" + std::to_string(path)].push_back(
            std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(plain).count());
    state.counters["dropped"] = downloader.droppedFrames();
    downloader.free();
    setRate(state);
}

void BM_DownloadPlainReadPixels(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    for (auto _ : state) {
        b.f->glBindFramebuffer(GL_READ_FRAMEBUFFER, b.fbo);
        b.f->glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, b.received.data());
        b.f->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        b.f->glFinish();
    }
    benchmark::DoNotOptimize(b.received.data());
    setRate(state);
}

} // namespace

BENCHMARK(BM_Upload)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_UploadPlainTexSubImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Download)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_DownloadPlainReadPixels)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    OV2::bench::MedianReporter reporter;
    const auto ratios = [&reporter] {
        const double plainUpload = reporter.median("BM_UploadPlainTexSubImage");
        for (int path = 0; path < 2; ++path)
            for (int kind = 0; kind < kUploadKindCount; ++kind) {
                const double upload =
                    reporter.median("BM_Upload/" + std::to_string(kind) + "/" + std::to_string(path));
                const double paired = median(g_pairedRatios[std::to_string(kind) + "/" + std::to_string(path)]);
                if (upload > 0.0 && plainUpload > 0.0)
                    std::printf("upload %s (%s) to a plain glTexSubImage2D: %.2f (%.2f to the call paired with each)\n",
                                kPaths[path], kUploadKinds[kind], upload / plainUpload, paired);
                const auto own = g_ownLayoutRatios.find(std::to_string(kind) + "/" + std::to_string(path));
                if (own != g_ownLayoutRatios.end())
                    std::printf("upload %s (%s) to a plain glTexSubImage2D of the frame as GL_BGRA: %.2f\n",
                                kPaths[path], kUploadKinds[kind], median(own->second));
            }
        if (g_bench && g_bench->ok) {
            const QString renderer = OV2::currentRenderer();
            std::printf("this renderer (%s) uploads and downloads %s\n", qPrintable(renderer),
                        OV2::transferPathFor(renderer) == OV2::TransferPath::ClientMemory ? kPaths[1] : kPaths[0]);
        }
        // The plain call leaves the frame in memory; "copied out" copies it
        // once more after either read, so its first ratio counts that copy
        // against a plain call that makes none.
        const double plainDownload = reporter.median("BM_DownloadPlainReadPixels");
        for (int path = 0; path < 2; ++path)
            for (int take = 0; take < 2; ++take) {
                const std::string key = std::to_string(take) + "/" + std::to_string(path);
                const double download = reporter.median("BM_Download/" + key);
                if (download > 0.0 && plainDownload > 0.0)
                    std::printf("download %s (%s) to a plain glReadPixels: %.2f (%.2f to the plain call paired with "
                                "each, its frame %s too)\n",
                                kPaths[path], kTakes[take], download / plainDownload, median(g_downloadRatios[key]),
                                kTakes[take]);
            }
    };
    // GL objects go while the application still exists.
    return OV2::bench::runGLBenchmarks(argc, argv, [] { g_bench.reset(); }, &reporter, ratios);
}
