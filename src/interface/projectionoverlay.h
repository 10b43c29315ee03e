#pragma once

// What a projection draws over the show: the edited map, the selection and
// the cursor, as the canvas editor paints them. The canvas implements it and
// installs it; without one the outputs draw no overlay.

#include <glm/vec2.hpp>

#include <QSize>
#include <QtGui/qopengl.h>

#include <functional>
#include <memory>
#include <mutex>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QSurface;

namespace OV2 {

// Paints the overlay of one output into a framebuffer of the rendered
// texture's size. "Graphics Thread" only.
class ProjectionOverlayPainter
{
public:
    virtual ~ProjectionOverlayPainter() = default;

    virtual void initializeGL(QOpenGLContext* context, QSurface* surface) = 0;
    virtual void releaseGL() = 0;
    virtual void resize(int width, int height) = 0;
    virtual void paint(QOpenGLFunctions_3_3_Core* f, GLuint framebuffer) = 0;
    virtual void markFacesTextureAsDirty() = 0;

    virtual void setCursorDrawn(bool on) = 0;
    virtual void setCursorOnly(bool on) = 0;
    virtual void setFacesOnly(bool on) = 0;
    virtual void setHighlight(bool on) = 0;
    virtual void setOverlayOpacities(float first, float second) = 0;
    virtual void setLineWidths(int first, int second) = 0;
};

class ProjectionOverlay
{
public:
    // What the painter converts positions with, for the output's size.
    struct PainterSetup
    {
        QSize resolution;
        std::function<int()> integerSource;
        std::function<glm::vec2(glm::vec2)> glToPixel;
        std::function<glm::vec2(glm::vec2)> pixelToGl;
    };

    virtual ~ProjectionOverlay() = default;

    // Guards overlayRequested(); the outputs keep it while they paint.
    virtual std::mutex& stateMutex() = 0;
    // The canvas asks the outputs to show its overlay (read under the mutex).
    virtual bool overlayRequested() const = 0;
    virtual bool hitTest(glm::vec2 position) = 0;
    // The canvas's cursor in canvas coordinates.
    virtual glm::vec2 cursor() = 0;
    virtual std::unique_ptr<ProjectionOverlayPainter> createPainter(const PainterSetup& setup) = 0;

    // The installed overlay (none by default). Projections made afterwards
    // use it; the installer keeps it alive while they exist.
    static void install(std::shared_ptr<ProjectionOverlay> overlay);
    static std::shared_ptr<ProjectionOverlay> installed();
};

} // namespace OV2
