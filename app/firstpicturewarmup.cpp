#include "app/firstpicturewarmup.h"

#include "app/graphicscheck.h"
#include "app/qml/qmlpluginpreload.h"
#include "src/core/renderdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLinearGradient>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QSemaphore>
#include <QThread>

#include <malloc.h>

static void initWarmUpQmlResources()
{
    Q_INIT_RESOURCE(qmlcomponents);
}

namespace OV2 {

namespace {

// One of each kind of drawing the side panel's and the sequencer's first
// frames make, with their look: plain and translucent rectangles (the
// opaque and the blended batches), the header gradient, rounded framed
// cells, text in the panels' font, and the same again inside a clip.
const char* const sceneDocument = R"(
import QtQuick 2.15
import "qrc:/ui_qml/Components/PanelStyle.js" as Style
Rectangle {
    width: 256; height: 160
    color: "#2c2c2c"
    Rectangle { x: 4; y: 4; width: 100; height: 32
        gradient: Gradient {
            GradientStop { position: 0.0; color: Style.gradientTop }
            GradientStop { position: 1.0; color: Style.gradientBottom }
        }
    }
    Rectangle { x: 4; y: 40; width: 100; height: 20; color: "#252525" }
    Rectangle { x: 4; y: 64; width: 100; height: 20; color: "#80ffb11b" }
    Rectangle { x: 4; y: 88; width: 100; height: 30; radius: 3; color: "#3a3a3a"
        border.width: 1; border.color: Style.border }
    Text { x: 110; y: 4; text: "Grid Timeline Sequences 120 BPM Tap Seq 1 +"
        font.family: Style.fontFamily; font.pixelSize: Style.fontPixelSize; color: Style.text }
    Item { x: 110; y: 40; width: 120; height: 100; clip: true
        Rectangle { width: 100; height: 20; color: "#252525" }
        Rectangle { y: 24; width: 100; height: 20; color: "#80ffb11b" }
        Rectangle { y: 48; width: 100; height: 30; radius: 3; color: "#3a3a3a"
            border.width: 2; border.color: Style.accent }
        Text { y: 80; text: "Layers Sources Groups"
            font.family: Style.fontFamily; font.pixelSize: Style.fontPixelSize; color: Style.label }
    }
}
)";

const QSize quickSize(256, 160);
const QSize painterSize(64, 48);

// The canvas's first paint: its background, a canvas rectangle with its
// outline, the selection box's translucent fill and the edge shadows'
// gradients (see OV_CanvasDrawWidget::paintGL).
void paintCanvasKinds(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRect(QPoint(0, 0), painterSize), QColor(QStringLiteral("#1e1e1e")));
    const QRect canvas(8, 8, 32, 24);
    painter.fillRect(canvas, Qt::black);
    painter.setPen(QColor(120, 120, 120));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(canvas.adjusted(-1, -1, 1, 1));
    painter.fillRect(QRect(12, 12, 8, 8), QColor(63, 63, 63, 153));
    QLinearGradient top(0, 0, 0, 12);
    top.setColorAt(0, QColor(0, 0, 0, 76));
    top.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(0, 0, painterSize.width(), 12), top);
    QLinearGradient right(painterSize.width() - 5, 0, painterSize.width(), 0);
    right.setColorAt(0, QColor(0, 0, 0, 0));
    right.setColorAt(1, QColor(0, 0, 0, 76));
    painter.fillRect(QRectF(QPointF(painterSize.width() - 5, 0), QPointF(painterSize.width(), painterSize.height())),
                     right);
}

} // namespace

struct FirstPictureWarmUp::Scene
{
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQmlComponent> component;
    std::unique_ptr<QQuickRenderControl> control;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
    std::unique_ptr<QThread> thread;
    // Released by the thread once the scene graph has synced with the
    // items (or once it knows it cannot).
    QSemaphore synced;
    int canvasSamples = 0;
    // Whether the scene graph's kinds are drawn too (QML views on OpenGL).
    bool withQuick = true;
    Result result;
    bool finished = false;

    void draw();
};

void FirstPictureWarmUp::Scene::draw()
{
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (!context.create() || !context.makeCurrent(surface.get())) {
        result.failure = QStringLiteral("no OpenGL context");
        synced.release();
        return;
    }
    result.drawnOffGuiThread = QThread::currentThread() != QCoreApplication::instance()->thread();
    // The scene graph takes the items' state while their thread waits;
    // what it took is drawn after the painter's kinds, which the canvas's
    // first paint, the window's first drawing, needs first.
    std::unique_ptr<QOpenGLFramebufferObject> quickTarget;
    if (root) {
        quickTarget = std::make_unique<QOpenGLFramebufferObject>(quickSize, QOpenGLFramebufferObject::CombinedDepthStencil);
        control->initialize(&context);
        window->setRenderTarget(quickTarget.get());
        control->sync();
    }
    synced.release();
    {
        // The canvas draws into its widget's frame buffer: a texture with a
        // combined depth and stencil attachment.
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        format.setSamples(canvasSamples);
        QOpenGLFramebufferObject target(painterSize, format);
        target.bind();
        QOpenGLPaintDevice device(painterSize);
        QPainter painter(&device);
        paintCanvasKinds(painter);
        painter.end();
        result.painterPicture = target.toImage();
        target.release();
    }
    bool quickDrawn = false;
    if (quickTarget) {
        control->render();
        result.quickPicture = quickTarget->toImage();
        quickDrawn = true;
        control->invalidate();
        window->setRenderTarget(nullptr);
        quickTarget.reset();
    }
    context.functions()->glFinish();
    context.doneCurrent();
    result.drawn = quickDrawn || !withQuick;
    if (!result.drawn)
        result.failure = QStringLiteral("the scene could not be built");
}

FirstPictureWarmUp::FirstPictureWarmUp() : m_scene(std::make_unique<Scene>())
{
    Scene& s = *m_scene;
    s.canvasSamples = canvasSamplesFor(probedRenderer());
    s.surface = std::make_unique<QOffscreenSurface>();
    s.surface->setFormat(QSurfaceFormat::defaultFormat());
    s.surface->create();

    // QML views drawn by the software adaptation compile nothing: only the
    // canvas's kinds are drawn then.
    s.withQuick = !quickDrawsInSoftware();
    if (s.withQuick)
        buildQuickScene(s);

    s.thread.reset(QThread::create([&s] { s.draw(); }));
    s.thread->setObjectName(QStringLiteral("First picture warm-up"));
    if (s.control)
        s.control->prepareThread(s.thread.get());
    s.thread->start();
    // The scene graph syncs with the items while their thread waits.
    s.synced.acquire();
}

void FirstPictureWarmUp::buildQuickScene(Scene& s)
{
    initWarmUpQmlResources();
    // Its engine shares the plugins loaded at the start.
    waitForQmlPluginPreload();
    s.engine = std::make_unique<QQmlEngine>();
    s.component = std::make_unique<QQmlComponent>(s.engine.get());
    s.component->setData(sceneDocument, QUrl());
    s.root.reset(qobject_cast<QQuickItem*>(s.component->create()));
    if (!s.root)
        qWarning().noquote() << "First picture warm-up:" << s.component->errorString();
    s.control = std::make_unique<QQuickRenderControl>();
    s.window = std::make_unique<QQuickWindow>(s.control.get());
    if (s.root) {
        s.window->setGeometry(QRect(QPoint(0, 0), quickSize));
        s.window->contentItem()->setSize(quickSize);
        s.root->setParentItem(s.window->contentItem());
        s.control->polishItems();
    }
}

FirstPictureWarmUp::~FirstPictureWarmUp()
{
    finish();
    // The items go before their window, the window before its control.
    m_scene->root.reset();
    m_scene->window.reset();
    m_scene->control.reset();
    m_scene->component.reset();
    m_scene->engine.reset();
    // What the thread allocated sits in a heap arena of its own, freed but
    // kept resident: it goes back to the system.
    malloc_trim(0);
}

const FirstPictureWarmUp::Result& FirstPictureWarmUp::finish()
{
    if (!m_scene->finished) {
        m_scene->thread->wait();
        m_scene->finished = true;
    }
    return m_scene->result;
}

bool FirstPictureWarmUp::worthwhileFor(const QString& renderer)
{
    return isSoftwareRenderer(renderer);
}

} // namespace OV2
