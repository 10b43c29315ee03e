#pragma once

// The render thread holding the locks its frame holds (the shader-effect
// manager's, then the scene manager's) for as long as a test needs, as a
// long frame on a slow GPU does: a call made meanwhile on the test's thread
// that still returns while the hold lasts did not wait for the frame.

#include "src/core/glmanager.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/scenemanager.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace OV2::test {

class FrameHold
{
public:
    explicit FrameHold(GLManager& manager) : m_shared(std::make_shared<Shared>())
    {
        // The state is shared: a task that runs late finds it still there.
        manager.post(
            [&manager, shared = m_shared] {
                ThreadAwareLocker effects = manager.shaderEffectManager()->lock();
                ThreadAwareLocker scenes = manager.sceneManager()->lock();
                std::unique_lock<std::mutex> lock(shared->mutex);
                shared->state = State::Holding;
                shared->changed.notify_all();
                // Bounded: a call that waits for the hold returns after it
                // gave up, and finds it over.
                const bool letGo = shared->changed.wait_for(lock, std::chrono::seconds(10), [&] { return shared->letGo; });
                shared->state = letGo ? State::Released : State::GaveUp;
                shared->changed.notify_all();
            },
            false);
    }
    ~FrameHold() { release(); }
    FrameHold(const FrameHold&) = delete;
    FrameHold& operator=(const FrameHold&) = delete;

    // Whether the render thread took the locks.
    bool started()
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        return m_shared->changed.wait_for(lock, std::chrono::seconds(10),
                                          [this] { return m_shared->state != State::Waiting; });
    }
    // Still holding, never given up: nothing has waited for the hold.
    bool holding()
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        return m_shared->state == State::Holding;
    }
    // Lets go and waits until the render thread has.
    void release()
    {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        m_shared->letGo = true;
        m_shared->changed.notify_all();
        m_shared->changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_shared->state != State::Holding; });
    }

private:
    enum class State { Waiting, Holding, Released, GaveUp };
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        State state = State::Waiting;
        bool letGo = false;
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace OV2::test
