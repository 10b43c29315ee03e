// The audio engine on the null device: sound files of each format play at
// real speed, the player's position rules, the analysis feed in slices and
// the large-file switch to decoding while playing.

#include "app/sequences/audioanalysis.h"
#include "app/sequences/audioanalysisband.h"
#include "app/sequences/audioengine.h"
#include "app/sequences/audiohelper.h"
#include "app/Help/ov_helperfunction.h"
#include "app/usermessages.h"

#include "support/jackserver.h"
#include "support/testsupport.h"
#include "support_audiosignals.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

using namespace OV2;
using AudioHelper::AudioPlayer;

namespace {
class AudioEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        engine = std::make_unique<AudioEngine>(AudioBackend::createNull());
        ASSERT_TRUE(engine->hasMixer());
        ASSERT_TRUE(engine->usesNullDevice());
    }
    void TearDown() override { engine.reset(); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::unique_ptr<AudioEngine> engine;
};
} // namespace

TEST_F(AudioEngineTest, TheNullDeviceConsumesSamplesAtRealSpeed)
{
    const long long start = engine->renderedFrames();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(400);
    const double seconds = double(clock.elapsed()) / 1000.0;
    const double frames = double(engine->renderedFrames() - start);
    EXPECT_NEAR(frames / seconds, 44100.0, 44100.0 * 0.15);
}

TEST_F(AudioEngineTest, WavFlacAndMp3PlayToTheirEndInRealTime)
{
    ASSERT_TRUE(test::writeWav(path("tone.wav"), 44100)); // one second
    QStringList files = {path("tone.wav")};
    for (const char* ext : {"flac", "mp3"}) {
        const QString target = path(QStringLiteral("tone.%1").arg(QLatin1String(ext)));
        if (test::convertWith(path("tone.wav"), target))
            files << target;
        else
            std::cout << "[ SKIPPED  ] no ffmpeg program: " << ext << " not tested" << std::endl;
    }
    for (const QString& file : files) {
        AudioPlayer player;
        player.setFilePath(file);
        ASSERT_TRUE(player.hasSound()) << file.toStdString();
        EXPECT_NEAR(double(player.durationMs()), 1000.0, 60.0) << file.toStdString();
        EXPECT_FALSE(player.isPlaying()); // a loaded sound waits
        QElapsedTimer clock;
        clock.start();
        player.playFrom(0);
        EXPECT_TRUE(player.isPlaying());
        QTest::qWait(300);
        EXPECT_NEAR(double(player.positionMs()), double(clock.elapsed()), 150.0) << file.toStdString();
        EXPECT_TRUE(test::spinUntil([&] { return !player.isPlaying(); }));
        EXPECT_NEAR(double(clock.elapsed()), double(player.durationMs()), 250.0) << file.toStdString();
    }
}

TEST_F(AudioEngineTest, PositionsOutsideTheSoundStopItAndRestartJumpsBack)
{
    ASSERT_TRUE(test::writeWav(path("long.wav"), 44100 * 5));
    AudioPlayer player;
    player.setFilePath(path("long.wav"));
    ASSERT_EQ(player.durationMs(), 5000);
    EXPECT_TRUE(player.coversPosition(0));
    EXPECT_FALSE(player.coversPosition(-1));
    EXPECT_FALSE(player.coversPosition(5000));
    for (long long outside : {-10LL, 5000LL, 9000LL}) {
        player.playFrom(1000);
        ASSERT_TRUE(player.isPlaying());
        player.playFrom(outside);
        EXPECT_FALSE(player.isPlaying()) << outside;
    }
    player.playFrom(3000);
    EXPECT_GE(player.positionMs(), 3000);
    player.restart();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_LT(player.positionMs(), 500);
    player.pauseAt(2000);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.positionMs(), 2000);
    player.stop();
    EXPECT_EQ(player.positionMs(), 0);
    player.removeFile();
    EXPECT_FALSE(player.hasSound());
    EXPECT_EQ(player.durationMs(), 0);
    EXPECT_TRUE(player.filePath().isEmpty());
}

TEST_F(AudioEngineTest, DurationIsRoundedUpToTheNextMillisecond)
{
    ASSERT_TRUE(test::writeWav(path("short.wav"), 44118)); // 1.0004 s
    AudioPlayer player;
    player.setFilePath(path("short.wav"));
    EXPECT_EQ(player.durationMs(), 1001);
}

TEST_F(AudioEngineTest, AFileThatIsNoSoundIsReportedAndKeepsItsPath)
{
    QFile bad(path("bad.wav"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a sound file at all");
    bad.close();
    test::MessageCapture capture;
    AudioPlayer player;
    player.setFilePath(path("bad.wav"));
    EXPECT_FALSE(player.hasSound());
    EXPECT_EQ(player.filePath(), path("bad.wav"));
    EXPECT_TRUE(capture.contains(QStringLiteral("Failed to init sound from file: ")));
    player.playFrom(0);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(AudioEngineTest, FilesAboveFiftyMebibytesAreDecodedWhilePlaying)
{
    // 44-byte header + data + padding = an exact file size.
    const long long threshold = AudioPlayer::StreamingThreshold;
    const long long frames = (threshold - 44) / 4;
    const int pad = int(threshold - 44 - frames * 4);
    ASSERT_TRUE(test::writeWav(path("at.wav"), frames, 440.0, pad));
    ASSERT_TRUE(test::writeWav(path("above.wav"), frames, 440.0, pad + 1));
    ASSERT_EQ(QFileInfo(path("at.wav")).size(), threshold);
    AudioPlayer at;
    at.setFilePath(path("at.wav"));
    EXPECT_TRUE(at.hasSound());
    EXPECT_FALSE(at.isStreamed());
    AudioPlayer above;
    above.setFilePath(path("above.wav"));
    ASSERT_TRUE(above.hasSound());
    EXPECT_TRUE(above.isStreamed());
    above.playFrom(0);
    EXPECT_TRUE(test::spinUntil([&] { return above.positionMs() > 100; }));
}

namespace {
// Plays a streamed sound by hand, as the mixer does, and checks that every
// frame heard is the file's frame at that place.
struct StreamListener
{
    AudioSound& sound;
    long long heard = 0;
    std::string fault;

    // Mixes until the cursor reaches `until` (or the sound stops); false on
    // a wrong frame or when the decoder never catches up.
    bool listenUntil(long long until)
    {
        std::vector<float> out(512 * 2);
        QElapsedTimer clock;
        clock.start();
        while (sound.isPlaying() && sound.cursorFrame() < until) {
            if (clock.elapsed() > 20000) {
                fault = "the decoder did not keep up at frame " + std::to_string(sound.cursorFrame());
                return false;
            }
            const long long at = sound.cursorFrame();
            const int want = int(std::min<long long>(512, until - at));
            std::fill(out.begin(), out.end(), 0.0f);
            sound.mixInto(out.data(), want);
            const long long got = sound.cursorFrame() - at;
            if (got == 0)
                std::this_thread::yield();
            for (long long i = 0; i < got; ++i) {
                const float left = float(test::rampSample(at + i)) / 32768.0f;
                if (out[std::size_t(i) * 2] != left || out[std::size_t(i) * 2 + 1] != -left) {
                    fault = "frame " + std::to_string(at + i) + " sounds " + std::to_string(out[std::size_t(i) * 2])
                            + " instead of " + std::to_string(left);
                    return false;
                }
            }
            heard += got;
        }
        return true;
    }
};
} // namespace

TEST_F(AudioEngineTest, AStreamedSoundPlaysEveryFrameInBoundedMemoryAndSeeks)
{
    // Four times the ring: it cannot be held whole.
    const long long frames = AudioSound::StreamFrames * 4 + 777;
    ASSERT_TRUE(test::writeRampWav(path("ramp.wav"), frames));
    AudioSound sound;
    QString error;
    ASSERT_TRUE(sound.load(path("ramp.wav"), true, &error, AudioEngine::SampleRate)) << error.toStdString();
    EXPECT_TRUE(sound.isStreamed());
    EXPECT_EQ(sound.heldFrames(), AudioSound::StreamFrames) << "the file is held whole";
    EXPECT_EQ(sound.lengthFrames(), frames) << "announced by the file";

    StreamListener listener{sound};
    sound.start();
    ASSERT_TRUE(listener.listenUntil(frames)) << listener.fault;
    EXPECT_EQ(listener.heard, frames);
    // The device keeps calling back: a callback at the end, once the decoder
    // has read the whole file, stops the sound.
    std::vector<float> after(512 * 2);
    EXPECT_TRUE(test::spinUntil([&] {
        sound.mixInto(after.data(), 512);
        return !sound.isPlaying();
    })) << "the end stops it";
    EXPECT_EQ(sound.cursorFrame(), frames);
    EXPECT_TRUE(sound.isDecodingDone());
    EXPECT_EQ(sound.lengthFrames(), frames);

    // Back to the start after the end, into the middle, and back again:
    // each place sounds its own frames.
    for (long long place : {0LL, frames / 2 + 3, 1000LL, frames - 100}) {
        sound.seekToFrame(place);
        sound.start();
        EXPECT_TRUE(test::spinUntil([&] { return sound.framesAhead() > 0; })) << place;
        ASSERT_TRUE(listener.listenUntil(std::min(frames, place + AudioSound::StreamFrames + 5000))) << listener.fault;
        EXPECT_EQ(sound.heldFrames(), AudioSound::StreamFrames);
    }
}

namespace {
// A playback device that never calls back: the test drives the callback.
struct ManualBackend : AudioBackend
{
    struct Idle : AudioStream
    {
        bool start() override { return true; }
        void stop() override {}
        int sampleRate() const override { return AudioEngine::SampleRate; }
    };
    QStringList captureDeviceNames() override { return {}; }
    std::unique_ptr<AudioStream> openCapture(const QString&, int, int, int, Callback, QString*) override
    {
        return nullptr;
    }
    std::unique_ptr<AudioStream> openPlayback(int, int, int, Callback, QString*) override
    {
        return std::make_unique<Idle>();
    }
};
} // namespace

TEST(AudioEngineFeed, TheOutputFeedsTheAnalysisInSlicesUnlessAnExportRuns)
{
    AudioEngine engine(std::make_unique<ManualBackend>());
    AudioAnalysis analysis(nullptr, engine.backend());
    engine.setAnalysis(&analysis);
    ASSERT_TRUE(analysis.isEngineOutputInput());
    analysis.setActivated(true);
    AudioAnalysisBand* low = analysis.privateObject()->low();
    QSignalSpy updates(low, &AudioAnalysisBand::enveloppeChanged);
    std::vector<float> stereo(5000 * 2);
    const auto tone = test::sine(100.0, 5000);
    for (int i = 0; i < 5000; ++i)
        stereo[std::size_t(i) * 2] = stereo[std::size_t(i) * 2 + 1] = tone[std::size_t(i)];
    engine.analysisFeedEnabled = false;
    engine.feedAnalysis(stereo.data(), 5000);
    EXPECT_EQ(updates.count(), 0);
    engine.analysisFeedEnabled = true;
    // 5000 frames: slices of 2048, 2048 and 904, two of them updates.
    engine.feedAnalysis(stereo.data(), 5000);
    EXPECT_EQ(updates.count(), 2);
    EXPECT_GT(low->enveloppe(), 0.9f);
    // The mixer's callback of a long period goes the same way.
    std::vector<float> out(6144 * 2);
    engine.onPlaybackFrames(out.data(), 6144);
    EXPECT_EQ(updates.count(), 5);
    // While closing, nothing reaches the analysis.
    engine.setClosing(true);
    engine.onPlaybackFrames(out.data(), 2048);
    EXPECT_EQ(updates.count(), 5);
    engine.setAnalysis(nullptr);
}

TEST_F(AudioEngineTest, AToneThroughTheEngineLightsTheBassBand)
{
    ASSERT_TRUE(test::writeWav(path("bass.wav"), 44100 * 3, 100.0));
    AudioAnalysis analysis(nullptr, engine->backend());
    engine->setAnalysis(&analysis);
    analysis.setActivated(true);
    AudioPlayer player;
    player.setFilePath(path("bass.wav"));
    player.playFrom(0);
    // 16000 / 32768 of full scale.
    EXPECT_TRUE(test::spinUntil([&] { return analysis.privateObject()->low()->enveloppe() > 0.4f; }));
    engine->setAnalysis(nullptr);
}

namespace {
// A playback device whose opening waits until let go (or gives up after
// five seconds), saying on which thread it was opened; none when asked.
struct HeldPlaybackBackend : ManualBackend
{
    std::unique_ptr<AudioStream> openPlayback(int, int, int, Callback, QString*) override
    {
        openedOn = std::this_thread::get_id();
        letGo = release.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (noDevice)
            return nullptr;
        return std::make_unique<Idle>();
    }

    bool noDevice = false;
    std::promise<void> gate;
    std::shared_future<void> release = gate.get_future().share();
    std::atomic<std::thread::id> openedOn{};
    std::atomic<bool> letGo{false};
};
} // namespace

// The playback device opens beside the thread that makes the engine: the
// engine is made while the opening waits, and what asks for the mixer waits
// for the opening's end; without a device the null device plays.
TEST(AudioEngineStart, ThePlaybackDeviceOpensOffTheMakingThreadAndTheMixerWaitsForIt)
{
    for (const bool noDevice : {false, true}) {
        SCOPED_TRACE(noDevice ? "no playback device" : "a playback device");
        auto owned = std::make_unique<HeldPlaybackBackend>();
        HeldPlaybackBackend& backend = *owned;
        backend.noDevice = noDevice;
        AudioEngine engine(std::move(owned));
        EXPECT_TRUE(engine.isInitialized());
        EXPECT_FALSE(engine.isStarted());
        backend.gate.set_value();
        EXPECT_TRUE(engine.hasMixer());
        EXPECT_TRUE(engine.isStarted());
        EXPECT_EQ(engine.usesNullDevice(), noDevice);
        EXPECT_TRUE(backend.letGo.load());
        EXPECT_NE(backend.openedOn.load(), std::this_thread::get_id());
    }
}

// Making the backend probes the sound servers (a JACK client opening
// sleeps): it is made on the device's thread. The engine and an analysis
// that lists the engine's capture devices are both made while the making
// is held; what asks for the backend waits for it, and the analysis lists
// the devices of the backend made.
TEST(AudioEngineStart, TheBackendIsMadeOffTheMakingThreadAndTheAnalysisDoesNotWaitForIt)
{
    struct Listing : ManualBackend
    {
        QStringList captureDeviceNames() override { return {QStringLiteral("Line In")}; }
    };
    std::promise<void> gate;
    std::shared_future<void> release = gate.get_future().share();
    std::atomic<std::thread::id> madeOn{};
    std::atomic<bool> letGo{false};
    AudioBackend* made = nullptr;
    AudioEngine engine(AudioEngine::BackendMaker([&]() -> std::unique_ptr<AudioBackend> {
        madeOn = std::this_thread::get_id();
        letGo = release.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        auto backend = std::make_unique<Listing>();
        made = backend.get();
        return backend;
    }));
    EXPECT_TRUE(engine.isInitialized());
    EXPECT_FALSE(engine.isStarted());
    auto analysis = std::make_unique<AudioAnalysis>();
    QSignalSpy listed(analysis.get(), &AudioAnalysis::availableInputDevicesChanged);
    // Both were made while the backend was still held.
    EXPECT_FALSE(letGo.load());
    EXPECT_FALSE(analysis->privateObject()->isListingTaken());
    gate.set_value();
    ASSERT_TRUE(listed.wait(5000));
    EXPECT_TRUE(letGo.load());
    EXPECT_NE(madeOn.load(), std::this_thread::get_id());
    EXPECT_EQ(engine.backend(), made);
    EXPECT_EQ(analysis->currentInputDevice(),
              (AudioInputDevice{QStringLiteral("Line In"), AudioInputDevice::CaptureDevice}));
    EXPECT_TRUE(engine.hasMixer());
    EXPECT_FALSE(engine.usesNullDevice());
    analysis.reset();
}

// A JACK server runs at its own rate (the dummy driver's 48 kHz) and refuses
// a client that asks for another. The engine opens the server's device at
// that rate and plays a 44.1 kHz file resampled to it: its length holds, and
// the output the analysis hears has the tone at its pitch, in the mid band
// and in the spectrum's bin for 1 kHz at 48 kHz (bin 21; played unresampled
// it would sit in bin 23).
TEST(AudioEngineOnJack, TheEngineRunsAtTheServersRateAndPlaysSoundsAtTheirPitch)
{
    test::JackServer jack;
    ASSERT_TRUE(jack.isRunning()) << jack.error().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(test::writeWav(file, 44100 * 4, 1000.0));

    AudioEngine engine(AudioBackend::createDefault());
    ASSERT_TRUE(engine.hasMixer());
    EXPECT_FALSE(engine.usesNullDevice());
    EXPECT_EQ(engine.sampleRate(), 48000);

    AudioAnalysis analysis(nullptr, engine.backend());
    engine.setAnalysis(&analysis);
    analysis.setCurrentInputDevice(
        AudioInputDevice{AudioAnalysisPrivate::engineOutputName(), AudioInputDevice::EngineOutput}.toVariant());
    ASSERT_TRUE(analysis.isEngineOutputInput());
    analysis.privateObject()->setSpectrumAnalysisEnabled(true);
    analysis.setActivated(true);
    EXPECT_EQ(analysis.sampleRate(), 48000);
    EXPECT_EQ(analysis.privateObject()->mid()->sampleRate(), 48000);

    {
        AudioPlayer player;
        player.setFilePath(file);
        ASSERT_TRUE(player.hasSound());
        EXPECT_NEAR(double(player.durationMs()), 4000.0, 60.0);
        const long long before = engine.renderedFrames();
        player.playFrom(0);
        auto loudestBin = [&] {
            uint best = 0;
            for (uint k = 1; k < 513; ++k)
                if (analysis.getSpectrumPowerForBin(k) > analysis.getSpectrumPowerForBin(best))
                    best = k;
            return best;
        };
        // 16000 / 32768 of full scale through the mid band's pass band.
        EXPECT_TRUE(test::spinUntil([&] {
            return analysis.privateObject()->mid()->enveloppe() > 0.4f && loudestBin() != 0;
        }));
        EXPECT_GT(player.positionMs(), 0);
        EXPECT_GT(engine.renderedFrames(), before);
        EXPECT_EQ(loudestBin(), 21u);
        EXPECT_LT(analysis.privateObject()->low()->enveloppe(), 0.15f);
        EXPECT_LT(analysis.privateObject()->high()->enveloppe(), 0.15f);
        player.stop();
    }
    analysis.setActivated(false);
    engine.setAnalysis(nullptr);
}

namespace {
// A playback device that refuses to open with the reason given; none at all
// when the reason is empty.
struct RefusingPlaybackBackend : ManualBackend
{
    explicit RefusingPlaybackBackend(QString why) : reason(std::move(why)) {}
    std::unique_ptr<AudioStream> openPlayback(int, int, int, Callback, QString* error) override
    {
        if (error)
            *error = reason;
        return nullptr;
    }
    QString reason;
};
} // namespace

// A playback device that is there and refuses is told to the user with its
// name and the reason, once; without any device the null device plays and
// nothing is said. Either way the mixer runs on the null device.
TEST(AudioEngineStart, ARefusingPlaybackDeviceIsToldWithItsReasonAndNoDeviceIsNot)
{
    const QString refusal = QStringLiteral("the device \"Speakers\" cannot be opened at 44100 Hz: busy");
    for (const QString& reason : {refusal, QString()}) {
        SCOPED_TRACE(reason.isEmpty() ? "no device" : "a refusing device");
        std::vector<QString> said;
        setDialogChoiceInterceptor([&](const DialogChoiceParameters& p) {
            said.push_back(p.text);
            return false;
        });
        {
            AudioEngine engine(std::make_unique<RefusingPlaybackBackend>(reason));
            ASSERT_TRUE(engine.hasMixer());
            EXPECT_TRUE(engine.usesNullDevice());
            EXPECT_EQ(engine.sampleRate(), AudioEngine::SampleRate);
            // The opening's thread posted its message before the opening ended.
            QCoreApplication::processEvents();
        }
        setDialogChoiceInterceptor({});
        if (reason.isEmpty()) {
            EXPECT_TRUE(said.empty());
        } else {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_TRUE(said[0].contains(QStringLiteral("Speakers")));
            EXPECT_TRUE(said[0].contains(QStringLiteral("busy")));
        }
    }
}
