#include "src/media/guardedplayercall.h"

#include "src/core/glworker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace OV2 {

namespace {

constexpr int kMaxAttempts = 50;
constexpr int kCallerWaitMs = 1000;

std::atomic<std::uint64_t> g_abandoned{0};

struct CallState
{
    std::mutex mutex;
    std::condition_variable ended;
    // Set once, by the end of the call or by the watchdog, whichever comes
    // first.
    bool done = false;
    bool finished = false;
};

bool attemptCall(const std::function<void()>& task, bool retry, int attempt, int timeoutMs, int waitMs)
{
    auto state = std::make_shared<CallState>();
    std::thread([task, state] {
        task();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->finished = true;
        state->done = true;
        state->ended.notify_all();
    }).detach();

    QObject* context = GLWorker::instance();
    if (!context)
        context = QCoreApplication::instance();
    if (context) {
        // The watchdog's timer starts on the context's thread once its event
        // loop runs again (after this caller's wait when it is that thread).
        QPointer<QObject> guard(context);
        QMetaObject::invokeMethod(
            context,
            [guard, task, retry, attempt, timeoutMs, state] {
                if (!guard)
                    return;
                QTimer::singleShot(std::max(0, timeoutMs), guard.data(), [task, retry, attempt, timeoutMs, state] {
                    {
                        std::lock_guard<std::mutex> lock(state->mutex);
                        if (state->done)
                            return;
                        state->done = true;
                    }
                    // A retry does not wait: the watchdog's thread renders.
                    if (retry && attempt + 1 < kMaxAttempts)
                        attemptCall(task, retry, attempt + 1, timeoutMs * 3 / 2, 0);
                    g_abandoned.fetch_add(1);
                });
            },
            Qt::QueuedConnection);
    }

    std::unique_lock<std::mutex> lock(state->mutex);
    return state->ended.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return state->finished; });
}

} // namespace

bool runGuardedPlayerCall(std::function<void()> task, bool retry, int attempt, int timeoutMs)
{
    if (!task)
        return true;
    return attemptCall(task, retry, attempt, timeoutMs, kCallerWaitMs);
}

std::uint64_t abandonedGuardedPlayerCalls()
{
    return g_abandoned.load();
}

} // namespace OV2
