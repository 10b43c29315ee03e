#include "src/interface/projectionwindow.h"

#include "src/interface/d3d11projectionwindowbackend.h"
#include "src/interface/glprojectionwindowbackend.h"
#include "src/interface/projectionmanager.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace OV2 {

ProjectionWindow::ProjectionWindow(ProjectionManager* manager, const ProjectionSetup& setup)
    : ProjectionWindowBase(manager, setup)
{
    // Direct3D presentation would be chosen here where it exists; this
    // system presents every window through OpenGL, and says so.
    if (!D3D11ProjectionSupport::isAvailable())
        qInfo().noquote() << D3D11ProjectionSupport::unavailableReason();
    auto backend = std::make_unique<GLProjectionWindowBackend>(this, setup.glManager);
    attachBackendSignals(backend.get());
    backend->setEventHook(createEventHandler(backend.get()));
    setBackend(std::move(backend));
}

ProjectionWindow::~ProjectionWindow()
{
    destroyProjection();
}

GLProjectionWindowBackend* ProjectionWindow::glBackend() const
{
    return static_cast<GLProjectionWindowBackend*>(backend());
}

std::function<bool(QEvent*)> ProjectionWindow::createEventHandler(ProjectionWindowBackend* backend)
{
    return [this, backend](QEvent* event) { return handleEvent(backend, event); };
}

void ProjectionWindow::raiseLater(int ms)
{
    QTimer::singleShot(ms, this, [this] { raiseWindow(); });
}

bool ProjectionWindow::handleEvent(ProjectionWindowBackend* backend, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show: {
        if (!isShownAside())
            raiseLater(200);
        const bool handled = backend->windowEvent(event);
        // The window is mapped once this event has been handled.
        QTimer::singleShot(0, this, [this] { tellStacked(); });
        return handled;
    }
    case QEvent::WindowStateChange: {
        const Qt::WindowStates state = backend->windowState();
        if (state == Qt::WindowMaximized) {
            if (!isFullscreen()) {
                requestFullscreenToggle();
                return false;
            }
            raiseLater(1000);
            return backend->windowEvent(event);
        }
        if (state == Qt::WindowFullScreen) {
            if (!m_fullscreenPrepared)
                markFullscreen();
            else
                requestFullscreenToggle();
            return false;
        }
        return false;
    }
    case QEvent::UpdateRequest:
        // Only the render loop draws this window.
        return false;
    case QEvent::Close: {
        if (m_manager) {
            QPointer<ProjectionManager> manager(m_manager);
            const ProjectionID id = projectionId();
            QTimer::singleShot(0, m_manager, [manager, id] {
                if (manager)
                    manager->closeProjection(id);
            });
        }
        return true;
    }
    default:
        return backend->windowEvent(event);
    }
}

void ProjectionWindow::prepareFullscreen()
{
    m_fullscreenPrepared = true;
    ProjectionWindowBackend* b = backend();
    if (!b)
        return;
    // A frameless window over its whole screen: no window manager has to
    // agree, and the context is kept (a real fullscreen state change could
    // make some drivers recreate the surface).
    b->hide();
    b->setFlag(Qt::Window, true);
    b->setFlag(Qt::FramelessWindowHint, true);
    if (QScreen* screen = b->screen())
        b->setGeometry(screen->geometry());
}

} // namespace OV2
