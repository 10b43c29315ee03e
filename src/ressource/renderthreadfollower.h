#pragma once

// Keeps a protocol manager on the render thread where the GL manager's tasks
// reach it and where the messages queued to it are handled. The managers are
// process-wide, the render thread is not: a manager made on another thread
// moves to the render thread, and one left behind by an ended render thread
// (an earlier GL manager) is taken over by the thread that uses it next.
// Without that, what is queued to it would wait for a thread that has no
// event loop any more.

#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <functional>

namespace OV2 {

class RenderThreadFollower
{
public:
    // onThreadEnd runs on the owner's thread when that thread finishes (the
    // manager aborts its sockets there, where they live).
    RenderThreadFollower(QObject* owner, std::function<void()> onThreadEnd);
    ~RenderThreadFollower();

    RenderThreadFollower(const RenderThreadFollower&) = delete;
    RenderThreadFollower& operator=(const RenderThreadFollower&) = delete;

    // Call before touching the owner's sockets. Returns whether the owner now
    // lives on the calling thread.
    bool follow();
    // Runs fn on the owner's thread: at once when called there, else queued
    // to it (after what was queued there before).
    void run(std::function<void()> fn);

    // The thread the owners should live on: the one last named here while it
    // runs, else the calling one. The ressource manager names its own, the
    // render thread, when the render side starts.
    static void setHomeThread(QThread* thread);
    static QThread* targetThread();

private:
    void hook();

    QObject* m_owner = nullptr;
    std::function<void()> m_onThreadEnd;
    QMetaObject::Connection m_finished;
    QPointer<QThread> m_hooked;
};

} // namespace OV2
