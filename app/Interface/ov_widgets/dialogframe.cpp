#include "app/Interface/ov_widgets/dialogframe.h"

#include "app/Help/windowcompositing.h"
#include "app/windowkeyboard.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"

#include <QApplication>
#include <QChildEvent>
#include <QColor>
#include <QDialog>
#include <QCoreApplication>
#include <QFrame>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImage>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QVBoxLayout>
#include <QWindow>

#include <mutex>
#include <utility>
#include <vector>

// At global scope: the resource's function is declared where it is called.
static void initHelpResources() { Q_INIT_RESOURCE(help); }

namespace OV2 {

void loadDialogImages()
{
    static std::once_flag once;
    std::call_once(once, initHelpResources);
}

namespace {

QGraphicsDropShadowEffect* makeShadowEffect(QObject* parent)
{
    auto* shadow = new QGraphicsDropShadowEffect(parent);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 220));
    return shadow;
}

// The shadow alone, as the effect draws it under a source that shows
// `shown` (the dialog's painted parts over transparency, dialog-sized),
// clipped to the dialog. The effect draws the shadow at its offset, then the
// source over it: with an offset past the source's width the shadow lies
// where the source is not, and that part is the effect's own shadow, pixel
// for pixel. The offset is even: the blur halves the image first, pairing
// pixels from its origin, and an odd shift would pair them otherwise.
QImage shadowAlone(const QImage& shown)
{
    const int away = shown.width() + (shown.width() & 1);
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(QPixmap::fromImage(shown));
    QGraphicsDropShadowEffect* effect = makeShadowEffect(nullptr);
    effect->setOffset(away, 0);
    item->setGraphicsEffect(effect);
    // The scene draws the item only where its own rectangle is asked for:
    // the render takes both, the source and its shadow beside it.
    QImage both(away + shown.width(), shown.height(), QImage::Format_ARGB32_Premultiplied);
    both.fill(Qt::transparent);
    {
        QPainter p(&both);
        scene.render(&p, QRectF(both.rect()), QRectF(both.rect()));
    }
    return both.copy(QRect(QPoint(away, 0), shown.size()));
}

// What the shadow depends on: the dialog's size and where its children lie
// (their alpha makes it; their colours and states do not).
struct ShadowShape
{
    QString dialogClass;
    QSize size;
    std::vector<QRect> children;
    bool operator==(const ShadowShape& o) const
    {
        return size == o.size && children == o.children && dialogClass == o.dialogClass;
    }
};

ShadowShape shapeOf(const QWidget* dialog)
{
    ShadowShape shape{QString::fromLatin1(dialog->metaObject()->className()), dialog->size(), {}};
    for (const QObject* o : dialog->children())
        if (o->isWidgetType()) {
            const auto* child = static_cast<const QWidget*>(o);
            if (child->isVisible() && !child->isWindow())
                shape.children.push_back(child->geometry());
        }
    return shape;
}

// The dialog's children painted over transparency, as the effect takes its
// source (the translucent dialog itself paints nothing).
QImage shownParts(QWidget* dialog)
{
    QImage image(dialog->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (QObject* o : dialog->children())
        if (o->isWidgetType()) {
            auto* child = static_cast<QWidget*>(o);
            if (child->isVisible() && !child->isWindow())
                child->render(&image, child->pos(), QRegion(), QWidget::DrawChildren);
        }
    return image;
}

// Where the children cover the dialog with opaque pixels: each child's
// rectangle inset past its rounded corners, when every pixel in it is
// opaque. The shadow under those parts never shows.
QRegion opaqueParts(const QWidget* dialog, const QImage& shown)
{
    constexpr int corner = 8;
    QRegion opaque;
    for (const QObject* o : dialog->children())
        if (o->isWidgetType()) {
            const auto* child = static_cast<const QWidget*>(o);
            if (!child->isVisible() || child->isWindow())
                continue;
            const QRect inner = child->geometry().adjusted(corner, corner, -corner, -corner) & shown.rect();
            bool covered = !inner.isEmpty();
            for (int y = inner.top(); covered && y <= inner.bottom(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
                for (int x = inner.left(); x <= inner.right(); ++x)
                    if (qAlpha(line[x]) != 255) {
                        covered = false;
                        break;
                    }
            }
            if (covered)
                opaque += inner;
        }
    return opaque;
}

struct Shadow
{
    QImage image;
    // Painted over by the children at every paint.
    QRegion hidden;
};

// The last few shapes' shadows, GUI thread: a dialog opened again, or
// another of the same class and layout, reuses its shadow.
const Shadow& cachedShadow(QWidget* dialog)
{
    static std::vector<std::pair<ShadowShape, Shadow>> made;
    ShadowShape shape = shapeOf(dialog);
    for (const auto& m : made)
        if (m.first == shape)
            return m.second;
    if (made.size() >= 8)
        made.erase(made.begin());
    const QImage shown = shownParts(dialog);
    made.emplace_back(std::move(shape), Shadow{shadowAlone(shown), opaqueParts(dialog, shown)});
    return made.back().second;
}

// Draws the shadow under the children from an image made once per shape,
// where the effect renders and blurs the whole dialog again at every change
// of any of its widgets. Only where the children let it show: the window's
// first paint would else blend the whole dialog's size once more.
class DrawnShadow : public QObject
{
public:
    explicit DrawnShadow(QDialog* dialog) : QObject(dialog) { dialog->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Before the dialog's children paint over it.
        if (event->type() == QEvent::Paint) {
            auto* dialog = static_cast<QWidget*>(watched);
            const Shadow& shadow = cachedShadow(dialog);
            const QRegion shows = static_cast<QPaintEvent*>(event)->region() - shadow.hidden;
            if (!shows.isEmpty()) {
                QPainter p(dialog);
                p.setClipRegion(shows);
                p.drawImage(0, 0, shadow.image);
            }
        }
        return false;
    }
};

// A translucent window needs a visual with alpha. A widget's window is
// made able to hold GL children by default, and then its visual is found
// among the display's GL frame buffer configurations, which are walked one
// by one at each window's creation (a few milliseconds for each dialog
// opened). These dialogs hold no GL child: their windows are plain raster
// surfaces, whose visual with alpha is a lookup in the screen's list. The
// window object is made here, before its native window exists, so that the
// surface type is the one the window is created with.
//
// Asking a native window of a widget with a parent makes, by Qt's default,
// every child of that parent a native window too, and every child the parent
// gains later. A dialog of the main window would so turn the main window's
// panels, and each layer or overlay laid over them afterwards, into child
// windows of their own: such a child is flushed from the window's raster
// backing store alone, without the canvas and QML pictures composed into the
// main window's surface, and where it is translucent over them the X server
// shows black. The dialog is a window of its own and needs no native
// siblings: they are not asked for.
void makeRasterWindow(QDialog* dialog, bool translucent)
{
    if (translucent)
        dialog->setAttribute(Qt::WA_TranslucentBackground);
    if (dialog->testAttribute(Qt::WA_WState_Created))
        return;
    const bool withoutSiblings = QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    dialog->setAttribute(Qt::WA_NativeWindow);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, withoutSiblings);
    if (QWindow* window = dialog->windowHandle())
        window->setSurfaceType(QSurface::RasterSurface);
}

// Where nothing composes windows, the X server shows a translucent window's
// transparent pixels as black: the shadow's margin would be a black box
// round the panel. The window is then opaque and cut to its panels'
// rounded outlines, so that what lies under the margin shows through, as it
// does round a composed window's shadow. The outline follows the panels as
// the layout moves them.
class PanelMask : public QObject
{
public:
    explicit PanelMask(QDialog* dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->installEventFilter(this);
        for (QObject* o : dialog->children())
            watch(o);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (watched == m_dialog)
                watch(static_cast<QChildEvent*>(event)->child());
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (watched != m_dialog || event->type() == QEvent::Show)
                update();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watch(QObject* o)
    {
        if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow())
            o->installEventFilter(this);
    }

    void update()
    {
        QRegion shape;
        for (const QObject* o : m_dialog->children())
            if (o->isWidgetType()) {
                const auto* child = static_cast<const QWidget*>(o);
                if (!child->isVisibleTo(m_dialog) || child->isWindow())
                    continue;
                QPainterPath outline;
                outline.addRoundedRect(QRectF(child->geometry()), PanelRadius, PanelRadius);
                shape += QRegion(outline.toFillPolygon().toPolygon());
            }
        // No panel yet: the whole window, never an empty mask (which Qt
        // takes as none).
        if (shape.isEmpty())
            shape = QRegion(m_dialog->rect());
        if (shape != m_dialog->mask())
            m_dialog->setMask(shape);
    }

    QDialog* m_dialog;
};

} // namespace

void setFramelessFromTheStart(QDialog* dialog) { dialog->setWindowFlag(Qt::FramelessWindowHint, true); }

bool makeSeeThroughWindow(QDialog* dialog, bool holdsGL)
{
    const bool composes = windowsCompose();
    if (holdsGL)
        dialog->setAttribute(Qt::WA_TranslucentBackground, composes);
    else
        makeRasterWindow(dialog, composes);
    if (!composes)
        new PanelMask(dialog);
    return composes;
}

void makeFramelessDialog(QDialog* dialog, bool translucent)
{
    loadDialogImages();
    dialog->setWindowFlag(Qt::FramelessWindowHint, true);
    if (translucent) {
        if (makeSeeThroughWindow(dialog))
            new DrawnShadow(dialog);
    } else {
        dialog->setGraphicsEffect(makeShadowEffect(dialog));
    }
}

namespace {

// Where no window manager moves the keyboard, a shown dialog takes it; the
// application's hook hands it back when the dialog hides.
class KeyboardWhileShown : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* dialog = static_cast<QWidget*>(watched);
            dialog->raise();
            dialog->activateWindow();
        }
        return false;
    }
};

} // namespace

void keepKeyboardWhileShown(QDialog* dialog)
{
    OV2::handKeyboardBackAfterDialogs();
    dialog->installEventFilter(new KeyboardWhileShown(dialog));
}

void setUpDialogTitleBar(QDialog* dialog, OV_DialogTitleBar* bar, const QString& title, bool connectClose)
{
    bar->setTitle(dialog, title);
    bar->setIcon(QString());
    if (connectClose)
        QObject::connect(bar, &OV_DialogTitleBar::closePbReleased, dialog, &QDialog::close);
}

QString dialogButtonStyle(const QString& selector, const QString& extra)
{
    return selector
           + QStringLiteral(" { color: white; font-size: 11px; border: 1px solid #111111; border-radius: 4px;"
                            " background-color: qlineargradient(x1:0, y1:1, x2:0, y2:0,"
                            " stop:0 rgba(30, 30, 30, 255), stop:1 rgba(51, 51, 51, 255)); ")
           + extra + QStringLiteral(" } ") + selector
           + QStringLiteral(":hover:!pressed { color: black; border-bottom: 1px inset #111111; border-right: 1px inset #111111;"
                            " background-color: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 #B3901A, stop:1 #ffb11b); } ")
           + selector
           + QStringLiteral(":pressed { color: black;"
                            " background-color: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 #ffb11b, stop:1 #B3901A); } ");
}

QString contentPanelStyle(const QString& selector)
{
    return selector
           + QStringLiteral(" { border: 1px solid #111111; border-radius: %1px; background-color: #2c2c2c; } ")
                 .arg(PanelRadius);
}

QString framelessDialogStyle(const QString& dialogName, const QString& panelRule, const QString& buttonExtra)
{
    return QStringLiteral("QDialog#%1 { background: transparent; border: none; }").arg(dialogName) + panelRule
           + dialogButtonStyle(QStringLiteral("QPushButton"), buttonExtra);
}

namespace {

QString panelName(PanelWidget kind)
{
    return kind == PanelWidget::Frame ? QStringLiteral("frame_content") : QStringLiteral("widget_content");
}

} // namespace

QString framelessDialogStyle(const QString& dialogName, PanelWidget panel, const QString& buttonExtra)
{
    const QString type = panel == PanelWidget::Frame ? QStringLiteral("QFrame") : QStringLiteral("QWidget");
    return framelessDialogStyle(dialogName, contentPanelStyle(type + QLatin1Char('#') + panelName(panel)), buttonExtra);
}

DialogPanel addDialogPanel(QDialog* dialog, PanelWidget kind)
{
    DialogPanel made;
    made.outer = new QVBoxLayout(dialog);
    if (kind == PanelWidget::Frame) {
        made.panel = new QFrame(dialog);
    } else {
        made.panel = new QWidget(dialog);
        made.panel->setAttribute(Qt::WA_StyledBackground);
    }
    made.panel->setObjectName(panelName(kind));
    made.outer->addWidget(made.panel);
    made.layout = new QVBoxLayout(made.panel);
    made.layout->setSpacing(0);
    made.layout->setContentsMargins(0, 0, 0, 0);
    return made;
}

DialogPanel addTitledDialogPanel(QDialog* dialog, PanelWidget kind)
{
    DialogPanel made = addDialogPanel(dialog, kind);
    made.titleBar = new OV_DialogTitleBar(made.panel);
    made.titleBar->setObjectName(QStringLiteral("widget_titleBar"));
    made.layout->addWidget(made.titleBar);
    return made;
}

void finishFramelessDialog(QDialog* dialog, bool translucent)
{
    makeFramelessDialog(dialog, translucent);
    keepKeyboardWhileShown(dialog);
}

void finishFramelessDialog(QDialog* dialog, bool translucent, OV_DialogTitleBar* bar, const QString& title,
                           bool connectClose)
{
    finishFramelessDialog(dialog, translucent);
    setUpDialogTitleBar(dialog, bar, title, connectClose);
}

} // namespace OV2
