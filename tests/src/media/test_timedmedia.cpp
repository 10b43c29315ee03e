// Timed media on the manual media clock: runs end after their duration,
// pauses resume with what was left, the duration floor, beat durations,
// offline stepping, and the end-of-media handling of the media base (loop
// modes, stop at end, display requested before loading).
#include "src/media/mediatimer.h"
#include "support_media.h"

#include <QSignalSpy>

using namespace OV2;
using OV2::test::ProbeMedia;
using OV2::test::TextureProbe;

namespace {

class TimedMediaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MediaTimer::setManualClock(true);
        media.setMediaId(MediaID(3));
        media.onIdAssigned();
    }
    void TearDown() override { MediaTimer::setManualClock(false); }

    static void advance(int ms) { MediaTimer::advanceManualClock(ms); }

    ProbeMedia media{7};
};

TEST_F(TimedMediaTest, RunEndsAfterItsDurationAndRepeatsInLoopMode)
{
    QSignalSpy ends(&media, &Media::mediaReachedEnd);
    media.setDurationMs(2000);
    media.startDisplay();
    EXPECT_TRUE(media.durationTimer().isActive());
    advance(1999);
    EXPECT_EQ(ends.count(), 0);
    advance(1);
    EXPECT_EQ(ends.count(), 1);
    // Loop: the timer runs again with the same interval.
    advance(2000);
    EXPECT_EQ(ends.count(), 2);
    EXPECT_TRUE(media.isDisplaying());
    media.endDisplay();
    advance(10000);
    EXPECT_EQ(ends.count(), 2);
}

TEST_F(TimedMediaTest, PausedRunResumesWithWhatWasLeftThenRunsWhole)
{
    ASSERT_TRUE(media.setLoopMode(MediaLoopMode::StopAtEnd));
    QSignalSpy ends(&media, &Media::mediaReachedEnd);
    media.setDurationMs(4000);
    media.startDisplay();
    advance(2000);
    media.endDisplay();
    EXPECT_FLOAT_EQ(media.nextStartMs(), 2000.f);
    advance(5000); // paused: nothing runs
    media.startDisplay();
    advance(1999);
    EXPECT_EQ(ends.count(), 0);
    advance(1);
    ASSERT_EQ(ends.count(), 1);
    EXPECT_TRUE(media.isStoppedAtEnd());
    // The next run, after a reset, is a whole one.
    media.resetPlayback();
    advance(3999);
    EXPECT_EQ(ends.count(), 1);
    advance(1);
    EXPECT_EQ(ends.count(), 2);

    // A synchronised computer's next-start length is taken only as a float.
    media.applyNextStart({1234.f});
    EXPECT_FLOAT_EQ(media.nextStartMs(), 1234.f);
    for (const MediaSync::Args& ignored : {MediaSync::Args{}, MediaSync::Args{std::int32_t(99)},
                                           MediaSync::Args{99.0}, MediaSync::Args{std::int64_t(99)}})
        media.applyNextStart(ignored);
    EXPECT_FLOAT_EQ(media.nextStartMs(), 1234.f);
}

TEST_F(TimedMediaTest, DurationHasAFloorAndRestartsARunningTimer)
{
    QSignalSpy changed(&media, &Media::durationChanged);
    media.setDurationMs(500);
    EXPECT_EQ(media.durationMs(), 1000);
    EXPECT_EQ(changed.count(), 1);
    media.setDurationMs(1000);
    media.setDurationMs(250); // floored to the stored value: no change
    EXPECT_EQ(changed.count(), 1);

    QSignalSpy ends(&media, &Media::mediaReachedEnd);
    media.setDurationMs(5000);
    media.startDisplay();
    advance(1000);
    // A restarted timer runs the whole new duration.
    media.setDurationMs(2000);
    advance(1999);
    EXPECT_EQ(ends.count(), 0);
    advance(1);
    EXPECT_EQ(ends.count(), 1);
}

TEST_F(TimedMediaTest, BeatDurationFollowsTheTempoAtEachStart)
{
    int bpm = 120;
    Beats::setTempoProvider([&bpm] { return bpm; });
    media.setDurationBeats(Beats{4, 1});
    media.setUsesBeats(true);
    EXPECT_EQ(media.durationMs(), 2000);
    QSignalSpy ends(&media, &Media::mediaReachedEnd);
    media.startDisplay();
    bpm = 60; // a running timer keeps its length
    advance(2000);
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(media.durationMs(), 4000);
    // Back to milliseconds: the running timer restarts with the stored 5000.
    media.setUsesBeats(false);
    advance(4999);
    EXPECT_EQ(ends.count(), 1);
    advance(1);
    EXPECT_EQ(ends.count(), 2);
    Beats::setTempoProvider([] { return 120; });
}

TEST_F(TimedMediaTest, OfflineStepsEndTheRunWithoutTimers)
{
    media.setOfflineMode(true);
    media.setDurationMs(1000);
    QSignalSpy ends(&media, &Media::mediaReachedEnd);
    media.startDisplay();
    EXPECT_FALSE(media.durationTimer().isActive());
    media.advanceTime(400);
    media.advanceTime(400);
    advance(100000); // the wall of the media clock plays no part
    EXPECT_EQ(ends.count(), 0);
    EXPECT_EQ(media.positionMs(), 800);
    media.advanceTime(400);
    EXPECT_EQ(ends.count(), 1);
    // The end repeats until a restart begins a new run.
    media.advanceTime(16);
    EXPECT_EQ(ends.count(), 2);
    media.restart();
    EXPECT_EQ(media.positionMs(), 0);
    media.advanceTime(400);
    EXPECT_EQ(ends.count(), 2);
    // Outside offline mode the steps do nothing.
    media.setOfflineMode(false);
    media.advanceTime(5000);
    EXPECT_EQ(ends.count(), 2);
}

TEST_F(TimedMediaTest, StopAtEndPublishesNoTextureUntilReset)
{
    TextureProbe probe;
    media.addClient(&probe.client);
    EXPECT_EQ(probe.last(), 7); // a new client gets the current texture
    ASSERT_TRUE(media.setLoopMode(MediaLoopMode::StopAtEnd));
    media.setDurationMs(1000);
    QSignalSpy started(&media, &Media::startedDisplay);
    media.startDisplay();
    EXPECT_EQ(started.count(), 1);
    advance(1000);
    EXPECT_TRUE(media.isStoppedAtEnd());
    EXPECT_EQ(probe.last(), 0);
    EXPECT_FALSE(media.durationTimer().isActive());

    // Shown again while ended: no play, no signal, still no texture.
    media.endDisplay();
    const int plays = media.plays;
    media.startDisplay();
    EXPECT_EQ(media.plays, plays);
    EXPECT_EQ(started.count(), 1);
    media.publishTexture(7);
    EXPECT_EQ(probe.last(), 0);

    media.resetPlayback();
    EXPECT_FALSE(media.isStoppedAtEnd());
    EXPECT_EQ(probe.last(), 7);
    EXPECT_GT(media.plays, plays);
    EXPECT_TRUE(media.durationTimer().isActive());
    media.removeClient(&probe.client);
}

TEST_F(TimedMediaTest, LoopModesAMediaSupports)
{
    struct Case { MediaLoopMode mode; bool accepted; };
    const Case cases[] = {
        {MediaLoopMode::FollowNext, false}, // only inside a playlist
        {MediaLoopMode::PauseAtEnd, false},
        {static_cast<MediaLoopMode>(7), false},
        {MediaLoopMode::StopAtEnd, true},
        {MediaLoopMode::StopAtEnd, false}, // supported, but no change
        {MediaLoopMode::Loop, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        EXPECT_EQ(media.setLoopMode(c.mode), c.accepted);
    }
    EXPECT_EQ(media.loopMode(), MediaLoopMode::Loop);
    // An end reached in a mode nobody set changes nothing.
    EXPECT_TRUE(media.handleReachedEnd());
}

TEST(Media, DisplayRequestedBeforeLoadingStartsOnceAtLoad)
{
    ProbeMedia media(5, false);
    media.setMediaId(MediaID(9));
    media.onIdAssigned(); // not loaded yet
    QSignalSpy started(&media, &Media::startedDisplay);
    QSignalSpy loaded(&media, &Media::mediaLoaded);
    media.startDisplayWhenLoaded();
    media.startDisplayWhenLoaded();
    EXPECT_FALSE(media.isDisplaying());
    EXPECT_EQ(media.plays, 0);
    media.setLoaded(MediaID(9));
    EXPECT_TRUE(media.isDisplaying());
    EXPECT_EQ(media.plays, 1);
    EXPECT_EQ(media.initDisplays, 1);
    EXPECT_EQ(started.count(), 1);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.front().front().value<MediaID>(), MediaID(9));
    // GUI-side readers see the flag under the media's lock.
    ThreadAwareLocker holder;
    EXPECT_TRUE(media.lock(holder));
    EXPECT_TRUE(holder.holds());
}

} // namespace
