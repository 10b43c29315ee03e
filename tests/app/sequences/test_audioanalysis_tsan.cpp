// The analysis under concurrent feeds: audio threads inside processFrames
// while the owner thread switches activation and the spectrum on and off,
// and the binding side sets gains and activation from its own thread.

#include "app/sequences/audioanalysis.h"
#include "app/sequences/audioanalysisband.h"
#include "app/sequences/audioengine.h"
#include "app/sequences/audiohelper.h"

#include "support/testsupport.h"
#include "support_audiosignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace OV2;

TEST(AudioAnalysisThreads, FeedsNeverMeetADestroyedAnalyser)
{
    auto backend = AudioBackend::createNull();
    AudioAnalysis analysis(nullptr, backend.get());
    std::atomic<bool> running{true};
    std::atomic<long> feeds{0};
    auto feeder = [&](double hz, int block) {
        return std::thread([&, hz, block] {
            long long offset = 0;
            while (running.load()) {
                const auto s = test::sine(hz, block, 1.0f, 44100, offset);
                offset += block;
                analysis.feedAudio(s.data(), block);
                ++feeds;
                // A device calls back once a period; a feed that never
                // pauses would only starve the owner's switches.
                std::this_thread::yield();
            }
        });
    };
    std::thread capture = feeder(100.0, 1024);
    std::thread exportFeed = feeder(1000.0, 4096);
    std::thread bindings([&] {
        // A controller sends at human rates: each call is posted to the
        // owner, so an unbounded burst would only flood its event queue.
        for (int i = 0; running.load() && i < 500; ++i) {
            analysis.setGlobalGain(float(i % 4));
            analysis.setLowBandGain(float(i % 3));
            if (i % 50 == 0)
                analysis.setActivated(i % 100 == 0);
            std::this_thread::yield();
        }
    });
    // Until both feeds have really run alongside the switches: on a fast
    // machine sixty switches can end before a feeder thread first runs.
    for (int i = 0; i < 60 || feeds.load() < 100; ++i) {
        analysis.setActivated(true);
        analysis.privateObject()->setSpectrumAnalysisEnabled(i % 2 == 0);
        QCoreApplication::processEvents();
        analysis.getSpectrumPowerForBin(23);
        analysis.setActivated(false);
        QCoreApplication::processEvents();
    }
    running = false;
    capture.join();
    exportFeed.join();
    bindings.join();
    QCoreApplication::processEvents();
    EXPECT_GT(feeds.load(), 0);
    analysis.setActivated(false);
    EXPECT_FALSE(analysis.privateObject()->hasSpectrumAnalyser());
    EXPECT_EQ(analysis.privateObject()->low()->enveloppe(), 0.0f);
}

TEST(AudioAnalysisThreads, ThePlaybackThreadFeedsWhileTheAnalysisComesAndGoes)
{
    AudioEngine engine(AudioBackend::createNull());
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeWav(dir.filePath("bass.wav"), 44100, 100.0));
    AudioHelper::AudioPlayer player;
    player.setFilePath(dir.filePath("bass.wav"));
    player.playFrom(0);
    for (int i = 0; i < 20; ++i) {
        AudioAnalysis analysis(nullptr, engine.backend());
        analysis.setActivated(true);
        const long long start = engine.renderedFrames();
        ASSERT_TRUE(test::spinUntil([&] { return engine.renderedFrames() > start + 1024; }));
        analysis.privateObject()->setSpectrumAnalysisEnabled(true);
        analysis.setActivated(false);
    }
    player.stop();
}
