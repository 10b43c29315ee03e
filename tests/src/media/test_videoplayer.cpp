// The player layer on clips made by ffmpeg: what opening reports, frame-exact
// offline steps and seeks, real-time playing at a rate, forwards and
// backwards, loops, ranges, the end, sound and its volume, GIF delays,
// damaged files and a prompt stop.
#include "src/core/base/memoryaccount.h"
#include "src/media/videodecoder.h"
#include "src/media/hardwaredecoders.h"
#include "src/media/videoplayer.h"
#include "support/testsupport.h"
#include "support_video.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <QElapsedTimer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace OV2;
using OV2::test::frameIndexOf;

namespace {

class VideoPlayerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        s_clip = OV2::test::colourClip(s_dir->path());
        ASSERT_FALSE(s_clip.isEmpty()) << "ffmpeg could not make the test clip";
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    std::unique_ptr<FFmpegPlayer> open(const QString& path, bool hardware = false)
    {
        auto player = std::make_unique<FFmpegPlayer>();
        player->setMedia(path, hardware);
        EXPECT_TRUE(OV2::test::spinUntil([&] { return player->opened() || player->failed(); }));
        return player;
    }
    // Offline steps of stepMs until the end; the frame index of every new
    // frame, in order.
    static std::vector<int> stepThrough(FFmpegPlayer& player, double stepMs, int* steps = nullptr)
    {
        std::vector<int> shown;
        double t = 0.0;
        for (int i = 0; i < 100000; ++i, t += stepMs) {
            const StepResult r = player.step(t, 5000);
            EXPECT_NE(r, StepResult::Failed) << "at " << t;
            if (r == StepResult::NewFrame)
                shown.push_back(frameIndexOf(player.frame()));
            if (r != StepResult::NewFrame && r != StepResult::NoNewFrame) {
                if (steps)
                    *steps = i;
                break;
            }
        }
        return shown;
    }
    static std::vector<int> allFrames(int from, int to)
    {
        std::vector<int> v;
        for (int i = from; i <= to; ++i)
            v.push_back(i);
        return v;
    }
    // Plays until the end (or until done says so) and collects the shown
    // frame indices.
    static std::vector<int> playUntil(FFmpegPlayer& player, const std::function<bool()>& done)
    {
        std::vector<int> shown;
        player.setState(PlayerState::Playing);
        OV2::test::spinUntil([&] {
            if (player.update())
                shown.push_back(frameIndexOf(player.frame()));
            return done();
        });
        return shown;
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline QString s_clip;
};

TEST_F(VideoPlayerTest, OpeningReportsTheClipAndAHardwareRequestStillDecodes)
{
    for (bool hardware : {false, true}) {
        auto player = open(s_clip, hardware);
        ASSERT_TRUE(player->opened()) << player->errorMessage().toStdString();
        const VideoInfo info = player->info();
        EXPECT_EQ(info.width, 64);
        EXPECT_EQ(info.height, 48);
        EXPECT_EQ(info.codec, QStringLiteral("h264"));
        EXPECT_NEAR(info.frameRate, 25.0, 0.01);
        EXPECT_NEAR(info.durationMs, 2000.0, 41.0);
        // Without a device the request falls back to software.
        player->setOffline(true);
        ASSERT_EQ(player->step(0.0, 5000), StepResult::NewFrame);
        EXPECT_EQ(frameIndexOf(player->frame()), 0);
        EXPECT_EQ(player->frame().pixels.size(), std::size_t(64 * 48 * 4));
    }
}

TEST(HardwareDecoders, TheConfiguredListNamesTheDevicesInOrderAndSoftwareIsAlwaysThere)
{
    const struct
    {
        QStringList decoders;
        QStringList devices;
        int warnings;
    } cases[] = {
        {{"FFmpeg:hwaccel=vaapi", "FFmpeg"}, {"vaapi"}, 0},
        {{"FFmpeg:hwaccel=vdpau", " FFmpeg:hwaccel=vaapi ", "FFmpeg:hwaccel=vdpau"}, {"vdpau", "vaapi"}, 0},
        {{"FFmpeg"}, {}, 0},
        {{"FFmpeg:hwaccel=", "MDK", "", "FFmpeg:hwaccel=cuda"}, {"cuda"}, 3},
    };
    for (const auto& c : cases) {
        test::MessageCapture log;
        EXPECT_EQ(hardwareDeviceNames(c.decoders), c.devices) << c.decoders.join(',').toStdString();
        EXPECT_EQ(log.count(QStringLiteral("Ignoring the video decoder")), c.warnings);
    }

    QSettings settings;
    const QVariant before = settings.value(QStringLiteral("hwAccelMDKDecoders"));
    settings.remove(QStringLiteral("hwAccelMDKDecoders"));
    EXPECT_EQ(configuredVideoDecoders(), (QStringList{"FFmpeg:hwaccel=vaapi", "FFmpeg"}));
    settings.setValue(QStringLiteral("hwAccelMDKDecoders"), QStringList{"FFmpeg:hwaccel=vdpau", "FFmpeg"});
    EXPECT_EQ(configuredVideoDecoders(), (QStringList{"FFmpeg:hwaccel=vdpau", "FFmpeg"}));
    if (before.isValid())
        settings.setValue(QStringLiteral("hwAccelMDKDecoders"), before);
    else
        settings.remove(QStringLiteral("hwAccelMDKDecoders"));
}

TEST_F(VideoPlayerTest, HardwareDevicesThatCannotOpenFallBackToSoftwareAndSaySo)
{
    QSettings settings;
    const QVariant before = settings.value(QStringLiteral("hwAccelMDKDecoders"));
    settings.setValue(QStringLiteral("hwAccelMDKDecoders"),
                      QStringList{"FFmpeg:hwaccel=nosuchdevice", "FFmpeg:hwaccel=vaapi", "FFmpeg"});
    test::MessageCapture log;
    auto player = open(s_clip, true);
    if (before.isValid())
        settings.setValue(QStringLiteral("hwAccelMDKDecoders"), before);
    else
        settings.remove(QStringLiteral("hwAccelMDKDecoders"));
    ASSERT_TRUE(player->opened()) << player->errorMessage().toStdString();
    player->setOffline(true);
    ASSERT_EQ(player->step(0.0, 5000), StepResult::NewFrame);
    EXPECT_EQ(frameIndexOf(player->frame()), 0);
    if (!player->info().hardware) {
        // No device here: each one tried is named in the one line.
        EXPECT_EQ(log.count(QStringLiteral("No hardware video decoder")), 1);
        EXPECT_TRUE(log.contains(QStringLiteral("nosuchdevice (unknown device)")));
    }
}

TEST_F(VideoPlayerTest, OfflineTargetsShowExactlyTheFrameAtThatTimeForwardAndBack)
{
    auto player = open(s_clip);
    player->setOffline(true);
    // Across key frames (every 12 pictures), backwards and far forwards.
    for (int index : {0, 7, 13, 49, 31, 5, 24, 25, 11}) {
        ASSERT_EQ(player->step(index * 40.0 + 20.0, 5000), StepResult::NewFrame) << index;
        EXPECT_EQ(frameIndexOf(player->frame()), index);
        EXPECT_NEAR(player->position(), index * 40.0, 0.5);
    }
    // The same picture again is no new frame.
    EXPECT_EQ(player->step(11 * 40.0 + 39.0, 5000), StepResult::NoNewFrame);
}

class OfflineSpeeds : public VideoPlayerTest, public ::testing::WithParamInterface<double>
{
};

TEST_P(OfflineSpeeds, ExportStepsYieldEveryFrameOnceAndInOrderThenTheEnd)
{
    auto player = open(s_clip);
    player->setOffline(true);
    // One 60 Hz export frame at the playing speed; at 0.05 a step moves less
    // than a millisecond and must not be taken for the end.
    const double step = 1000.0 / 60.0 * GetParam();
    int steps = 0;
    EXPECT_EQ(stepThrough(*player, step, &steps), allFrames(0, 49));
    EXPECT_NEAR(steps * step, 2000.0, step + 0.5);
}

INSTANTIATE_TEST_SUITE_P(Speeds, OfflineSpeeds, ::testing::Values(1.0, 0.5, 0.05));

TEST_P(OfflineSpeeds, BackwardExportStepsYieldEveryFrameOnceFromTheLastThenTheEnd)
{
    auto player = open(s_clip);
    player->setOffline(true);
    player->setBackward(true);
    const double step = 1000.0 / 60.0 * GetParam();
    int steps = 0;
    std::vector<int> expected = allFrames(0, 49);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(stepThrough(*player, step, &steps), expected);
    EXPECT_NEAR(steps * step, 2000.0, step + 0.5);
}

// YUV pictures of an even width come repacked as UYVY when asked, with the
// colours the RGBA decoding gives; pictures that would lose by it (odd
// width, palette) stay RGBA.
TEST_F(VideoPlayerTest, PackedYuvOutputKeepsTheColoursOfRgbaOutput)
{
    const QString odd = OV2::test::makeClip(
        s_dir->path(), QStringLiteral("odd.mkv"),
        {"-f", "lavfi", "-i", "color=c=orange:s=64x22:r=25:d=0.2", "-vf", "scale=63:21", "-c:v", "ffv1", "-pix_fmt",
         "yuv444p"});
    const QString gif = OV2::test::delayedGif(s_dir->path());
    ASSERT_FALSE(odd.isEmpty());
    ASSERT_FALSE(gif.isEmpty());
    const struct { QString path; PixelFormat packed; } cases[] = {
        {s_clip, PixelFormat::UYVY}, {odd, PixelFormat::RGBA}, {gif, PixelFormat::RGBA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        VideoDecoder rgba, yuv;
        yuv.setPreferPackedYuv(true);
        QString error;
        ASSERT_TRUE(rgba.open(c.path, false, &error)) << error.toStdString();
        ASSERT_TRUE(yuv.open(c.path, false, &error)) << error.toStdString();
        DecodedFrame a, b;
        int frames = 0, worst = 0;
        while (rgba.decodeNext(a) == VideoDecoder::Status::Frame) {
            ASSERT_EQ(yuv.decodeNext(b), VideoDecoder::Status::Frame) << frames;
            ASSERT_EQ(a.format, PixelFormat::RGBA);
            ASSERT_EQ(b.format, c.packed);
            ASSERT_EQ(b.pixels.size(), std::size_t(b.rowBytes()) * std::size_t(b.height));
            EXPECT_EQ(b.rowBytes(), c.packed == PixelFormat::UYVY ? b.width * 2 : b.width * 4);
            EXPECT_DOUBLE_EQ(a.ptsMs, b.ptsMs);
            if (c.packed == PixelFormat::UYVY) {
                // Flat colours: only the conversion's rounding differs.
                for (auto [x, y] : {std::pair{0, 0}, {a.width / 2, a.height / 2}, {a.width - 1, a.height - 1}})
                    for (int k = 0; k < 3; ++k)
                        worst = std::max(worst, std::abs(int(a.rgbaAt(x, y)[k]) - int(b.rgbaAt(x, y)[k])));
                EXPECT_EQ(frameIndexOf(b), frameIndexOf(a));
                // The preview image reads the same colours.
                const auto mid = b.rgbaAt(b.width / 2, b.height / 2);
                EXPECT_EQ(b.toImage().pixelColor(b.width / 2, b.height / 2), QColor(mid[0], mid[1], mid[2], mid[3]));
            } else {
                EXPECT_EQ(a.pixels, b.pixels);
            }
            ++frames;
        }
        EXPECT_GT(frames, 0);
        EXPECT_LE(worst, 3);
        EXPECT_EQ(a.rgbaAt(-1, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    }
}

TEST_F(VideoPlayerTest, BackwardSpansHoldTheLastFramesBeforeTheirEndOnly)
{
    VideoDecoder decoder;
    QString error;
    ASSERT_TRUE(decoder.open(s_clip, false, &error)) << error.toStdString();
    std::vector<DecodedFrame> span, spare;
    struct Case
    {
        double beforeMs;
        std::size_t most;
        int last;  // -1: none
        int count; // -1: from the key frame, whatever it is
    };
    const std::vector<Case> cases = {
        {30 * 40.0, 100, 29, -1},
        {30 * 40.0 + 0.5, 3, 30, 3},
        {12 * 40.0, 2, 11, 2},
        {0.0, 5, -1, 0},
        {1999.0, 1, 49, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beforeMs);
        ASSERT_TRUE(decoder.decodeBefore(c.beforeMs, c.most, span, spare));
        std::vector<int> got;
        for (const DecodedFrame& f : span)
            got.push_back(frameIndexOf(f));
        if (c.count >= 0) {
            ASSERT_EQ(got.size(), std::size_t(c.count));
        }
        ASSERT_LE(got.size(), c.most);
        if (c.last < 0)
            continue;
        ASSERT_FALSE(got.empty());
        // Consecutive pictures up to the last one before the end.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.last - int(got.size() - 1 - i));
    }
}

// Records the sound a player writes.
struct RecordingSink : AudioSink
{
    void write(const float* samples, int frames, double ptsMs) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (firstPts < 0.0)
            firstPts = ptsMs;
        all.insert(all.end(), samples, samples + std::size_t(frames) * Channels);
    }
    void flush() override { ++flushes; }
    double rms()
    {
        std::lock_guard<std::mutex> lock(mutex);
        double sum = 0.0;
        for (float v : all)
            sum += double(v) * v;
        return all.empty() ? 0.0 : std::sqrt(sum / all.size());
    }
    std::size_t frames()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return all.size() / Channels;
    }

    std::mutex mutex;
    std::vector<float> all;
    double firstPts = -1.0;
    std::atomic<int> flushes{0};
};

TEST_F(VideoPlayerTest, SoundIsResampledToStereoAndScaledByTheVolume)
{
    // One second of a 440 Hz tone at amplitude 1/8 in mono at 44.1 kHz.
    const QString clip = OV2::test::makeClip(
        s_dir->path(), QStringLiteral("tone.mkv"),
        {"-f", "lavfi", "-i", "color=c=gray:s=32x32:r=25:d=1", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=1", "-c:v", "libx264", "-c:a", "flac", "-shortest"});
    ASSERT_FALSE(clip.isEmpty());
    struct Case
    {
        float volume;
        double rms;
    };
    const double full = 0.125 / std::sqrt(2.0);
    for (const Case& c : {Case{1.f, full}, Case{0.5f, full / 2}, Case{0.f, 0.0}}) {
        SCOPED_TRACE(c.volume);
        auto player = open(clip);
        ASSERT_TRUE(player->opened());
        const VideoInfo info = player->info();
        EXPECT_TRUE(info.hasAudio);
        EXPECT_EQ(info.audioChannels, 1);
        EXPECT_EQ(info.audioSampleRate, 44100);
        auto sink = std::make_shared<RecordingSink>();
        player->setAudioSink(sink);
        player->setVolume(c.volume);
        bool ended = false;
        playUntil(*player, [&] { return ended = ended || player->takeEnded(); });
        ASSERT_TRUE(ended);
        EXPECT_NEAR(double(sink->frames()), double(AudioSink::SampleRate), AudioSink::SampleRate * 0.06);
        EXPECT_NEAR(sink->rms(), c.rms, 0.004);
        EXPECT_NEAR(sink->firstPts, 0.0, 30.0);
        EXPECT_EQ(sink->flushes.load(), 0) << "nothing to drop in one run";
    }

    // A seek drops what the sink holds; then silence where sound cannot
    // follow: other rates, backward and export steps.
    auto player = open(clip);
    player->setPlaybackRate(4.0);
    auto sink = std::make_shared<RecordingSink>();
    player->setAudioSink(sink);
    player->seek(100.0);
    EXPECT_EQ(sink->flushes.load(), 1);
    bool ended = false;
    playUntil(*player, [&] { return ended = ended || player->takeEnded(); });
    player->setBackward(true);
    player->seek(1000.0);
    ended = false;
    playUntil(*player, [&] { return ended = ended || player->takeEnded(); });
    player->setBackward(false);
    player->setOffline(true);
    player->setPlaybackRate(1.0);
    stepThrough(*player, 40.0);
    EXPECT_EQ(sink->frames(), 0u);
}

// A sink whose device plays at a quarter of the system's pace: the picture
// keeps to the sound it hears, not to the system's clock.
struct SlowDeviceSink : AudioSink
{
    void write(const float*, int, double ptsMs) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (firstPts < 0.0) {
            firstPts = ptsMs;
            started.start();
        }
    }
    void flush() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        firstPts = -1.0;
    }
    double heardMs() const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return firstPts < 0.0 ? -1.0 : firstPts + started.elapsed() / 4.0;
    }

    mutable std::mutex mutex;
    double firstPts = -1.0;
    QElapsedTimer started;
};

TEST_F(VideoPlayerTest, PictureFollowsTheClockOfTheSoundHeard)
{
    const QString clip = OV2::test::makeClip(
        s_dir->path(), QStringLiteral("paced.mkv"),
        {"-f", "lavfi", "-i", "color=c=gray:s=32x32:r=25:d=1", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "libx264", "-c:a", "flac", "-shortest"});
    ASSERT_FALSE(clip.isEmpty());
    auto player = open(clip);
    ASSERT_TRUE(player->opened());
    auto sink = std::make_shared<SlowDeviceSink>();
    player->setAudioSink(sink);
    QElapsedTimer wall;
    wall.start();
    playUntil(*player, [&] { return player->position() >= 400.0; });
    ASSERT_GE(player->position(), 400.0);
    // 400 ms of the file at a quarter of the pace take 1.6 s; on the system's
    // clock they would take 0.4 s.
    EXPECT_GE(wall.elapsed(), 1200);
    EXPECT_GT(player->soundCorrections(), 0);
}

TEST_F(VideoPlayerTest, PlayingLoopsInsideTheRangeAndSeeksExactly)
{
    auto player = open(s_clip);
    player->setRange(400.0, 800.0);
    player->setLoop(true);
    player->setPlaybackRate(4.0);
    player->seek(400.0);
    const std::vector<int> shown = playUntil(*player, [&] { return player->loopCount() >= 2; });
    ASSERT_GE(player->loopCount(), 2);
    for (int index : shown) {
        EXPECT_GE(index, 10);
        EXPECT_LE(index, 19);
    }
    EXPECT_NE(std::find(shown.begin(), shown.end(), 19), shown.end());
    EXPECT_FALSE(player->takeEnded());

    player->setState(PlayerState::Paused);
    player->seek(620.0);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return player->update(); }));
    EXPECT_EQ(frameIndexOf(player->frame()), 15);
}

// A reader with nothing else to do waits for what the worker queues rather
// than polling: played as fast as it decodes, each wait ends with something
// to take, and the frames come in order up to the last one, then the end.
TEST_F(VideoPlayerTest, AReaderWaitsForTheQueuedFramesAndTheEnd)
{
    auto player = open(s_clip);
    player->setPlaybackRate(1000.0);
    player->seek(0.0);
    player->setState(PlayerState::Playing);
    std::vector<int> shown;
    bool ended = false;
    for (int waits = 0; !ended && waits < 10000; ++waits) {
        ASSERT_TRUE(player->waitForQueued(10000)) << "after frame " << (shown.empty() ? -1 : shown.back());
        if (player->update())
            shown.push_back(frameIndexOf(player->frame()));
        ended = player->takeEnded();
    }
    EXPECT_TRUE(ended);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 49);
}

TEST_F(VideoPlayerTest, GifPicturesKeepTheirOwnDelays)
{
    const QString gif = OV2::test::delayedGif(s_dir->path());
    ASSERT_FALSE(gif.isEmpty());
    auto player = open(gif);
    ASSERT_TRUE(player->opened());
    EXPECT_EQ(player->info().codec, QStringLiteral("gif"));
    player->setOffline(true);
    std::vector<double> starts;
    std::vector<int> reds;
    for (double t = 0.0; t < 1100.0; t += 10.0) {
        const StepResult r = player->step(t, 5000);
        if (r == StepResult::NewFrame) {
            starts.push_back(t);
            reds.push_back(player->frame().pixels[0]);
        }
        if (r == StepResult::ReachedEnd)
            break;
    }
    EXPECT_EQ(starts, (std::vector<double>{0.0, 100.0, 300.0, 600.0}));
    ASSERT_EQ(reds.size(), 4u);
    for (std::size_t i = 0; i < reds.size(); ++i)
        EXPECT_NEAR(reds[i], 73 * int(i), 4);
}

TEST_F(VideoPlayerTest, DamagedFilesFailOrEndAndNeverCrash)
{
    // Random bytes named like a clip.
    const QString noise = s_dir->filePath(QStringLiteral("noise.mp4"));
    {
        QFile f(noise);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        std::mt19937 random(7);
        QByteArray bytes(64 * 1024, '\0');
        for (char& c : bytes)
            c = char(random() & 0xff);
        f.write(bytes);
    }
    auto bad = open(noise);
    EXPECT_TRUE(bad->failed());
    EXPECT_FALSE(bad->errorMessage().isEmpty());
    EXPECT_EQ(bad->step(0.0, 1000), StepResult::Failed);

    auto missing = open(s_dir->filePath(QStringLiteral("absent.mp4")));
    EXPECT_TRUE(missing->failed());

    // A clip cut in the middle (its index first) plays what is left, then
    // ends.
    const QString cut = s_dir->filePath(QStringLiteral("cut.mp4"));
    {
        const QString indexFirst = OV2::test::colourClip(s_dir->path(), 64, 48, 50, QStringLiteral("indexfirst.mp4"),
                                                         {"-movflags", "+faststart"});
        QFile whole(indexFirst);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(bytes.size() / 2));
    }
    auto truncated = open(cut);
    ASSERT_TRUE(truncated->opened());
    truncated->setPlaybackRate(8.0);
    bool ended = false;
    const std::vector<int> shown = playUntil(*truncated, [&] { return ended = ended || truncated->takeEnded(); });
    EXPECT_TRUE(ended);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_LT(shown.back(), 49);
}

// The decode-ahead queue holds as many pictures as its byte budget allows,
// between one and four: a single 1080p RGBA picture waits beside the shown
// one; the spare buffers never outnumber what refills it, and the memory
// account names what the player holds.
TEST_F(VideoPlayerTest, LargePicturesAreQueuedFewerAheadAndTheSparesStayBounded)
{
    struct Depth
    {
        std::size_t pictureBytes;
        std::size_t depth;
    };
    const Depth depths[] = {
        {0, FFmpegPlayer::QueueCapacity},
        {64 * 48 * 4, FFmpegPlayer::QueueCapacity},
        {1280 * 720 * 4, 2},
        {1920 * 1080 * 3 / 2, 2}, // 4:2:0 planes
        {1920 * 1080 * 4, 1},
        {3840 * 2160 * 4, FFmpegPlayer::MinimumQueue},
    };
    for (const Depth& d : depths)
        EXPECT_EQ(FFmpegPlayer::queueDepthFor(d.pictureBytes), d.depth) << d.pictureBytes << " bytes";

    struct Case
    {
        int width;
        int height;
        std::size_t depth;
    };
    const Case cases[] = {{64, 48, FFmpegPlayer::QueueCapacity}, {1920, 1080, 1}};
    constexpr int Frames = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const QString clip = OV2::test::colourClip(s_dir->path(), c.width, c.height, Frames,
                                                   QStringLiteral("queue%1.mp4").arg(c.width));
        ASSERT_FALSE(clip.isEmpty());
        auto player = open(clip);
        ASSERT_TRUE(player->opened());
        // A stopped player fills its queue to its depth and waits there.
        ASSERT_TRUE(OV2::test::spinUntil([&] { return player->queuedFrames() == c.depth; }));
        std::size_t mostQueued = 0;
        std::size_t mostHeld = 0;
        const std::vector<int> shown = playUntil(*player, [&] {
            mostQueued = std::max(mostQueued, player->queuedFrames());
            mostHeld = std::max(mostHeld, player->heldFrames());
            return player->takeEnded();
        });
        EXPECT_EQ(shown, allFrames(0, Frames - 1));
        EXPECT_LE(mostQueued, c.depth);
        // The queue, the shown picture and at most one spare more than the
        // queue's depth (when the end left the queue empty).
        EXPECT_LE(mostHeld, c.depth + 2);
        EXPECT_GE(mostHeld, c.depth);

        const std::int64_t pictureBytes = std::int64_t(c.width) * c.height * 4;
        auto account = [&]() -> std::int64_t {
            for (const MemoryAccount::Entry& e : MemoryAccount::entries())
                if (e.kind == QStringLiteral("frame pool") && e.holds.endsWith(clip))
                    return e.bytes;
            return -1;
        };
        const std::int64_t accounted = account();
        EXPECT_GE(accounted, pictureBytes);
        EXPECT_LE(accounted, std::int64_t(c.depth + 2) * pictureBytes);
        player.reset();
        EXPECT_EQ(account(), -1);
    }
}

TEST_F(VideoPlayerTest, DestroyingAPlayingPlayerReturnsPromptly)
{
    const QString big = OV2::test::colourClip(s_dir->path(), 320, 240, 100, QStringLiteral("big.mp4"));
    ASSERT_FALSE(big.isEmpty());
    auto player = open(big);
    player->setState(PlayerState::Playing);
    // The worker is decoding ahead or waiting on the full queue.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return player->queuedFrames() > 0; }));
    QElapsedTimer clock;
    clock.start();
    player.reset();
    EXPECT_LT(clock.elapsed(), 1000);
}

#ifdef __linux__
// The nice value of each thread named name, from the thread list.
std::vector<int> niceOfThreads(const QString& name)
{
    std::vector<int> found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        if (QString::fromUtf8(comm.readAll()).trimmed() != name)
            continue;
        // The fields after the parenthesised name; the nice value is the
        // 19th field of the line.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16)
            found.push_back(fields[16].toInt());
    }
    return found;
}

TEST_F(VideoPlayerTest, DecodingGivesWayToTheRenderThread)
{
    const int ours = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    auto player = open(s_clip);
    player->setState(PlayerState::Playing);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return player->queuedFrames() > 0; }));
    const std::vector<int> workers = niceOfThreads(QStringLiteral("ovdecode"));
    ASSERT_FALSE(workers.empty());
    for (int nice : workers)
        EXPECT_EQ(nice, std::min(19, ours + 5));
    // The thread that made the player keeps its own.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), ours);
}
#endif


// Planar pictures keep the stream's colour whether played or stepped offline
// (the offline step copies its frame twice on the way out).
TEST_F(VideoPlayerTest, PlanarFramesKeepTheStreamsColourPlayedAndStepped)
{
    const QString clip = OV2::test::colourClip(s_dir->path(), 64, 48, 10, QStringLiteral("tagged.mp4"),
                                               {"-colorspace", "bt709", "-color_range", "pc"});
    ASSERT_FALSE(clip.isEmpty());
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "stepped" : "played");
        FFmpegPlayer player;
        player.setNativePlanes(true);
        player.setMedia(clip, false);
        ASSERT_TRUE(OV2::test::spinUntil([&] { return player.opened() || player.failed(); }));
        if (offline) {
            player.setOffline(true);
            ASSERT_EQ(player.step(0.0, 5000), StepResult::NewFrame);
        } else {
            player.seek(0.0);
            ASSERT_TRUE(OV2::test::spinUntil([&] { return player.update(); }));
        }
        EXPECT_EQ(player.frame().format, PixelFormat::YUV420P);
        EXPECT_EQ(player.frame().colour, (OV2::YuvColour{OV2::YuvMatrix::BT709, true}));
        EXPECT_EQ(player.frame().pixels.size(), player.frame().byteSize());
    }
}

} // namespace
