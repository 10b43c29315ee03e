// The timeline edited from the GUI thread while it plays on the engine's
// thread: the cue list, the playhead and the transport stay consistent.
#include "app/sequences/playbackengine.h"
#include "app/sequences/timelinebackend.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

using namespace OV2;

TEST(TimelineThreads, EditingWhilePlayingKeepsTheListSorted)
{
    SequenceDisplayerPrivate engine;
    {
        TimelineBackend timeline(&engine);
        timeline.setTimelineDuration(200);
        std::atomic<int> fired {0};
        timeline.setCueObserver([&](TimelineCueID, qint64) { ++fired; });
        timeline.play();
        for (int i = 0; i < 40; ++i) {
            timeline.addEmptyCueAtTimestamp((i * 37) % 200);
            if (i % 5 == 0)
                timeline.setCueTimestamp(i / 5, (i * 13) % 200);
            // Read while the engine edits: every listed cue has its own
            // identifier.
            std::set<unsigned> ids;
            for (const TimelineCueID id : timeline.cueIds()) {
                EXPECT_FALSE(id.isNull());
                EXPECT_TRUE(ids.insert(id.value()).second);
            }
            EXPECT_GE(timeline.playheadTimestamp(), 0);
        }
        ASSERT_TRUE(test::spinUntil([&] { return fired.load() > 10; }));
        timeline.stop();
        std::atomic<bool> done {false};
        timeline.whenIdle([&] { done = true; });
        ASSERT_TRUE(test::spinUntil([&] { return done.load(); }));
        EXPECT_TRUE(timeline.isStopped());
        const std::vector<TimelineCue*> cues = timeline.cuesInOrder();
        EXPECT_EQ(cues.size(), 40u);
        for (std::size_t k = 1; k < cues.size(); ++k)
            EXPECT_LE(cues[k - 1]->timestamp(), cues[k]->timestamp());
    }
}
