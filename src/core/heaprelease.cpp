#include "src/core/heaprelease.h"

#include "src/core/glmanager.h"
#include "src/core/glworker.h"

#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdint>

namespace OV2 {

namespace {

struct Watch
{
    int restMs = heaprelease::RestMs;
    int waitMs = heaprelease::WaitMs;
    std::uint64_t frames = 0;
    int quietMs = 0;
    int waitedMs = 0;
};

// A few looks within the window.
int pollMs(const Watch& watch)
{
    return std::max(10, watch.restMs / 8);
}

// On the worker's thread, from its event loop: a timer, not a task, since a
// task makes the worker owe a frame.
void watchForRest(GLWorker* worker, Watch watch)
{
    QTimer::singleShot(pollMs(watch), worker, [worker, watch]() mutable {
        const std::uint64_t frames = worker->renderedFrames();
        watch.quietMs = frames == watch.frames ? watch.quietMs + pollMs(watch) : 0;
        watch.frames = frames;
        watch.waitedMs += pollMs(watch);
        if (watch.quietMs >= watch.restMs || watch.waitedMs >= watch.waitMs) {
            // Off the render thread: the trim walks every arena (20-60 ms
            // with 64 players on one video), which would hold back a frame
            // of a show that is still playing. It locks one arena at a time.
            QThreadPool::globalInstance()->start([] { malloc_trim(0); });
            return;
        }
        watchForRest(worker, watch);
    });
}

} // namespace

void releaseFreedHeapAtRest(GLManager& manager, int restMs, int waitMs)
{
    GLWorker* const worker = manager.worker();
    if (!worker)
        return;
    QMetaObject::invokeMethod(
        worker,
        [worker, restMs, waitMs] { watchForRest(worker, Watch{restMs, waitMs, worker->renderedFrames(), 0, 0}); },
        Qt::QueuedConnection);
}

} // namespace OV2
