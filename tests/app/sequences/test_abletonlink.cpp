// Link sessions: a lone session's tempo, start and stop, and its time to the
// next bar; two sessions of this process find each other and agree on
// tempo, beat and play state.

#include "app/sequences/abletonlink.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <cstdlib>

using namespace OV2;

TEST(AbletonLinkSession, ALoneSessionKeepsItsTempoAndCountsToTheNextBar)
{
    AbletonLink link(130.0);
    EXPECT_FALSE(link.isEnabled());
    EXPECT_DOUBLE_EQ(link.tempo(), 130.0);

    QSignalSpy enabled(&link, &AbletonLink::linkEnabled);
    link.enable(true);
    EXPECT_TRUE(link.isEnabled());
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_TRUE(enabled.at(0).at(0).toBool());

    // Link keeps the tempo within its range.
    for (const auto& [asked, kept] : {std::pair {90.0, 90.0}, std::pair {5.0, 20.0}, std::pair {2000.0, 999.0}}) {
        link.setTempo(asked);
        EXPECT_NEAR(link.tempo(), kept, 1e-6) << asked;
    }

    // At 120 BPM a bar of four beats is 2000 ms: the time to its end and
    // the beat reached add up to one bar.
    link.setTempo(120.0);
    const double beat = link.beatNow(4.0);
    const std::int64_t left = link.timeToNextQuantum(4.0);
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 2000);
    const double phase = std::fmod(std::fmod(beat, 4.0) + 4.0, 4.0);
    EXPECT_NEAR(double(left), (4.0 - phase) * 500.0, 25.0);

    // Start and stop need the session's synchronisation of them.
    link.requestStartStop(true);
    EXPECT_FALSE(link.isPlaying()) << "start/stop synchronisation is off";
    link.enableStartStopSync(true);
    EXPECT_TRUE(link.isStartStopSyncEnabled());
    link.requestStartStop(true);
    EXPECT_TRUE(link.isPlaying());
    link.enable(false);
    link.requestStartStop(false);
    EXPECT_TRUE(link.isPlaying()) << "a disabled session stops nothing";
}

TEST(AbletonLinkSession, TwoSessionsAgreeOnTempoBeatAndPlayState)
{
    AbletonLink first(120.0);
    AbletonLink second(100.0);
    QSignalSpy tempoOfSecond(&second, &AbletonLink::tempoChanged);
    QSignalSpy startOfSecond(&second, &AbletonLink::startStopRequested);
    first.enableStartStopSync(true);
    second.enableStartStopSync(true);
    first.enable(true);
    second.enable(true);
    ASSERT_TRUE(test::spinUntil([&] { return first.numPeers() >= 1 && second.numPeers() >= 1; }, 20000))
        << "the two sessions never met";

    // A change on one side reaches the other.
    first.setTempo(133.0);
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(second.tempo() - 133.0) < 1e-3; }, 10000));
    EXPECT_TRUE(tempoOfSecond.count() >= 1 || tempoOfSecond.wait(5000));
    EXPECT_NEAR(tempoOfSecond.last().at(0).toDouble(), 133.0, 1e-3);

    // Same beat, same time to the next bar (within what a few
    // milliseconds between the two readings make).
    EXPECT_TRUE(test::spinUntil(
        [&] {
            const double a = first.beatNow(4.0);
            const double b = second.beatNow(4.0);
            return std::abs(a - b) < 0.05;
        },
        10000));
    const std::int64_t a = first.timeToNextQuantum(4.0);
    const std::int64_t b = second.timeToNextQuantum(4.0);
    // The two readings may fall on either side of a bar line (1804 ms).
    const std::int64_t apart = std::abs(a - b);
    EXPECT_TRUE(apart <= 25 || apart >= 1804 - 25) << a << " " << b;

    first.requestStartStop(true);
    ASSERT_TRUE(test::spinUntil([&] { return second.isPlaying(); }, 10000));
    EXPECT_TRUE(startOfSecond.count() >= 1 || startOfSecond.wait(5000));
    EXPECT_TRUE(startOfSecond.last().at(0).toBool());
    second.requestStartStop(false);
    EXPECT_TRUE(test::spinUntil([&] { return !first.isPlaying(); }, 10000));
}
