// Link sessions: a lone session's tempo, start and stop, and its time to the
// next bar; two sessions of this process find each other and agree on
// tempo, beat and play state; the playback engine's beats fall on the
// session's grid beside another Link program.

#include "app/sequences/abletonlink.h"

#include "support/jackserver.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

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
    ASSERT_TRUE(test::spinUntil([&] { return first.numPeers() >= 1 && second.numPeers() >= 1; }))
        << "the two sessions never met";

    // A change on one side reaches the other.
    first.setTempo(133.0);
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(second.tempo() - 133.0) < 1e-3; }));
    // The tempo it met the first session at may be announced first.
    EXPECT_TRUE(test::spinUntil([&] {
        return !tempoOfSecond.isEmpty() && std::abs(tempoOfSecond.last().at(0).toDouble() - 133.0) < 1e-3;
    })) << "the second session announces the new tempo";

    // Same beat, same time to the next bar (within what a few
    // milliseconds between the two readings make).
    EXPECT_TRUE(test::spinUntil(
        [&] {
            const double a = first.beatNow(4.0);
            const double b = second.beatNow(4.0);
            return std::abs(a - b) < 0.05;
        }));
    const std::int64_t a = first.timeToNextQuantum(4.0);
    const std::int64_t b = second.timeToNextQuantum(4.0);
    // The two readings may fall on either side of a bar line (1804 ms).
    const std::int64_t apart = std::abs(a - b);
    EXPECT_TRUE(apart <= 25 || apart >= 1804 - 25) << a << " " << b;

    first.requestStartStop(true);
    ASSERT_TRUE(test::spinUntil([&] { return second.isPlaying(); }));
    EXPECT_TRUE(test::spinUntil([&] { return !startOfSecond.isEmpty() && startOfSecond.last().at(0).toBool(); }))
        << "the second session announces the start";
    second.requestStartStop(false);
    EXPECT_TRUE(test::spinUntil([&] { return !first.isPlaying(); }));
}

// The beat clock of the playback engine with Link on, beside LinkHut (the
// Link library's own test program, a peer of its own process): every beat
// the engine counts falls on a beat of the session's timeline, as the
// engine's session reads it at that moment (and a third peer of this
// process, the probe, beside it), through tempo changes made
// by LinkHut and by a peer, and at a fractional session tempo. The run lasts
// ORVANE_LINK_BEAT_SECONDS at the fractional tempo (12 unless set; 600 for
// the ten-minute measure) and prints the greatest error.
TEST(AbletonLinkSession, TheEngineBeatsOnTheLinkGridOfLinkHut)
{
    test::JackServer jack;
    ASSERT_TRUE(jack.isRunning()) << jack.error().toStdString();
    QProcess linkHut;
    linkHut.setProcessChannelMode(QProcess::MergedChannels);
    linkHut.start(QStringLiteral("LinkHut"), QStringList());
    ASSERT_TRUE(linkHut.waitForStarted(10000)) << "LinkHut (ableton-link-utils) did not start";

    // Everything the engine's beats reach is made before it, so that the
    // engine's thread ends first.
    struct Tick
    {
        double ownMs;
        double probeMs;
    };
    std::mutex mutex;
    std::vector<Tick> ticks;
    AbletonLink link(120.0);
    AbletonLink probe(120.0);
    SequenceDisplayerPrivate engine(&link);
    link.enable(true);
    engine.resyncBeatClock();
    probe.enable(true);
    // LinkHut starts with its Link off: "a" switches it on.
    linkHut.write("a");
    linkHut.waitForBytesWritten(1000);
    ASSERT_TRUE(test::spinUntil([&] { return probe.numPeers() >= 2 && link.numPeers() >= 2; }))
        << "the engine's session, LinkHut and the probe never met: " << linkHut.readAll().toStdString();

    // Each beat is read at the moment it is counted on the engine's own
    // session and on the probe's: the engine is held to its session's grid,
    // and the probe shows how far the peers agree on it.
    auto offMs = [](const std::optional<TempoSession::TimelinePoint>& at) {
        return at ? (at->beat - std::round(at->beat)) * 60000.0 / at->tempo : 1e9;
    };
    QObject::connect(
        &engine, &SequenceDisplayerPrivate::globalBeatChanged, &engine,
        [&](int) {
            const Tick tick {offMs(link.timelineNow()), offMs(probe.timelineNow())};
            std::lock_guard<std::mutex> lock(mutex);
            ticks.push_back(tick);
        },
        Qt::DirectConnection);
    auto measure = [&](const char* what, double tempo, int seconds) {
        ASSERT_TRUE(test::spinUntil([&] { return std::abs(link.tempo() - tempo) < 1e-3; }))
            << what << ": the session never took " << tempo << " (at " << link.tempo() << ")";
        // The peers measure one another's clocks before they agree.
        test::spinUntil(
            [&] {
                return std::abs(link.beatNow(4.0) - probe.beatNow(4.0)) * 60000.0 / link.tempo() < 1.0;
            });
        {
            std::lock_guard<std::mutex> lock(mutex);
            ticks.clear();
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000)
            QThread::msleep(50);
        std::lock_guard<std::mutex> lock(mutex);
        const double beatsExpected = seconds * tempo / 60.0;
        // A thread kept from running for a whole beat skips the beats it
        // missed rather than firing them late.
        ASSERT_GE(double(ticks.size()), beatsExpected * 0.9 - 1) << what;
        std::vector<double> own, seen;
        for (const Tick& t : ticks) {
            own.push_back(std::abs(t.ownMs));
            seen.push_back(std::abs(t.probeMs));
        }
        std::sort(own.begin(), own.end());
        std::sort(seen.begin(), seen.end());
        const double median = own[own.size() / 2];
        const double p90 = own[own.size() * 9 / 10];
        std::printf("Link beat error at %.1f BPM (%s) over %d s, %zu beats: %.3f ms at most, %.3f ms for 90%%, "
                    "%.3f ms for half; on the probe's timeline %.3f ms at most\n",
                    tempo, what, seconds, ticks.size(), own.back(), p90, median, seen.back());
        // A computer loaded far beyond its processors wakes the thread a
        // few milliseconds late now and then (within 0.3 ms at rest); a
        // beat timed apart from the session is tens of milliseconds off,
        // and more with every beat at a fractional tempo.
        EXPECT_LT(median, 2.0) << what;
        EXPECT_LT(own.back(), 10.0) << what;
    };

    measure("start", 120.0, 3);
    // LinkHut's "e" raises the session tempo by one BPM; it reads one key
    // at a time.
    for (int i = 1; i <= 5; ++i) {
        linkHut.write("e");
        linkHut.waitForBytesWritten(1000);
        ASSERT_TRUE(test::spinUntil([&] { return std::abs(link.tempo() - (120.0 + i)) < 1e-3; }))
            << "LinkHut did not raise the tempo to " << 120 + i << " (at " << link.tempo() << ")";
    }
    measure("raised by LinkHut", 125.0, 4);
    probe.setTempo(121.5);
    const QByteArray seconds = qgetenv("ORVANE_LINK_BEAT_SECONDS");
    measure("fractional", 121.5, seconds.isEmpty() ? 12 : seconds.toInt());

    // "q" quits LinkHut, which leaves the JACK server as a client should
    // (a killed client holds the server's end for a minute).
    linkHut.write("q");
    if (!linkHut.waitForFinished(5000))
        linkHut.kill();
    linkHut.waitForFinished(5000);
}
