// A video's decoder changed over and over on its render side while another
// thread reads its values under the media's lock, as the sources panel does.
#include "src/media/mediablueprint.h"
#include "src/media/videomedia.h"
#include "support/testsupport.h"
#include "support_video.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace OV2;

TEST(VideoMediaThreads, ReadsUnderTheMediaLockMeetDecoderChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = OV2::test::colourClip(dir.path());
    ASSERT_FALSE(clip.isEmpty());
    VideoMedia video;
    video.setMediaId(MediaID(1));
    video.load(clip.toStdString());
    std::atomic<bool> done{false};
    std::atomic<int> switches{0};
    std::thread render([&] {
        // Until loaded, then a decoder change every few updates: four of
        // them take the decoder both ways twice, which is all a race
        // detector needs to see both sides.
        for (int i = 0; i < 20000 && switches.load() < 4; ++i) {
            video.render();
            if (video.isLoaded() && i % 50 == 0) {
                video.setHardwareAcceleration(!video.hardwareAcceleration());
                ++switches;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        done = true;
    });
    int reads = 0;
    while (!done.load()) {
        ThreadAwareLocker holder;
        if (video.lock(holder)) {
            MediaBlueprint bp;
            video.fillBlueprint(bp);
            EXPECT_EQ(bp.filePath, clip);
            EXPECT_TRUE(video.codecsSupported());
            EXPECT_GE(video.positionRatio(), 0.f);
            ++reads;
        }
    }
    render.join();
    EXPECT_EQ(switches.load(), 4);
    EXPECT_GT(reads, 0);
}
