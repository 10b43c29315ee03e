#pragma once

// The canvas window's OpenGL context, made on a thread of its own while the
// GUI thread builds the main window. A software rasteriser (llvmpipe)
// spends tens of milliseconds making a context and, the first time one of
// its programs draws in a given state, compiling the program's variant for
// that state: the canvas's first show met them on the GUI thread. Here the
// context is made and, current on an offscreen surface, draws once what the
// window's first frames draw with objects of the context itself: the canvas
// painter's pass-through program drawing a picture as it is and blended
// under a scissor (the preview, the widgets over the canvas), into a frame
// buffer of the kept frame's kind and into the drawable, and the kept frame
// copied to the drawable; and programs whose inputs are laid out as those
// of the painter's (QPainter's) plain and gradient fills, as the driver
// sets triangles up for each such layout in each context. The painter's
// own programs are not drawn here: Qt keeps them for each thread, and the
// GUI thread's would be others. Then the thread lets the context go to the
// GUI thread with the program, and the window takes both at its first
// paint.

#include <QSize>
#include <QSurfaceFormat>

#include <condition_variable>
#include <memory>
#include <mutex>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLShaderProgram;
class QThread;

namespace OV2 {

class CanvasContextWarmUp
{
public:
    // What the thread made, taken once by the window: the context, current
    // nowhere and living on the GUI thread, and the pass-through program
    // linked in it. Both null when the thread could not make a context.
    struct Made
    {
        std::unique_ptr<QOpenGLContext> context;
        std::unique_ptr<QOpenGLShaderProgram> program;
        // Whether the thread drew every kind it draws.
        bool drawn = false;
        // Whether it was all made on a thread other than the GUI thread.
        bool madeOffGuiThread = false;
    };

    // Starts the thread, which makes a context of the format sharing with
    // share (may be null) and samples for the kept frame. GUI thread.
    CanvasContextWarmUp(const QSurfaceFormat& format, QOpenGLContext* share, int samples);
    // Waits for the thread; what it made and nobody took is freed here.
    ~CanvasContextWarmUp();
    CanvasContextWarmUp(const CanvasContextWarmUp&) = delete;
    CanvasContextWarmUp& operator=(const CanvasContextWarmUp&) = delete;

    // Waits for the thread and hands over what it made (once: later calls
    // return nothing). GUI thread.
    Made take();
    // Whether the thread has made what it makes (or given up).
    bool isFinished() const;
    // The context the ended thread made, while nobody has taken it.
    QOpenGLContext* madeContext() const;

private:
    void run();
    // What the thread made, handed to the GUI thread under the hand-over's
    // lock (a leaf: nothing else is taken inside it), so that every write
    // of the thread happens before the GUI thread reads it.
    void publish(Made made);

    QSurfaceFormat m_format;
    QOpenGLContext* m_share = nullptr;
    int m_samples = 0;
    QThread* m_guiThread = nullptr;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QThread> m_thread;
    mutable std::mutex m_handOver;
    std::condition_variable m_handed;
    Made m_made;
    bool m_ready = false;
    bool m_joined = false;
};

} // namespace OV2
