#include "app/Help/dialogframe.h"

#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImage>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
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

// Beyond the panel, the blur reaches this far.
constexpr int shadowReach = 20;

// The panel's shape (rounded as the content panel's style) with its shadow
// around it, made by the dialogs' own effect over that shape; the image's
// origin is (-shadowReach, -shadowReach) of the panel's.
QImage blurredPanel(QSize size)
{
    QPixmap shape(size);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 6, 6);
    }
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(shape);
    item->setGraphicsEffect(makeShadowEffect(nullptr));
    const QSize full = size + QSize(2 * shadowReach, 2 * shadowReach);
    QImage image(full, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    scene.render(&p, QRectF(QPointF(0, 0), QSizeF(full)),
                 QRectF(QPointF(-shadowReach, -shadowReach), QSizeF(full)));
    return image;
}

// The last few sizes' images, GUI thread: a dialog opened again, or
// another of the same size, reuses its shadow.
const QImage& panelShadow(QSize size)
{
    static std::vector<std::pair<QSize, QImage>> made;
    for (const auto& m : made)
        if (m.first == size)
            return m.second;
    if (made.size() >= 4)
        made.erase(made.begin());
    made.emplace_back(size, blurredPanel(size));
    return made.back().second;
}

class PanelShadow : public QObject
{
public:
    PanelShadow(QDialog* dialog, QWidget* panel) : QObject(dialog), m_panel(panel) { dialog->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Before the dialog's children paint over it.
        if (event->type() == QEvent::Paint && m_panel && m_panel->isVisible()) {
            QPainter p(static_cast<QWidget*>(watched));
            const QRect panel = m_panel->geometry();
            p.setClipRegion(static_cast<QPaintEvent*>(event)->region());
            p.drawImage(panel.topLeft() - QPoint(shadowReach, shadowReach), panelShadow(panel.size()));
        }
        return false;
    }

private:
    QPointer<QWidget> m_panel;
};

// A translucent window needs a visual with alpha. A widget's window is
// made able to hold GL children by default, and then its visual is found
// among the display's GL frame buffer configurations, which are walked one
// by one at each window's creation (a few milliseconds for each dialog
// opened). These dialogs hold no GL child: their windows are plain raster
// surfaces, whose visual with alpha is a lookup in the screen's list. The
// window object is made here, before its native window exists, so that the
// surface type is the one the window is created with.
void makeTranslucentRasterWindow(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    if (dialog->testAttribute(Qt::WA_WState_Created))
        return;
    dialog->setAttribute(Qt::WA_NativeWindow);
    if (QWindow* window = dialog->windowHandle())
        window->setSurfaceType(QSurface::RasterSurface);
}

} // namespace

void setFramelessFromTheStart(QDialog* dialog) { dialog->setWindowFlag(Qt::FramelessWindowHint, true); }

void makeFramelessDialog(QDialog* dialog, bool translucent)
{
    loadDialogImages();
    dialog->setWindowFlag(Qt::FramelessWindowHint, true);
    dialog->setGraphicsEffect(makeShadowEffect(dialog));
    if (translucent)
        makeTranslucentRasterWindow(dialog);
}

void makeFramelessDialogWithPanelShadow(QDialog* dialog, QWidget* panel)
{
    loadDialogImages();
    dialog->setWindowFlag(Qt::FramelessWindowHint, true);
    makeTranslucentRasterWindow(dialog);
    new PanelShadow(dialog, panel);
}

namespace {

// Where no window manager moves the keyboard, a shown dialog takes it and
// hands it back to the window under it when it hides.
class KeyboardWhileShown : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            dialog->raise();
            dialog->activateWindow();
        } else if (event->type() == QEvent::Hide && !QCoreApplication::closingDown()) {
            // A modal dialog still shown (asked while this one was up) comes
            // back to the top with the keys; else the window under this one
            // takes them.
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != dialog && modal->isVisible()) {
                modal->raise();
                modal->activateWindow();
                return false;
            }
            QWidget* under = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            // A dialog of no window's (a message shown from anywhere) hands
            // them to the application's main window: the keys would else go
            // nowhere until a click.
            if (!under)
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (qobject_cast<QMainWindow*>(top) && top->isVisible() && top != dialog) {
                        under = top;
                        break;
                    }
            if (under && under->isVisible())
                under->activateWindow();
        }
        return false;
    }
};

} // namespace

void keepKeyboardWhileShown(QDialog* dialog)
{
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
    return selector + QStringLiteral(" { border: 1px solid #111111; border-radius: 6px; background-color: #2c2c2c; } ");
}

} // namespace OV2
