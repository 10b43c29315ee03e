// The waveform's workers decode and reduce while the render side scrolls
// the view, reads the texels and the offset, and changes the audio file.

#include "app/sequences/timelinewaveformdata.h"

#include "support_audiosignals.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>

using namespace OV2;

TEST(TimelineWaveformThreads, ScrollingAndNewFilesWhileTheWorkersRun)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("two.wav"));
    ASSERT_TRUE(test::writeWav(wav, 88200, 100.0));
    std::atomic<int> changes {0};
    {
        TimelineWaveformData data;
        data.setTexelsChanged([&] { ++changes; });
        data.setTimelineDuration(60000);
        data.setView(0, 1000);
        TimelineWaveformData::Texels texels {};
        for (int i = 0; i < 20; ++i) {
            if (i % 7 == 0)
                data.setAudioFile(wav);
            // Every fifth view is wide: its texels are shared by threads.
            const float span = i % 5 == 0 ? 20000.0f : 1000.0f;
            data.setView(float(i * 300), float(i * 300) + span);
            data.takeTexels(texels);
            EXPECT_GE(data.textureOffset(), 0.0f);
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(test::spinUntil([&] { return !data.isBusy() && data.amplitudeCount() > 60000; }, 30000));
        EXPECT_GT(changes.load(), 0);
    }
}
