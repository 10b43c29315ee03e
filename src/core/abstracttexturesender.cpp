/*
 * Keeps the on/off state and size that senders share, and calls the subclass hooks when either
 * changes.
 */
#include "src/core/abstracttexturesender.h"

namespace OV2 {

AbstractTextureSender::AbstractTextureSender(const QString& name)
    : m_name(name)
{
}

AbstractTextureSender::~AbstractTextureSender() = default;

void AbstractTextureSender::onResize() {}

void AbstractTextureSender::init(QOpenGLContext* context, QSurface* surface, int width, int height)
{
    if (m_initialized)
        return;
    m_width = width;
    m_height = height;
    m_context = context;
    m_surface = surface;
    // Runs before initGL(), and resize() calls it even while off, so an override cannot count on
    // GL objects existing.
    onResize();
    initGL();
    m_initialized = true;
}

void AbstractTextureSender::free()
{
    if (!m_initialized)
        return;
    freeGL();
    m_initialized = false;
}

void AbstractTextureSender::resize(int width, int height)
{
    m_width = width;
    m_height = height;
    onResize();
}

} // namespace OV2
