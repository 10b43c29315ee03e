/*
 * Runs a single shared colour dialog whose face is a QML item. A client goes through open, which
 * drops the previous client's connections and sets colour and anchor, and then connects and shows
 * it; openFor does all of this in one call. Colour changes come from the QML root through
 * onCurrentColorChanged, while an application-wide event filter watches for presses outside the
 * dialog.
 */
#include "app/qml/colorpicker.h"

#include "app/Help/ov_helperfunction.h"
#include "app/windowservices.h"

#include <QMainWindow>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

namespace OV2 {

namespace {

// The QPointer turns null when the dialog is deleted, so instance() then makes a new one instead
// of returning a dangling pointer.
QPointer<ColorPicker>& pickerPointer()
{
    static QPointer<ColorPicker> picker;
    return picker;
}

// Where the picker must stay: the main window, or the screen without one.
QRect boundsFor(const QRect& anchor)
{
    if (OV2::WindowServices* window = OV2::WindowServices::existing())
        return window->widget()->frameGeometry();
    // screenAt gives null when the anchor's centre lies on no screen, hence the fallback.
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

ColorPicker::ColorPicker() : QmlDialog(nullptr)
{
    setWindowFlags(Qt::FramelessWindowHint);
    auto* view = new QmlWidget(QUrl(QString::fromLatin1(source)), this, [](QmlWidget*) {});
    host(view);
    // The signal is declared in QML and has no C++ member to point to, so the connection is made
    // by name.
    if (QQuickItem* root = view->root())
        connect(root, SIGNAL(currentColorChanged(QColor)), this, SLOT(onCurrentColorChanged(QColor)));
    qApp->installEventFilter(this);
    if (OV2::WindowServices* window = OV2::WindowServices::existing())
        connect(window, &OV2::WindowServices::aboutToBeDestroyed, this, [this] {
            // deleteLater leaves the picker alive for a while, so the filter is removed at once to
            // keep it from seeing further events.
            qApp->removeEventFilter(this);
            deleteLater();
        });
}

ColorPicker* ColorPicker::instance()
{
    if (!pickerPointer()) {
        pickerPointer() = new ColorPicker();
        // Without a main window to take it away (a window-less run) the
        // picker goes as the application ends, while the platform it draws
        // on is still there; its QML engine then frees its own data.
        static const bool cleanedUp = (qAddPostRoutine([] { delete pickerPointer().data(); }), true);
        (void)cleanedUp;
    }
    return pickerPointer().data();
}

ColorPicker* ColorPicker::existing()
{
    return pickerPointer().data();
}

ColorPicker* ColorPicker::open(const QColor& color, const QRect& anchor)
{
    ColorPicker* picker = instance();
    disconnect(picker, &ColorPicker::colorChanged, nullptr, nullptr);
    disconnect(picker, &QmlDialog::hidden, nullptr, nullptr);
    picker->m_anchor = anchor;
    picker->setRootProperty("selectedColor", color);
    // A picker already on screen gets no new show event, so it is moved to the new anchor here.
    if (picker->isVisible())
        picker->place();
    return picker;
}

void ColorPicker::openFor(const QColor& color, const QRect& anchor, QObject* client,
                          std::function<void(const QColor&)> picked, std::function<void()> finished)
{
    // open must come before the connections, since it drops all receivers of both signals. With
    // client as context, they also end when the client is destroyed.
    ColorPicker* picker = open(color, anchor);
    if (picked)
        connect(picker, &ColorPicker::colorChanged, client, [picked = std::move(picked)](QColor c) { picked(c); });
    if (finished)
        connect(picker, &QmlDialog::hidden, client, std::move(finished));
    picker->show();
}

QColor ColorPicker::selectedColor() const
{
    QQuickItem* root = view() ? view()->rootObject() : nullptr;
    return root ? root->property("selectedColor").value<QColor>() : QColor();
}

void ColorPicker::setRootProperty(const char* name, const QVariant& value)
{
    if (QQuickItem* root = view() ? view()->rootObject() : nullptr)
        root->setProperty(name, value);
}

void ColorPicker::onCurrentColorChanged(QColor color)
{
    // Stored before the signal goes out, so a receiver that asks selectedColor() gets the new
    // colour.
    setRootProperty("selectedColor", color);
    emit colorChanged(color);
}

// Prefers the right side of the anchor with a gap of 20. For an anchor at x 1500 and 40 wide, the
// wanted x is 1560; a fitted x below that means the picker was pushed back towards the anchor, so
// a picker 300 wide is tried on the left, at 1500 - 300 - 20 = 1180.
void ColorPicker::place()
{
    const QRect bounds = boundsFor(m_anchor);
    const QPoint wanted(m_anchor.left() + m_anchor.width() + 20, m_anchor.top());
    QPoint at = fitWidgetPositionInRect(this, bounds, wanted);
    if (at.x() < wanted.x())
        at = fitWidgetPositionInRect(this, bounds, QPoint(m_anchor.left() - width() - 20, m_anchor.top()));
    move(at);
}

void ColorPicker::showEvent(QShowEvent* event)
{
    setRootProperty("closed", false);
    place();
    QmlDialog::showEvent(event);
}

void ColorPicker::hideEvent(QHideEvent* event)
{
    setRootProperty("closed", true);
    QmlDialog::hideEvent(event);
}

void ColorPicker::resizeEvent(QResizeEvent* event)
{
    // The left-hand position depends on the picker's width, so a new size needs a new placement.
    place();
    QmlDialog::resizeEvent(event);
}

bool ColorPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        QPoint pointer = static_cast<QMouseEvent*>(event)->globalPos();
        // frameGeometry is relative to the parent when the picker is a child widget, so the global
        // position is mapped to match.
        if (parentWidget())
            pointer = parentWidget()->mapFromGlobal(pointer);
        // The press itself goes on to what it was meant for.
        if (!frameGeometry().contains(pointer))
            close();
    }
    return QmlDialog::eventFilter(watched, event);
}

} // namespace OV2
