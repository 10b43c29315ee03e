/*
 * Turns the backend window's signals into fullscreen, focus and stacking changes, and leaves
 * whatever replaces a window to the manager. Such requests read the id, screen and geometry at
 * once, then reach the manager through a zero-delay timer, once control is back in the event loop.
 * Showing the window arms a flag that its first real exposure uses up to take the keyboard.
 */
#include "src/interface/projectionwindowbase.h"

#include "src/interface/projectionmanager.h"
#include "src/interface/projectionwindowbackend.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace OV2 {

bool ProjectionWindowBackend::isOwnerFullscreen() const
{
    // Defined here because the backend's header only forward-declares the owner's class. A backend
    // without an owner counts as windowed.
    return m_owner && m_owner->isFullscreen();
}

ProjectionWindowBase::ProjectionWindowBase(ProjectionManager* manager, const ProjectionSetup& setup)
    : QObject(nullptr), ProjectionBase<ProjectionWindowBackend>(setup), m_manager(manager), m_glManager(setup.glManager)
{
}

ProjectionWindowBase::~ProjectionWindowBase() = default;

void ProjectionWindowBase::attachBackendSignals(QObject* backend)
{
    // The backend arrives as a plain QObject, so the connections go by signature text: a signal
    // renamed or missing in a backend compiles and only fails to connect at run time.
    connect(backend, SIGNAL(resized()), this, SLOT(onResized()));
    connect(backend, SIGNAL(keyReleased(int)), this, SLOT(onKeyReleased(int)));
    connect(backend, SIGNAL(exposed()), this, SLOT(onBackendExposed()));
    connect(backend, SIGNAL(hidden()), this, SLOT(onHidden()));
}

QRect ProjectionWindowBase::centredHalfOf(const QRect& g)
{
    // A quarter of the screen is left on each side, in integer division: a 1920x1080 screen whose
    // left edge is at 1920 gives a 960x540 window at (2400, 270).
    return QRect(g.left() + g.width() / 4, g.top() + g.height() / 4, g.width() / 2, g.height() / 2);
}

void ProjectionWindowBase::onKeyReleased(int key)
{
    if (!windowBackend() || !m_manager)
        return;
    if (key == Qt::Key_Escape) {
        // Deferred: closing deletes this window.
        QPointer<ProjectionManager> manager(m_manager);
        QTimer::singleShot(0, m_manager, [manager] {
            if (manager)
                manager->closeAllProjectionWindows();
        });
        return;
    }
    if (key != Qt::Key_F11)
        return;
    const ProjectionID id = windowProjectionId();
    QScreen* screen = windowBackend()->screen();
    // The screen may be unplugged before the timer fires; the guard then hands the manager null
    // instead of a dangling pointer. The manager itself can be captured raw, because it is the
    // timer's context: Qt drops the call if it is destroyed first.
    QPointer<QScreen> screenGuard(screen);
    ProjectionManager* manager = m_manager;
    if (m_isFullscreen) {
        const std::optional<QRect> geometry = windowedGeometry();
        QTimer::singleShot(0, m_manager, [manager, id, screenGuard, geometry] {
            manager->toggleProjectionWindowed(id, screenGuard.data(), geometry);
        });
    } else {
        QTimer::singleShot(0, m_manager, [manager, id, screenGuard] {
            manager->toggleWindowProjectionFullscreen(id, screenGuard.data());
        });
    }
}

void ProjectionWindowBase::onWindowShown(QScreen* screen)
{
    // Only arms the activation; the request for the keyboard waits for onBackendExposed().
    m_activateOnExpose = m_showing == Showing::InFront;
    if (m_isFullscreen && m_manager && m_manager->hooks().fullscreenOutputShown)
        m_manager->hooks().fullscreenOutputShown(screen);
}

void ProjectionWindowBase::onResized()
{
    ProjectionWindowBackend* backend = windowBackend();
    if (!backend)
        return;
    // Held to the end of the function, so that the geometry is marked under the backend's lock.
    ThreadAwareLocker guard = backend->lock();
    markWindowGeometryDirty();
}

void ProjectionWindowBase::onBackendExposed()
{
    ProjectionWindowBackend* backend = windowBackend();
    // The flag stays set through a signal that comes while the window is not exposed, and waits
    // for the next one. The rendering mode and the exposed() signal below follow on every call,
    // activation or not.
    if (m_activateOnExpose && backend && backend->isExposed()) {
        m_activateOnExpose = false;
        activateWindow();
        // A fullscreen output has just taken the keyboard on top of its
        // screen, before or after it raised itself: the windows that stay
        // reachable over it come back above it now, the one in front with
        // the keyboard, as they do when it raises itself.
        tellFullscreenOnTop(backend->screen());
    }
    if (m_manager)
        m_manager->updateRenderingMode();
    emit exposed();
}

void ProjectionWindowBase::onHidden()
{
    if (m_manager)
        m_manager->updateRenderingMode();
}

void ProjectionWindowBase::enterFullscreen()
{
    ProjectionWindowBackend* backend = windowBackend();
    if (!backend)
        return;
    // Marking comes first: ProjectionWindow's prepareFullscreen() hides the window to change its
    // flags and geometry, which after showFullScreen() would take it off the screen again.
    markFullscreen();
    backend->showFullScreen();
}

void ProjectionWindowBase::markFullscreen()
{
    if (!windowBackend())
        return;
    m_isFullscreen = true;
    setPresentationStretched(true);
    prepareFullscreen();
}

void ProjectionWindowBase::showWindowed(std::optional<QRect> geometry, Showing showing)
{
    ProjectionWindowBackend* backend = windowBackend();
    if (!backend)
        return;
    // Set before show(), since the Show event's handler reads it through isShownAside() to decide
    // whether to raise the window.
    m_showing = showing;
    setPresentationStretched(false);
    setWindowedGeometry(geometry);
    if (geometry) {
        // With neither a geometry nor a screen, the window is shown where the backend already has
        // it.
        backend->setGeometry(*geometry);
    } else if (QScreen* screen = backend->screen()) {
        backend->setGeometry(centredHalfOf(screen->geometry()));
    }
    backend->show();
}

void ProjectionWindowBase::requestFullscreenToggle()
{
    ProjectionWindowBackend* backend = windowBackend();
    if (!backend || !m_manager)
        return;
    const ProjectionID id = windowProjectionId();
    QPointer<QScreen> screen(backend->screen());
    ProjectionManager* manager = m_manager;
    // Nothing captured refers to this window, so the call still works if the window is gone by
    // then.
    QTimer::singleShot(0, m_manager, [manager, id, screen] { manager->toggleWindowProjectionFullscreen(id, screen.data()); });
}

void ProjectionWindowBase::requestWindowed()
{
    ProjectionWindowBackend* backend = windowBackend();
    if (!backend || !m_manager)
        return;
    const ProjectionID id = windowProjectionId();
    QPointer<QScreen> screen(backend->screen());
    const std::optional<QRect> geometry = windowedGeometry();
    ProjectionManager* manager = m_manager;
    QTimer::singleShot(0, m_manager,
                       [manager, id, screen, geometry] { manager->toggleProjectionWindowed(id, screen.data(), geometry); });
}

void ProjectionWindowBase::setWindowScreen(QScreen* screen)
{
    if (ProjectionWindowBackend* backend = windowBackend())
        backend->setScreen(screen);
}

void ProjectionWindowBase::setWindowGeometry(QRect geometry)
{
    if (ProjectionWindowBackend* backend = windowBackend())
        backend->setGeometry(geometry);
}

void ProjectionWindowBase::setWindowFlag(Qt::WindowType flag, bool on)
{
    if (ProjectionWindowBackend* backend = windowBackend())
        backend->setFlag(flag, on);
}

void ProjectionWindowBase::hideWindow()
{
    if (ProjectionWindowBackend* backend = windowBackend())
        backend->hide();
}

QScreen* ProjectionWindowBase::windowScreen() const
{
    ProjectionWindowBackend* backend = windowBackend();
    return backend ? backend->screen() : nullptr;
}

void ProjectionWindowBase::raiseWindow()
{
    // A cast across the hierarchy: the backend interface is no QWindow, only a concrete backend
    // may be one as well. A missing backend or one of another kind gives null, and the hooks hear
    // nothing.
    auto* window = dynamic_cast<QWindow*>(windowBackend());
    if (!window)
        return;
    // Raised before the hooks run, so that what they put above this window is not covered by it
    // again.
    window->raise();
    tellFullscreenOnTop(window->screen());
    tellStacked();
}

void ProjectionWindowBase::tellFullscreenOnTop(QScreen* screen)
{
    if (m_isFullscreen && m_manager && m_manager->hooks().fullscreenOutputRaised)
        m_manager->hooks().fullscreenOutputRaised(screen);
}

void ProjectionWindowBase::tellStacked()
{
    if (m_manager && m_manager->hooks().outputStacked)
        m_manager->hooks().outputStacked();
}

void ProjectionWindowBase::activateWindow()
{
    // Only a request, which the window system may refuse.
    if (auto* window = dynamic_cast<QWindow*>(windowBackend()))
        window->requestActivate();
}

} // namespace OV2
