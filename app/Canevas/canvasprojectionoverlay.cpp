/*
 * Links the canvas's published scene copies to the output windows. One object answers hit tests
 * and cursor queries from the store, and gives each output's painter that same store, so they all
 * read the same copies. The request flag has its own mutex, separate from the store's lock. The
 * output painter forwards its calls to a CanvasPainter, whose public option fields its setters
 * write.
 */
#include "app/Canevas/canvasprojectionoverlay.h"

#include "app/Canevas/canvaspainter.h"
#include "app/canvassnapshot.h"

#include <algorithm>

namespace OV2 {

// A null store is replaced by an empty one, so the other methods use m_store without a null check.
CanvasProjectionOverlay::CanvasProjectionOverlay(std::shared_ptr<CanvasSceneStore> store)
    : m_store(store ? std::move(store) : std::make_shared<CanvasSceneStore>())
{
}

void CanvasProjectionOverlay::setOverlayRequested(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requested = on;
}

bool CanvasProjectionOverlay::requested()
{
    // The mutex is not recursive: a caller already holding stateMutex() must read
    // overlayRequested() instead, or it would deadlock here.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requested;
}

bool CanvasProjectionOverlay::hitTest(glm::vec2 position)
{
    // Holding the shared pointer keeps this copy alive through the loops, even if a newer one is
    // published meanwhile.
    const std::shared_ptr<const CanvasFacesData> faces = m_store->faces();
    if (!faces)
        return false;
    for (const CanvasGroupData& group : faces->groups) {
        for (const CanvasShapeData& shape : group.others)
            if (shapeEncloses(shape, position))
                return true;
        for (const CanvasShapeData& shape : group.masks)
            if (shapeEncloses(shape, position))
                return true;
    }
    return false;
}

glm::vec2 CanvasProjectionOverlay::cursor()
{
    const CanvasOverlayData overlay = m_store->overlay();
    // Without a published mouse position the answer is the canvas origin, which a caller cannot
    // tell from a cursor really at (0, 0).
    return overlay.mouseCanvas.value_or(Coordinates(0.0f, 0.0f));
}

std::unique_ptr<ProjectionOverlayPainter> CanvasProjectionOverlay::createPainter(const PainterSetup& setup)
{
    return std::make_unique<CanvasOutputPainter>(setup, m_store);
}

CanvasOutputPainter::CanvasOutputPainter(const ProjectionOverlay::PainterSetup& setup,
                                         std::shared_ptr<CanvasSceneStore> store)
{
    const std::function<glm::vec2(glm::vec2)> toPixel = setup.glToPixel;
    const std::function<glm::vec2(glm::vec2)> toCanvas = setup.pixelToGl;
    const std::function<int()> handle = setup.integerSource ? setup.integerSource : [] { return 15; };
    // A 0 x 0 resolution becomes 1 x 1. The lambdas hold their own copies of the conversions, and
    // a missing conversion leaves coordinates unchanged.
    m_painter = std::make_unique<CanvasPainter>(
        1.0f, std::max(1, setup.resolution.width()), std::max(1, setup.resolution.height()), handle,
        [toPixel](const Coordinates& c) { return toPixel ? toPixel(c) : c; },
        [toCanvas](const Coordinates& c) { return toCanvas ? toCanvas(c) : c; });
    m_painter->setSceneStore(std::move(store));
}

// Defined here because the unique_ptr needs the complete CanvasPainter type, which the header only
// forward-declares.
CanvasOutputPainter::~CanvasOutputPainter() = default;

void CanvasOutputPainter::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    m_painter->initGL(context, surface);
}

void CanvasOutputPainter::releaseGL() { m_painter->releaseGL(); }

void CanvasOutputPainter::resize(int width, int height) { m_painter->resize(width, height, 1.0f); }

void CanvasOutputPainter::paint(QOpenGLFunctions_3_3_Core* f, GLuint framebuffer) { m_painter->paint(f, framebuffer); }

void CanvasOutputPainter::markFacesTextureAsDirty() { m_painter->markFacesTextureAsDirty(); }

void CanvasOutputPainter::setCursorDrawn(bool on) { m_painter->drawCursor = on; }

void CanvasOutputPainter::setCursorOnly(bool on) { m_painter->hideGeometry = on; }

void CanvasOutputPainter::setFacesOnly(bool on) { m_painter->hideEditingAids = on; }

void CanvasOutputPainter::setHighlight(bool on) { m_painter->highlightSelection = on; }

void CanvasOutputPainter::setOverlayOpacities(float first, float second)
{
    m_painter->fillAlpha = first;
    m_painter->highlightFillAlpha = second;
}

void CanvasOutputPainter::setLineWidths(int first, int second)
{
    m_painter->lineWidth = first;
    m_painter->magnetSize = second;
    // The faces stay in a texture between frames, so new widths need a redraw to show there.
    m_painter->markFacesTextureAsDirty();
}

} // namespace OV2
