// A streamed sound under its three threads: the decoding thread fills the
// ring, a mixer thread plays it at its own pace, and the owner seeks,
// stops and starts it, then destroys it while both others may be inside.

#include "app/sequences/audioengine.h"

#include "support/testsupport.h"
#include "support_audiosignals.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace OV2;

TEST(AudioStreamThreads, SeeksWhileMixingAndDestructionDuringDecoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ramp.wav"));
    const long long frames = AudioSound::StreamFrames * 3;
    ASSERT_TRUE(test::writeRampWav(path, frames));
    for (int round = 0; round < 3; ++round) {
        auto sound = std::make_unique<AudioSound>();
        ASSERT_TRUE(sound->load(path, true, nullptr, AudioEngine::SampleRate));
        sound->start();
        std::atomic<bool> running{true};
        std::atomic<long long> mixed{0};
        std::atomic<int> wrong{0};
        AudioSound* s = sound.get();
        std::thread mixer([&] {
            std::vector<float> out(256 * 2);
            while (running.load()) {
                std::fill(out.begin(), out.end(), 0.0f);
                s->mixInto(out.data(), 256);
                // Whatever plays is some frame of the file: left = -right.
                for (int i = 0; i < 256; ++i)
                    if (out[std::size_t(i) * 2] != -out[std::size_t(i) * 2 + 1])
                        ++wrong;
                ++mixed;
                std::this_thread::yield();
            }
        });
        for (int i = 0; i < 200; ++i) {
            s->seekToFrame((i * 7919LL * 64) % frames);
            if (i % 17 == 0) {
                s->stop();
                s->start();
            }
            (void)s->framesAhead();
            std::this_thread::yield();
        }
        EXPECT_TRUE(test::spinUntil([&] { return mixed.load() > 50; }));
        // Destroyed while the decoder may wait on a full ring: it must stop.
        running = false;
        mixer.join();
        sound.reset();
        EXPECT_EQ(wrong.load(), 0);
    }
}
