/*
 * Runs a decode on a pool thread and queues its result to the receiver's thread. The worker and
 * the posted call each hold the shared state, not the task, so the task can be destroyed while
 * either is still outstanding.
 */
#include "src/core/base/picturedecodetask.h"

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <mutex>
#include <utility>

namespace OV2 {

struct PictureDecodeTask::Shared
{
    std::mutex mutex;
    QObject* receiver = nullptr; // null once dropped
    std::atomic<bool> cancel{false};
    Decode decode;
    Deliver deliver;
};

PictureDecodeTask::PictureDecodeTask(QThreadPool& pool, QObject* receiver, Decode decode, Deliver deliver)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->receiver = receiver;
    m_shared->decode = std::move(decode);
    m_shared->deliver = std::move(deliver);
    pool.start([shared = m_shared] {
        DecodedPicture result = shared->decode(&shared->cancel);
        // Locked only after the decode has finished, so drop() waits at most for the posting, and
        // the receiver cannot be cleared between the test and the post.
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!shared->receiver)
            return;
        QMetaObject::invokeMethod(
            shared->receiver,
            [shared, result = std::move(result)] {
                // Dropped after the call was posted: nobody wants it.
                if (shared->cancel.load())
                    return;
                shared->deliver(result);
            },
            Qt::QueuedConnection);
    });
}

PictureDecodeTask::~PictureDecodeTask()
{
    drop();
}

void PictureDecodeTask::drop()
{
    // Set before locking, so a running decode can see it at once.
    m_shared->cancel.store(true);
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->receiver = nullptr;
}

} // namespace OV2
