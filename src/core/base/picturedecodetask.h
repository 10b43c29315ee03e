#pragma once

// One decode of a picture file on a worker thread, its result handed to a
// receiver's thread as a queued call: a large picture takes seconds to read,
// and neither the GUI thread nor the render thread waits for it.
//
// Dropping the task (drop(), or its destruction) sets the decode's cancel
// flag and guarantees that the result is never delivered: the worker posts
// under a lock that drop takes, and the posted call, which runs on the
// receiver's thread like drop, checks the flag first. The receiver drops its
// task before it is destroyed. A leaf lock: nothing is taken inside it but
// Qt's posting of the call.

#include "src/core/base/picturedecoding.h"

#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QThreadPool;

namespace OV2 {

class PictureDecodeTask
{
public:
    using Decode = std::function<DecodedPicture(const std::atomic<bool>* cancel)>;
    using Deliver = std::function<void(const DecodedPicture&)>;

    // Runs decode on a thread of pool, then deliver on receiver's thread.
    PictureDecodeTask(QThreadPool& pool, QObject* receiver, Decode decode, Deliver deliver);
    ~PictureDecodeTask();

    PictureDecodeTask(const PictureDecodeTask&) = delete;
    PictureDecodeTask& operator=(const PictureDecodeTask&) = delete;

    // On the receiver's thread.
    void drop();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace OV2
