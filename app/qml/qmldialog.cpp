#include "app/qml/qmldialog.h"

#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/qml/qmlpluginpreload.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QShowEvent>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <vector>

#include <malloc.h>

static void initQmlComponentResources()
{
    Q_INIT_RESOURCE(qmlcomponents);
}

namespace OV2 {

namespace {

// The engine of every live view, made by the first and deleted with the last
// (GUI thread only). A program run makes it once; tests that build windows
// one after another get a fresh one, with fresh singletons, for each.
struct SharedEngine
{
    QQmlEngine* engine = nullptr;
    std::vector<QmlWidget*> views;
};

SharedEngine& sharedEngine()
{
    static SharedEngine shared;
    return shared;
}

QQmlEngine* acquireEngine()
{
    SharedEngine& shared = sharedEngine();
    if (!shared.engine) {
        initQmlComponentResources();
        // The plugins loaded at the start are shared with this engine's loads.
        waitForQmlPluginPreload();
        shared.engine = new QQmlEngine;
        for (const QString& path : programImportPaths())
            shared.engine->addImportPath(path);
    }
    return shared.engine;
}

// A popup of a view that closes on an outside press hears only the presses
// of its own scene: a press elsewhere in the view's window (the canvas,
// another view beside it) closes the view's open popups that ask for it.
// Presses in other windows (a menu, a dialog, the colour picker the popup
// opened) leave it open.
class OutsidePresses : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        const QmlWidget* pressed = nullptr;
        QWindow* top = nullptr;
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            for (QmlWidget* view : sharedEngine().views)
                if (view == widget || view->isAncestorOf(widget))
                    pressed = view;
            top = widget->window()->windowHandle();
        } else if (auto* window = qobject_cast<QWindow*>(watched)) {
            // A widget window hands the press to the widget under it next;
            // a view's own scene has its popups answer it.
            if (window->inherits("QWidgetWindow"))
                return false;
            for (QmlWidget* view : sharedEngine().views)
                if (view->quickWindow() == window)
                    return false;
            top = window;
            while (top->parent())
                top = top->parent();
        }
        if (!top)
            return false;
        for (QmlWidget* view : sharedEngine().views)
            if (view != pressed && view->rootObject() && view->window()->windowHandle() == top)
                closeOutsidePopups(*view->rootObject());
        return false;
    }

private:
    static void closeOutsidePopups(QObject& root)
    {
        constexpr int closeOnPressOutside = 0x1;
        for (QObject* popup : root.findChildren<QObject*>())
            if (popup->inherits("QQuickPopup") && popup->property("opened").toBool()
                && (popup->property("closePolicy").toInt() & closeOnPressOutside))
                QMetaObject::invokeMethod(popup, "close");
    }
};

void watchOutsidePresses()
{
    // The application's child: it goes with the application.
    static QPointer<OutsidePresses> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new OutsidePresses(app);
    app->installEventFilter(installed);
}

} // namespace

QmlWidget::QmlWidget(const QString& source, QWidget* parent, const BeforeLoad& beforeLoad, Load load)
    : QmlWidget(QUrl(source, QUrl::TolerantMode), parent, beforeLoad, load)
{
}

QmlWidget::QmlWidget(const QUrl& source, QWidget* parent, const BeforeLoad& beforeLoad, Load load)
    : QQuickWidget(acquireEngine(), parent), m_source(source), m_beforeLoad(beforeLoad)
{
    sharedEngine().views.push_back(this);
    watchOutsidePresses();
    setFocusPolicy(Qt::ClickFocus);
    setClearColor(QColor(QStringLiteral("#2c2c2c")));
    // What the show's frame lays out (a table loading its cells, a row
    // placing its children) asks for a frame while that frame is being made:
    // the frame draws it already, so the request is let go once the layout is
    // done and before the scene is copied for drawing. A request made while
    // copying or drawing (an item that redraws itself) still draws again.
    if (QQuickWindow* window = quickWindow())
        connect(
            window, &QQuickWindow::beforeSynchronizing, this,
            [this] {
                if (m_drawingShowFrame)
                    dropPendingFrame();
            },
            Qt::DirectConnection);
    if (load == Load::Now)
        this->load();
}

void QmlWidget::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_account = std::make_unique<MemoryAccount>(QStringLiteral("QML engine"), m_source.fileName());
    if (m_beforeLoad)
        m_beforeLoad(this);
    m_beforeLoad = nullptr;
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    const std::int64_t before = std::int64_t(mallinfo2().uordblks);
    setSource(m_source);
    // Allocated on this thread's heap while the document was built (other
    // threads' allocations meanwhile count too: an estimate).
    m_documentBytes = std::max<std::int64_t>(0, std::int64_t(mallinfo2().uordblks) - before);
    account();
    if (!errors().isEmpty())
        qWarning() << "QML view" << m_source.toString() << errors();
    // The document, built while the view is hidden, is drawn by its show.
    dropFrameWhileHidden();
}

QmlWidget::~QmlWidget()
{
    // An empty source deletes the root and the component now, on the engine
    // that made them.
    setSource(QUrl());
    SharedEngine& shared = sharedEngine();
    shared.views.erase(std::remove(shared.views.begin(), shared.views.end(), this), shared.views.end());
    if (shared.views.empty()) {
        delete shared.engine;
        shared.engine = nullptr;
        return;
    }
    // The engine incubates through the window of the view that came first;
    // that window goes with this view.
    if (QQuickWindow* window = quickWindow(); window && shared.engine->incubationController() &&
                                              shared.engine->incubationController() == window->incubationController())
        shared.engine->setIncubationController(shared.views.front()->quickWindow()->incubationController());
}

void QmlWidget::dropFrameWhileHidden()
{
    if (isVisible())
        return;
    // A view shown in the same turn of the event loop as the requests (a
    // window built and shown at once) would draw its first frame at the show
    // and the same frame again when their timer fires.
    dropPendingFrame();
}

void QmlWidget::dropPendingFrame()
{
    // QQuickWidget batches requests behind a short precise timer and draws
    // when it fires, unless the view is hidden then. Firing it while the view
    // counts as hidden draws nothing and leaves the view with no pending
    // frame; the next request starts the timer again.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher)
        return;
    const bool visible = testAttribute(Qt::WA_WState_Visible);
    if (visible)
        setAttribute(Qt::WA_WState_Visible, false);
    for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(this))
        if (timer.timerType == Qt::PreciseTimer && timer.interval > 0) {
            QTimerEvent fired(timer.timerId);
            QQuickWidget::timerEvent(&fired);
        }
    if (visible)
        setAttribute(Qt::WA_WState_Visible, true);
}

void QmlWidget::resizeEvent(QResizeEvent* event)
{
    if (!isVisible()) {
        m_resizeHeld = true;
        if (resizeMode() == QQuickWidget::SizeRootObjectToView)
            if (QQuickItem* r = rootObject())
                r->setSize(QSizeF(event->size()));
        account();
        // A window's first show lays its views out just before they become
        // visible: the show draws them at that size.
        dropFrameWhileHidden();
        return;
    }
    m_resizeHeld = false;
    QQuickWidget::resizeEvent(event);
    account();
}

void QmlWidget::showEvent(QShowEvent* event)
{
    if (!m_loaded) {
        load();
        documentLoadedAtShow();
    }
    // The first show's context makes a frame buffer at the view's size;
    // later ones reuse the one made at the size the view had then. The
    // software adaptation makes its image only on a resize: it takes the
    // held one at every show.
    if (m_resizeHeld && (m_shownOnce || drawsInSoftware())) {
        QResizeEvent resize(size(), size());
        QQuickWidget::resizeEvent(&resize);
    }
    m_resizeHeld = false;
    m_shownOnce = true;
    m_drawingShowFrame = true;
    QQuickWidget::showEvent(event);
    m_drawingShowFrame = false;
    account();
}

bool QmlWidget::drawsInSoftware() const
{
    const QQuickWindow* window = quickWindow();
    const QSGRendererInterface* graphics = window ? window->rendererInterface() : nullptr;
    return graphics && graphics->graphicsApi() == QSGRendererInterface::Software;
}

void QmlWidget::account()
{
    if (!m_account)
        return;
    const qreal ratio = devicePixelRatioF();
    // A view never shown has no frame buffer yet.
    const int w = m_shownOnce ? qRound(width() * ratio) : 0, h = m_shownOnce ? qRound(height() * ratio) : 0;
    // Drawn with OpenGL, the view holds the colour and depth-stencil images
    // of its frame buffer; drawn in software, the one image it paints into.
    const bool software = drawsInSoftware();
    m_account->set(w, h, m_documentBytes + (software ? 1 : 2) * imageBytes(w, h),
                  QStringLiteral("its document (%1 KiB built) and a %2x%3 %4")
                      .arg(m_documentBytes / 1024)
                      .arg(w)
                      .arg(h)
                      .arg(software ? QStringLiteral("software image") : QStringLiteral("frame buffer")));
}

void detail::setBackendProperty(QmlWidget& widget, const QString& name, const QVariant& backend)
{
    QQuickItem* root = widget.root();
    if (!root || !root->setProperty(name.toLocal8Bit().constData(), backend))
        qWarning() << "Failed to set backend property in QmlWidget";
}

QmlDialog::QmlDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The view's root draws the whole window, rounded corners included.
    OV2::makeSeeThroughWindow(this, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QmlDialog::QmlDialog(const QUrl& source, QWidget* parent) : QmlDialog(parent)
{
    host(new QmlWidget(source, this, [](QmlWidget*) {}));
}

QmlDialog::QmlDialog(QmlWidget* widget, QWidget* parent) : QmlDialog(parent)
{
    host(widget);
}

void QmlDialog::host(QmlWidget* view)
{
    if (m_view)
        layout()->removeWidget(m_view);
    m_view = view;
    if (!view)
        return;
    view->setParent(this);
    view->installEventFilter(this);
    // A dialog spends most of the session hidden: its hide lets go of the
    // view's scene graph (nodes, glyph caches, the shader programs the
    // driver compiled for its frames), and its next show builds them again.
    // The document and what it shows stay.
    if (QQuickWindow* window = view->quickWindow())
        window->setPersistentSceneGraph(false);
    if (QQuickItem* root = view->root()) {
        view->setAttribute(Qt::WA_TranslucentBackground);
        view->setClearColor(Qt::transparent);
        // The document's root element is a DialogBase: the root's own type
        // derives from it directly.
        const QMetaObject* base = root->metaObject()->superClass();
        if (base && QByteArray(base->className()).contains("DialogBase")) {
            connect(root, SIGNAL(closeRequested()), this, SLOT(onCloseRequested()));
            connect(root, SIGNAL(mouseMoved(qreal, qreal)), this, SLOT(onMouseMoved(qreal, qreal)));
            connect(root, SIGNAL(resizeRequested(int, int)), this, SLOT(onResizeRequested(int, int)));
        }
        // The window follows the root's size: a document may change it with
        // its content.
        connect(root, &QQuickItem::widthChanged, this, &QmlDialog::fitToRoot);
        connect(root, &QQuickItem::heightChanged, this, &QmlDialog::fitToRoot);
    }
    layout()->addWidget(view);
    fitToRoot();
}

void QmlDialog::fitToRoot()
{
    QQuickItem* root = m_view ? m_view->root() : nullptr;
    if (!root)
        return;
    const QSize size(qRound(root->width()), qRound(root->height()));
    if (size.width() < 1 || size.height() < 1 || m_view->minimumSize() == size)
        return;
    m_view->setFixedSize(size);
    layout()->activate();
    adjustSize();
}

void QmlDialog::onCloseRequested()
{
    if (!m_closable)
        return;
    closeDialog();
    emit closed();
}

void QmlDialog::closeDialog()
{
    close();
}

void QmlDialog::onMouseMoved(qreal deltaX, qreal deltaY)
{
    // int() truncates toward zero: 10.7 gives 10, -3.9 gives -3.
    move(pos() + QPoint(int(deltaX), int(deltaY)));
}

void QmlDialog::onResizeRequested(int width, int height)
{
    if (!m_shownOnce) {
        m_pendingSize = QSize(width, height);
        return;
    }
    resizeKeepingCentre(QSize(width, height));
}

void QmlDialog::resizeKeepingCentre(const QSize& size)
{
    const QSize old = this->size();
    if (m_view) {
        m_view->setFixedSize(size);
        layout()->activate();
    }
    resize(size);
    int x = pos().x() + (old.width() - size.width()) / 2;
    int y = pos().y() + (old.height() - size.height()) / 2;
    if (QScreen* s = screen()) {
        const QRect area = s->geometry();
        x = std::max(x, area.left());
        y = std::max(y, area.top());
    }
    move(x, y);
}

void QmlDialog::showEvent(QShowEvent* event)
{
    m_shownOnce = true;
    if (m_centeredOnShow) {
        if (QScreen* s = screen()) {
            const QRect area = s->geometry();
            move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
        }
    }
    // Kept: a size asked for before the first show comes back at every show.
    if (!m_pendingSize.isEmpty())
        resizeKeepingCentre(m_pendingSize);
    if (m_view)
        m_view->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void QmlDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Swallowed while not closable: the dialog is neither closed nor
        // rejected.
        if (m_closable)
            closeDialog();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool QmlDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const QQuickWindow* window = m_view->quickWindow();
        if (!window || !window->activeFocusItem()) {
            QCoreApplication::sendEvent(this, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QmlDialog::hideEvent(QHideEvent* event)
{
    emit hidden();
    QDialog::hideEvent(event);
}

void QmlDialog::reject()
{
    if (m_closable)
        QDialog::reject();
}

} // namespace OV2
