#pragma once

// What presents a projection's frames: a window on a screen or a video
// output card. The projection draws on the "Graphics Thread" into the
// backend's framebuffer between beginFrame and endFrame, holding the
// backend's lock for the whole frame.

#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"

#include <QtGui/qopengl.h>

class QOpenGLContext;
class QSurface;

namespace OV2 {

class ProjectionBackend
{
public:
    ProjectionBackend() = default;
    virtual ~ProjectionBackend() = default;

    ProjectionBackend(const ProjectionBackend&) = delete;
    ProjectionBackend& operator=(const ProjectionBackend&) = delete;

    // First step of the projection's teardown (GUI thread): the output stops
    // and what lives on the "Graphics Thread" is released, waiting.
    virtual void prepareDestruction() = 0;
    // Closes the native window or the device; idempotent.
    virtual void destroyWindow() = 0;
    // Makes the target current for drawing; false skips the frame.
    virtual bool beginFrame() = 0;
    // Presents, then puts back the context that was current before.
    virtual void endFrame() = 0;
    // Has its GL context (a frame may be drawn, tasks are queued for it).
    virtual bool isInitialized() = 0;
    // Both stay null while no context is usable.
    virtual void contextAndSurface(QOpenGLContext*& context, QSurface*& surface) = 0;
    // Deletes the backend's own GL objects, its context current.
    virtual void freeGL() = 0;
    // Output size in logical pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual float devicePixelRatio() const = 0;
    virtual GLuint framebufferObject() = 0;
    virtual bool isVisible() const = 0;
    virtual ThreadAwareLocker lock() { return ThreadAwareLocker(m_mutex); }
    // True skips rendering now (window not exposed, no device).
    virtual bool cannotRender() = 0;

protected:
    ThreadAwareMutex m_mutex{LockRank::ProjectionBackend};
};

} // namespace OV2
