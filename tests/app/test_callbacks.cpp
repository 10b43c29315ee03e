// The callback combinators that the asynchronous code relies on: a counted
// completion, a callback guarded by an object's life, and steps in sequence.
#include "app/Help/ov_orvane.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <vector>

using OV2::test::MessageCapture;
using OV2::test::spinUntil;

namespace {

// The captured messages are searched for this text, so it has to match the wording of the warning
// that metaCallback logs.
const QString extraCallWarning = QStringLiteral("metaCallback triggered more than once!");

// Each count is tried in both forms with five calls. With a count of 3 the function runs on the
// third call, and the two calls after it are surplus.
TEST(MetaCallback, RunsOnceOnTheCountedCallAndWarnsAfter)
{
    struct Case
    {
        int count;
        int firingCall; // 1-based
    };
    // Counts of zero and below behave like a count of 1: the first call runs the function.
    const Case cases[] = {{3, 3}, {1, 1}, {0, 1}, {-2, 1}};
    const int calls = 5;
    for (const Case& c : cases) {
        for (bool copyingForm : {true, false}) {
            MessageCapture messages;
            int runs = 0;
            int ranOnCall = 0;
            int call = 0;
            // The function is built anew for each form because the second form moves it away. It
            // reads the loop's call number by reference, which tells on which call it ran.
            std::function<void()> fun = [&] {
                ++runs;
                ranOnCall = call;
            };
            std::function<void()> counted =
                copyingForm ? OV2::metaCallback(c.count, fun) : OV2::metaCallback(c.count, std::move(fun), false);
            for (call = 1; call <= calls; ++call)
                counted();
            EXPECT_EQ(runs, 1) << "count " << c.count << " copying " << copyingForm;
            EXPECT_EQ(ranOnCall, c.firingCall) << "count " << c.count;
            // Only the copying form warns about surplus calls: 5 - 3 = 2 warnings for a count of
            // 3, and 5 - 1 = 4 for the other cases. The form made with false stays silent.
            EXPECT_EQ(messages.count(extraCallWarning), copyingForm ? calls - c.firingCall : 0)
                << "count " << c.count << " copying " << copyingForm;
        }
    }
}

// The count belongs to the callback and not to each copy. One call through each of three copies
// reaches 3, whereas separate counters would each stop at 1 and the function would not run.
TEST(MetaCallback, CopiesShareOneCounter)
{
    int runs = 0;
    std::function<void()> a = OV2::metaCallback(3, [&] { ++runs; });
    std::function<void()> b = a;
    std::function<void()> c = b;
    a();
    b();
    EXPECT_EQ(runs, 0);
    c();
    EXPECT_EQ(runs, 1);
}

// The running function destroys the std::function it was called through, so the callback has to
// keep its own state alive until the call returns.
TEST(MetaCallback, FunctionMayReleaseTheLastCopy)
{
    int runs = 0;
    auto holder = std::make_unique<std::function<void()>>();
    *holder = OV2::metaCallback(1, [&] {
        ++runs;
        holder.reset(); // destroys the callback that is running
    });
    (*holder)();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(holder, nullptr);
}

// A context that can tell how many connections its destroyed signal has and
// whether it is still whole when the guarded function runs.
class Context : public QObject
{
public:
    ~Context() override { alive = false; }
    // QObject::receivers is protected, so a subclass is needed to let the test read the number of
    // connections.
    int destroyedConnections() const { return receivers(SIGNAL(destroyed(QObject*))); }
    std::atomic<bool> alive{true};
};

TEST(GuardedCallback, RunsWhileTheContextLivesAndNeverAfter)
{
    auto* context = new Context;
    int runs = 0;
    std::function<void()> guarded = OV2::makeGuardedCallback(context, [&] { ++runs; });
    std::function<void()> copy = guarded;
    guarded();
    EXPECT_EQ(runs, 1); // same thread: at once
    // The guarded callback and its copy both outlive the context here, and calling either one must
    // then do nothing.
    delete context;
    guarded();
    copy();
    EXPECT_EQ(runs, 1);

    int nullRuns = 0;
    // A null context gives a callback that can be called but runs nothing.
    OV2::makeGuardedCallback(nullptr, [&] { ++nullRuns; })();
    EXPECT_EQ(nullRuns, 0);
}

TEST(GuardedCallback, ContextDestroyedOnAnotherThreadStopsTheCallback)
{
    QThread thread;
    thread.start();
    auto* context = new Context;
    context->moveToThread(&thread);
    QObject worker; // runs the deletion on the context's thread
    // A QObject should be deleted on the thread it lives on. This helper shares the context's
    // thread, so a call invoked on it can do the deletion there.
    worker.moveToThread(&thread);
    std::atomic<int> runs{0};
    std::atomic<Qt::HANDLE> ranOn{nullptr};
    std::function<void()> guarded = OV2::makeGuardedCallback(context, [&] {
        // The thread is stored before the counter goes up, so whoever sees a count of 1 also sees
        // the thread that ran it.
        ranOn = QThread::currentThreadId();
        ++runs;
    });

    guarded();
    ASSERT_TRUE(spinUntil([&] { return runs.load() == 1; }));
    EXPECT_NE(ranOn.load(), QThread::currentThreadId());

    // The blocking call returns only after the deletion, so the next guarded call surely comes
    // after the context's end. It must be made from another thread than the helper's, or it would
    // deadlock.
    QMetaObject::invokeMethod(&worker, [context] { delete context; }, Qt::BlockingQueuedConnection);
    guarded();
    // Give a wrongly queued call every chance to show up.
    QMetaObject::invokeMethod(&worker, [] {}, Qt::BlockingQueuedConnection);
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(runs.load(), 1);

    // An object can be moved away only from the thread it lives on. The helper goes back while
    // that thread still handles events, so that it can be destroyed at the end of this test.
    QMetaObject::invokeMethod(&worker, [&worker] { worker.moveToThread(qApp->thread()); },
                              Qt::BlockingQueuedConnection);
    thread.quit();
    // A QThread must have finished before its object is destroyed.
    thread.wait();
}

// The count of connections is compared with its starting value: one more while a copy exists,
// however many calls are made, and the same again after the scope has destroyed both copies.
TEST(GuardedCallback, OneConnectionPerCallbackNotPerCall)
{
    Context context;
    const int before = context.destroyedConnections();
    {
        std::function<void()> guarded = OV2::makeGuardedCallback(&context, [] {});
        EXPECT_EQ(context.destroyedConnections(), before + 1);
        for (int i = 0; i < 100; ++i)
            guarded();
        std::function<void()> copy = guarded;
        copy();
        EXPECT_EQ(context.destroyedConnections(), before + 1);
    }
    // Once every copy is gone the connection goes too.
    EXPECT_EQ(context.destroyedConnections(), before);
}

TEST(RunSequentially, EmptyQueueCompletesAtOnce)
{
    int completions = 0;
    OV2::runSequentially({}, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
}

// The first step continues at once, and the second only keeps its continuation, so the order stops
// at 1, 2. Calling the kept continuation later runs step 3 and then the completion, recorded as 0.
TEST(RunSequentially, StepsRunInOrderThenCompletionOnce)
{
    std::vector<int> order;
    int completions = 0;
    std::function<void()> deferred;
    std::deque<OV2::SequentialStep> steps;
    steps.push_back([&](std::function<void()> next) {
        order.push_back(1);
        next();
    });
    // An asynchronous step: it continues later, from elsewhere.
    steps.push_back([&](std::function<void()> next) {
        order.push_back(2);
        // The continuation is used after runSequentially has returned, so it has to keep the
        // remaining steps and the completion alive by itself.
        deferred = next;
    });
    steps.push_back([&](std::function<void()> next) {
        order.push_back(3);
        next();
    });
    OV2::runSequentially(std::move(steps), [&] {
        order.push_back(0);
        ++completions;
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(completions, 0);
    ASSERT_TRUE(deferred);
    deferred();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(completions, 1);
}

// The first step drops its continuation without calling it, so neither the second step nor the
// completion runs.
TEST(RunSequentially, StepThatNeverContinuesEndsTheSequence)
{
    int later = 0;
    int completions = 0;
    std::deque<OV2::SequentialStep> steps;
    steps.push_back([](std::function<void()>) {});
    steps.push_back([&](std::function<void()> next) {
        ++later;
        next();
    });
    OV2::runSequentially(std::move(steps), [&] { ++completions; });
    EXPECT_EQ(later, 0);
    EXPECT_EQ(completions, 0);
}

} // namespace
