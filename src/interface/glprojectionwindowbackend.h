#pragma once

// The OpenGL presentation of a projection window: a QOpenGLWindow whose
// context, created by Qt at the first exposure, is handed to the "Graphics
// Thread", where the projection draws into the window's default framebuffer
// and swaps. The window never paints on Qt's request. While hidden, and
// before the window goes, the context comes back to the GUI thread; it
// moves again at the next exposure, always from the GUI thread and only
// when it is there.

#include "src/interface/projectionwindowbackend.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLWindow>

namespace OV2 {

class GLManager;

class GLProjectionWindowBackend : public QOpenGLWindow, public ProjectionWindowBackend, protected QOpenGLFunctions_3_3_Core
{
    Q_OBJECT

public:
    GLProjectionWindowBackend(ProjectionWindowBase* owner, GLManager* glManager);
    ~GLProjectionWindowBackend() override;

    void prepareDestruction() override;
    void destroyWindow() override;
    bool beginFrame() override;
    void endFrame() override;
    bool isInitialized() override { return m_context != nullptr; }
    void contextAndSurface(QOpenGLContext*& context, QSurface*& surface) override;
    void freeGL() override {}
    int width() const override { return QOpenGLWindow::width(); }
    int height() const override { return QOpenGLWindow::height(); }
    float devicePixelRatio() const override { return float(QOpenGLWindow::devicePixelRatio()); }
    GLuint framebufferObject() override { return defaultFramebufferObject(); }
    bool isVisible() const override { return QOpenGLWindow::isVisible(); }

    void showFullScreen() override { show(); }
    int x() const override { return QOpenGLWindow::x(); }
    int y() const override { return QOpenGLWindow::y(); }
    QRect geometry() const override { return QOpenGLWindow::geometry(); }
    Qt::WindowStates windowState() const override { return QOpenGLWindow::windowStates(); }
    QScreen* screen() const override { return QOpenGLWindow::screen(); }
    bool isExposed() const override { return QOpenGLWindow::isExposed(); }
    void show() override { QOpenGLWindow::show(); }
    void hide() override { QOpenGLWindow::hide(); }
    bool windowEvent(QEvent* event) override { return QPaintDeviceWindow::event(event); }
    void setGeometry(QRect geometry) override { QOpenGLWindow::setGeometry(geometry); }
    void setScreen(QScreen* screen) override { QOpenGLWindow::setScreen(screen); }
    void setFlag(Qt::WindowType flag, bool on) override { QOpenGLWindow::setFlag(flag, on); }

    // The context Qt made for this window (null before the first exposure).
    QOpenGLContext* windowContext() const { return m_context; }

signals:
    void resized();
    void exposed();
    void hidden();
    // Never emitted by this backend; kept so every window backend offers it.
    void invalidated();
    void keyReleased(int key);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override {}
    void exposeEvent(QExposeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void handContextToGuiThread();
    void moveContextToGraphicsThread();

    GLManager* m_glManager = nullptr;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    bool m_windowDestroyed = false;
    QOpenGLContext* m_previousContext = nullptr;
    QSurface* m_previousSurface = nullptr;
    // Whether beginFrame switched to this context: only then does endFrame
    // switch away from it.
    bool m_madeCurrent = false;
};

} // namespace OV2
