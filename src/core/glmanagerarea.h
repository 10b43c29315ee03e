#pragma once

// State that a family of GL-manager commands keeps for the manager (the
// geometry objects, the media bin), held by the manager through this
// interface so that the render core never names the area. An area's command
// file makes its own kind on first use with glManagerArea<Kind>(manager); the
// manager then drives it on the render thread and deletes it with itself.

#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;

namespace OV2 {

class GLManager;
class GLRenderer;

class GLManagerArea
{
public:
    virtual ~GLManagerArea() = default;

    // Render thread, the shared context current: once GL is up (at once for
    // an area made later), and when it goes.
    virtual void initializeGL(QOpenGLContext* /*context*/, QOffscreenSurface* /*surface*/) {}
    virtual void releaseGL() {}
    // Render thread: the renderer the pipeline made, or null when it goes.
    virtual void setRenderer(GLRenderer* /*renderer*/) {}
    // Render thread, every frame before the scenes draw; in fixed-step mode
    // also after the frame, with the step in milliseconds.
    virtual void updateFrame() {}
    virtual void advanceFixedStep(double /*stepMs*/) {}
    // Render thread, after a frame: whether the next frame would differ from
    // it by time alone (a playing media), so that frames keep coming.
    virtual bool moving() const { return false; }
    // Render thread: the video export starts or ends.
    virtual void setExportMode(bool /*on*/) {}
    // After the render thread has ended: nothing else reaches the area now.
    virtual void renderThreadEnded() {}
};

namespace glmanagerarea {
// One address per kind of area, the same in every file that names it.
template<class Kind>
const void* key()
{
    static const char k = 0;
    return &k;
}
} // namespace glmanagerarea

} // namespace OV2

#include "src/core/glmanager.h"

namespace OV2 {

using GLManagerAreaMaker = std::function<std::unique_ptr<GLManagerArea>(GLManager&)>;

// Every manager made from now on makes this area at its construction.
void makeGLManagerAreaAtStart(const void* key, GLManagerAreaMaker make);

// The manager's area of that kind, made on first use from Kind(GLManager&).
// Any thread; the area lives as long as the manager.
template<class Kind>
Kind& glManagerArea(GLManager& manager)
{
    GLManagerArea& area = manager.area(glmanagerarea::key<Kind>(), [&manager] {
        return std::unique_ptr<GLManagerArea>(new Kind(manager));
    });
    return static_cast<Kind&>(area);
}

// A static one of these in an area's command file makes every manager hold
// that area from its construction on, for state that must follow every
// frame from the start (the media bin counts its frames and fixed steps).
template<class Kind>
struct GLManagerAreaAtStart
{
    GLManagerAreaAtStart()
    {
        makeGLManagerAreaAtStart(glmanagerarea::key<Kind>(), [](GLManager& manager) {
            return std::unique_ptr<GLManagerArea>(new Kind(manager));
        });
    }
};

} // namespace OV2
