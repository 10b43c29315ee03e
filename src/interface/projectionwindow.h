#pragma once

// The concrete projection window the manager makes for every screen output.
// On this platform it always presents through OpenGL (a QOpenGLWindow whose
// context moves to the "Graphics Thread"); there is no Direct3D backend to
// fall back from. It wires the backend to the window base and answers every
// window event through its handler: a close request closes the projection
// through the manager (which re-creates it hidden), a maximise turns it
// fullscreen, update requests are swallowed (only the render loop draws).
// Fullscreen is a frameless window covering its screen.

#include "src/interface/projectionbase.h"
#include "src/interface/projectionwindowbackend.h"
#include "src/interface/projectionwindowbase.h"

namespace OV2 {

class GLProjectionWindowBackend;

class ProjectionWindow : public ProjectionWindowBase
{
    Q_OBJECT

public:
    ProjectionWindow(ProjectionManager* manager, const ProjectionSetup& setup);
    ~ProjectionWindow() override;

    std::function<bool(QEvent*)> createEventHandler(ProjectionWindowBackend* backend) override;
    // None: a windowed projection goes to the centre of its screen.
    std::optional<QRect> windowedGeometry() const override { return std::nullopt; }
    void setWindowedGeometry(std::optional<QRect>) override {}
    void prepareFullscreen() override;
    bool needsFlipY() const override { return false; }

    bool isFullscreenPrepared() const { return m_fullscreenPrepared; }
    GLProjectionWindowBackend* glBackend() const;

private:
    bool handleEvent(ProjectionWindowBackend* backend, QEvent* event);
    void raiseLater(int ms);

    bool m_fullscreenPrepared = false;
};

} // namespace OV2
