// The canvas's own window: it draws the canvas's frames and the widgets laid
// over the canvas, and passes the input it takes on to them.

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/windowkeyboard.h"

#include "app/Canevas/canvascontextwarmup.h"
#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/partialpresent.h"
#include "src/core/heaprelease.h"
#include "src/core/base/glutils.h"

#include <QApplication>
#include <QBackingStore>
#include <QBasicTimer>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDebug>
#include <QDragEnterEvent>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLPaintDevice>
#include <QOpenGLShaderProgram>
#include <QPlatformSurfaceEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

// The window the canvas draws on. It holds its own context and, as the
// frame kept between paints, a frame buffer of its size with a depth and
// stencil buffer of its own: a paint draws into that frame, which is then
// copied to the drawable, the widgets over the canvas drawn over it, and
// shown. Its context is the one the warm-up made on its thread when there
// is one, else it is made here at the first paint.
//
// The depth-stencil buffer serves the painter alone (its fills of curved or
// crossing paths and its clips), which prepares what it uses of it at each
// paint; the frame's native drawing tests neither. Nothing reads it between
// paints, so it goes once the canvas has painted nothing for
// depthStencilRestMs, and the next painter to draw on the frame makes it
// again.
class CanvasSurfaceWindow : public QWindow
{
public:
    static constexpr int depthStencilRestMs = 2000;

    CanvasSurfaceWindow(OV_CanvasDrawWidget* canvas, std::unique_ptr<OV2::CanvasContextWarmUp> warmUp)
        : m_canvas(canvas), m_warmUp(std::move(warmUp))
    {
        setSurfaceType(QSurface::OpenGLSurface);
    }
    ~CanvasSurfaceWindow() override { releaseContext(); }

    QOpenGLContext* context() const { return m_context.get(); }
    bool isValid() const { return m_context && m_context->isValid(); }
    // The kept frame, once a paint made it; else the drawable's.
    GLuint defaultFramebufferObject() const
    {
        return m_frame ? m_frame->handle() : m_context ? m_context->defaultFramebufferObject() : 0;
    }
    // The context current on this window, with the kept frame bound.
    void makeCurrent()
    {
        if (!isValid() || !handle() || !m_context->makeCurrent(this))
            return;
        bindFrame();
    }
    void doneCurrent()
    {
        if (m_context)
            m_context->doneCurrent();
    }
    void bindFrame()
    {
        if (m_frame)
            m_frame->bind();
        else if (m_context)
            m_context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, m_context->defaultFramebufferObject());
    }
    // The kept frame bound for the painter, with its depth-stencil buffer
    // made again if it went at a rest.
    void bindFrameForPainter()
    {
        if (m_frame && m_frame->attachment() != QOpenGLFramebufferObject::CombinedDepthStencil) {
            m_frame->setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
            m_canvas->updateViewAccount();
        }
        m_depthStencilRest.start(depthStencilRestMs, this);
        bindFrame();
    }
    bool keptFrameHoldsDepthStencil() const
    {
        return m_frame && m_frame->attachment() != QOpenGLFramebufferObject::NoAttachment;
    }
    // The kept frame is made and let its depth-stencil buffer go at a rest.
    bool keptFrameRests() const { return m_frame && !keptFrameHoldsDepthStencil(); }
    // The window's own paint, whole, at its next update request.
    void update()
    {
        m_dirty = true;
        if (isExposed())
            requestUpdate();
    }
    // What the canvas's painter draws on: the kept frame, at the window's
    // size in device pixels.
    QPaintDevice* paintDevice() const { return m_device.get(); }
    // Whether the context and the program came from the warm-up's thread.
    bool contextWarmedUp() const { return m_contextWarmedUp; }
    bool contextMade() const { return m_context != nullptr; }
    OV2::CanvasContextWarmUp* warmUp() const { return m_warmUp.get(); }
    // The canvas goes: what it made in the context goes first, while the
    // window's surface is there to make it current on; the window then
    // frees its own and no longer calls the canvas.
    void releaseForCanvas()
    {
        releaseContext();
        m_canvas = nullptr;
    }

protected:
    bool event(QEvent* e) override
    {
        if (!m_canvas)
            return QWindow::event(e);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::ToolTip:
            if (m_forwarding)
                return false;
            wakeToolTip(e);
            m_forwarding = true;
            m_canvas->routePointerEvent(e);
            m_forwarding = false;
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // The window takes no keyboard, but the window system may still
            // send it the keys (nothing gave the main window the focus, and
            // the keys follow the pointer): they go to the widget holding
            // the keyboard in the canvas's window, or to the canvas.
            if (m_forwarding)
                return false;
            QWidget* focused = QApplication::focusWidget();
            if (!focused || focused->window() != m_canvas->window())
                focused = m_canvas;
            m_forwarding = true;
            QCoreApplication::sendEvent(focused, e);
            m_forwarding = false;
            return true;
        }
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::Enter:
        case QEvent::Leave: {
            if (m_forwarding)
                return false;
            if (e->type() == QEvent::Leave) {
                m_toolTipWakeUp.stop();
                m_canvas->setPointerOver(nullptr, QCursor::pos());
            }
            m_forwarding = true;
            QCoreApplication::sendEvent(m_canvas, e);
            m_forwarding = false;
            return true;
        }
        case QEvent::UpdateRequest: {
            const bool posted = std::exchange(m_canvas->m_paintPosted, false);
            // A window off the screen (the canvas hidden with its window,
            // as at a close) is not painted: the paint stays asked, and the
            // show that brings the canvas back draws it.
            if (!isExposed() || !m_canvas->isVisible())
                return true;
            // The canvas's asked paint is drawn into the kept frame and only
            // what it drew is presented; the window's own paints (its first
            // at a size, its grabs) present all of it.
            if (m_canvas->paintAndPresent())
                return true;
            // The canvas's own request, whose paint already ran into the
            // kept frame (a grab's or a repaint's came first): nothing is
            // left to draw, and the window's whole paint would show the same.
            if (posted && !m_canvas->m_paintWanted && m_canvas->m_frameKept)
                return true;
            if (m_dirty)
                paintWhole();
            return true;
        }
        case QEvent::PlatformSurface:
            // The window's surface goes (the window is destroyed, as its
            // container does before deleting it): what the context holds is
            // freed with the context current on that surface, still there.
            if (static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                releaseContext();
            return QWindow::event(e);
        default:
            return QWindow::event(e);
        }
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWindow::resizeEvent(e);
        if (!m_canvas)
            return;
        m_canvas->m_fullRepaint = true;
        m_canvas->m_frameKept = false;
        m_canvas->m_overlayWhole = true;
        m_canvas->m_backBufferKept = false;
        m_canvas->scheduleOverlayCheck();
    }
    // The window system shows the window again: the kept frame is what it
    // showed, put back as it is rather than painted again, unless a paint
    // was asked while the window was off the screen.
    void exposeEvent(QExposeEvent*) override
    {
        if (!m_canvas || !isExposed())
            return;
        if (m_canvas->m_frameKept && !m_canvas->m_paintWanted && context()) {
            m_canvas->presentKeptFrame();
            return;
        }
        m_dirty = true;
        paintWhole();
    }
    // The tip of the widget the pointer rests on, as Qt asks it for a
    // widget of its own: once the pointer has stayed still a while with no
    // button held, at once when a tip is up already, and only while the
    // canvas's window is active unless it always shows tips.
    void timerEvent(QTimerEvent* e) override
    {
        if (e->timerId() == m_depthStencilRest.timerId()) {
            m_depthStencilRest.stop();
            releaseDepthStencil();
            return;
        }
        if (e->timerId() != m_toolTipWakeUp.timerId() || !m_canvas) {
            QWindow::timerEvent(e);
            return;
        }
        m_toolTipWakeUp.stop();
        const QWidget* top = m_canvas->window();
        if (!top->isActiveWindow() && !top->testAttribute(Qt::WA_AlwaysShowToolTips))
            return;
        QHelpEvent tip(QEvent::ToolTip, m_toolTipPos, mapToGlobal(m_toolTipPos));
        m_forwarding = true;
        m_canvas->routePointerEvent(&tip);
        m_forwarding = false;
    }

private:
    // The kept frame's painter target: binding it binds the kept frame, as
    // the painter does again after native drawing.
    class FramePaintDevice : public QOpenGLPaintDevice
    {
    public:
        explicit FramePaintDevice(CanvasSurfaceWindow* window) : m_window(window) {}
        void ensureActiveTarget() override { m_window->bindFrameForPainter(); }

    private:
        CanvasSurfaceWindow* m_window;
    };

    // The context: the warm-up's, moved to this thread, else one made now
    // as the warm-up would (the window's format, shared with every context
    // of the application). Current on the window when it returns true.
    bool ensureContext()
    {
        if (m_context)
            return m_context->makeCurrent(this);
        if (!handle())
            return false;
        std::unique_ptr<QOpenGLShaderProgram> program;
        if (m_warmUp) {
            OV2::CanvasContextWarmUp::Made made = m_warmUp->take();
            m_warmUp.reset();
            if (made.context && made.context->isValid()) {
                m_context = std::move(made.context);
                program = std::move(made.program);
                m_contextWarmedUp = true;
            }
        }
        if (!m_context) {
            m_context = std::make_unique<QOpenGLContext>();
            m_context->setShareContext(OV2::applicationShareContext());
            m_context->setFormat(requestedFormat());
            if (!m_context->create())
                qWarning() << "The canvas's OpenGL context could not be made";
        }
        if (!m_context->makeCurrent(this)) {
            qWarning() << "The canvas's OpenGL context could not be made current";
            return false;
        }
        m_device = std::make_unique<FramePaintDevice>(this);
        m_canvas->m_surfacePaint = true;
        m_canvas->initializeSurfaceGL(std::move(program));
        m_canvas->m_surfacePaint = false;
        return true;
    }

    // The window's whole paint: the kept frame (made again at a new size)
    // painted by the canvas, copied to the drawable with the widgets over
    // the canvas drawn over it, and shown.
    void paintWhole()
    {
        if (!m_canvas || !ensureContext())
            return;
        m_dirty = false;
        auto* f = m_context->versionFunctions<QOpenGLFunctions_3_3_Core>();
        if (!f || !f->initializeOpenGLFunctions())
            return;
        const qreal dpr = devicePixelRatio();
        const QSize pixels = size() * dpr;
        if (pixels.isEmpty())
            return;
        if (!m_frame || m_frame->size() != pixels) {
            QOpenGLFramebufferObjectFormat format;
            format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
            format.setSamples(std::max(0, requestedFormat().samples()));
            m_frame.reset();
            m_frame = std::make_unique<QOpenGLFramebufferObject>(pixels, format);
            m_depthStencilRest.start(depthStencilRestMs, this);
        }
        m_device->setSize(pixels);
        m_device->setDevicePixelRatio(dpr);
        f->glViewport(0, 0, pixels.width(), pixels.height());
        m_frame->bind();
        // The window swaps its buffers after this paint: what its back
        // buffer holds next is undefined.
        m_canvas->m_backBufferKept = false;
        ++m_canvas->m_windowPaints;
        m_canvas->m_surfacePaint = true;
        m_canvas->paintGL();
        m_canvas->m_surfacePaint = false;
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frame->handle());
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_context->defaultFramebufferObject());
        f->glBlitFramebuffer(0, 0, pixels.width(), pixels.height(), 0, 0, pixels.width(), pixels.height(),
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
        f->glBindFramebuffer(GL_FRAMEBUFFER, m_context->defaultFramebufferObject());
        m_canvas->paintOverlay(QRect());
        m_context->swapBuffers(this);
    }

    // Frees the canvas's objects of the context and the window's own with
    // the context current on the window's surface, then the context. A
    // window whose surface is already gone has nothing current to free them
    // on: the context goes with them (the driver frees what it holds).
    void releaseContext()
    {
        m_warmUp.reset();
        if (!m_context)
            return;
        const bool current = handle() && m_context->makeCurrent(this);
        if (current && m_canvas)
            m_canvas->releaseSurfaceGL();
        m_device.reset();
        m_frame.reset();
        if (current)
            m_context->doneCurrent();
        m_context.reset();
        m_contextWarmedUp = false;
    }

    // The canvas rests: the kept frame keeps its colour alone. The context
    // current before comes back, so that a view drawing on the same thread
    // finds its own.
    void releaseDepthStencil()
    {
        if (!m_canvas || !keptFrameHoldsDepthStencil() || !handle() || !m_context)
            return;
        QOpenGLContext* previous = QOpenGLContext::currentContext();
        QSurface* previousSurface = previous ? previous->surface() : nullptr;
        if (!m_context->makeCurrent(this))
            return;
        m_frame->setAttachment(QOpenGLFramebufferObject::NoAttachment);
        m_context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, m_context->defaultFramebufferObject());
        // The rasteriser's records of the last paints hold the buffer until
        // the context records others; then its pages go back.
        if (auto* f = m_context->versionFunctions<QOpenGLFunctions_3_3_Core>(); f && f->initializeOpenGLFunctions())
            OV2::releaseRecordedFrames(f);
        OV2::releaseFreePages();
        if (previous && previous != m_context.get() && previousSurface)
            previous->makeCurrent(previousSurface);
        else if (!previous)
            m_context->doneCurrent();
        m_canvas->updateViewAccount();
    }

    void wakeToolTip(QEvent* e)
    {
        if (e->type() == QEvent::ToolTip)
            return;
        m_toolTipWakeUp.stop();
        if (e->type() != QEvent::MouseMove || static_cast<QMouseEvent*>(e)->buttons() != Qt::NoButton)
            return;
        m_toolTipPos = static_cast<QMouseEvent*>(e)->pos();
        const int delay =
            QToolTip::isVisible() ? 20 : m_canvas->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, m_canvas);
        m_toolTipWakeUp.start(delay, this);
    }

    OV_CanvasDrawWidget* m_canvas;
    std::unique_ptr<OV2::CanvasContextWarmUp> m_warmUp;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_frame;
    std::unique_ptr<FramePaintDevice> m_device;
    bool m_contextWarmedUp = false;
    // The window's own whole paint is asked.
    bool m_dirty = false;
    bool m_forwarding = false;
    QBasicTimer m_toolTipWakeUp;
    QBasicTimer m_depthStencilRest;
    QPoint m_toolTipPos;
};

// Drag events reach the window's container first, which would pass them on
// to the surface window and from there back to the canvas. The canvas takes
// them here instead, as new events at the same place in its own coordinates
// handed straight to its handlers (sent to the canvas, a drag event would go
// to the child under the point, the container, again), and the action it
// accepts is the one the drag sees.
class CanvasSurfaceDragFilter : public QObject
{
public:
    explicit CanvasSurfaceDragFilter(OV_CanvasDrawWidget* canvas) : QObject(canvas), m_canvas(canvas) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* container = qobject_cast<QWidget*>(watched);
        if (!container)
            return false;
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(e);
            const QPoint at = container->mapTo(m_canvas, drag->pos());
            if (e->type() == QEvent::DragEnter) {
                QDragEnterEvent own(at, drag->possibleActions(), drag->mimeData(), drag->mouseButtons(),
                                    drag->keyboardModifiers());
                m_canvas->dragEnterEvent(&own);
                copyAnswer(own, *drag);
            } else {
                QDragMoveEvent own(at, drag->possibleActions(), drag->mimeData(), drag->mouseButtons(),
                                   drag->keyboardModifiers());
                m_canvas->dragMoveEvent(&own);
                copyAnswer(own, *drag);
            }
            return true;
        }
        case QEvent::DragLeave: {
            QDragLeaveEvent own;
            m_canvas->dragLeaveEvent(&own);
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            QDropEvent own(container->mapTo(m_canvas, drop->pos()), drop->possibleActions(), drop->mimeData(),
                           drop->mouseButtons(), drop->keyboardModifiers());
            m_canvas->dropEvent(&own);
            if (own.isAccepted()) {
                drop->setDropAction(own.dropAction());
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    static void copyAnswer(const QDragMoveEvent& own, QDragMoveEvent& drag)
    {
        if (own.isAccepted()) {
            drag.setDropAction(own.dropAction());
            drag.accept(own.answerRect());
        } else {
            drag.ignore(own.answerRect());
        }
    }

    OV_CanvasDrawWidget* m_canvas;
};

QOpenGLContext* OV_CanvasDrawWidget::context() const
{
    return m_surface ? m_surface->context() : nullptr;
}

bool OV_CanvasDrawWidget::isContextWarmedUp() const
{
    return m_surface && m_surface->contextWarmedUp();
}

QPaintDevice* OV_CanvasDrawWidget::surfacePaintDevice() const
{
    return m_surface->paintDevice();
}

void OV_CanvasDrawWidget::releaseSurface()
{
    if (m_surface)
        m_surface->releaseForCanvas();
}

GLuint OV_CanvasDrawWidget::defaultFramebufferObject() const
{
    return m_surface ? m_surface->defaultFramebufferObject() : 0;
}

void OV_CanvasDrawWidget::makeCurrent()
{
    if (m_surface)
        m_surface->makeCurrent();
}

void OV_CanvasDrawWidget::doneCurrent()
{
    if (m_surface)
        m_surface->doneCurrent();
}

void OV_CanvasDrawWidget::requestPaint()
{
    // The window's own update waits for its platform timer; the paint is
    // asked at once instead, as a widget's is, once however many requests
    // come before it.
    m_paintWanted = true;
    if (!std::exchange(m_paintPosted, true))
        QCoreApplication::postEvent(m_surface, new QEvent(QEvent::UpdateRequest));
}

bool OV_CanvasDrawWidget::paintAndPresent()
{
    // The window's own paint, if it has one to do: none was asked, or one
    // ran since (a grab's).
    if (!m_paintWanted)
        return false;
    QOpenGLContext* ctx = m_surface->context();
    if (!m_frameKept || !m_surface->isExposed() || !m_surface->isValid() || !ctx) {
        // The window's own paint makes the frame buffer at the window's size
        // and presents all of it: marked to be drawn whole, now.
        m_surface->update();
        return false;
    }
    // The kept frame lasts between paints: the paint draws into it (bound
    // by makeCurrent) only what changed.
    m_surface->makeCurrent();
    auto* f = ctx->versionFunctions<QOpenGLFunctions_3_3_Core>();
    if (!f || !f->initializeOpenGLFunctions()) {
        m_surface->update();
        return false;
    }
    const QSize pixels = m_surface->size() * m_surface->devicePixelRatio();
    f->glViewport(0, 0, pixels.width(), pixels.height());
    m_paintDrew = false;
    m_surfacePaint = true;
    paintGL();
    m_surfacePaint = false;
    // A paint that drew nothing leaves the picture on screen as it is.
    if (m_paintDrew)
        presentArea(f, m_lastPaintArea);
    return true;
}

void OV_CanvasDrawWidget::presentArea(QOpenGLFunctions_3_3_Core* f, const QRect& drawn)
{
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    const QSize pixels = m_surface->size() * m_surface->devicePixelRatio();
    const QRect whole(QPoint(0, 0), pixels);
    // The drawn area alone goes to a back buffer that holds the rest of the
    // picture on screen: one drawn whole before and shown without a swap
    // since. Any other is drawn whole.
    const bool partShown = OV2::canPresentPart(ctx);
    const QRect area = partShown && m_backBufferKept ? drawn & whole : whole;
    if (area.isEmpty())
        return;
    // Rows from the bottom, as GL counts them.
    const int x0 = area.left(), x1 = area.left() + area.width();
    const int y0 = pixels.height() - area.top() - area.height(), y1 = pixels.height() - area.top();
    f->glDisable(GL_SCISSOR_TEST);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_surface->defaultFramebufferObject());
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, ctx->defaultFramebufferObject());
    f->glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_FRAMEBUFFER, ctx->defaultFramebufferObject());
    paintOverlay(area);
    if (partShown && OV2::presentPart(ctx, x0, y0, area.width(), area.height())) {
        m_backBufferKept = true;
    } else {
        ctx->swapBuffers(m_surface);
        m_backBufferKept = false;
    }
    m_lastPresentArea = area;
}

namespace {
// The part of the window a widget draws on: a graphics effect (a drop
// shadow) draws around it too.
QRect drawnArea(const QWidget* w)
{
    return w->graphicsEffect() && w->graphicsEffect()->isEnabled()
               ? w->graphicsEffect()->boundingRect().toAlignedRect() | w->rect()
               : w->rect();
}

// Paints the part within clip (in its own coordinates) of a widget with its
// children at an offset as it shows in its window: its own background only
// if it fills one or has a styled one, what is around it left as it was.
void paintOverCanvas(QWidget* w, QPainter& painter, const QPoint& at, const QRect& clip)
{
    const QRect area = drawnArea(w) & clip;
    if (area.isEmpty())
        return;
    const bool ownBackground = !w->testAttribute(Qt::WA_OpaquePaintEvent) && !w->testAttribute(Qt::WA_NoSystemBackground);
    if (ownBackground) {
        painter.save();
        painter.translate(at);
        if (w->autoFillBackground())
            painter.fillRect(w->rect(), w->palette().brush(w->backgroundRole()));
        if (w->testAttribute(Qt::WA_StyledBackground)) {
            QStyleOption option;
            option.initFrom(w);
            w->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, w);
        }
        painter.restore();
    }
    // A grab draws the widget as a window, over its window background:
    // without a background of its own for the time of the grab, the grab
    // holds what the widget and its children draw.
    const bool noBackground = w->testAttribute(Qt::WA_NoSystemBackground);
    w->setAttribute(Qt::WA_NoSystemBackground, true);
    const QPixmap drawn = w->grab(area);
    w->setAttribute(Qt::WA_NoSystemBackground, noBackground);
    painter.drawPixmap(at + area.topLeft(), drawn);
}
} // namespace

QVector<QWidget*> OV_CanvasDrawWidget::overlayWidgets() const
{
    // In the order they stack: the canvas's own children, then the later
    // siblings of the canvas and of each of its ancestors that cover part
    // of it. A native one shows itself.
    QVector<QWidget*> over;
    const auto shown = [this](const QObject* o) -> QWidget* {
        auto* w = qobject_cast<QWidget*>(const_cast<QObject*>(o));
        if (!w || w == m_surfaceContainer || w->isWindow() || !w->isVisible() || w->internalWinId())
            return nullptr;
        return w;
    };
    for (const QObject* o : children())
        if (QWidget* w = shown(o))
            over << w;
    const QRect mine(mapToGlobal(QPoint()), size());
    for (const QWidget* a = this; !a->isWindow() && a->parentWidget(); a = a->parentWidget()) {
        const QObjectList& siblings = a->parentWidget()->children();
        for (int i = siblings.indexOf(const_cast<QWidget*>(a)) + 1; i < siblings.size(); ++i)
            if (QWidget* w = shown(siblings[i]); w && QRect(w->mapToGlobal(QPoint()), w->size()).intersects(mine))
                over << w;
    }
    return over;
}

QWidget* OV_CanvasDrawWidget::overlayAt(const QPoint& pos) const
{
    const QPoint global = mapToGlobal(pos);
    const QVector<QWidget*> over = overlayWidgets();
    for (auto it = over.rbegin(); it != over.rend(); ++it) {
        QWidget* root = *it;
        if (root->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        const QPoint local = root->mapFromGlobal(global);
        if (!root->rect().contains(local))
            continue;
        QWidget* child = root->childAt(local);
        return child ? child : root;
    }
    return nullptr;
}

namespace {
// A press gives the keyboard to the widget it lands on the way Qt gives it
// on a press of its own: to the first widget up from there, within the
// window, that takes focus that way, unless one on the way has it already.
void giveFocusOnPress(QWidget* w, Qt::FocusPolicy policy)
{
    for (; w; w = w->parentWidget()) {
        QWidget* proxy = w;
        while (proxy->focusProxy())
            proxy = proxy->focusProxy();
        if (w->isEnabled() && (w->focusPolicy() & policy) == policy && (proxy->focusPolicy() & policy) == policy) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (w->isWindow() || proxy->hasFocus())
            return;
    }
}
} // namespace

void OV_CanvasDrawWidget::routePointerEvent(QEvent* e)
{
    // The surface's window lies over the canvas and the widgets drawn over
    // it: a pointer event goes to the widget drawn under the pointer, as it
    // would without the window, or to the canvas. A pressed button keeps
    // its events with the widget it was pressed on until the last release.
    const auto deliver = [e](QWidget* target, QEvent& own) {
        QCoreApplication::sendEvent(target, &own);
        e->setAccepted(own.isAccepted());
    };
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(e);
        QWidget* target = m_pointerGrab;
        if (!target || (e->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton))
            target = overlayAt(mouse->pos());
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            m_pointerGrab = target ? target : this;
            if (e->type() == QEvent::MouseButtonPress) {
                // As a press on any window of its own, a press activates the
                // canvas's window, which the window system then sends the keys.
                QWidget* top = window();
                if (top->windowHandle() && QGuiApplication::focusWindow() != top->windowHandle())
                    OV2::giveKeyboard(top);
                giveFocusOnPress(m_pointerGrab, Qt::ClickFocus);
            }
        }
        if (e->type() == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton)
            m_pointerGrab = nullptr;
        if (mouse->buttons() == Qt::NoButton)
            setPointerOver(e->type() == QEvent::MouseMove ? target : overlayAt(mouse->pos()), mouse->globalPos());
        if (!target || target == this) {
            QCoreApplication::sendEvent(this, e);
            return;
        }
        QMouseEvent own(e->type(), target->mapFromGlobal(mouse->globalPos()), mouse->windowPos(), mouse->screenPos(),
                        mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->source());
        deliver(target, own);
        return;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(e);
        QWidget* target = overlayAt(wheel->position().toPoint());
        giveFocusOnPress(target ? target : this, Qt::WheelFocus);
        if (!target) {
            QCoreApplication::sendEvent(this, e);
            return;
        }
        QWheelEvent own(target->mapFromGlobal(wheel->globalPosition().toPoint()), wheel->globalPosition(),
                        wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                        wheel->inverted(), wheel->source());
        deliver(target, own);
        return;
    }
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(e);
        QWidget* target = overlayAt(menu->pos());
        if (!target) {
            QCoreApplication::sendEvent(this, e);
            return;
        }
        QContextMenuEvent own(menu->reason(), target->mapFromGlobal(menu->globalPos()), menu->globalPos(),
                              menu->modifiers());
        deliver(target, own);
        return;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(e);
        QWidget* target = overlayAt(help->pos());
        if (!target)
            target = this;
        QHelpEvent own(QEvent::ToolTip, target->mapFromGlobal(help->globalPos()), help->globalPos());
        deliver(target, own);
        return;
    }
    default:
        return;
    }
}

void OV_CanvasDrawWidget::setPointerOver(QWidget* target, const QPoint& global)
{
    // The widgets the pointer leaves and enters, each with those it lies
    // in short of the canvas or the widgets around it (which the pointer
    // has not left): they are told as Qt tells the widgets under the
    // pointer, so that they show their hover look.
    const auto chain = [this](QWidget* w) {
        QVector<QWidget*> up;
        for (; w && w != this && !w->isWindow() && !w->isAncestorOf(this); w = w->parentWidget())
            up << w;
        return up;
    };
    if (target == this)
        target = nullptr;
    if (target == m_pointerOver)
        return;
    const QVector<QWidget*> left = chain(m_pointerOver);
    const QVector<QWidget*> entered = chain(target);
    m_pointerOver = target;
    for (QWidget* w : left) {
        if (entered.contains(w))
            continue;
        w->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
        if (w->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hover(QEvent::HoverLeave, QPointF(-1, -1), w->mapFromGlobal(global));
            QCoreApplication::sendEvent(w, &hover);
        }
    }
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        QWidget* w = *it;
        if (left.contains(w))
            continue;
        w->setAttribute(Qt::WA_UnderMouse, true);
        const QPoint local = w->mapFromGlobal(global);
        QEnterEvent enter(local, w->window()->mapFromGlobal(global), global);
        QCoreApplication::sendEvent(w, &enter);
        if (w->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hover(QEvent::HoverEnter, local, QPointF(-1, -1));
            QCoreApplication::sendEvent(w, &hover);
        }
    }
}

void OV_CanvasDrawWidget::noteOverlayEvent(QObject* watched, QEvent* event)
{
    if (m_overlayRendering || !m_surface)
        return;
    if (event->type() == QEvent::UpdateRequest) {
        // The window paints its widgets' new pictures while it handles the
        // request; the mark ends with it, before the next event.
        if (watched == window() && !std::exchange(m_windowComposing, true))
            QMetaObject::invokeMethod(this, [this] { m_windowComposing = false; }, Qt::QueuedConnection);
        return;
    }
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
    case QEvent::ChildRemoved:
        break;
    default:
        return;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w == this || w == m_surfaceContainer || w->isWindow() || w->window() != window() || w->isAncestorOf(this))
        return;
    if (event->type() == QEvent::Paint) {
        // Only a repaint of the window's picture changes what a widget
        // shows: a grab or a render of the window paints the widgets too,
        // as they are. And only its part over the canvas, inside what is
        // drawn over it, is drawn again.
        if (!m_windowComposing)
            return;
        const QRect painted = static_cast<QPaintEvent*>(event)->rect();
        const QRect over = QRect(mapFromGlobal(w->mapToGlobal(painted.topLeft())), painted.size()) & rect();
        if (over.isEmpty())
            return;
        const QVector<QWidget*> shown = overlayWidgets();
        if (std::none_of(shown.begin(), shown.end(), [w](QWidget* o) { return o == w || o->isAncestorOf(w); }))
            return;
        m_overlayDirty |= over;
    } else {
        m_overlayWhole = true;
    }
    scheduleOverlayCheck();
}

void OV_CanvasDrawWidget::scheduleOverlayCheck()
{
    if (std::exchange(m_overlayCheckPosted, true))
        return;
    QMetaObject::invokeMethod(this, [this] { refreshOverlay(); }, Qt::QueuedConnection);
}

void OV_CanvasDrawWidget::refreshOverlay()
{
    m_overlayCheckPosted = false;
    if (!m_surface)
        return;
    const QVector<QWidget*> over = overlayWidgets();
    const qreal dpr = m_surface->devicePixelRatio();
    // The picture is made of pieces, each covering what some of the widgets
    // draw on the canvas: the bars over it are a small part of it, away
    // from one another. Pieces that meet are one.
    std::vector<QRect> areas;
    for (QWidget* w : over) {
        QRect area = drawnArea(w).translated(mapFromGlobal(w->mapToGlobal(QPoint()))) & rect();
        if (area.isEmpty())
            continue;
        for (auto it = areas.begin(); it != areas.end();) {
            if (it->intersects(area)) {
                area |= *it;
                areas.erase(it);
                it = areas.begin();
            } else {
                ++it;
            }
        }
        areas.push_back(area);
    }
    std::sort(areas.begin(), areas.end(),
              [](const QRect& a, const QRect& b) { return std::make_pair(a.y(), a.x()) < std::make_pair(b.y(), b.x()); });
    // A widget shown, hidden, moved or resized draws the picture again
    // whole; a repaint, the area it repainted.
    bool whole = m_overlayWhole || areas.size() != m_overlayPieces.size();
    for (std::size_t i = 0; !whole && i < areas.size(); ++i)
        whole = m_overlayPieces[i].area != areas[i] || m_overlayPieces[i].image.devicePixelRatio() != dpr;
    const QRect dirty = whole ? rect() : m_overlayDirty & rect();
    m_overlayWhole = false;
    m_overlayDirty = QRect();
    if (dirty.isEmpty())
        return;
    std::vector<OverlayPiece> pieces;
    pieces.reserve(areas.size());
    bool changed = areas.size() != m_overlayPieces.size();
    bool rendered = false;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const QRect& area = areas[i];
        const QRect part = area & dirty;
        if (!whole && part.isEmpty()) {
            pieces.push_back(m_overlayPieces[i]);
            continue;
        }
        if (!rendered) {
            ++m_overlayRenders;
            rendered = true;
        }
        OverlayPiece piece;
        piece.area = area;
        // Kept in the order of the texture's bytes.
        piece.image = whole ? QImage(area.size() * dpr, QImage::Format_RGBA8888_Premultiplied)
                            : m_overlayPieces[i].image.copy();
        piece.image.setDevicePixelRatio(dpr);
        // The widgets' paint events of this render change nothing.
        m_overlayRendering = true;
        QPainter painter(&piece.image);
        painter.translate(-area.topLeft());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(part, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRect(part);
        for (QWidget* w : over) {
            const QPoint at = mapFromGlobal(w->mapToGlobal(QPoint()));
            paintOverCanvas(w, painter, at, part.translated(-at));
        }
        painter.end();
        m_overlayRendering = false;
        if (i < m_overlayPieces.size() && m_overlayPieces[i].area == area && piece.image == m_overlayPieces[i].image) {
            pieces.push_back(m_overlayPieces[i]);
            continue;
        }
        changed = true;
        pieces.push_back(std::move(piece));
    }
    if (!changed)
        return;
    m_overlayPieces = std::move(pieces);
    presentKeptFrame();
}

QImage OV_CanvasDrawWidget::overlayPicture() const
{
    if (m_overlayPieces.empty())
        return QImage();
    const qreal dpr = m_overlayPieces.front().image.devicePixelRatio();
    QImage picture(size() * dpr, QImage::Format_RGBA8888_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const OverlayPiece& piece : m_overlayPieces)
        painter.drawImage(piece.area.topLeft(), piece.image);
    painter.end();
    return picture;
}

std::vector<QRect> OV_CanvasDrawWidget::overlayAreas() const
{
    std::vector<QRect> areas;
    for (const OverlayPiece& piece : m_overlayPieces)
        areas.push_back(piece.area);
    return areas;
}

void OV_CanvasDrawWidget::paintOverlay(const QRect& area)
{
    if (m_overlayPieces.empty() && m_overlayTextures.empty())
        return;
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    auto* f = ctx ? ctx->versionFunctions<QOpenGLFunctions_3_3_Core>() : nullptr;
    if (!f)
        return;
    f->initializeOpenGLFunctions();
    // One texture a piece: those of pieces gone are freed.
    while (m_overlayTextures.size() > m_overlayPieces.size()) {
        f->glDeleteTextures(1, &m_overlayTextures.back());
        m_overlayTextures.pop_back();
    }
    if (m_overlayPieces.empty())
        return;
    if (!m_painter->isGLInitialised())
        return;
    while (m_overlayTextures.size() < m_overlayPieces.size()) {
        GLuint texture = 0;
        f->glGenTextures(1, &texture);
        m_overlayTextures.push_back(texture);
        m_overlayPieces[m_overlayTextures.size() - 1].uploaded = false;
    }
    const qreal dpr = m_surface->devicePixelRatio();
    const QSize target = m_surface->size() * dpr;
    f->glViewport(0, 0, target.width(), target.height());
    // Over the presented area only: the rest of the window shows it already.
    const QRect over = area.isNull() ? QRect(QPoint(0, 0), target) : area;
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(over.left(), target.height() - over.top() - over.height(), over.width(), over.height());
    f->glDisable(GL_DEPTH_TEST);
    f->glEnable(GL_BLEND);
    f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (std::size_t i = 0; i < m_overlayPieces.size(); ++i) {
        OverlayPiece& piece = m_overlayPieces[i];
        const QImage& pixels = piece.image;
        f->glBindTexture(GL_TEXTURE_2D, m_overlayTextures[i]);
        if (!piece.uploaded) {
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width(), pixels.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels.constBits());
            piece.uploaded = true;
        }
        // Each piece pixel for pixel at its place: the viewport is its
        // rectangle (GL's rows from the bottom), the picture's first row its
        // top.
        const QPoint placed = (QPointF(piece.area.topLeft()) * dpr).toPoint();
        f->glViewport(placed.x(), target.height() - placed.y() - pixels.height(), pixels.width(), pixels.height());
        m_painter->drawTexture(f, m_overlayTextures[i], true);
    }
    f->glViewport(0, 0, target.width(), target.height());
    f->glDisable(GL_SCISSOR_TEST);
    f->glDisable(GL_BLEND);
    f->glBindTexture(GL_TEXTURE_2D, 0);
}

void OV_CanvasDrawWidget::presentKeptFrame()
{
    // Without a kept frame to show, the canvas paints.
    if (!m_surface || !m_surface->isExposed() || !m_frameKept || !m_surface->context()) {
        requestPaint();
        return;
    }
    m_surface->makeCurrent();
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    auto* f = ctx ? ctx->versionFunctions<QOpenGLFunctions_3_3_Core>() : nullptr;
    if (!f) {
        requestPaint();
        return;
    }
    f->initializeOpenGLFunctions();
    presentArea(f, QRect(QPoint(0, 0), m_surface->size() * m_surface->devicePixelRatio()));
}

void OV_CanvasDrawWidget::createSurface(const QSurfaceFormat& format)
{
    // The canvas paints into the window's kept frame, which has a depth and
    // stencil buffer of its own; the window's drawable only takes the kept
    // frame's colour (a blit) and the widgets drawn over it, with no depth
    // or stencil test. A depth-stencil buffer of the drawable would be one
    // more canvas-sized image that nothing reads.
    QSurfaceFormat windowFormat = format;
    windowFormat.setDepthBufferSize(0);
    windowFormat.setStencilBufferSize(0);
    // Making the context and compiling its first frames' drawing (tens of
    // milliseconds each on a software rasteriser) run on a thread while the
    // rest of the main window is built; the window takes the context at its
    // first paint.
    m_surface = new CanvasSurfaceWindow(
        this, std::make_unique<OV2::CanvasContextWarmUp>(windowFormat, OV2::applicationShareContext(),
                                                         std::max(0, format.samples())));
    m_surface->setFormat(windowFormat);
    // The keyboard stays with the widgets: a click on the window gives it
    // to the canvas or the widget drawn under the pointer, whose shortcuts
    // then answer, rather than to the window.
    m_surface->setFlag(Qt::WindowDoesNotAcceptFocus);
    m_surfaceContainer = QWidget::createWindowContainer(m_surface, this);
    m_surfaceContainer->setFocusPolicy(Qt::NoFocus);
    m_surfaceContainer->setGeometry(rect());
    m_surfaceContainer->setAcceptDrops(true);
    m_surfaceContainer->installEventFilter(new CanvasSurfaceDragFilter(this));
}

// The widget draws nothing on the main window's picture, which its window
// covers: a repaint of the widget asks the surface to bring its frame up to
// date (which keeps the frame it holds unless something changed). Only a
// grab, which renders the widget into a picture of its own, draws the
// surface's frame into it.
void OV_CanvasDrawWidget::paintEvent(QPaintEvent* event)
{
    if (!m_surface || !m_surface->isExposed() || !m_surface->isValid())
        return;
    {
        // A paint on the screen draws into the window's backing store; a
        // grab's into the picture it makes.
        QPainter painter(this);
        const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
        QBackingStore* store = window()->backingStore();
        if (target && (!store || target != store->paintDevice())) {
            const QImage frame = grabFramebuffer();
            if (!frame.isNull()) {
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(rect(), frame);
            }
            return;
        }
    }
    // A repaint of the main window's picture under the widgets drawn over
    // the canvas alone (one of them changed) is theirs: the canvas's frame
    // there is as it was, and their new picture reaches the canvas's window
    // through the overlay.
    QRegion own = event->region();
    for (const QWidget* w : overlayWidgets())
        own -= drawnArea(w).translated(mapFromGlobal(w->mapToGlobal(QPoint())));
    if (own.isEmpty())
        return;
    // A kept frame is what the window shows (its own expose puts it back):
    // the canvas's paint runs into it as an asked one does and decides
    // whether anything changed, and only what it drew is presented. The
    // window's whole repaint (its frame buffer bound, the overlay drawn, the
    // whole picture swapped) would show the same picture again.
    if (m_frameKept && m_surface->context())
        m_paintWanted = true;
    refreshSurface();
}

void OV_CanvasDrawWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!event->size().isEmpty())
        resizeGL(width(), height());
}

void OV_CanvasDrawWidget::updateViewAccount()
{
    // At the canvas's size in device pixels: its window's kept frame (a
    // colour and a depth-stencil buffer, multisampled when the format asks
    // for samples) and the window's own picture.
    const int widthPx = int(std::lround(width() * devicePixelRatioF()));
    const int heightPx = int(std::lround(height() * devicePixelRatioF()));
    const int samples = format().samples();
    // The kept frame's depth-stencil buffer is held from a paint to the
    // canvas's next rest.
    const bool depthStencil = !m_surface || !m_surface->keptFrameRests();
    const std::int64_t plain = OV2::imageBytes(widthPx, heightPx);
    const std::int64_t kept = (depthStencil ? 2 : 1) * OV2::imageBytes(widthPx, heightPx, samples);
    const std::int64_t bytes = kept + plain;
    const QString keptHolds = depthStencil ? QStringLiteral("colour and depth-stencil buffer") : QStringLiteral("colour buffer");
    const QString holds = samples > 1 ? QStringLiteral("a %1-sample %2 and a colour buffer").arg(samples).arg(keptHolds)
                                : QStringLiteral("a %1 and a colour buffer").arg(keptHolds);
    if (!m_viewAccount)
        m_viewAccount.emplace(QStringLiteral("frame buffer"), QStringLiteral("canvas view"));
    m_viewAccount->set(widthPx, heightPx, bytes, holds);
}

void OV_CanvasDrawWidget::refreshSurface()
{
    // An asked paint is drawn now, as it would be; else the window paints.
    if (paintAndPresent())
        return;
    m_surface->update();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_surface, &request);
}

QImage OV_CanvasDrawWidget::grabFramebuffer()
{
    if (!m_surface || !m_surface->isExposed() || !m_surface->isValid())
        return QImage();
    refreshSurface();
    const QImage frame = surfaceFrame();
    if (!frame.isNull())
        ++m_surfaceFramesCopied;
    return frame;
}

QImage OV_CanvasDrawWidget::surfaceFrame()
{
    // The surface's frame buffer may be multisampled: it is resolved into
    // a plain one of its size to be read. The context current before comes
    // back, so that a view drawing on the same thread finds its own.
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous ? previous->surface() : nullptr;
    QImage frame;
    m_surface->makeCurrent();
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (auto* sf = ctx == m_surface->context() ? ctx->versionFunctions<QOpenGLFunctions_3_3_Core>() : nullptr) {
        sf->initializeOpenGLFunctions();
        const QSize pixels = m_surface->size() * m_surface->devicePixelRatio();
        QOpenGLFramebufferObject resolved(pixels);
        sf->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_surface->defaultFramebufferObject());
        sf->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.handle());
        sf->glBlitFramebuffer(0, 0, pixels.width(), pixels.height(), 0, 0, pixels.width(), pixels.height(),
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        sf->glBindFramebuffer(GL_FRAMEBUFFER, resolved.handle());
        frame = resolved.toImage();
        // Without an alpha channel in the format, what the frame holds
        // there is not a coverage: the picture is opaque.
        if (!m_surface->format().hasAlpha())
            frame.reinterpretAsFormat(QImage::Format_RGB32);
        frame.setDevicePixelRatio(m_surface->devicePixelRatio());
    }
    if (previous && previous != m_surface->context() && previousSurface)
        previous->makeCurrent(previousSurface);
    else if (!previous)
        m_surface->doneCurrent();
    return frame;
}
