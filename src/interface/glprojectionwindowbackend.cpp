#include "src/interface/glprojectionwindowbackend.h"

#include "src/core/base/glutils.h"
#include "src/core/glmanager.h"
#include "src/interface/projectionwindowbase.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

namespace OV2 {

GLProjectionWindowBackend::GLProjectionWindowBackend(ProjectionWindowBase* owner, GLManager* glManager)
    : QOpenGLWindow(applicationShareContext(), QOpenGLWindow::NoPartialUpdate, nullptr), ProjectionWindowBackend(owner),
      m_glManager(glManager)
{
    // The window's context, made at its first show, shares with the render
    // context, whose textures it draws.
    // The window shows the blitted picture only: its surface needs no depth
    // or stencil buffer, which a software driver holds at the window's size.
    QSurfaceFormat format = defaultSurfaceFormat();
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setSamples(1);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setSwapInterval(1);
    setFormat(format);
    setCursor(Qt::BlankCursor);
    m_surface = this;
}

GLProjectionWindowBackend::~GLProjectionWindowBackend()
{
    destroyWindow();
}

void GLProjectionWindowBackend::initializeGL()
{
    ThreadAwareLocker guard = lock();
    m_context = QOpenGLContext::currentContext();
    m_surface = this;
    initializeOpenGLFunctions();
    // The first expose presents the back buffer before any frame is drawn,
    // and a new buffer holds whatever memory the driver gave it (with a
    // software driver, often the picture of an output closed before): an
    // output starts black. Finished here, while the context is still ours.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    moveContextToGraphicsThread();
}

void GLProjectionWindowBackend::moveContextToGraphicsThread()
{
    // Only from the thread the context lives on (this one): Qt refuses a
    // move started elsewhere, and a context already there stays.
    if (!m_context || !m_glManager || m_context->thread() != QThread::currentThread())
        return;
    if (QOpenGLContext::currentContext() == m_context)
        QOpenGLWindow::doneCurrent();
    m_glManager->moveToGraphicsThread(m_context);
}

void GLProjectionWindowBackend::handContextToGuiThread()
{
    if (!m_context || !m_glManager)
        return;
    QThread* here = thread();
    if (m_context->thread() == here)
        return;
    QOpenGLContext* context = m_context;
    m_glManager->post([context, here] {
        // The driver finishes with the window's buffers before the context
        // leaves this thread.
        if (QOpenGLContext::currentContext() == context) {
            context->functions()->glFinish();
            context->doneCurrent();
        }
        if (context->thread() == QThread::currentThread())
            context->moveToThread(here);
    }, true);
}

void GLProjectionWindowBackend::resizeGL(int, int)
{
    emit resized();
}

void GLProjectionWindowBackend::exposeEvent(QExposeEvent* event)
{
    {
        ThreadAwareLocker guard = lock();
        if (m_context)
            moveContextToGraphicsThread();
        else
            QPaintDeviceWindow::exposeEvent(event);
    }
    emit exposed();
}

void GLProjectionWindowBackend::hideEvent(QHideEvent* event)
{
    if (m_context) {
        handContextToGuiThread();
        event->accept();
    } else {
        QWindow::hideEvent(event);
    }
    emit hidden();
}

void GLProjectionWindowBackend::showEvent(QShowEvent* event)
{
    if (m_owner)
        m_owner->onWindowShown(QOpenGLWindow::screen());
    QWindow::showEvent(event);
}

void GLProjectionWindowBackend::keyReleaseEvent(QKeyEvent* event)
{
    emit keyReleased(event->key());
}

bool GLProjectionWindowBackend::event(QEvent* event)
{
    return runEventHook(event);
}

void GLProjectionWindowBackend::prepareDestruction()
{
    handContextToGuiThread();
    if (m_context) {
        emit m_context->aboutToBeDestroyed();
        // Events already queued for the window's objects on the render
        // thread are delivered there now, while they still exist, instead
        // of reaching them once the window is gone; the GUI thread waits
        // for that, not for a fixed pause.
        if (m_glManager)
            m_glManager->post([] { QCoreApplication::sendPostedEvents(); }, true);
    }
}

void GLProjectionWindowBackend::destroyWindow()
{
    if (m_windowDestroyed)
        return;
    m_windowDestroyed = true;
    // The context must be on this thread before the window destroys it.
    handContextToGuiThread();
    // Once its platform window is gone, QOpenGLWindow makes the context
    // current one last time (as the window itself goes) on a stand-in
    // surface made on the window's screen. The context was made for the
    // primary screen; on an X server of several screens a stand-in on
    // another one is a surface that context cannot use, and the driver
    // crashes there. The window returns to its context's screen first (Qt
    // makes its platform window again there, hidden, which goes next).
    if (m_context && m_context->screen() && m_context->screen() != QOpenGLWindow::screen())
        QOpenGLWindow::setScreen(m_context->screen());
    QWindow::destroy();
}

void GLProjectionWindowBackend::contextAndSurface(QOpenGLContext*& context, QSurface*& surface)
{
    if (!m_context || !m_surface)
        return;
    QThread* owner = m_context->thread();
    // Usable where its frames run, or by the thread that holds it now.
    if ((m_glManager && owner == m_glManager->renderThread()) || owner == QThread::currentThread()) {
        context = m_context;
        surface = m_surface;
    }
}

bool GLProjectionWindowBackend::beginFrame()
{
    if (!m_context || (m_glManager && m_context->thread() != m_glManager->renderThread()))
        return false;
    m_previousContext = nullptr;
    m_previousSurface = nullptr;
    m_madeCurrent = false;
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
        // The caller made it current and puts its own context back after
        // the frame: releasing it here would cost every output one more
        // context switch a frame.
        if (current == m_context)
            return true;
        m_previousContext = current;
        m_previousSurface = current->surface();
    }
    m_madeCurrent = m_context->makeCurrent(m_surface);
    return m_madeCurrent;
}

void GLProjectionWindowBackend::endFrame()
{
    m_context->swapBuffers(m_surface);
    if (!m_madeCurrent)
        return;
    m_madeCurrent = false;
    if (m_previousContext && m_previousContext != m_context && m_previousSurface) {
        m_previousContext->makeCurrent(m_previousSurface);
        m_previousContext = nullptr;
        m_previousSurface = nullptr;
    } else {
        m_context->doneCurrent();
    }
}

} // namespace OV2
