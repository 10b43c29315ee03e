#pragma once

// The drawing of the main window's first picture, done once on a thread of
// its own before the window is built. A software rasteriser (llvmpipe)
// compiles a variant of a shader for each drawing state it meets, the first
// time it meets it, on the thread that draws; the first frames of the
// canvas and of the QML views meet a few dozen, at tens of milliseconds
// each. The driver keeps what it compiled in its shader cache, which every
// context of the process reads: the variants compiled here, while the GUI
// thread builds the window, are found there by the window's first frames.
//
// What is drawn is what those frames draw: the canvas's painter fills and
// gradients into a frame buffer of the canvas's kind, and the scene graph's
// plain, gradient, rounded and clipped rectangles and its text, through a
// render control whose items live on the GUI thread and whose scene graph
// syncs and renders on the warm-up's thread. Nothing drawn is shown. When
// the QML views draw with Qt Quick's software adaptation they compile no
// shader: the painter's kinds alone are drawn.

#include <QImage>
#include <QString>

#include <memory>

namespace OV2 {

class FirstPictureWarmUp
{
public:
    struct Result
    {
        // Both pictures drawn (the painter's alone when the QML views draw
        // in software), on the warm-up's own thread.
        bool drawn = false;
        // Why nothing was drawn (no OpenGL context), empty when drawn.
        QString failure;
        // The scene graph's picture and the painter's, as drawn.
        QImage quickPicture;
        QImage painterPicture;
        bool drawnOffGuiThread = false;
    };

    // Builds the scene's items and starts the thread; returns once the
    // scene graph has synced with the items (the only step the GUI thread
    // waits for). GUI thread.
    FirstPictureWarmUp();
    // Waits for the thread to end, then frees the scene.
    ~FirstPictureWarmUp();
    FirstPictureWarmUp(const FirstPictureWarmUp&) = delete;
    FirstPictureWarmUp& operator=(const FirstPictureWarmUp&) = delete;

    // Waits for the thread and returns what it did.
    const Result& finish();

    // Whether a start on this renderer is worth its thread: on a software
    // rasteriser, whose draw-time compiles are slow.
    static bool worthwhileFor(const QString& renderer);

private:
    struct Scene;
    // The scene graph's items, window and render control.
    static void buildQuickScene(Scene& s);
    std::unique_ptr<Scene> m_scene;
};

} // namespace OV2
