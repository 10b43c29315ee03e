#pragma once

// A task queue owned by a thread object that never runs: every post made
// from the test's thread is queued, and the test drives process() itself.

#include "src/core/base/taskqueue.h"

#include <QThread>

#include <atomic>

namespace OV2::test {

struct ForeignQueueOwner
{
    QThread thread;
    // How many times the queue asked its owner to wake up.
    std::atomic<int> notified{0};
    TaskQueue queue{&thread, [this] { ++notified; }};
};

} // namespace OV2::test
