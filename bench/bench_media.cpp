// Video decoding into textures. A 1920x1080 and a 3840x2160 H.264 clip and an
// intra-only 1920x1080 ProRes clip (made with the ffmpeg program in a
// temporary folder) are each decoded alone by the decoder, then played through
// the player layer as fast as they decode, each new frame uploaded through the
// texture uploader on this thread, beside `ffmpeg -i clip -f null -` on the
// same file in the same run, in five rounds that take turns; then sixteen
// 720p clips play at once in real time and each one's shown frame rate is
// reported. Prints one line per measure.
#include "src/core/coreresources.h"
#include "src/core/renderdevice.h"
#include "src/core/textureuploader.h"
#include "src/media/videoplayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

QString makeClip(const QString& folder, const QString& name, const QString& size, int frames, int rate,
                 const QStringList& codec = {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"})
{
    const QString path = folder + QLatin1Char('/') + name;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                                  QStringLiteral("testsrc2=s=%1:r=%2").arg(size).arg(rate), "-frames:v",
                                                  QString::number(frames)}
                                          + codec + QStringList{path});
    p.waitForFinished(600000);
    return p.exitCode() == 0 ? path : QString();
}

struct Upload
{
    std::unique_ptr<TextureUploader> uploader;
    int uploads = 0;
    double cpuMs = 0.0;
    PixelFormat format = PixelFormat::RGBA;
    YuvColour colour;

    void frame(const DecodedFrame& f, QOpenGLFunctions_3_3_Core* gl)
    {
        const double before = threadCpuMs();
        FrameData d{f.width, f.height, f.format, f.pixels.data()};
        d.colour = f.colour;
        if (uploads == 0 || f.format != format || f.colour != colour) {
            format = f.format;
            colour = f.colour;
            uploader->allocate(d, gl);
        } else {
            uploader->swapBuffers();
            uploader->upload(d, gl);
        }
        gl->glFlush();
        cpuMs += threadCpuMs() - before;
        ++uploads;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    initCoreResources();
    QTemporaryDir dir;
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface))
        return 1;
    auto* gl = context.versionFunctions<QOpenGLFunctions_3_3_Core>();
    gl->initializeOpenGLFunctions();

    // As the video media play them on this GL: planar pictures in their
    // planes on hardware, RGBA on a software rasteriser (BENCH_MEDIA_PLANES
    // or BENCH_MEDIA_RGBA choose either; BENCH_MEDIA_UYVY: everything not in
    // planes repacked to UYVY rather than RGBA).
    const bool uyvy = std::getenv("BENCH_MEDIA_UYVY") != nullptr;
    const QString renderer = currentRenderer();
    const bool planes = std::getenv("BENCH_MEDIA_PLANES") != nullptr
                        || (std::getenv("BENCH_MEDIA_RGBA") == nullptr && decodesIntoPlanes(renderer));
    std::printf("renderer: %s; frames %s, uploaded %s\n", qPrintable(renderer), planes ? "in planes" : "as RGBA",
                transferPathFor(renderer) == TransferPath::ClientMemory ? "from client memory"
                                                                             : "through pixel buffers");
    const struct
    {
        const char* label;
        const char* file;
        const char* size;
        int frames;
        QStringList codec;
    } clips[] = {
        {"1080p H.264", "hd.mp4", "1920x1080", 240, {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"}},
        {"4K H.264", "uhd.mp4", "3840x2160", 60, {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"}},
        {"1080p ProRes", "hd.mov", "1920x1080", 120, {"-c:v", "prores_ks", "-profile:v", "2"}},
    };
    for (const auto& c : clips) {
        const int frames = c.frames;
        const QString clip = makeClip(dir.path(), QString::fromLatin1(c.file), QString::fromLatin1(c.size), frames, 25,
                                      c.codec);
        if (clip.isEmpty()) {
            std::fprintf(stderr, "ffmpeg could not make the %s clip\n", c.label);
            return 1;
        }

        // The reference: FFmpeg's own decoder with its default threads.
        const auto ffmpegRate = [&] {
            QElapsedTimer clock;
            clock.start();
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", clip, "-f", "null", "-"});
            ffmpeg.waitForFinished(600000);
            return frames * 1000.0 / double(clock.elapsed());
        };

        // The decoder alone, on this thread, into the frames the player hands
        // out.
        QString layout;
        const auto decodeRate = [&]() -> double {
            VideoDecoder decoder;
            decoder.setNativePlanes(planes);
            decoder.setPreferPackedYuv(uyvy);
            QString error;
            if (!decoder.open(clip, false, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 0.0;
            }
            DecodedFrame f;
            int decoded = 0;
            QElapsedTimer clock;
            clock.start();
            while (decoder.decodeNext(f) == VideoDecoder::Status::Frame)
                ++decoded;
            layout = isPlanarPixelFormat(f.format) ? QStringLiteral("planes")
                     : f.format == PixelFormat::UYVY ? QStringLiteral("UYVY")
                                                     : QStringLiteral("RGBA");
            return decoded * 1000.0 / double(clock.elapsed());
        };

        // Ours: decoded on the player's worker, uploaded here; the clock runs
        // far ahead so that decoding alone sets the pace. This thread waits
        // for each frame as a render thread waits for its next frame time,
        // instead of taking a core from the decoder by polling.
        Upload upload;
        int shown = 0;
        const auto playerRate = [&] {
            FFmpegPlayer player;
            player.setNativePlanes(planes);
            player.setPreferPackedYuv(uyvy);
            player.setMedia(clip, false);
            while (!player.opened() && !player.failed())
                QThread::msleep(1);
            upload = Upload();
            upload.uploader = std::make_unique<TextureUploader>(&context, &surface, false);
            shown = 0;
            context.makeCurrent(&surface);
            player.setPlaybackRate(1000.0);
            // Wait for a first frame so that opening is not counted.
            player.seek(0.0);
            while (!player.update())
                player.waitForQueued(1000);
            QElapsedTimer clock;
            clock.start();
            player.setState(PlayerState::Playing);
            bool ended = false;
            while (!ended) {
                if (player.update()) {
                    ++shown;
                    upload.frame(player.frame(), gl);
                }
                ended = player.takeEnded();
                if (!ended && !player.waitForQueued(10000))
                    break;
            }
            const double rate = (frames - 1) * 1000.0 / double(clock.elapsed());
            context.makeCurrent(&surface);
            upload.uploader.reset();
            return rate;
        };

        // In turns, so that each of ours meets the load the reference met
        // just before it; each measure is the median of its rounds.
        constexpr int Rounds = 5;
        std::vector<double> ffmpegFps, decodeFps, playerFps, aloneRatios, uploadRatios;
        for (int round = 0; round < Rounds; ++round) {
            ffmpegFps.push_back(ffmpegRate());
            decodeFps.push_back(decodeRate());
            playerFps.push_back(playerRate());
            aloneRatios.push_back(decodeFps.back() / ffmpegFps.back());
            uploadRatios.push_back(playerFps.back() / ffmpegFps.back());
        }
        std::printf("%s decode alone (%s): %.1f fps\n", c.label, qPrintable(layout), median(decodeFps));
        std::printf("%s decode into textures: %.1f fps (%d frames uploaded in the last round)\n", c.label,
                    median(playerFps), shown);
        std::printf("%s ffmpeg -i clip -f null -: %.1f fps\n", c.label, median(ffmpegFps));
        std::printf("%s ratio of decode alone to ffmpeg: %.2f (rounds:", c.label, median(aloneRatios));
        for (double r : aloneRatios)
            std::printf(" %.2f", r);
        std::printf(")\n%s ratio of decode with upload to ffmpeg: %.2f (rounds:", c.label, median(uploadRatios));
        for (double r : uploadRatios)
            std::printf(" %.2f", r);
        std::printf(")\n%s upload path CPU time: %.2f ms per frame\n", c.label,
                    upload.uploads ? upload.cpuMs / upload.uploads : 0.0);
    }

    // Sixteen 720p clips at 30 fps in real time.
    const QString small = makeClip(dir.path(), QStringLiteral("720.mp4"), QStringLiteral("1280x720"), 150, 30);
    constexpr int Count = 16;
    std::vector<std::unique_ptr<FFmpegPlayer>> players;
    std::vector<Upload> uploads(Count);
    context.makeCurrent(&surface);
    for (int i = 0; i < Count; ++i) {
        players.push_back(std::make_unique<FFmpegPlayer>());
        players.back()->setNativePlanes(planes);
        players.back()->setPreferPackedYuv(uyvy);
        players.back()->setMedia(small, false);
        players.back()->setLoop(true);
        uploads[i].uploader = std::make_unique<TextureUploader>(&context, &surface, false);
    }
    context.makeCurrent(&surface);
    for (auto& p : players)
        while (!p->opened() && !p->failed())
            QThread::msleep(1);
    // The first frames make the textures and buffers, and the first of them
    // compiles the converter that all uploaders share: done before the clock
    // starts, and timed on its own.
    QElapsedTimer setup;
    setup.start();
    for (int i = 0; i < Count; ++i) {
        players[i]->seek(0.0);
        while (!players[i]->update())
            QThread::usleep(100);
        uploads[i].frame(players[i]->frame(), gl);
    }
    std::printf("16 x 720p first frames (textures made, one converter compiled): %lld ms\n", setup.elapsed());
    for (auto& p : players)
        p->setState(PlayerState::Playing);
    std::vector<int> counts(Count, 0);
    QElapsedTimer clock;
    clock.start();
    double uploadMs = 0.0;
    double uploadCpuMs = 0.0;
    int uploaded = 0;
    while (clock.elapsed() < 4000) {
        for (int i = 0; i < Count; ++i)
            if (players[i]->update()) {
                ++counts[i];
                QElapsedTimer t;
                t.start();
                const double cpuBefore = uploads[i].cpuMs;
                uploads[i].frame(players[i]->frame(), gl);
                uploadMs += t.nsecsElapsed() / 1e6;
                uploadCpuMs += uploads[i].cpuMs - cpuBefore;
                ++uploaded;
            }
        QThread::usleep(500);
    }
    const double seconds = clock.elapsed() / 1000.0;
    double slowest = 1e9;
    for (int c : counts)
        slowest = std::min(slowest, c / seconds);
    std::printf("16 x 720p30 playing at once: slowest %.1f fps\n", slowest);
    std::printf("16 x 720p upload wall time: %.2f ms per frame\n", uploaded ? uploadMs / uploaded : 0.0);
    std::printf("16 x 720p upload CPU time: %.2f ms per frame\n", uploaded ? uploadCpuMs / uploaded : 0.0);
    int busy = 0;
    for (const Upload& u : uploads)
        busy += u.uploader->busyBuffers();
    std::printf("16 x 720p buffers still being read at the next frame: %d of %d\n", busy, uploaded);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("machine load average: %.1f (%d cores)\n", load[0], QThread::idealThreadCount());
    std::printf("each:");
    for (int c : counts)
        std::printf(" %.1f", c / seconds);
    std::printf("\n");
    double mean = 0.0;
    for (int c : counts)
        mean += c / seconds;
    mean /= Count;
    std::printf("16 x 720p30 playing at once: mean %.1f fps\n", mean);
    for (auto& p : players)
        p->setState(PlayerState::Paused);

    // The machine's own ceiling in the same run: sixteen ffmpeg processes
    // decoding the same clip at once, as fast as they can (four passes of
    // its 150 frames each). Each clip cannot play faster than its share.
    {
        constexpr int Passes = 4;
        std::vector<std::unique_ptr<QProcess>> decoders;
        QElapsedTimer all;
        all.start();
        for (int i = 0; i < Count; ++i) {
            decoders.push_back(std::make_unique<QProcess>());
            decoders.back()->start(QStringLiteral("ffmpeg"),
                                   {"-v", "error", "-stream_loop", QString::number(Passes - 1), "-i", small, "-f",
                                    "null", "-"});
        }
        for (auto& d : decoders)
            d->waitForFinished(600000);
        const double share = 150.0 * Passes * 1000.0 / double(all.elapsed());
        std::printf("16 x ffmpeg -i 720p -f null - at once: %.1f fps each\n", share);
        std::printf("ratio of the slowest clip to min(30, that share): %.2f\n", slowest / std::min(30.0, share));
        std::printf("ratio of the mean to min(30, that share): %.2f\n", mean / std::min(30.0, share));
    }
    context.makeCurrent(&surface);
    for (auto& u : uploads)
        u.uploader.reset();
    players.clear();
    return 0;
}
