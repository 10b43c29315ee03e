#pragma once

// Every projection shown in a window: the projection over its window
// backend, and the QObject that reacts to the
// window's keys (Escape closes every output, F11 switches between
// fullscreen and windowed), size and visibility, and switches the
// presentation. A window never leaves fullscreen in place: the manager
// replaces it by a new window. A window just shown takes the keyboard at
// its first exposure, so that its keys work even where no window manager
// hands it the focus (a fullscreen output covering the only screen would
// otherwise leave the keyboard to the hidden main window), and raises
// itself a moment later; a window shown aside does neither. GUI thread.

#include "src/interface/projectionbase.h"
#include "src/interface/projectionid.h"
#include "src/interface/projectionwindowbackend.h"

#include <QObject>
#include <QRect>
#include <Qt>

#include <functional>
#include <optional>

class QEvent;
class QScreen;

namespace OV2 {

class GLManager;
class ProjectionManager;
class ProjectionWindowBackend;

class ProjectionWindowBase : public QObject, public ProjectionBase<ProjectionWindowBackend>
{
    Q_OBJECT

public:
    ProjectionWindowBase(ProjectionManager* manager, const ProjectionSetup& setup);
    ~ProjectionWindowBase() override;

    bool isFullscreen() const { return m_isFullscreen; }

    virtual std::function<bool(QEvent*)> createEventHandler(ProjectionWindowBackend* backend) = 0;
    virtual std::optional<QRect> windowedGeometry() const = 0;
    virtual void setWindowedGeometry(std::optional<QRect> geometry) = 0;
    virtual void prepareFullscreen() = 0;

    void enterFullscreen();
    // Fullscreen as the window system put it, without showing again.
    void markFullscreen();
    // How a window comes on screen: in front, with the keyboard, or aside,
    // where it was mapped, leaving the keyboard and the windows above it
    // where they are (an output the program opens by itself over the main
    // window).
    enum class Showing { InFront, Aside };
    // Without a geometry: a centred window of half its screen.
    void showWindowed(std::optional<QRect> geometry = std::nullopt, Showing showing = Showing::InFront);
    bool isShownAside() const { return m_showing == Showing::Aside; }
    // Deferred requests to the manager (they re-create the window).
    void requestFullscreenToggle();
    void requestWindowed();

    void setWindowScreen(QScreen* screen);
    void setWindowGeometry(QRect geometry);
    void setWindowFlag(Qt::WindowType flag, bool on);
    void hideWindow();
    QScreen* windowScreen() const;
    // Raises the window and tells the manager's hooks (a fullscreen one, with
    // its screen).
    void raiseWindow();
    // Tells the manager's hooks that the window now stands on top.
    void tellStacked();
    // Tells the manager's hooks that a fullscreen window stands on top of
    // that screen (nothing for a window that is not fullscreen).
    void tellFullscreenOnTop(QScreen* screen);
    // Asks the window system for the keyboard focus.
    void activateWindow();

    // The backend's window was shown (GUI thread): a fullscreen output on
    // the main window's screen has the main window minimised.
    void onWindowShown(QScreen* screen);

    // The half-screen rectangle a window without a geometry takes.
    static QRect centredHalfOf(const QRect& screenGeometry);

signals:
    void exposed();
    void fullscreenToggled();

protected:
    ProjectionWindowBackend* windowBackend() const { return backend(); }
    ProjectionID windowProjectionId() const { return projectionId(); }
    void setPresentationStretched(bool stretched) { setStretchToFill(stretched); }
    void markWindowGeometryDirty() { markGeometryDirty(); }
    // Connects the backend's signals to the slots below.
    void attachBackendSignals(QObject* backend);

    ProjectionManager* m_manager = nullptr;
    GLManager* m_glManager = nullptr;
    bool m_isFullscreen = false;
    // Set when the window is shown, cleared when its first exposure gives
    // it the keyboard: later exposures (a dialog closed over it) leave the
    // focus where the operator put it.
    bool m_activateOnExpose = false;
    Showing m_showing = Showing::InFront;

private slots:
    void onKeyReleased(int key);
    void onResized();
    void onBackendExposed();
    void onHidden();
};

} // namespace OV2
