/*
 * Moves a QObject to the home thread and runs a callback when the thread it lives on finishes. The
 * home thread is one pointer shared by the whole process under a mutex. Each follower keeps one
 * finished connection, which follow renews whenever the owner's thread has changed.
 */
#include "src/ressource/renderthreadfollower.h"

#include <QObject>
#include <QThread>

#include <mutex>

namespace OV2 {

RenderThreadFollower::RenderThreadFollower(QObject* owner, std::function<void()> onThreadEnd)
    : m_owner(owner), m_onThreadEnd(std::move(onThreadEnd))
{
    follow();
    hook();
}

RenderThreadFollower::~RenderThreadFollower()
{
    QObject::disconnect(m_finished);
}

namespace {

std::mutex g_homeMutex;
QPointer<QThread> g_home;

} // namespace

void RenderThreadFollower::setHomeThread(QThread* thread)
{
    std::lock_guard<std::mutex> guard(g_homeMutex);
    g_home = thread;
}

QThread* RenderThreadFollower::targetThread()
{
    std::lock_guard<std::mutex> guard(g_homeMutex);
    QThread* home = g_home.data();
    return home && home->isRunning() ? home : QThread::currentThread();
}

bool RenderThreadFollower::follow()
{
    QThread* here = QThread::currentThread();
    // An owner whose thread object is gone has no thread at all: only the
    // calling thread may adopt it (Qt's one exception to pushing).
    if (!m_owner->thread())
        m_owner->moveToThread(here);
    QThread* target = targetThread();
    // Qt lets an object be moved only from the thread it lives on, so an owner living elsewhere
    // stays there and follow returns false.
    if (m_owner->thread() == here && target != here)
        m_owner->moveToThread(target);
    hook();
    return m_owner->thread() == here;
}

void RenderThreadFollower::run(std::function<void()> fn)
{
    if (follow())
        fn();
    else
        QMetaObject::invokeMethod(m_owner, std::move(fn), Qt::QueuedConnection);
}

void RenderThreadFollower::hook()
{
    QThread* owner = m_owner->thread();
    // m_hooked becomes null when its thread is destroyed, so a new thread at the same address is
    // still hooked.
    if (owner == m_hooked)
        return;
    QObject::disconnect(m_finished);
    m_hooked = owner;
    if (!owner)
        return;
    std::function<void()> onEnd = m_onThreadEnd;
    // Direct, because a queued call would need the event loop of the thread that is ending.
    m_finished = QObject::connect(owner, &QThread::finished, m_owner, [onEnd] {
        if (onEnd)
            onEnd();
    }, Qt::DirectConnection);
}

} // namespace OV2
