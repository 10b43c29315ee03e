// Two playback engines on two computers of one session (the loopback
// interface): a bar reset on one restarts both, and their beats then fall
// together.
#include "app/sequences/netsession.h"
#include "app/sequences/playbackengine.h"

#include "support_netsessions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

using namespace OV2;
using OV2::test::NetSessions;
using OV2::test::spinUntil;
using Clock = std::chrono::steady_clock;

namespace {

// One computer: its engine, its "/resetBar" and the moments of its resets
// and beats.
struct Computer
{
    explicit Computer(NetSession& session)
    {
        QObject::connect(&engine, &SequenceDisplayerPrivate::barReseted, &engine,
                         [this] {
                             std::lock_guard<std::mutex> lock(mutex);
                             resets.push_back(Clock::now());
                             beats.clear();
                         },
                         Qt::DirectConnection);
        QObject::connect(&engine, &SequenceDisplayerPrivate::globalBeatChanged, &engine,
                         [this](int beat) {
                             std::lock_guard<std::mutex> lock(mutex);
                             if (beat > 0)
                                 beats.push_back(Clock::now());
                         },
                         Qt::DirectConnection);
        resetBar = session.registerDistributedFunction(QStringLiteral("/resetBar"), false,
                                                       [this](const NetSession::Args&) { engine.resetBar(); });
    }
    std::size_t resetCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return resets.size();
    }
    std::vector<Clock::time_point> beatTimes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return beats;
    }

    std::mutex mutex;
    std::vector<Clock::time_point> resets;
    std::vector<Clock::time_point> beats;
    SequenceDisplayerPrivate engine;
    std::unique_ptr<NetSession::DistributedFunction> resetBar;
};

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::abs(std::chrono::duration<double, std::milli>(a - b).count());
}

} // namespace

TEST(PlaybackInStep, ABarResetOnOneComputerRestartsBothTogether)
{
    NetSessions net({QStringLiteral("A"), QStringLiteral("B")});
    Computer a(net[0]), b(net[1]);
    a.engine.setBpm(120);
    b.engine.setBpm(120);
    net[0].setSynchronizationEnabled(true);
    net[1].setSynchronizationEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return net.allListed(); }));
    ASSERT_TRUE(spinUntil([&] { return a.resetCount() >= 1 && b.resetCount() >= 1; }));
    const std::size_t beforeA = a.resetCount(), beforeB = b.resetCount();

    (*a.resetBar)();
    ASSERT_TRUE(spinUntil([&] { return a.resetCount() == beforeA + 1 && b.resetCount() == beforeB + 1; }));
    ASSERT_TRUE(spinUntil([&] { return a.beatTimes().size() >= 4 && b.beatTimes().size() >= 4; }));
    std::vector<Clock::time_point> ra, rb;
    {
        std::lock_guard<std::mutex> la(a.mutex), lb(b.mutex);
        ra = a.resets;
        rb = b.resets;
    }
    // Loopback delivery takes well under a millisecond; the bound leaves
    // room for a heavily loaded machine (where a thread waits tens of
    // milliseconds for a core) and stays below half the 500 ms beat, so
    // engines a beat apart still fail.
    const double tolerance = 220.0;
    EXPECT_LT(msBetween(ra.back(), rb.back()), tolerance);
    const std::vector<Clock::time_point> ta = a.beatTimes(), tb = b.beatTimes();
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_LT(msBetween(ta[i], tb[i]), tolerance) << "beat " << i + 1;
    EXPECT_EQ(a.engine.bpm(), b.engine.bpm());
    net[0].setSynchronizationEnabled(false);
    net[1].setSynchronizationEnabled(false);
}
