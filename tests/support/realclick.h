#pragma once

// A person's click and typing on the X server (xdotool), for the views'
// tests: the pointer moves to the middle of a QML item or a widget and
// presses there, so the event goes through the window system as a real one.

#include "support/testsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWidget>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace OV2::test {

inline bool xdotool(const QStringList& arguments)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (tool.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    return QProcess::execute(tool, arguments) == 0;
}

// The pointer moved to a global position, then the given xdotool commands
// there. A pointer already at that place is not moved: xdotool's --sync
// waits for a move away from where the pointer was, and when it stays put
// gives up only after some 15 s.
inline bool atPointer(const QPoint& global, const QStringList& then)
{
    QStringList arguments;
    if (QCursor::pos() != global)
        arguments << "mousemove" << "--sync" << QString::number(global.x()) << QString::number(global.y());
    arguments << then;
    return arguments.isEmpty() || xdotool(arguments);
}

// Clicks (button 1, or 3 for the context menu) at a global position.
inline bool clickAt(const QPoint& global, int button = 1)
{
    return atPointer(global, {"click", QString::number(button)});
}

// A click of button 1 at the middle of a QML item as the view places it
// now: a person's through the X server where xdotool runs there, else one
// sent to the view. False when the real click failed.
inline bool clickItemNow(QQuickWidget* view, QQuickItem* item)
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    if (!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
        && QGuiApplication::platformName() == QLatin1String("xcb"))
        return clickAt(view->mapToGlobal(centre));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

// What else must hold before a click at a global position: empty when it
// does, else what is missing, for the wait's message.
using ClickCheck = std::function<std::string(const QPoint& global)>;

// Clicks the middle of a QML item (or of the place a hidden one keeps) once
// the view shows that place: the item has a size, its place held over two
// passes of the event loop (a view just shown lays its items out after its
// first frames), the last click's buttons are up, the view is what the
// window shows there and the check also, when given, finds nothing missing
// in the same pass.
inline bool clickItem(QQuickWidget* view, QQuickItem* item, int button = 1, const ClickCheck& also = {})
{
    if (!view || !item)
        return false;
    const auto place = [&] {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        return view->mapToGlobal(centre.toPoint());
    };
    std::optional<QPoint> last;
    std::string missing;
    const bool ready = spinUntil([&] {
        const QPoint now = place();
        const bool held = last == now;
        last = now;
        missing = also ? also(now) : std::string();
        return held && item->width() > 0 && item->height() > 0 && QGuiApplication::mouseButtons() == Qt::NoButton
               && QApplication::widgetAt(now) == view && missing.empty();
    });
    if (!ready) {
        QWidget* shown = last ? QApplication::widgetAt(*last) : nullptr;
        qWarning("clickItem: at %d,%d an item of %gx%g, buttons %d, the window shows %s \"%s\" there%s%s%s",
                 last ? last->x() : -1, last ? last->y() : -1, item->width(), item->height(),
                 int(QGuiApplication::mouseButtons()), shown ? shown->metaObject()->className() : "nothing",
                 shown ? qPrintable(shown->objectName()) : "", shown == view ? "" : ", not its view",
                 missing.empty() ? "" : "; ", missing.c_str());
    }
    return ready && clickAt(place(), button);
}

// Waits, running the event loop, until the widget is ready for a person's
// pointer at its local point (its middle by default) and gives that point's
// global place: the last click's buttons are up, no menu is open, the widget
// is what the window shows there, and its place held over two passes of the
// event loop. Layouts go first on each pass: a show or hide activates the
// layouts above the widget at once but leaves the one it changes for later,
// and until then the widget stands where it was (a header's tab shown before
// its neighbour was hidden is laid out beside it, not in its place), a
// place Qt's own lookup confirms while the window draws it elsewhere.
inline bool readyAt(QWidget* widget, QPoint* global, std::optional<QPoint> local = std::nullopt)
{
    if (!widget)
        return false;
    const auto place = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return widget->mapToGlobal(local ? *local : widget->rect().center());
    };
    const auto notUnderAMenu = [widget] {
        QWidget* menu = QApplication::activePopupWidget();
        return !menu || menu == widget->window();
    };
    std::optional<QPoint> last;
    const bool ready = spinUntil([&] {
        const QPoint now = place();
        const bool held = last == now;
        last = now;
        QWidget* shown = QApplication::widgetAt(now);
        return held && QGuiApplication::mouseButtons() == Qt::NoButton && notUnderAMenu() && shown
               && (shown == widget || widget->isAncestorOf(shown));
    });
    if (!ready)
        qWarning("readyAt: %s (%s) is not what its window shows there, a button is down or a menu is open (%s)",
                 qPrintable(widget->objectName()), widget->metaObject()->className(),
                 QApplication::activePopupWidget() ? QApplication::activePopupWidget()->metaObject()->className()
                                                   : "none");
    *global = place();
    return ready;
}

// Clicks the widget's middle once it is ready for it (readyAt).
inline bool clickWidget(QWidget* widget, int button = 1)
{
    QPoint global;
    if (!widget)
        return false;
    readyAt(widget, &global);
    return clickAt(global, button);
}

// A double click of button 1 on the widget's middle once it is ready for it.
inline bool doubleClickWidget(QWidget* widget)
{
    QPoint global;
    if (!widget)
        return false;
    readyAt(widget, &global);
    return atPointer(global, {"click", "--repeat", "2", "--delay", "60", "1"});
}

// Moves the pointer over the widget's local point once it is ready for it.
inline bool hoverWidget(QWidget* widget, const QPoint& local)
{
    QPoint global;
    if (!widget)
        return false;
    readyAt(widget, &global, local);
    return atPointer(global, {});
}

// What stands at a global position, for a test's message when a click had
// no effect: the Qt widget and its window there, the open popup, the buttons
// Qt counts down, and what the X server says is under the pointer.
inline std::string describePoint(const QPoint& global)
{
    QString text;
    QWidget* shown = QApplication::widgetAt(global);
    text += QStringLiteral("at %1,%2: ").arg(global.x()).arg(global.y());
    text += shown ? QStringLiteral("%1 \"%2\" in window %3 (%4)")
                        .arg(QLatin1String(shown->metaObject()->className()), shown->objectName(),
                             QLatin1String(shown->window()->metaObject()->className()), shown->window()->objectName())
                  : QStringLiteral("no widget of this program");
    QWidget* popup = QApplication::activePopupWidget();
    text += QStringLiteral("; popup: %1").arg(popup ? QLatin1String(popup->metaObject()->className()) : QLatin1String("none"));
    text += QStringLiteral("; buttons down: %1").arg(int(QGuiApplication::mouseButtons()));
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!tool.isEmpty()) {
        QProcess where;
        where.start(tool, {QStringLiteral("getmouselocation")});
        if (where.waitForFinished(5000))
            text += QStringLiteral("; X pointer: ") + QString::fromLocal8Bit(where.readAllStandardOutput()).trimmed();
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    text += QStringLiteral("; visible windows:");
    for (QWidget* w : windows)
        if (w->isVisible())
            text += QStringLiteral(" %1 \"%2\" %3,%4 %5x%6")
                        .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                        .arg(w->x())
                        .arg(w->y())
                        .arg(w->width())
                        .arg(w->height());
    return text.toStdString();
}

inline bool typeText(const QString& text)
{
    return xdotool({"type", "--delay", "30", text});
}

inline bool pressKey(const QString& key)
{
    return xdotool({"key", key});
}

} // namespace OV2::test
