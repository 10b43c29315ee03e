// A video's sound through the audio engine's mixer: resampled to the
// mixer's rate, held while the picture is paused, dropped by a flush, and
// the time the device is handed pacing the picture of a playing video.

#include "app/sequences/audioengine.h"
#include "app/sequences/mixeraudiosink.h"
#include "app/sequences/videosoundoutput.h"
#include "src/media/videoplayer.h"

#include "src/media/support_video.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

// A device whose periods the test hands out itself (device false), or the
// null device consuming at rate x pace on its own thread (device true).
class TestBackend : public AudioBackend
{
public:
    struct Shared
    {
        std::atomic<double> sumSquares{0.0};
        std::atomic<long long> samples{0};
    };
    // Without a device the engine gets a stream that never calls back, at
    // manualRate.
    TestBackend(bool device, double pace, std::shared_ptr<Shared> shared, int manualRate = AudioEngine::SampleRate)
        : m_device(device), m_pace(pace), m_shared(std::move(shared)), m_manualRate(manualRate)
    {
    }
    QStringList captureDeviceNames() override { return {}; }
    std::unique_ptr<AudioStream> openCapture(const QString&, int, int, int, Callback, QString*) override
    {
        return nullptr;
    }
    std::unique_ptr<AudioStream> openPlayback(int channels, int rate, int period, Callback callback,
                                              QString*) override
    {
        struct Manual : AudioStream
        {
            bool start() override { return true; }
            void stop() override {}
            int sampleRate() const override { return rate; }
            int rate = 0;
        };
        if (!m_device) {
            auto manual = std::make_unique<Manual>();
            manual->rate = m_manualRate;
            return manual;
        }
        std::shared_ptr<Shared> shared = m_shared;
        auto measured = [callback, shared](float* out, const float* in, int frames) {
            callback(out, in, frames);
            double sum = 0.0;
            for (int i = 0; i < frames * 2; ++i)
                sum += double(out[i]) * out[i];
            shared->sumSquares.store(shared->sumSquares.load() + sum);
            shared->samples.fetch_add(frames * 2);
        };
        // A device whose clock runs at pace times the rate it says it runs
        // at: the engine mixes for the rate said.
        struct Paced : AudioStream
        {
            bool start() override { return inner->start(); }
            void stop() override { inner->stop(); }
            int sampleRate() const override { return said; }
            std::unique_ptr<AudioStream> inner;
            int said = 0;
        };
        auto paced = std::make_unique<Paced>();
        paced->inner = AudioBackend::createNullPlayback(channels, int(rate * m_pace), period, measured);
        paced->said = rate;
        return paced;
    }

private:
    bool m_device;
    double m_pace;
    std::shared_ptr<Shared> m_shared;
    int m_manualRate;
};

class MixerAudioSinkTest : public ::testing::Test
{
protected:
    void start(bool device, double pace = 1.0, int manualRate = AudioEngine::SampleRate)
    {
        engine = std::make_unique<AudioEngine>(std::make_unique<TestBackend>(device, pace, shared, manualRate));
        output = std::make_unique<VideoSoundOutput>(engine.get());
    }
    void TearDown() override
    {
        output.reset();
        engine.reset();
    }
    // One device period of the mixer; answers its frames.
    std::vector<float> pump(int frames = AudioEngine::Period)
    {
        std::vector<float> out(std::size_t(frames) * 2, 1.0f);
        engine->onPlaybackFrames(out.data(), frames);
        return out;
    }
    // Seconds of constant stereo at the players' rate, written in chunks;
    // answers the frames written.
    static int writeConstant(AudioSink& sink, double seconds, float left, float right, double ptsMs)
    {
        const int chunk = 1024;
        std::vector<float> samples(std::size_t(chunk) * 2);
        for (int i = 0; i < chunk; ++i) {
            samples[std::size_t(i) * 2] = left;
            samples[std::size_t(i) * 2 + 1] = right;
        }
        const int total = int(seconds * AudioSink::SampleRate);
        int done = 0;
        for (; done < total; done += chunk)
            sink.write(samples.data(), chunk, ptsMs + done * 1000.0 / AudioSink::SampleRate);
        return done;
    }

    std::shared_ptr<TestBackend::Shared> shared = std::make_shared<TestBackend::Shared>();
    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<VideoSoundOutput> output;
};

} // namespace

TEST_F(MixerAudioSinkTest, SoundIsMixedAtTheMixersRateAndTellsTheTimeHeard)
{
    // The mixer runs at its device's rate: 44.1 kHz, or a JACK server's 48.
    for (const int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        output.reset();
        engine.reset();
        start(false, 1.0, rate);
        ASSERT_EQ(engine->sampleRate(), rate);
        const double periodMs = AudioEngine::Period * 1000.0 / rate;
        std::shared_ptr<AudioSink> made = makeAudioSink();
        ASSERT_TRUE(made) << "the output installs the media's sink factory";
        auto* sink = dynamic_cast<MixerAudioSink*>(made.get());
        ASSERT_NE(sink, nullptr);

        const int written = writeConstant(*sink, 0.5, 0.25f, -0.5f, 1000.0);
        // As long at the mixer's rate, less what the resampler holds back.
        EXPECT_NEAR(double(sink->queuedFrames()), double(written) * rate / AudioSink::SampleRate, 64.0);
        EXPECT_LT(sink->heardMs(), 0.0) << "nothing handed to the device yet";

        sink->setPaused(false);
        for (int period = 0; period < 20; ++period) {
            const std::vector<float> out = pump();
            // The time of the period's first frame, moving on at most one period.
            const double first = 1000.0 + period * periodMs;
            const double heard = sink->heardMs();
            EXPECT_GE(heard, first - 1.0) << period;
            EXPECT_LE(heard, first + periodMs + 1.0) << period;
            if (period < 2)
                continue; // the resampler's first samples ramp up
            for (int i = 0; i < AudioEngine::Period; ++i) {
                ASSERT_NEAR(out[std::size_t(i) * 2], 0.25f, 0.01f) << period << " " << i;
                ASSERT_NEAR(out[std::size_t(i) * 2 + 1], -0.5f, 0.01f) << period << " " << i;
            }
        }
    }
}

TEST_F(MixerAudioSinkTest, PauseHoldsFlushDropsAndADryRingCannotTell)
{
    start(false);
    struct Case
    {
        const char* name;
        std::function<void(MixerAudioSink&)> act;
        bool silent;
        bool heardKnown;
        bool keepsQueue;
    };
    const std::vector<Case> cases = {
        {"playing", [](MixerAudioSink&) {}, false, true, false},
        {"paused", [](MixerAudioSink& s) { s.setPaused(true); }, true, true, true},
        {"flushed", [](MixerAudioSink& s) { s.flush(); }, true, false, false},
        {"dry", [this](MixerAudioSink& s) {
             while (s.queuedFrames() > 0)
                 pump();
         }, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<MixerAudioSink> sink = output->makeSink();
        writeConstant(*sink, 0.2, 0.5f, 0.5f, 0.0);
        sink->setPaused(false);
        pump();
        pump();
        c.act(*sink);
        const long long queued = sink->queuedFrames();
        const double heardBefore = sink->heardMs();
        const std::vector<float> out = pump();
        const bool silent = std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; });
        EXPECT_EQ(silent, c.silent);
        EXPECT_EQ(sink->heardMs() >= 0.0, c.heardKnown);
        if (c.keepsQueue) {
            EXPECT_EQ(sink->queuedFrames(), queued);
            // Frozen: no time passes for a paused device.
            EXPECT_DOUBLE_EQ(sink->heardMs(), heardBefore);
        }
    }
}

TEST_F(MixerAudioSinkTest, SinksOutlivingTheOutputPlayNowhere)
{
    start(false);
    std::shared_ptr<AudioSink> sink = makeAudioSink();
    ASSERT_TRUE(sink);
    writeConstant(*sink, 0.2, 0.5f, 0.5f, 0.0);
    sink->setPaused(false);
    output.reset();
    EXPECT_FALSE(makeAudioSink()) << "no factory once the output is gone";
    const std::vector<float> out = pump();
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    // The engine goes before the sink, as at the program's end while a
    // player is still being torn down.
    engine.reset();
    sink->write(std::vector<float>(256, 0.1f).data(), 128, 200.0);
    sink.reset();
}

TEST_F(MixerAudioSinkTest, APlayingVideoIsHeardAndItsPictureKeepsToTheDevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = test::makeClip(
        dir.path(), QStringLiteral("tone.mkv"),
        {"-f", "lavfi", "-i", "color=c=gray:s=32x32:r=25:d=2", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-c:a", "flac", "-shortest"});
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";

    struct Case
    {
        double pace;
        double minWallMs, maxWallMs;
    };
    // 500 ms of the file: at real speed about 0.5 s; on a device playing at
    // half speed about 1 s, though the system's clock says 0.5 s.
    for (const Case& c : {Case{1.0, 400.0, 900.0}, Case{0.5, 850.0, 3000.0}}) {
        SCOPED_TRACE(c.pace);
        output.reset();
        engine.reset();
        shared = std::make_shared<TestBackend::Shared>();
        start(true, c.pace);
        FFmpegPlayer player;
        player.setAudioSink(makeAudioSink());
        player.setMedia(clip, false);
        ASSERT_TRUE(test::spinUntil([&] { return player.opened() || player.failed(); }));
        ASSERT_TRUE(player.opened()) << player.errorMessage().toStdString();
        // The first frame is up before the clock starts.
        ASSERT_TRUE(test::spinUntil([&] { return player.update() || player.queuedFrames() > 0; }));
        player.setState(PlayerState::Playing);
        QElapsedTimer wall;
        wall.start();
        ASSERT_TRUE(test::spinUntil([&] {
            player.update();
            return player.position() >= 500.0;
        }));
        const double elapsed = double(wall.elapsed());
        EXPECT_GE(elapsed, c.minWallMs);
        EXPECT_LE(elapsed, c.maxWallMs);
        EXPECT_GT(player.soundCorrections(), 0);
        // The tone (amplitude 1/8) reached the device.
        ASSERT_GT(shared->samples.load(), 0);
        const double rms = std::sqrt(shared->sumSquares.load() / double(shared->samples.load()));
        EXPECT_GT(rms, 0.02);
        player.setState(PlayerState::Paused);
    }
}
