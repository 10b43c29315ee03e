#pragma once

// Calls that must wait for a condition (a ressource on its way to the render
// side): posted while the condition holds they run at once, otherwise they
// are parked and run, in posting order, by the next flush that finds the
// condition true. The lock guards the queue only: it is never held while a
// call runs, so a call may post further calls.

#include <cstddef>
#include <list>
#include <functional>
#include <mutex>

namespace OV2 {

class DeferredCallQueue
{
public:
    using Call = std::function<void()>;

    explicit DeferredCallQueue(std::function<bool()> ready) : m_ready(std::move(ready)) {}
    DeferredCallQueue(const DeferredCallQueue&) = delete;
    DeferredCallQueue& operator=(const DeferredCallQueue&) = delete;
    // Parked calls are dropped without running.
    ~DeferredCallQueue() = default;

    void post(Call call);
    // Runs parked calls from the front while the condition holds.
    void flush();
    std::size_t pending() const;

private:
    std::function<bool()> m_ready;
    // A list: an empty one costs no allocation, and every animable
    // parameter has a queue.
    std::list<Call> m_calls;
    mutable std::mutex m_mutex;
};

} // namespace OV2
