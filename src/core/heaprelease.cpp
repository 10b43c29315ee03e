#include "src/core/heaprelease.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QPointer>
#include <QOpenGLFunctions_3_3_Core>
#include <QOffscreenSurface>
#include <QThreadPool>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdint>

namespace OV2 {

namespace {

// One per worker, a child of it on its thread, for as long as it lives. It
// looks at the count of rendered frames a few times per rest window: the
// first rest after frames lets the rasteriser's record of them go and
// gives the free pages back; a load also arms the wait, at whose end the
// pages go back even though frames keep coming, and so again at the end of
// every repeat window while they keep coming.
class RestWatch : public QObject
{
public:
    RestWatch(GLManager* manager, GLWorker* worker) : QObject(worker), m_manager(manager), m_worker(worker)
    {
        setObjectName(QStringLiteral("heapReleaseRestWatch"));
        m_frames = m_releasedAt = worker->renderedFrames();
        m_clock.start();
        m_timer.setSingleShot(false);
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
    }

    // A load or a new project: from now on, a rest or the end of the wait.
    void arm(int restMs, int waitMs, int repeatMs)
    {
        m_restMs = restMs;
        m_waitMs = waitMs;
        m_repeatMs = repeatMs;
        m_armed = true;
        // Counted on the clock, not in looks: a repeating timer may look a
        // little early, and the wait must not end before its time.
        m_armedAtMs = m_lastFrameAtMs = m_clock.elapsed();
        // The build's frames come after this: they, or the wait, count.
        m_releasedAt = m_worker->renderedFrames() - 1;
        m_timer.start(pollMs());
    }

private:
    // A few looks within the window.
    int pollMs() const { return std::max(10, m_restMs / 8); }

    void look()
    {
        // A worker that outlives its manager (one without a render thread
        // goes later, with the events it still owes) watches no more.
        if (!m_manager || m_manager->worker() != m_worker) {
            m_timer.stop();
            deleteLater();
            return;
        }
        const std::uint64_t frames = m_worker->renderedFrames();
        const qint64 nowMs = m_clock.elapsed();
        if (frames != m_frames) {
            // Frames again after a rest: the repeat window starts with them.
            if (m_gaveBackAtMs >= 0 && nowMs - m_lastFrameAtMs >= m_restMs)
                m_gaveBackAtMs = nowMs;
            m_frames = frames;
            m_lastFrameAtMs = nowMs;
        }
        const bool atRest = nowMs - m_lastFrameAtMs >= m_restMs;
        if (m_armed) {
            if (!atRest && nowMs - m_armedAtMs < m_waitMs)
                return;
            m_armed = false;
        } else if (!atRest && m_gaveBackAtMs >= 0 && nowMs - m_gaveBackAtMs >= m_repeatMs) {
            // A show that never rests (a playing video looping, a decoder
            // changing its pictures) frees as it goes: at the end of every
            // repeat window, what the arenas hold free beyond a few
            // megabytes goes back too.
            m_gaveBackAtMs = nowMs;
            if (freeHeapBytes() > heaprelease::KeptFreeBytes)
                releaseFreePages();
            return;
        } else if (!atRest || frames == m_releasedAt) {
            return;
        }
        // At rest only: while frames come, each records its own commands
        // in place of the last ones anyway.
        if (atRest)
            releaseRecordedFrames(*m_manager);
        m_releasedAt = frames;
        m_gaveBackAtMs = nowMs;
        releaseFreePages();
    }

    // The free bytes of every arena.
    static std::size_t freeHeapBytes()
    {
        const struct mallinfo2 info = mallinfo2();
        return info.fordblks;
    }

    QPointer<GLManager> m_manager;
    GLWorker* m_worker;
    QTimer m_timer{this};
    QElapsedTimer m_clock;
    int m_restMs = heaprelease::RestMs;
    int m_waitMs = heaprelease::WaitMs;
    int m_repeatMs = heaprelease::RepeatMs;
    bool m_armed = false;
    std::uint64_t m_frames = 0;
    std::uint64_t m_releasedAt = 0;
    qint64 m_lastFrameAtMs = 0;
    qint64 m_armedAtMs = 0;
    // When the free pages last went back; -1 before the first time.
    qint64 m_gaveBackAtMs = -1;
};

} // namespace

bool releaseRecordedFrames(GLManager& manager)
{
    GLContextGuard guard(manager.context(), manager.surface(), GLContextGuard::OnFailure::Report,
                         "src/core/heaprelease", __LINE__);
    QOpenGLFunctions_3_3_Core* const f = guard.ok() ? guard.functions() : nullptr;
    if (!f)
        return false;
    releaseRecordedFrames(f);
    return true;
}

void releaseFreePages()
{
    // Off the calling thread: the trim walks every arena (a few ms with 64
    // players on one video, tens on a busier heap), which would hold back a
    // frame of a show that is still playing. It locks one arena at a time.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
}

void releaseRecordedFrames(QOpenGLFunctions_3_3_Core* f)
{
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
}

void releaseFreedHeapAtRest(GLManager& manager, int restMs, int waitMs, int repeatMs)
{
    GLWorker* const worker = manager.worker();
    if (!worker)
        return;
    QMetaObject::invokeMethod(
        worker,
        [manager = &manager, worker, restMs, waitMs, repeatMs] {
            auto* watch = static_cast<RestWatch*>(
                worker->findChild<QObject*>(QStringLiteral("heapReleaseRestWatch"), Qt::FindDirectChildrenOnly));
            if (!watch)
                watch = new RestWatch(manager, worker);
            watch->arm(restMs, waitMs, repeatMs);
        },
        Qt::QueuedConnection);
}

} // namespace OV2
