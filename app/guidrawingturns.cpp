#include "app/guidrawingturns.h"

#include "src/core/glworker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QExposeEvent>
#include <QOpenGLWidget>
#include <QPointer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace OV2 {

namespace {

// How often a waiting window looks whether the frame is done.
constexpr int RetryMs = 8;
// Drawing behind a frame ends no sooner than drawing after it, and holds the
// GUI thread meanwhile: a window waits for the frame however long it takes,
// up to this, past which a frame that never ends no longer keeps the
// windows from drawing.
constexpr qint64 LongestWaitMs = 2000;

enum class Drawing { None, Now, CanWait };

bool isOpenGLWindow(QWindow* window)
{
    return window && window->surfaceType() == QSurface::OpenGLSurface;
}

// A QML view drawn with OpenGL; one drawn by Qt Quick's software renderer
// paints into its window's picture as any widget does.
bool isGLQuickView(const QObject* object)
{
    const auto* view = qobject_cast<const QQuickWidget*>(object);
    if (!view)
        return false;
    const QSGRendererInterface* renderer = view->quickWindow()->rendererInterface();
    return !renderer || renderer->graphicsApi() != QSGRendererInterface::Software;
}

// Qt composes a top-level widget with OpenGL once it holds a GL view (an
// OpenGL widget or a QML view drawn with OpenGL); it draws the others without
// the rasteriser (every widget window is made able to hold one, whether it
// does or not).
bool holdsGLView(const QObject* parent)
{
    for (const QObject* child : parent->children()) {
        // A window of its own (a dialog) is composed apart.
        if (!child->isWidgetType() || static_cast<const QWidget*>(child)->isWindow())
            continue;
        if (qobject_cast<const QOpenGLWidget*>(child) || isGLQuickView(child) || holdsGLView(child))
            return true;
    }
    return false;
}

Drawing drawingOf(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::UpdateRequest:
        if (receiver->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(receiver);
            return widget->isWindow() && holdsGLView(widget) ? Drawing::CanWait : Drawing::None;
        }
        return isOpenGLWindow(qobject_cast<QWindow*>(receiver)) ? Drawing::Now : Drawing::None;
    case QEvent::Timer:
        // A QML view's timers: its repeating render timer comes again.
        return isGLQuickView(receiver) ? Drawing::CanWait : Drawing::None;
    case QEvent::Expose: {
        // A GL window's exposure draws it (its first one makes its context);
        // one that hides it is delivered as it comes.
        auto* window = qobject_cast<QWindow*>(receiver);
        if (!isOpenGLWindow(window))
            return Drawing::None;
        return window->isExposed() ? Drawing::CanWait : Drawing::Now;
    }
    default:
        return Drawing::None;
    }
}

// Since when the GUI's drawing has waited for frames; invalid while none waits.
QElapsedTimer& waitingSince()
{
    static QElapsedTimer since;
    return since;
}

bool waitsForFrame()
{
    if (!GLWorker::isFrameRendering())
        return false;
    QElapsedTimer& since = waitingSince();
    if (!since.isValid())
        since.start();
    return since.elapsed() < LongestWaitMs;
}

} // namespace

GuiDrawingTurn guiDrawingTurn(QObject* receiver, QEvent* event)
{
    const Drawing drawing = drawingOf(receiver, event);
    if (drawing == Drawing::None)
        return GuiDrawingTurn::Deliver;
    if (drawing == Drawing::CanWait && waitsForFrame()) {
        GLWorker::expectGuiDrawing();
        if (event->type() == QEvent::UpdateRequest) {
            // The widget's pending update stays marked sent: this request
            // is the one that draws it, later.
            QTimer::singleShot(RetryMs, receiver, [target = QPointer<QObject>(receiver)] {
                if (target)
                    QCoreApplication::postEvent(target, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
            });
        } else if (event->type() == QEvent::Expose) {
            QTimer::singleShot(RetryMs, receiver, [window = QPointer<QWindow>(static_cast<QWindow*>(receiver))] {
                if (!window || !window->isExposed())
                    return;
                QExposeEvent again(QRect(QPoint(0, 0), window->size()));
                QCoreApplication::sendEvent(window, &again);
            });
        }
        return GuiDrawingTurn::Later;
    }
    waitingSince().invalidate();
    return GuiDrawingTurn::DeliverDrawing;
}

} // namespace OV2
