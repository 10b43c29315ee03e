// Video and GIF media in the media bin on a real GL context, and a video on
// a look in the running render pipeline: loading on a later frame, the
// uploaded frame colours while playing and on export steps (also in slow
// motion), ends, previews and damaged files.
#include "src/appearance/textureappearance.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/base/memoryaccount.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glworker.h"
#include "src/core/renderdevice.h"
#include "src/core/scenemanager.h"
#include "src/core/scene.h"
#include "src/core/rendergroup.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/bilinearpatch.h"
#include "src/media/audiosink.h"
#include "src/media/gifmedia.h"
#include "src/media/mediabenchmark.h"
#include "src/media/mediabin.h"
#include "src/media/mediablueprint.h"
#include "src/media/videomedia.h"
#include "support/glmanagerfixture.h"
#include "support/testsupport.h"
#include "support_media.h"
#include "support_video.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <map>
#include <mutex>

using namespace OV2;
using OV2::test::frameIndexOf;
using OV2::test::MessageCapture;

namespace {

// The 64 x 48 colour clip of 50 frames, made once for the program: the tests
// only read it, and making it costs an ffmpeg run.
QString sharedColourClip()
{
    static QTemporaryDir folder;
    static const QString clip = folder.isValid() ? OV2::test::colourClip(folder.path()) : QString();
    return clip;
}

class VideoMediaTest : public OV2::test::MediaGLTest
{
protected:
    void SetUp() override
    {
        MediaGLTest::SetUp();
        clip = sharedColourClip();
        ASSERT_FALSE(clip.isEmpty());
    }
    template<class T = PlayerMedia>
    T* load(MediaID id)
    {
        auto* media = dynamic_cast<T*>(bin->media(id));
        EXPECT_NE(media, nullptr);
        if (media) {
            EXPECT_TRUE(OV2::test::spinUntil([&] {
                bin->updateFrame();
                return media->isLoaded();
            }));
        }
        return media;
    }
    // The file added, loaded and shown until its first frame is in its
    // texture; null (with a failure) when it never gets there.
    PlayerMedia* showUploaded(const QString& file)
    {
        const MediaID id = bin->addVideoMedia(file.toStdString(), nullptr);
        PlayerMedia* video = load(id);
        if (!video)
            return nullptr;
        bin->startMediaDisplay(id);
        const bool uploaded = OV2::test::spinUntil([&] {
            bin->updateFrame();
            return video->uploadCount() > 0 && video->textureId() != 0;
        });
        EXPECT_TRUE(uploaded);
        return uploaded ? video : nullptr;
    }
    int shownIndex(Media* media) { return frameIndexOf(readTexture(media->textureId()).pixelColor(32, 24)); }
    // The index of the frame the player shows, from its time: its pixels go
    // back to the decoder once uploaded. The clips run at 25 pictures a
    // second.
    static int decodedIndex(const PlayerMedia* video) { return int(std::lround(video->player().position() / 40.0)); }

    QString clip;
};

TEST_F(VideoMediaTest, LoadsOnALaterFrameAndShowsTheDueFrames)
{
    const MediaID id = bin->addVideoMedia(clip.toStdString(), nullptr);
    OV2::test::TextureProbe probe;
    bin->media(id)->addClient(&probe.client);
    PlayerMedia* video = load(id);
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->hasError());
    EXPECT_EQ(video->size(), QSize(64, 48));
    EXPECT_NEAR(video->durationMs(), 2000, 41);
    bin->startMediaDisplay(id);
    std::vector<int> shown;
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        const int uploads = video->uploadCount();
        bin->updateFrame();
        if (video->uploadCount() != uploads)
            shown.push_back(shownIndex(video));
        return shown.size() >= 8;
    }));
    // The texture follows the clip forwards (streamed uploads lag a frame
    // or two behind the decoded one, never ahead).
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(shown.back(), shown.front());
    EXPECT_LE(shown.back(), decodedIndex(video));
    EXPECT_EQ(probe.last(), static_cast<long long>(video->textureId()));
}

// Once a picture is in its texture, which every player of the source draws,
// its pixels go back to the decoder: a playing 1080p source holds one decoded
// picture, the one the decoder fills next, not that one and the shown one
// beside it. The texture still follows the clip, the preview still shows the
// shown frame (read from the texture), and the thumbnail is the first frame.
TEST_F(VideoMediaTest, AnUploadedPictureGoesBackToTheDecoderAndTheSourceHoldsOnlyTheNext)
{
    constexpr int Width = 1920, Height = 1080, Frames = 12;
    const QString hd = OV2::test::colourClip(dir.path(), Width, Height, Frames, QStringLiteral("hd.mp4"));
    ASSERT_FALSE(hd.isEmpty());
    PlayerMedia* video = showUploaded(hd);
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(FFmpegPlayer::queueDepthFor(std::size_t(Width) * Height * 4), 1u);
    const auto accountedBytes = [&]() -> std::int64_t {
        for (const MemoryAccount::Entry& e : MemoryAccount::entries())
            if (e.kind == QStringLiteral("frame pool") && e.holds.endsWith(hd))
                return e.bytes;
        return -1;
    };
    const std::int64_t picture = std::int64_t(Width) * Height * 4;
    std::vector<int> shown;
    std::size_t mostHeld = 0;
    std::int64_t mostAccounted = 0;
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        const int uploads = video->uploadCount();
        bin->updateFrame();
        mostHeld = std::max(mostHeld, video->player().heldFrames());
        mostAccounted = std::max(mostAccounted, accountedBytes());
        if (video->uploadCount() != uploads) {
            EXPECT_TRUE(video->player().frame().pixels.empty()) << "upload " << video->uploadCount();
            shown.push_back(shownIndex(video));
        }
        return shown.size() >= 5;
    }, 60000));
    EXPECT_EQ(mostHeld, 1u);
    EXPECT_EQ(mostAccounted, picture);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(shown.back(), shown.front());
    EXPECT_LE(shown.back(), decodedIndex(video));

    const int onShow = shownIndex(video);
    QImage preview;
    bin->requestMediaPreview(video->mediaId(), [&](QImage image) { preview = std::move(image); });
    ASSERT_EQ(preview.size(), QSize(128, 72));
    EXPECT_EQ(frameIndexOf(preview.pixelColor(64, 36)), onShow);
    EXPECT_EQ(shownIndex(video), onShow);
    const QImage thumbnail = dynamic_cast<VideoMedia*>(video)->preview();
    ASSERT_EQ(thumbnail.size(), QSize(128, 72));
    EXPECT_EQ(frameIndexOf(thumbnail.pixelColor(64, 36)), 0);
}

// A picture whose top half is red and bottom half blue: the texture holds it
// the way image media hold theirs, top row read back first.
TEST_F(VideoMediaTest, FramesAreUploadedTheRightWayUpAsImagesAre)
{
    const QString halves = OV2::test::makeClip(
        dir.path(), QStringLiteral("halves.mp4"),
        {"-f", "lavfi", "-i", "color=c=red:s=64x24:r=25:d=0.4", "-f", "lavfi", "-i", "color=c=blue:s=64x24:r=25:d=0.4",
         "-filter_complex", "[0][1]vstack", "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv444p"});
    ASSERT_FALSE(halves.isEmpty());
    PlayerMedia* video = showUploaded(halves);
    ASSERT_NE(video, nullptr);
    const QImage shown = readTexture(video->textureId());
    ASSERT_EQ(shown.size(), QSize(64, 48));
    const QColor top = shown.pixelColor(32, 4);
    const QColor bottom = shown.pixelColor(32, 44);
    EXPECT_GT(top.red(), 200) << top.name().toStdString();
    EXPECT_LT(top.blue(), 60) << top.name().toStdString();
    EXPECT_GT(bottom.blue(), 200) << bottom.name().toStdString();
    EXPECT_LT(bottom.red(), 60) << bottom.name().toStdString();
}

// Where the render side's GL is hardware, a 4:2:0 video is decoded into its
// planes and its shader makes the RGB; on a software rasteriser, and before
// any renderer is known, it comes as RGBA. Either way the texture shows the
// decoded frame's colours.
TEST_F(VideoMediaTest, PlanesOnHardwareGLAndRgbaOnASoftwareRasteriser)
{
    struct Restore
    {
        QString device = renderDevice();
        ~Restore() { setRenderDevice(device); }
    } restore;
    const struct
    {
        const char* renderer;
        bool planes;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"AMD Radeon RX 6800 (radeonsi, navi21, LLVM 15.0.6, DRM 3.49, 6.1.0)", true},
        {"Mesa Intel(R) UHD Graphics 630 (CFL GT2)", true},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renderer);
        setRenderDevice(QString::fromLatin1(c.renderer));
        PlayerMedia* video = showUploaded(clip);
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(isPlanarPixelFormat(video->player().frame().format), c.planes);
        // A colour of the clip's lattice (red and blue 16 + 32k, green 128),
        // of a frame decoded by now.
        const QColor shown = readTexture(video->textureId()).pixelColor(32, 24);
        const auto offLattice = [](int v) { return std::abs((v - 16) - 32 * int(std::lround((v - 16) / 32.0))); };
        EXPECT_NEAR(shown.green(), 128, 6) << shown.name().toStdString();
        EXPECT_LE(offLattice(shown.red()), 6) << shown.name().toStdString();
        EXPECT_LE(offLattice(shown.blue()), 6) << shown.name().toStdString();
        EXPECT_LE(frameIndexOf(shown), decodedIndex(video));
        bin->removeMedia(video->mediaId());
    }
}

class ExportSpeeds : public VideoMediaTest, public ::testing::WithParamInterface<double>
{
};

TEST_P(ExportSpeeds, EveryExportStepShowsTheFrameOfItsTimeAndTheEndComesLast)
{
    const double speed = GetParam();
    const MediaID id = bin->addVideoMedia(clip.toStdString(), nullptr);
    PlayerMedia* video = load(id);
    ASSERT_NE(video, nullptr);
    bin->setMediaLoopMode(id, MediaLoopMode::StopAtEnd);
    bin->setVideoPlaybackSpeed(id, speed);
    bin->setExportMode(true);
    bin->startMediaDisplay(id);
    QSignalSpy ends(video, &Media::mediaReachedEnd);
    const double step = 1000.0 / 60.0;
    double t = 0.0;
    std::vector<int> distinct;
    bin->updateFrame();
    for (int i = 0; i < 100000 && ends.isEmpty(); ++i) {
        const int index = shownIndex(video);
        ASSERT_EQ(index, std::min(49, int(t * speed / 40.0 + 1e-6))) << "at " << t;
        if (distinct.empty() || distinct.back() != index)
            distinct.push_back(index);
        bin->advanceFixedStep(step);
        t += step;
    }
    ASSERT_EQ(ends.count(), 1);
    EXPECT_NEAR(t * speed, 2000.0, step * speed + 1.0);
    EXPECT_EQ(distinct.size(), 50u);
    EXPECT_TRUE(video->isStoppedAtEnd());
}

INSTANTIATE_TEST_SUITE_P(Speeds, ExportSpeeds, ::testing::Values(1.0, 0.05));

TEST_F(VideoMediaTest, ASourcesSoundGoesToTheInstalledOutputAtItsVolume)
{
    const QString tone = OV2::test::makeClip(
        dir.path(), QStringLiteral("tone.mkv"),
        {"-f", "lavfi", "-i", "color=c=gray:s=32x32:r=25:d=0.6", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=48000:duration=0.6", "-c:v", "libx264", "-c:a", "flac", "-shortest"});
    ASSERT_FALSE(tone.isEmpty());
    struct Recorder : AudioSink
    {
        void write(const float* samples, int frames, double) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (int i = 0; i < frames * Channels; ++i)
                peak = std::max(peak, std::abs(samples[i]));
            written += frames;
        }
        // What is dropped is never heard.
        void flush() override
        {
            std::lock_guard<std::mutex> lock(mutex);
            peak = 0.f;
            written = 0;
        }
        std::mutex mutex;
        float peak = 0.f;
        int written = 0;
    };
    std::vector<std::shared_ptr<Recorder>> made;
    setAudioSinkFactory([&] {
        made.push_back(std::make_shared<Recorder>());
        return made.back();
    });
    const MediaID id = bin->addVideoMedia(tone.toStdString(), nullptr);
    setAudioSinkFactory({});
    ASSERT_EQ(made.size(), 1u);
    PlayerMedia* video = load(id);
    ASSERT_NE(video, nullptr);
    bin->setVideoVolume(id, 0.5f);
    bin->setMediaLoopMode(id, MediaLoopMode::StopAtEnd);
    QSignalSpy ends(video, &Media::mediaReachedEnd);
    bin->startMediaDisplay(id);
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        bin->updateFrame();
        return !ends.isEmpty();
    }));
    std::lock_guard<std::mutex> lock(made[0]->mutex);
    EXPECT_GT(made[0]->written, 48000 / 2);
    // The tone peaks at 1/8; half the volume, half of that.
    EXPECT_NEAR(made[0]->peak, 0.0625f, 0.006f);
}

TEST_F(VideoMediaTest, DirectionsPlayBackwardHoldStillOrAreRefused)
{
    MessageCapture log;
    const MediaID id = bin->addVideoMedia(clip.toStdString(), nullptr);
    auto* video = dynamic_cast<VideoMedia*>(load(id));
    ASSERT_NE(video, nullptr);
    bin->setMediaLoopMode(id, MediaLoopMode::StopAtEnd);

    bin->setVideoPlaybackDirection(id, static_cast<VideoPlaybackDirection>(7));
    EXPECT_EQ(video->playbackDirection(), VideoPlaybackDirection::Forward);
    EXPECT_TRUE(log.contains(QStringLiteral("VideoMedia::setPlaybackDirection unsupported direction 7")));

    // Paused: a displayed video keeps its picture still.
    bin->setVideoPlaybackDirection(id, VideoPlaybackDirection::Paused);
    bin->startMediaDisplay(id);
    EXPECT_EQ(video->player().state(), PlayerState::Paused);

    // Backward on export: the last frame first, every frame down to the first.
    bin->setVideoPlaybackDirection(id, VideoPlaybackDirection::Backward);
    EXPECT_EQ(video->player().state(), PlayerState::Playing);
    bin->setExportMode(true);
    bin->startMediaDisplay(id);
    QSignalSpy ends(video, &Media::mediaReachedEnd);
    std::vector<int> shown;
    bin->updateFrame();
    for (int i = 0; i < 1000 && ends.isEmpty(); ++i) {
        const int index = shownIndex(video);
        if (shown.empty() || shown.back() != index)
            shown.push_back(index);
        bin->advanceFixedStep(1000.0 / 60.0);
    }
    ASSERT_EQ(ends.count(), 1);
    std::vector<int> expected;
    for (int i = 49; i >= 0; --i)
        expected.push_back(i);
    EXPECT_EQ(shown, expected);
}

TEST_F(VideoMediaTest, AGifIsATimedMediaWhosePicturesKeepTheirOwnDelays)
{
    const QString gif = OV2::test::delayedGif(dir.path());
    ASSERT_FALSE(gif.isEmpty());
    const MediaID id = bin->addGifMedia(gif.toStdString(), nullptr);
    auto* media = load<GifMedia>(id);
    ASSERT_NE(media, nullptr);
    ASSERT_FALSE(media->hasError());
    EXPECT_NE(dynamic_cast<TimedMedia*>(media), nullptr);
    // Its length is the timed media's (5 s unless set), not the 1.1 s
    // animation's; a GIF cannot pause at its end.
    EXPECT_EQ(media->durationMs(), 5000);
    EXPECT_FALSE(media->supportsLoopMode(MediaLoopMode::PauseAtEnd));
    bin->setExportMode(true);
    bin->startMediaDisplay(id);
    QSignalSpy ends(media, &Media::mediaReachedEnd);
    std::vector<int> reds;
    bin->updateFrame();
    for (int i = 0; i < 25; ++i) {
        const int red = readTexture(media->textureId()).pixelColor(16, 16).red();
        if (reds.empty() || std::abs(reds.back() - red) > 6)
            reds.push_back(red);
        bin->advanceFixedStep(100.0);
    }
    // 2.5 s: the animation went round twice, each picture for its delay.
    EXPECT_EQ(ends.count(), 0);
    EXPECT_EQ(media->positionMs(), 2500);
    ASSERT_GE(reds.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(reds[i], 73 * int(i % 4), 4) << i;
    // The duration's clock ends it, on the step that reaches 5 s.
    for (int i = 25; i < 49; ++i)
        bin->advanceFixedStep(100.0);
    EXPECT_EQ(ends.count(), 0);
    bin->advanceFixedStep(100.0);
    EXPECT_EQ(ends.count(), 1);

    // A pause brings the first picture back at the next display start.
    bin->endMediaDisplay(id);
    bin->startMediaDisplay(id);
    bin->advanceFixedStep(10.0);
    EXPECT_NEAR(readTexture(media->textureId()).pixelColor(16, 16).red(), 0, 4);

    MediaBlueprint bp;
    media->fillBlueprint(bp);
    EXPECT_EQ(bp.filePath, gif);
    EXPECT_EQ(bp.duration, 5000);
    EXPECT_EQ(bp.loopMode, int(MediaLoopMode::Loop));
    EXPECT_FALSE(bp.playbackSpeed);
}

TEST_F(VideoMediaTest, SeekRatiosStopShortOfTheEnd)
{
    const MediaID vid = bin->addVideoMedia(clip.toStdString(), nullptr);
    auto* video = dynamic_cast<VideoMedia*>(load(vid));
    bin->startMediaDisplay(vid);
    bin->seekVideo(vid, 1.f);
    // The 2 s clip's last half second is out of reach: the frame shown is
    // the one at 1.5 s.
    EXPECT_TRUE(OV2::test::spinUntil([&] {
        bin->updateFrame();
        return std::abs(video->positionRatio() - 0.75f) < 0.03f;
    })) << video->positionRatio();
}

TEST(PlayerMediaPreview, ThumbnailSizesFollowTheOrientation)
{
    struct Case
    {
        QSize picture, preview;
    };
    for (const Case& c : {Case{{1920, 1080}, {128, 72}}, Case{{1080, 1920}, {36, 64}}, Case{{64, 48}, {128, 96}},
                          Case{{0, 0}, {}}, Case{{640, 0}, {}}})
        EXPECT_EQ(PlayerMedia::previewSize(c.picture), c.preview) << c.picture.width() << "x" << c.picture.height();
}

TEST_F(VideoMediaTest, APreviewShowsTheCurrentFrameAndADamagedFileIsAnErrorState)
{
    const MediaID id = bin->addVideoMedia(clip.toStdString(), nullptr);
    PlayerMedia* video = load(id);
    ASSERT_NE(video, nullptr);
    // It counts as loaded only once its thumbnail exists: never shown, it
    // has the first frame already.
    const QImage first = dynamic_cast<VideoMedia*>(video)->preview();
    ASSERT_EQ(first.size(), QSize(128, 96));
    EXPECT_EQ(frameIndexOf(first.pixelColor(64, 48)), 0);
    EXPECT_EQ(videoPreviewsInProgress.load(), 0);
    bin->setExportMode(true);
    bin->startMediaDisplay(id);
    bin->updateFrame();
    for (int i = 0; i < 10; ++i)
        bin->advanceFixedStep(40.0);
    QImage preview;
    bin->requestMediaPreview(id, [&](QImage image) { preview = std::move(image); });
    ASSERT_EQ(preview.size(), QSize(128, 96));
    EXPECT_EQ(frameIndexOf(preview.pixelColor(64, 48)), 10);

    const QString noise = writeFile(QStringLiteral("noise.mp4"), QByteArray(4096, '\x5a'));
    const MediaID bad = bin->addVideoMedia(noise.toStdString(), nullptr);
    PlayerMedia* broken = load(bad);
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->hasError());
    EXPECT_FALSE(broken->errorMessage().isEmpty());
    bin->startMediaDisplay(bad);
    bin->advanceFixedStep(40.0);
    bin->updateFrame();
    EXPECT_EQ(broken->textureId(), 0u);
    // No picture to show: the grey media icon, as a file whose codec is
    // refused gets.
    const QImage grey = VideoMedia::greyThumbnail();
    ASSERT_EQ(grey.size(), QSize(128, 128));
    EXPECT_EQ(grey.pixelColor(64, 64), QColor(0x80, 0x80, 0x80));
    QImage shown;
    bin->requestMediaPreview(bad, [&](QImage image) { shown = std::move(image); });
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGBA8888), grey);
    EXPECT_EQ(dynamic_cast<VideoMedia*>(broken)->preview(), grey);

    // The thumbnail is the first frame shown, and stays so.
    auto* played = dynamic_cast<VideoMedia*>(video);
    const QImage thumbnail = played->preview();
    ASSERT_EQ(thumbnail.size(), QSize(128, 96));
    EXPECT_EQ(frameIndexOf(thumbnail.pixelColor(64, 48)), 0);
}

TEST_F(VideoMediaTest, AVideosBlueprintHoldsItsFileRangeSpeedLoopAndDecoderChoice)
{
    const MediaID id = bin->addVideoMedia(clip.toStdString(), nullptr);
    auto* video = load<VideoMedia>(id);
    ASSERT_NE(video, nullptr);
    MediaBlueprint fresh;
    video->fillBlueprint(fresh);
    EXPECT_EQ(fresh.filePath, clip);
    EXPECT_EQ(fresh.loopMode, int(MediaLoopMode::Loop));
    EXPECT_EQ(fresh.playbackDirection, int(VideoPlaybackDirection::Forward));
    EXPECT_EQ(fresh.startPosition, 0);
    // No end set: the range ends with the file.
    EXPECT_EQ(fresh.endPosition, video->fileDurationMs());
    EXPECT_EQ(fresh.playbackSpeed, 1.0);
    EXPECT_EQ(fresh.volume, 1.0);
    EXPECT_EQ(fresh.hardwareAcceleration, false);
    // A video has no artificial duration.
    EXPECT_FALSE(fresh.duration);
    EXPECT_FALSE(fresh.text);

    bin->setMediaLoopMode(id, MediaLoopMode::PauseAtEnd);
    bin->setVideoStartPosition(id, 400);
    bin->setVideoEndPosition(id, 1600);
    bin->setVideoPlaybackSpeed(id, 0.5);
    bin->setVideoPlaybackDirection(id, VideoPlaybackDirection::Backward);
    bin->setVideoVolume(id, 0.25f);
    bin->setVideoHardwareAcceleration(id, true);
    MediaBlueprint set;
    video->fillBlueprint(set);
    EXPECT_EQ(set.filePath, clip);
    EXPECT_EQ(set.loopMode, int(MediaLoopMode::PauseAtEnd));
    EXPECT_EQ(set.playbackDirection, int(VideoPlaybackDirection::Backward));
    EXPECT_EQ(set.startPosition, 400);
    EXPECT_EQ(set.endPosition, 1600);
    EXPECT_EQ(set.playbackSpeed, 0.5);
    EXPECT_EQ(set.volume, 0.25);
    EXPECT_EQ(set.hardwareAcceleration, true);
}

TEST_F(VideoMediaTest, NewVideosTakeTheProgramsHardwareDecodingSetting)
{
    QSettings settings;
    const QVariant kept = settings.value(QStringLiteral("videoHWAccel"));
    settings.setValue(QStringLiteral("videoHWAccel"), true);
    const MediaID on = bin->addVideoMedia(clip.toStdString(), nullptr);
    settings.remove(QStringLiteral("videoHWAccel"));
    const MediaID off = bin->addVideoMedia(clip.toStdString(), nullptr);
    if (kept.isValid())
        settings.setValue(QStringLiteral("videoHWAccel"), kept);
    auto* hardware = load<VideoMedia>(on);
    auto* software = load<VideoMedia>(off);
    ASSERT_TRUE(hardware && software);
    EXPECT_TRUE(hardware->hardwareAcceleration());
    EXPECT_FALSE(software->hardwareAcceleration());
    // Where there is no hardware decoder, the file plays in software.
    EXPECT_FALSE(hardware->hasError());
}

TEST_F(VideoMediaTest, ADecoderChangeReopensAPlayingVideoWhereItWas)
{
    const MediaID id = bin->addVideoMedia(clip.toStdString(), nullptr);
    auto* video = load<VideoMedia>(id);
    ASSERT_NE(video, nullptr);
    bin->setMediaLoopMode(id, MediaLoopMode::StopAtEnd);
    bin->startMediaDisplay(id);
    int before = -1;
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        bin->updateFrame();
        if (video->uploadCount() > 0)
            before = shownIndex(video);
        return before >= 15;
    }));
    const FFmpegPlayer* first = &video->player();
    bin->setVideoHardwareAcceleration(id, true);
    EXPECT_TRUE(video->hardwareAcceleration());
    // A new decoder (hardware where the machine has one, else software
    // again), opened at the shown frame and still playing.
    EXPECT_NE(&video->player(), first);
    EXPECT_TRUE(video->isDisplaying());
    std::vector<int> after;
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        const int uploads = video->uploadCount();
        bin->updateFrame();
        if (video->uploadCount() != uploads)
            after.push_back(shownIndex(video));
        return after.size() >= 3;
    }));
    EXPECT_FALSE(video->hasError());
    EXPECT_GE(after.front(), before - 1);
    EXPECT_GT(after.back(), after.front());
    // Back to software: the same again, and the same choice twice does
    // nothing.
    bin->setVideoHardwareAcceleration(id, false);
    const FFmpegPlayer* software = &video->player();
    bin->setVideoHardwareAcceleration(id, false);
    EXPECT_EQ(&video->player(), software);
    EXPECT_FALSE(video->hardwareAcceleration());
}

TEST_F(VideoMediaTest, ThePlayingPositionIsReportedAtASteadyPaceAndAtOnceAfterASeek)
{
    const MediaID id = bin->addVideoMedia(clip.toStdString(), nullptr);
    auto* video = load<VideoMedia>(id);
    ASSERT_NE(video, nullptr);
    QSignalSpy positions(video, &VideoMedia::playbackPositionChanged);
    bin->startMediaDisplay(id);
    QElapsedTimer clock;
    clock.start();
    int uploads = 0;
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        bin->updateFrame();
        uploads = video->uploadCount();
        return uploads >= 20;
    }));
    const qint64 spent = clock.elapsed();
    ASSERT_GE(positions.count(), 2);
    // Rate-limited: fewer reports than frames, at most one per interval.
    EXPECT_LT(positions.count(), uploads);
    EXPECT_LE(positions.count(), spent / VideoMedia::PositionSignalIntervalMs + 2);
    float previous = -1.f;
    for (const QList<QVariant>& p : positions) {
        const float at = p.at(0).toFloat();
        EXPECT_GT(at, previous);
        EXPECT_LE(at, 1.f);
        previous = at;
    }
    positions.clear();
    bin->seekVideo(id, 0.1f);
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        bin->updateFrame();
        return positions.count() > 0;
    }));
    EXPECT_NEAR(positions.at(0).at(0).toFloat(), 0.1f, 0.05f) << positions.count();
}

namespace {
struct RecordedBenchmark : MediaBenchmark
{
    void createRecord(const QString& name, const QVariantMap& metadata, unsigned reserved) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        records[name] = metadata;
        reservedSamples = reserved;
    }
    bool hasRecord(const QString& name) const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return records.count(name) != 0;
    }
    void addTimestamp(const QString& name, const QVariantMap& values) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        samples.emplace_back(name, values);
    }
    mutable std::mutex mutex;
    std::map<QString, QVariantMap> records;
    unsigned reservedSamples = 0;
    std::vector<std::pair<QString, QVariantMap>> samples;
};
} // namespace

TEST_F(VideoMediaTest, InBenchmarkModeAPlayedFileKeepsATimingRecord)
{
    auto recorded = std::make_shared<RecordedBenchmark>();
    struct Installed
    {
        std::shared_ptr<MediaBenchmark> previous;
        ~Installed() { MediaBenchmark::install(previous); }
    } installed{MediaBenchmark::install(recorded)};
    const MediaID id = bin->addVideoMedia(clip.toStdString(), nullptr);
    auto* video = load<VideoMedia>(id);
    ASSERT_NE(video, nullptr);
    bin->startMediaDisplay(id);
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        bin->updateFrame();
        return video->uploadCount() >= 6;
    }));
    std::lock_guard<std::mutex> lock(recorded->mutex);
    ASSERT_EQ(recorded->records.count(QStringLiteral("video_colours")), 1u);
    const QVariantMap meta = recorded->records[QStringLiteral("video_colours")];
    EXPECT_EQ(recorded->reservedSamples, 216000u);
    EXPECT_EQ(meta.value(QStringLiteral("media_path")).toString(), clip);
    EXPECT_EQ(meta.value(QStringLiteral("codecs_supported")).toBool(), true);
    EXPECT_TRUE(meta.value(QStringLiteral("decoders")).toStringList().contains(QStringLiteral("FFmpeg")));
    EXPECT_FALSE(meta.value(QStringLiteral("mdkplayer_mediainfo")).toMap().isEmpty());
    EXPECT_FALSE(meta.value(QStringLiteral("mdk_version")).toString().isEmpty());
    int renders = 0;
    int ready = 0;
    for (const auto& [name, values] : recorded->samples) {
        EXPECT_EQ(name, QStringLiteral("video_colours"));
        if (values.contains(QStringLiteral("render_video_interval_msec"))) {
            ++renders;
            EXPECT_GT(values.value(QStringLiteral("render_video_interval_msec")).toDouble(), 0.0);
        }
        if (values.contains(QStringLiteral("new_frame_ready_interval_msec")))
            ++ready;
    }
    // The first frame only starts the intervals.
    EXPECT_GE(renders, 4);
    EXPECT_GE(ready, 4);
}

// A video on a full-frame texture look of the running pipeline: the output
// shows the clip's colours as it plays (at a small resolution: every poll
// reads the output back).
class VideoInPipeline : public OV2::test::GLManagerTest
{
protected:
    VideoInPipeline() : GLManagerTest(Options::installedPipeline(true, QSize(320, 180))) {}
    void SetUp() override
    {
        OV2::test::useRenderPipeline();
        GLManagerTest::SetUp();
    }
    void TearDown() override
    {
        if (manager)
            manager->setRenderingEnabled(false);
        GLManagerTest::TearDown();
    }
    std::function<unsigned()> lookTexture;
    QString debugState(MediaID id)
    {
        QString out = QString::number(lookTexture ? lookTexture() : 99) + " ";
        manager->post([&] {
            auto* m = dynamic_cast<PlayerMedia*>(manager->mediaBin()->media(id));
            out += QStringLiteral("loaded %1 displaying %2 uploads %3 texture %4 published %5 error %6")
                      .arg(m->isLoaded()).arg(m->isDisplaying()).arg(m->uploadCount()).arg(m->textureId())
                      .arg(m->publishedTexture()).arg(m->errorMessage());
        }, true);
        return out;
    }
    QTemporaryDir dir;
};

TEST_P(VideoInPipeline, APlayingVideoReachesTheOutput)
{
    const QString clip = OV2::test::colourClip(dir.path(), 64, 48, 100);
    ASSERT_FALSE(clip.isEmpty());
    OV2::test::Reply<OpaqueMediaID> created;
    manager->addVideoMedia(created.fn(), clip.toStdString());
    ASSERT_TRUE(created.wait());
    const MediaID media = mediaIdOf(created.value);
    const SceneID scene = makeScene();
    const RenderGroupID group = addGroup(scene);
    // A player's warp grid over the whole frame.
    const SceneObjectID object = addObject(scene, group, new BilinearPatch({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, 2, 2, 4));
    std::atomic<quint32> look{0};
    manager->addAppearance([&](GLAppearanceID id) { look = id.value(); }, scene, group, object,
                           new TextureAppearance());
    ASSERT_TRUE(OV2::test::spinUntil([&] { return look.load() != 0; }));
    std::atomic<bool> bound{false};
    manager->bindAppearanceParameterToRessource(ressourceIdOf(created.value), scene, group, object,
                                                GLAppearanceID(look.load()), "processedImage",
                                                [&] { bound = true; }, false);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return bound.load(); }));
    lookTexture = [&] {
        unsigned t = 0;
        manager->post([&] {
            auto* a = static_cast<TextureAppearance*>(manager->sceneManager()->scene(scene)->renderGroup(group)->sceneObject(object)->appearances().at(GLAppearanceID(look.load())));
            t = a->texture();
        }, true);
        return t;
    };
    manager->setMediaLoopMode(media, MediaLoopMode::Loop, [](bool, MediaLoopMode) {});
    manager->startMediaDisplay(media);
    manager->setDisplayedScene(scene);
    manager->setRenderingEnabled(true);
    // Frame colours have green 128; red and blue count the frames.
    std::vector<int> seen;
    QColor last;
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        const QColor c = outputCentre();
        if (std::abs(c.green() - 128) <= 4
            && (seen.empty() || seen.back() != frameIndexOf(c)))
            seen.push_back(frameIndexOf(c));
        last = c;
        return seen.size() >= 3;
    })) << last.name().toStdString() << " " << debugState(media).toStdString();
    EXPECT_NE(seen.front(), seen.back());
}

INSTANTIATE_TEST_SUITE_P(Threads, VideoInPipeline, ::testing::Values(false, true));

} // namespace
