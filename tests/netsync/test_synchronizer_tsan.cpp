#include "support_loopbackpair.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace netsync;

// Callers on several threads send, register and unregister while the
// network threads receive and run calls.
TEST_F(LoopbackPair, ConcurrentCallsAndRegistrationsAreSafe)
{
    start(QByteArray("k"), QByteArray("k"));
    const FunctionKey counted = makeFunctionKey(QStringLiteral("/counted"));
    const FunctionKey churn = makeFunctionKey(QStringLiteral("/churn"));
    std::atomic<int> onA {0}, onB {0};
    a->registerFunction(counted, [&](const Args&, const CallInfo&) { ++onA; });
    b->registerFunction(counted, [&](const Args&, const CallInfo&) { ++onB; });

    constexpr int threads = 4, perThread = 25;
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                (t % 2 ? a : b)->distributeFunctionCall(counted, {std::int32_t(i)}, true);
                (t % 2 ? b : a)->distributeFunctionCall(churn, {}, false);
            }
        });
    std::thread registrar([&] {
        for (int i = 0; i < 200; ++i) {
            a->registerFunction(churn, [](const Args&, const CallInfo&) {});
            a->unregisterFunction(churn);
            b->setLeader(QString::number(i));
        }
    });
    for (auto& s : senders)
        s.join();
    registrar.join();
    EXPECT_TRUE(waitFor([&] { return onA == threads * perThread && onB == threads * perThread; }, 30000))
        << onA << " " << onB;
}

// Calls from other threads while the synchroniser is switched off and on:
// the engine they post to may go at any moment.
TEST_F(LoopbackPair, CallsWhileSwitchingOffAndOnAreSafe)
{
    start();
    const netsync::FunctionKey key = netsync::makeFunctionKey(QStringLiteral("/restartAllSources"));
    std::atomic<int> runs {0};
    a->registerFunction(key, [&](const netsync::Args&, const netsync::CallInfo&) { ++runs; });
    std::atomic<bool> stop {false};
    std::vector<std::thread> callers;
    for (int t = 0; t < 2; ++t)
        callers.emplace_back([&, t] {
            while (!stop) {
                a->distributeFunctionCall(key, {}, t == 0);
                std::this_thread::yield();
            }
        });
    const quint16 port = a->boundPort();
    for (int i = 0; i < 20; ++i) {
        a->setEnabled(false);
        netsync::Config c = a->config();
        c.port = port; // back on the same port, where b sends
        a->setConfig(c);
        a->setEnabled(true);
    }
    EXPECT_TRUE(waitFor([&] { return runs.load() > 0; }));
    stop = true;
    for (std::thread& t : callers)
        t.join();
    // However the switching cut the callers off, calls made afterwards still
    // leave and run. The callers' flood may still fill the receiving
    // socket's buffer, where the system drops a datagram that finds it
    // full, and on a loaded machine the network thread may take longer than
    // a waited call's second to send what the flood left queued before it:
    // the call is made again until one runs, as a stuck queue would let
    // none leave.
    const netsync::FunctionKey after = netsync::makeFunctionKey(QStringLiteral("/afterSwitching"));
    std::atomic<int> afterRuns {0};
    a->registerFunction(after, [&](const netsync::Args&, const netsync::CallInfo&) { ++afterRuns; });
    bool left = false;
    bool ran = false;
    for (int tries = 0; tries < 60 && !ran; ++tries) {
        left = a->distributeFunctionCall(after, {}, true) || left;
        ran = waitFor([&] { return afterRuns > 0; }, 500);
    }
    EXPECT_TRUE(left) << "no call left";
    EXPECT_TRUE(ran);
}

// Time-synchronised calls run on the timer thread while callers register,
// unregister, switch the synchronisation and change the delay: the timer
// thread looks each name up again as its call comes due.
TEST_F(LoopbackPair, TimedCallsWhileRegistrationsAndSettingsChangeAreSafe)
{
    start();
    const FunctionKey counted = makeFunctionKey(QStringLiteral("/counted"));
    const FunctionKey churn = makeFunctionKey(QStringLiteral("/churn"));
    std::atomic<int> onB {0};
    b->registerFunction(counted, [&](const Args&, const CallInfo&) { ++onB; });
    b->setTimeSynchronized(true);
    a->setCallDelay(std::chrono::milliseconds(20));

    constexpr int perThread = 25;
    std::vector<std::thread> senders;
    for (int t = 0; t < 2; ++t)
        senders.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                a->distributeFunctionCall(counted, {std::int32_t(i)}, true);
                a->distributeFunctionCall(churn, {}, false);
            }
        });
    std::thread registrar([&] {
        for (int i = 0; i < 200; ++i) {
            b->registerFunction(churn, [](const Args&, const CallInfo&) {});
            b->unregisterFunction(churn);
        }
    });
    for (int i = 0; i < 10; ++i) {
        a->setCallDelay(std::chrono::milliseconds(10 + i));
        b->setTimeSynchronized(i % 2 == 0);
    }
    for (auto& s : senders)
        s.join();
    registrar.join();
    EXPECT_TRUE(waitFor([&] { return onB == 2 * perThread; })) << onB;
}
