#pragma once

// The GUI thread's OpenGL drawing and the render thread's frames take turns
// where they share a software rasteriser (GLWorker::GuiDrawing), which
// serves every context in the order their work arrives. A window that would
// draw while a frame is being rendered draws once the frame is done
// instead, and the GUI thread answers its events meanwhile; the frame after
// waits for that drawing. Drawing events are the updates of top-level
// widgets composed with OpenGL (the main window with its canvas and QML
// views, the QML dialogs), a QML view's rendering timer and the exposures of
// OpenGL windows (an output's first one makes its context), which can wait,
// and the updates of QML windows, drawn at once. GUI thread.

class QEvent;
class QObject;

namespace OV2 {

enum class GuiDrawingTurn
{
    Deliver,        // not a drawing: delivered as it comes
    DeliverDrawing, // delivered now, inside a GLWorker::GuiDrawing scope
    Later,          // not delivered: it comes again once the frame is done
};

// The turn of an event about to be delivered to receiver. Later has the
// event come again (an update asked for anew, a QML view's repeating render
// timer) and the next frame wait for it.
GuiDrawingTurn guiDrawingTurn(QObject* receiver, QEvent* event);

} // namespace OV2
