#include "src/media/mediabin.h"

#include "src/core/glcontextguard.h"

#include <optional>

namespace OV2 {

std::atomic<int> videoPreviewsInProgress{0};

MediaBin::~MediaBin()
{
    releaseAllGL();
}

void MediaBin::initGL(QOpenGLContext* context, QSurface* surface)
{
    if (m_glInitialized)
        return;
    m_context = context;
    m_surface = surface;
    m_glInitialized = true;
}

void MediaBin::releaseAllGL()
{
    if (!m_glInitialized)
        return;
    m_glInitialized = false;
    m_context = nullptr;
    m_surface = nullptr;
}

void MediaBin::updateFrame()
{
    // Media upload their frames: the render context must be current.
    std::optional<GLContextGuard> guard;
    if (m_glInitialized)
        guard.emplace(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/media/mediabin", __LINE__);
    for (auto& u : m_updaters)
        u(0.0);
    ++m_frames;
}

void MediaBin::advanceFixedStep(double stepMs)
{
    m_fixedTimeMs += stepMs;
    for (auto& u : m_updaters)
        u(stepMs);
}

} // namespace OV2
