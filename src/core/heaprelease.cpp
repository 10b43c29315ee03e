#include "src/core/heaprelease.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOffscreenSurface>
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
void watchForRest(GLManager* manager, GLWorker* worker, Watch watch)
{
    QTimer::singleShot(pollMs(watch), worker, [manager, worker, watch]() mutable {
        const std::uint64_t frames = worker->renderedFrames();
        watch.quietMs = frames == watch.frames ? watch.quietMs + pollMs(watch) : 0;
        watch.frames = frames;
        watch.waitedMs += pollMs(watch);
        if (watch.quietMs >= watch.restMs || watch.waitedMs >= watch.waitMs) {
            // At rest only: while frames come, each records its own
            // commands in place of the last ones anyway.
            if (watch.quietMs >= watch.restMs)
                releaseRecordedFrames(*manager);
            // Off the render thread: the trim walks every arena (20-60 ms
            // with 64 players on one video), which would hold back a frame
            // of a show that is still playing. It locks one arena at a time.
            QThreadPool::globalInstance()->start([] { malloc_trim(0); });
            return;
        }
        watchForRest(manager, worker, watch);
    });
}

} // namespace

bool releaseRecordedFrames(GLManager& manager)
{
    GLContextGuard guard(manager.context(), manager.surface(), GLContextGuard::OnFailure::Report,
                         "src/core/heaprelease", __LINE__);
    QOpenGLFunctions_3_3_Core* const f = guard.ok() ? guard.functions() : nullptr;
    if (!f)
        return false;
    GLint drawFramebuffer = 0, readFramebuffer = 0, renderbuffer = 0;
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    f->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    f->glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    f->glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    const GLboolean scissor = f->glIsEnabled(GL_SCISSOR_TEST);
    GLuint pixel = 0, framebuffer = 0;
    f->glGenRenderbuffers(1, &pixel);
    f->glBindRenderbuffer(GL_RENDERBUFFER, pixel);
    f->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
    f->glGenFramebuffers(1, &framebuffer);
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, pixel);
    f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f->glDisable(GL_SCISSOR_TEST);
    for (int k = 0; k < heaprelease::RecordedFramesReplaced; ++k) {
        f->glClear(GL_COLOR_BUFFER_BIT);
        f->glFlush();
    }
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    f->glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    f->glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    if (scissor)
        f->glEnable(GL_SCISSOR_TEST);
    f->glDeleteFramebuffers(1, &framebuffer);
    f->glDeleteRenderbuffers(1, &pixel);
    return true;
}

void releaseFreedHeapAtRest(GLManager& manager, int restMs, int waitMs)
{
    GLWorker* const worker = manager.worker();
    if (!worker)
        return;
    QMetaObject::invokeMethod(
        worker,
        [manager = &manager, worker, restMs, waitMs] {
            watchForRest(manager, worker, Watch{restMs, waitMs, worker->renderedFrames(), 0, 0});
        },
        Qt::QueuedConnection);
}

} // namespace OV2
