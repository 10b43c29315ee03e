#pragma once

// The canvas's overlay on the output windows. Each projection makes its own
// canvas painter through it, on its render thread, at the output's rendered
// size; that painter draws the edited map, the highlighted selection and the
// canvas cursor from the canvas's scene store (copies the GUI thread
// publishes, read under the store's lock), never from the canvas widget.

#include "app/Canevas/canvasscenestore.h"
#include "src/interface/projectionoverlay.h"

#include <memory>
#include <mutex>

namespace OV2 {

class CanvasPainter;

class CanvasProjectionOverlay : public ProjectionOverlay
{
public:
    explicit CanvasProjectionOverlay(std::shared_ptr<CanvasSceneStore> store);

    std::mutex& stateMutex() override { return m_mutex; }
    // The caller holds stateMutex().
    bool overlayRequested() const override { return m_requested; }
    // GUI thread: asks every output to draw the canvas cursor.
    void setOverlayRequested(bool on);
    bool requested();
    // Whether a visible shape of the latest copy encloses the canvas
    // position.
    bool hitTest(glm::vec2 position) override;
    // The canvas cursor of the latest copy, in canvas coordinates.
    glm::vec2 cursor() override;
    std::unique_ptr<ProjectionOverlayPainter> createPainter(const PainterSetup& setup) override;

    const std::shared_ptr<CanvasSceneStore>& sceneStore() const { return m_store; }

private:
    std::mutex m_mutex;
    bool m_requested = false;
    std::shared_ptr<CanvasSceneStore> m_store;
};

// One output's canvas painter: device-pixel ratio 1, the output's size and
// conversions, handles of 15 pixels.
class CanvasOutputPainter : public ProjectionOverlayPainter
{
public:
    CanvasOutputPainter(const ProjectionOverlay::PainterSetup& setup, std::shared_ptr<CanvasSceneStore> store);
    ~CanvasOutputPainter() override;

    void initializeGL(QOpenGLContext* context, QSurface* surface) override;
    void releaseGL() override;
    void resize(int width, int height) override;
    void paint(QOpenGLFunctions_3_3_Core* f, GLuint framebuffer) override;
    void markFacesTextureAsDirty() override;

    void setCursorDrawn(bool on) override;
    void setCursorOnly(bool on) override;
    void setFacesOnly(bool on) override;
    void setHighlight(bool on) override;
    void setOverlayOpacities(float first, float second) override;
    void setLineWidths(int first, int second) override;

    CanvasPainter& painter() const { return *m_painter; }

private:
    std::unique_ptr<CanvasPainter> m_painter;
};

} // namespace OV2
