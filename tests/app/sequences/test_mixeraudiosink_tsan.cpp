// Video sound sinks under their threads: player workers write and flush,
// the device thread mixes, the render thread reads the heard time and
// pauses; then the output and the engine go while sinks still live.

#include "app/sequences/audioengine.h"
#include "app/sequences/mixeraudiosink.h"
#include "app/sequences/videosoundoutput.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace OV2;

TEST(MixerAudioSinkThreads, WritesFlushesAndPausesWhileTheDeviceMixes)
{
    auto engine = std::make_unique<AudioEngine>(AudioBackend::createNull());
    auto output = std::make_unique<VideoSoundOutput>(engine.get());
    std::vector<std::shared_ptr<MixerAudioSink>> sinks;
    for (int i = 0; i < 3; ++i)
        sinks.push_back(output->makeSink());

    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&, sink = sinks[std::size_t(i)], i] {
            std::vector<float> samples(1024 * 2, 0.1f * float(i + 1));
            double pts = 0.0;
            for (int n = 0; !stop.load(); ++n) {
                sink->write(samples.data(), 1024, pts);
                pts += 1024 * 1000.0 / AudioSink::SampleRate;
                if (n % 50 == 49) {
                    sink->flush();
                    pts = 0.0;
                }
                if (sink->queuedFrames() > AudioEngine::SampleRate / 2)
                    std::this_thread::yield();
            }
        });
    const long long rendered = engine->renderedFrames();
    int known = 0;
    for (int n = 0; n < 400 || engine->renderedFrames() - rendered < 8 * AudioEngine::Period; ++n) {
        for (const auto& sink : sinks) {
            sink->setPaused(n % 7 == 0);
            const double heard = sink->heardMs();
            if (heard >= 0.0)
                ++known;
            EXPECT_LE(sink->queuedFrames(), MixerAudioSink::RingFrames);
        }
        std::this_thread::yield();
    }
    EXPECT_GT(known, 0);
    // The output goes while the workers still write, then the engine.
    output.reset();
    engine.reset();
    stop = true;
    for (std::thread& t : workers)
        t.join();
    sinks.clear();
}
