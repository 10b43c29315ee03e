/*
 * Both constructors run enter(), which notes the current context and its surface before it
 * switches, so that the destructor can put them back. m_ok carries the outcome to functions(), and
 * m_switched tells the destructor whether there is anything to undo.
 */
#include "src/core/base/glcontextguard.h"

#include "src/core/base/glutils.h"
#include "src/core/base/ovcheck.h"

#include <QOpenGLContext>

namespace OV2 {

GLContextGuard::GLContextGuard(QOpenGLContext* context, QSurface* surface, OnFailure onFailure,
                               const QString& where)
    : m_context(context)
{
    enter(surface);
    if (!m_ok && onFailure == OnFailure::Fatal)
        fail(where.isEmpty() ? QStringLiteral("src/core/base/glcontextguard") : where);
}

GLContextGuard::GLContextGuard(QOpenGLContext* context, QSurface* surface, OnFailure onFailure,
                               const char* unit, int line)
    : m_context(context)
{
    enter(surface);
    if (!m_ok && onFailure == OnFailure::Fatal)
        fail(QString::fromLatin1(unit) + QLatin1Char(' ') + QString::number(line));
}

void GLContextGuard::enter(QSurface* surface)
{
    m_previous = QOpenGLContext::currentContext();
    m_previousSurface = m_previous ? m_previous->surface() : nullptr;
    if (!m_context) {
        m_ok = false;
    } else if (m_previous == m_context) {
        // The surface argument is not looked at here, and m_switched stays false: a guard nested
        // inside another for the same context leaves the switch back to the outer one.
        m_ok = true;
    } else {
        // A null surface counts as a failed switch, without makeCurrent being called.
        m_ok = surface && m_context->makeCurrent(surface);
        m_switched = m_ok;
    }
}

void GLContextGuard::fail(const QString& where) const
{
    ov_assert(false, where + QStringLiteral(" Could not make OpenGL context current"));
}

GLContextGuard::~GLContextGuard()
{
    // With nothing current before, the target stays current: the next
    // operation on this thread then needs no switch.
    if (m_switched && m_previous && m_previousSurface)
        m_previous->makeCurrent(m_previousSurface);
}

QOpenGLFunctions_3_3_Core* GLContextGuard::functions() const
{
    return m_ok ? gl33Functions(m_context) : nullptr;
}

} // namespace OV2
