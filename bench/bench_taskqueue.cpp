// Posts per second through OV2::TaskQueue, from one or several threads to an
// owner thread, with and without waiting.
//
// A cross-thread post without wait costs one lock and one push. The queue
// only calls notify when it goes from empty to non-empty, and the owner drains
// everything queued in one process() call, so a burst of posts wakes the
// owner once instead of once per task: no context switch per task. A waiting
// post always costs a round trip to the owner thread.

#include "src/core/base/taskqueue.h"

#include <benchmark/benchmark.h>

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

using OV2::TaskQueue;

// An owner thread that sleeps until notified, then drains the queue.
class Owner
{
public:
    Owner()
    {
        std::promise<QThread*> ready;
        auto readyFuture = ready.get_future();
        m_thread = std::thread([this, &ready] {
            ready.set_value(QThread::currentThread());
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_stop) {
                m_cv.wait(lock, [this] { return m_wake || m_stop; });
                m_wake = false;
                lock.unlock();
                do {
                    queue.process(false);
                } while (queue.pendingCount() > 0);
                lock.lock();
            }
        });
        queue.setOwner(readyFuture.get());
        ++wakeups; // counts from 1 so the ratio below never divides by 0
    }
    ~Owner()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_one();
        m_thread.join();
        queue.process(true);
    }

    TaskQueue queue{nullptr, [this] {
                        ++wakeups;
                        {
                            std::lock_guard<std::mutex> lock(m_mutex);
                            m_wake = true;
                        }
                        m_cv.notify_one();
                    }};
    std::atomic<long> wakeups{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_wake = false;
    bool m_stop = false;
    std::thread m_thread;
};

Owner* g_owner = nullptr;
std::atomic<long> g_ran{0};

void postAcrossThreads(benchmark::State& state, bool wait)
{
    const long wakeupsBefore = g_owner->wakeups.load();
    for (auto _ : state)
        g_owner->queue.post([] { g_ran.fetch_add(1, std::memory_order_relaxed); }, wait);
    state.SetItemsProcessed(state.iterations());
    // Every poster sees the wake-ups of all posters, hence the division.
    state.counters["owner_wakeups_per_post"] = benchmark::Counter(
        double(g_owner->wakeups.load() - wakeupsBefore) / double(state.iterations() * state.threads()),
        benchmark::Counter::kAvgThreads);
}

void BM_PostNoWait(benchmark::State& state)
{
    postAcrossThreads(state, false);
}
BENCHMARK(BM_PostNoWait)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

void BM_PostWait(benchmark::State& state)
{
    postAcrossThreads(state, true);
}
BENCHMARK(BM_PostWait)->Threads(1)->Threads(4)->UseRealTime();

void BM_PostOnOwnerThread(benchmark::State& state)
{
    TaskQueue queue(QThread::currentThread(), nullptr);
    long ran = 0;
    for (auto _ : state)
        queue.post([&ran] { ++ran; }, true);
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostOnOwnerThread);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Owner owner;
    g_owner = &owner;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_owner = nullptr;
    return 0;
}
