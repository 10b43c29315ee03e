/*
 * Counts the live guards of the thread that holds a ThreadAwareMutex and locks the underlying
 * std::mutex only for the first of them. Both ways in, blocking and trying, set m_mutex only once
 * the hold is counted, and release() undoes exactly one count. Owner and depth are written only
 * while the std::mutex is held, which is why a relaxed atomic and a plain int are enough.
 */
#include "src/core/base/threadawarelocker.h"

#include "src/core/base/lockorder.h"
#include "src/core/base/ovcheck.h"

#include <QCoreApplication>
#include <QThread>

namespace OV2 {

ThreadAwareLocker::ThreadAwareLocker(ThreadAwareMutex& mutex)
{
    acquire(&mutex);
}

ThreadAwareLocker::ThreadAwareLocker(ThreadAwareMutex* mutex)
{
    acquire(mutex);
}

ThreadAwareLocker::ThreadAwareLocker(ThreadAwareMutex& mutex, std::try_to_lock_t)
{
    tryAcquire(mutex);
}

ThreadAwareLocker::~ThreadAwareLocker()
{
    release();
}

ThreadAwareLocker::ThreadAwareLocker(ThreadAwareLocker&& other) noexcept : m_mutex(other.m_mutex)
{
    // The count travels with the pointer: the depth stays as it was, and the emptied guard's
    // destructor does nothing.
    other.m_mutex = nullptr;
}

ThreadAwareLocker& ThreadAwareLocker::operator=(ThreadAwareLocker&& other) noexcept
{
    if (this != &other) {
        // Both guards may count in the same hold of this thread: releasing
        // first only lowers the depth, the taken-over count keeps it held.
        release();
        m_mutex = other.m_mutex;
        other.m_mutex = nullptr;
    }
    return *this;
}

void ThreadAwareLocker::acquire(ThreadAwareMutex* mutex)
{
    if (!mutex)
        return;
    const std::thread::id self = std::this_thread::get_id();
    if (mutex->m_owner.load(std::memory_order_relaxed) == self) {
        ++mutex->m_depth;
    } else {
        // Checked before blocking: an inversion that would deadlock is
        // reported before it hangs.
        if (LockOrder::enabled())
            LockOrder::acquiring(mutex, mutex->m_rank);
        mutex->m_mutex.lock();
        mutex->m_owner.store(self, std::memory_order_relaxed);
        mutex->m_depth = 1;
    }
    m_mutex = mutex;
}

void ThreadAwareLocker::tryAcquire(ThreadAwareMutex& mutex)
{
    const std::thread::id self = std::this_thread::get_id();
    if (mutex.m_owner.load(std::memory_order_relaxed) == self) {
        ++mutex.m_depth;
    } else {
        if (!mutex.m_mutex.try_lock())
            return;
        if (LockOrder::enabled())
            LockOrder::acquiring(&mutex, mutex.m_rank);
        mutex.m_owner.store(self, std::memory_order_relaxed);
        mutex.m_depth = 1;
    }
    m_mutex = &mutex;
}

void ThreadAwareLocker::release()
{
    ThreadAwareMutex* mutex = m_mutex;
    if (!mutex)
        return;
    m_mutex = nullptr;
    ov_assert(mutex->isHeldByCurrentThread(),
              OV_CHECK_MSG("src/core/base/threadawarelocker", QStringLiteral("Lock released on a thread that does not hold it")));
    // Two nested guards give depth 2: the first to end, whichever it is, leaves 1 and the mutex
    // locked; the second reaches 0 and unlocks.
    if (--mutex->m_depth == 0) {
        // Cleared before unlocking: a later store could overwrite the id of the next holder, which
        // would then not recognise its own hold.
        mutex->m_owner.store(std::thread::id(), std::memory_order_relaxed);
        mutex->m_mutex.unlock();
        LockOrder::released(mutex);
    }
}

ThreadAwareLocker::ThreadKind ThreadAwareLocker::currentThreadKind()
{
    QThread* current = QThread::currentThread();
    const QCoreApplication* app = QCoreApplication::instance();
    // Tested before the name; without an application object no thread counts as Gui.
    if (app && current == app->thread())
        return ThreadKind::Gui;
    if (current && current->objectName() == QLatin1String("Graphics Thread"))
        return ThreadKind::Render;
    return ThreadKind::Other;
}

} // namespace OV2
