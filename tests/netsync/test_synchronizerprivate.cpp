/*
 * Exercises SynchronizerPrivate on its own, with one engine that both sends calls and receives
 * them. The tests follow the two ways into it: asking signals, which are queued to whatever thread
 * the receiver lives on, and direct calls such as distributeFunctionCall(). Results come back on
 * another thread, so callbacks store them under a mutex and then raise an atomic counter, which
 * the test thread polls with waitFor() before it reads them. An engine must be configured and
 * enabled before calls can run.
 */
#include "netsync/synchronizerprivate.h"
#include "support/testsupport.h"

#include <QMetaType>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace netsync;
using namespace std::chrono_literals;
using OV2::test::spinUntil;
using OV2::test::waitFor;

namespace {

// Port 0 leaves the choice of a free port to the system, so a test cannot collide with a socket
// that is already open. The port really taken is read back through boundPort().
Config loopbackOnAnyPort()
{
    Config c;
    c.port = 0;
    c.instanceId = QStringLiteral("A");
    return c;
}

} // namespace

// Disabled, the engine stays on the thread that made it and its requests
// reach nothing; enabled, it lives on its network thread, where requests
// from here and received calls run; disabled again, it comes back, and the
// next enabling connects the requests anew.
TEST(SynchronizerPrivate, RequestsReachItsNetworkThreadOnlyWhileEnabled)
{
    SynchronizerPrivate engine;
    engine.setConfig(loopbackOnAnyPort());
    QThread* const home = QThread::currentThread();
    ASSERT_EQ(engine.thread(), home);
    // Nothing is connected to the signal yet, so the delay must still read 1000us and not 5us.
    emit engine.setCallDelayAsked(5us);
    EXPECT_EQ(engine.config().callDelay, 1000us) << "a request reached the disabled engine";

    const FunctionKey key = makeFunctionKey(QStringLiteral("/where"));
    std::mutex mutex;
    QThread* ranOn = nullptr;
    std::atomic<int> runs {0};
    engine.registerFunction(
        key,
        [&](const Args&, const CallInfo&) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ranOn = QThread::currentThread();
            }
            // Raised after the lock is released, so a test thread that sees the new count finds
            // ranOn already written.
            ++runs;
        },
        false);

    // The second round is the one that shows the requests being connected again after a
    // switch-off.
    for (int round = 0; round < 2; ++round) {
        engine.setEnabled(true);
        ASSERT_TRUE(engine.isEnabled());
        QThread* const network = engine.thread();
        ASSERT_NE(network, home) << "round " << round;
        EXPECT_EQ(network->objectName(), QStringLiteral("Network Sync Thread"));
        EXPECT_NE(engine.boundPort(), 0);

        // 2000us in round 0 and 2001us in round 1: a value left over from the first round cannot
        // satisfy the wait in the second.
        const auto delay = std::chrono::microseconds(2000 + round);
        emit engine.setCallDelayAsked(delay);
        // The request is queued to the network thread, so its effect has to be waited for.
        ASSERT_TRUE(waitFor([&] { return engine.config().callDelay == delay; })) << "round " << round;

        ASSERT_TRUE(engine.distributeFunctionCall(key, {}, true));
        ASSERT_TRUE(waitFor([&] { return runs == round + 1; })) << "round " << round;
        {
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_EQ(ranOn, network) << "round " << round;
        }

        engine.setEnabled(false);
        // No wait is needed here: the engine is back on this thread by the time setEnabled(false)
        // returns.
        EXPECT_EQ(engine.thread(), home) << "round " << round;
        EXPECT_EQ(engine.boundPort(), 0);
        emit engine.setCallDelayAsked(7us);
        EXPECT_EQ(engine.config().callDelay, delay) << "a request reached the disabled engine";
        EXPECT_FALSE(engine.distributeFunctionCall(key, {}, true));
    }
    // Registrations outlive the enablings.
    EXPECT_TRUE(engine.isRegistered(key));
}

// The types the requests carry are registered by the engine under the names
// its signals spell, and cross to another thread queued, intact.
TEST(SynchronizerPrivate, TheTypesItsRequestsCarryAreRegisteredAndCrossThreads)
{
    SynchronizerPrivate engine;
    // The sizes are written out as numbers, so a change to the layout of Args or FunctionKey has
    // to be carried over to this table.
    const struct
    {
        const char* name;
        int size;
    } types[] = {
        {"netsync::Synchronizer::Args", 24},
        {"netsync::Synchronizer::FunctionKey", 64},
        {"std::chrono::microseconds", 8},
        {"QProcess::ExitStatus", 4},
    };
    for (const auto& t : types) {
        const int id = QMetaType::type(t.name);
        ASSERT_NE(id, QMetaType::UnknownType) << t.name;
        EXPECT_EQ(QMetaType::sizeOf(id), t.size) << t.name;
    }

    QThread thread;
    thread.start();
    QObject receiver;
    receiver.moveToThread(&thread);
    std::mutex mutex;
    FunctionKey gotKey {};
    Args gotArgs;
    std::chrono::microseconds gotDelay {0};
    std::atomic<int> taken {0};
    std::atomic<bool> offThread {true};
    QObject::connect(
        &engine, &SynchronizerPrivate::distributeFunctionCallAsked, &receiver,
        [&](const FunctionKey& key, const Args& args) {
            // This read and write are two separate atomic steps. That is enough because both slots
            // run on the one thread; a single wrong delivery leaves the flag false for good.
            offThread = offThread && QThread::currentThread() == &thread;
            {
                std::lock_guard<std::mutex> lock(mutex);
                gotKey = key;
                gotArgs = args;
            }
            ++taken;
        },
        Qt::QueuedConnection);
    QObject::connect(
        &engine, &SynchronizerPrivate::setCallDelayAsked, &receiver,
        [&](std::chrono::microseconds delay) {
            offThread = offThread && QThread::currentThread() == &thread;
            {
                std::lock_guard<std::mutex> lock(mutex);
                gotDelay = delay;
            }
            ++taken;
        },
        Qt::QueuedConnection);

    const FunctionKey key = makeFunctionKey(QStringLiteral("/setEditedSequence"));
    // 3000000000 is above the int32 maximum of 2147483647, so a detour through a signed type would
    // change it. The three arguments also have three different types.
    const Args args = {std::uint32_t(3000000000u), makeIdentifier(QStringLiteral("{a-computer}")), Long {-5}};
    emit engine.distributeFunctionCallAsked(key, args);
    emit engine.setCallDelayAsked(-42us);
    EXPECT_TRUE(waitFor([&] { return taken == 2; }));
    EXPECT_TRUE(offThread);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(gotKey, key);
        EXPECT_EQ(gotArgs, args);
        EXPECT_EQ(gotDelay, -42us);
    }
    // The thread must have ended before the locals go: destroying a QThread that still runs aborts
    // the program, and the slots write to variables of this function.
    thread.quit();
    thread.wait();
}

// Calls from several threads at once, each with its own number of
// arguments: every call arrives with its own arguments, and each thread's
// calls arrive in the order it made them, however the network thread takes
// them in.
TEST(SynchronizerPrivate, CallsFromSeveralThreadsArriveWholeAndInEachThreadsOrder)
{
    SynchronizerPrivate engine;
    engine.setConfig(loopbackOnAnyPort());
    const FunctionKey key = makeFunctionKey(QStringLiteral("/burst"));
    constexpr int threads = 3, perThread = 20;
    std::mutex mutex;
    std::vector<Args> heard[threads];
    std::atomic<int> runs {0};
    std::atomic<int> malformed {0};
    engine.registerFunction(
        key,
        [&](const Args& args, const CallInfo&) {
            const auto* t = argumentAs<std::uint32_t>(args, 0);
            // The range check also protects the index into heard, which has just three entries.
            if (!t || *t >= std::uint32_t(threads)) {
                ++malformed;
            } else {
                std::lock_guard<std::mutex> lock(mutex);
                heard[*t].push_back(args);
            }
            // Malformed calls are counted too, so the wait below still ends and the failure shows
            // up in the malformed check.
            ++runs;
        },
        false);
    engine.setEnabled(true);
    ASSERT_NE(engine.boundPort(), 0);

    // Call i of thread t: t, i, then i % 3 arguments of their own.
    auto argsOf = [](int t, int i) {
        // Thread 2, call 5 gives 2, 5, -215, -216, since 5 % 3 is 2. As k stays below 3 and i * 3
        // + k below 100, no two calls share one of these extra values.
        Args args = {std::uint32_t(t), std::int32_t(i)};
        for (int k = 0; k < i % 3; ++k)
            args.push_back(std::int16_t(-(t * 100 + i * 3 + k)));
        return args;
    };
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                engine.distributeFunctionCall(key, argsOf(t, i), i == perThread - 1);
        });
    for (std::thread& s : senders)
        s.join();
    ASSERT_TRUE(waitFor([&] { return runs == threads * perThread; })) << runs;
    EXPECT_EQ(malformed, 0);
    std::lock_guard<std::mutex> lock(mutex);
    for (int t = 0; t < threads; ++t) {
        // The total of 60 could also come from 21 and 19, so each list's length is checked before
        // it is indexed.
        ASSERT_EQ(heard[t].size(), std::size_t(perThread)) << "thread " << t;
        for (int i = 0; i < perThread; ++i)
            EXPECT_EQ(heard[t][std::size_t(i)], argsOf(t, i)) << "thread " << t << ", call " << i;
    }
    engine.setEnabled(false);
}
