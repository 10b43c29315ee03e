/*
 * Runs or parks each call according to m_ready, which is evaluated under the lock and so must not
 * use this queue.
 */
#include "src/ressource/deferredcallqueue.h"

namespace OV2 {

void DeferredCallQueue::post(Call call)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_ready()) {
        m_calls.push_back(std::move(call));
        return;
    }
    lock.unlock();
    call();
}

void DeferredCallQueue::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_calls.empty() && m_ready()) {
        // Taken off the queue before unlocking, so a nested or concurrent flush cannot run it
        // twice.
        Call call = std::move(m_calls.front());
        m_calls.pop_front();
        lock.unlock();
        call();
        lock.lock();
    }
}

std::size_t DeferredCallQueue::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls.size();
}

} // namespace OV2
