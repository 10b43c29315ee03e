// The threads of the sequencer together: the engine's clock and timed
// calls on the Asio Thread, the auto-pilot stepping there while the GUI
// thread changes its settings, and distributed functions called from
// several threads while network sessions come and go.
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/autopilotsequenceplaylist.h"
#include "app/sequences/netsession.h"

#include "support_autopilotgrid.h"
#include "support_netsessions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace OV2;
using OV2::test::AutoPilotGrid;
using OV2::test::NetSessions;
using OV2::test::spinUntil;

TEST(SequencerThreads, TheAutoPilotStepsWhileItsSettingsChange)
{
    AutoPilotGrid grid({"A", "B", "C", "D*"});
    AutoPilotBackend& pilot = *grid.pilot;
    pilot.setUsesTimeDuration(true);
    pilot.setTimeDuration(5);
    grid.engine.setDisplayedSequence(grid["A"]);
    pilot.toggleIsActive(true);
    std::atomic<bool> stop {false};
    // A controller thread flips the direction and changes the tempo, at a
    // controller's pace (a tight loop would only flood the Asio Thread).
    std::thread controller([&] {
        int i = 0;
        while (!stop) {
            pilot.setPlaybackDirectionMode(i % 2 ? AutoPilotBackend::Random : AutoPilotBackend::LeftToRight);
            grid.engine.setBpm(100 + i % 50);
            ++i;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    struct Join
    {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Join()
        {
            stop = true;
            thread.join();
        }
    } join {stop, controller};
    for (int i = 0; i < 200; ++i) {
        pilot.setTimeDuration(5 + i % 3);
        pilot.toggleLoopActivated(i % 2 == 0);
        pilot.setSourceTriggerFromString(i % 2 ? QStringLiteral("first") : QStringLiteral("last"));
        (void)pilot.beatDurationString();
        if (i % 50 == 0)
            pilot.seekNext();
        (void)grid.displayedName();
    }
    // With the loop off the walk would rightly stop at the grid's end.
    pilot.toggleLoopActivated(true);
    pilot.setTimeDuration(5);
    ASSERT_TRUE(spinUntil([&] { return pilot.playlist()->stepCount() >= 20; }, 30000));
    pilot.toggleIsActive(false);
    grid.drainAsio();
    EXPECT_NE(grid.displayedName(), "D"); // never the draft
}

TEST(SequencerThreads, DistributedCallsFromManyThreadsWhileTheSessionChanges)
{
    NetSessions net({QStringLiteral("A"), QStringLiteral("B")});
    std::atomic<int> runs {0};
    auto a = net[0].registerDistributedFunction(QStringLiteral("/restartAllSources"), false,
                                                [&](const NetSession::Args&) { ++runs; });
    auto b = net[1].registerDistributedFunction(QStringLiteral("/restartAllSources"), false,
                                                [&](const NetSession::Args&) { ++runs; });
    net[0].setSynchronizationEnabled(true);
    net[1].setSynchronizationEnabled(true);
    std::atomic<bool> stop {false};
    std::vector<std::thread> callers;
    struct JoinAll
    {
        std::atomic<bool>& stop;
        std::vector<std::thread>& threads;
        ~JoinAll()
        {
            stop = true;
            for (std::thread& t : threads)
                if (t.joinable())
                    t.join();
        }
    } joinAll {stop, callers};
    for (int t = 0; t < 3; ++t)
        callers.emplace_back([&, t] {
            while (!stop) {
                (*(t % 2 ? a : b))();
                (void)net[t % 2].isLeader();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(spinUntil([&] { return net.allListed(); }));
        net[1].setSynchronizationEnabled(false);
        net[1].setSynchronizationEnabled(true);
    }
    ASSERT_TRUE(spinUntil([&] { return runs.load() > 20; }));
    stop = true;
    for (std::thread& t : callers)
        t.join();
    callers.clear();
    // A handle that goes while datagrams for it still arrive.
    a.reset();
    net[0].setSynchronizationEnabled(false);
    net[1].setSynchronizationEnabled(false);
}
