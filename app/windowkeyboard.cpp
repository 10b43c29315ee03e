#include "app/windowkeyboard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace OV2 {

namespace {

// Made at the first hand-over and kept for the program's life (closed at
// exit).
struct KeyboardConnection
{
    xcb_connection_t* connection = nullptr;

    KeyboardConnection()
    {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
        }
    }
    ~KeyboardConnection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
    KeyboardConnection(const KeyboardConnection&) = delete;
    KeyboardConnection& operator=(const KeyboardConnection&) = delete;

    // False when the server refused it (a window not viewable yet).
    bool give(xcb_window_t window) const
    {
        if (!connection)
            return false;
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
        const bool given = error == nullptr;
        std::free(error);
        return given;
    }
};

// Watches the shows and hides of the application's dialogs and of its
// windows that are no widget's (the outputs): an event filter of the
// application's, which sees every event of the GUI thread (a type test for
// the rest).
class DialogKeyboard : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous())
            return false;
        if (!watched->isWidgetType()) {
            // An output deleted while shown hides in QWindow's destructor:
            // its own class is gone, a QWindow is left.
            if (auto* window = qobject_cast<QWindow*>(watched)) {
                if (type == QEvent::Show)
                    windowShown(window);
                else if (!QCoreApplication::closingDown())
                    windowHidden(window);
            }
            return false;
        }
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        if (type == QEvent::Show)
            shown(dialog);
        else if (!QCoreApplication::closingDown())
            hidden(dialog);
        return false;
    }

private:
    struct Shown
    {
        // A dialog, or a window of no widget's.
        QPointer<QObject> shown;
        // The program's window that had the keyboard as it showed (an
        // output among them).
        QPointer<QWindow> owner;
    };

    // A dialog shown without taking the keyboard (a screen's identification
    // over an output, a tutorial's step) has none to give back: a hand-over
    // then, stamped with the server's time, would also make the server
    // refuse the request of the window that takes the keyboard meanwhile.
    static bool takesKeyboard(const QDialog* dialog)
    {
        return !dialog->testAttribute(Qt::WA_ShowWithoutActivating) && takesKeyboard(dialog->windowFlags());
    }
    static bool takesKeyboard(Qt::WindowFlags flags)
    {
        return !(flags & (Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput));
    }

    void shown(QDialog* dialog)
    {
        forget(dialog);
        if (!takesKeyboard(dialog))
            return;
        remember(dialog, dialog->windowHandle());
    }

    void windowShown(QWindow* window)
    {
        forget(window);
        // A widget's window is seen through its widget.
        if (window->inherits("QWidgetWindow") || !window->isTopLevel() || !takesKeyboard(window->flags()))
            return;
        remember(window, window);
    }

    void remember(QObject* shown, QWindow* window)
    {
        QWindow* focus = QGuiApplication::focusWindow();
        m_shown.push_back({shown, focus != window ? focus : nullptr});
    }

    // Forgets a dialog or window seen showing and hands out its owner;
    // false for one never seen showing (or shown without taking the keys).
    bool take(QObject* shown, QPointer<QWindow>& owner)
    {
        const auto found =
            std::find_if(m_shown.begin(), m_shown.end(), [shown](const Shown& s) { return s.shown == shown; });
        if (found == m_shown.end())
            return false;
        owner = found->owner;
        forget(shown);
        return true;
    }

    // Qt hears of a window taking the keyboard only when it reads the
    // server's event: a window it still counts as having the keyboard may
    // have lost it to the hidden one already. Another window's keys stay
    // with it.
    static bool keysLeftBy(const QWindow* hidden, const QWindow* owner)
    {
        QWindow* focus = QGuiApplication::focusWindow();
        return !focus || focus == hidden || focus == owner;
    }

    void hidden(QDialog* dialog)
    {
        QPointer<QWindow> owner;
        if (!take(dialog, owner) || !keysLeftBy(dialog->windowHandle(), owner))
            return;
        if (QWindow* to = heir(dialog->windowHandle(), dialog->parentWidget(), owner))
            giveKeyboard(to);
    }

    // An output that hides is often replaced at once by another (a change
    // between windowed and fullscreen), which asks for the keyboard as it is
    // exposed: a hand-over stamped with the server's time would make the
    // server refuse that request. The heir gets the keys once the hide's
    // turn of the event loop is over, unless a window of the program that
    // takes the keyboard was shown meanwhile or has the keys.
    void windowHidden(QWindow* window)
    {
        QPointer<QWindow> owner;
        if (!take(window, owner) || !keysLeftBy(window, owner))
            return;
        const QPointer<QWindow> to = heir(window, nullptr, owner);
        if (!to)
            return;
        QTimer::singleShot(0, this, [this, to, owner] {
            QWindow* focus = QGuiApplication::focusWindow();
            if (!to || !to->isVisible() || (focus && focus != to && focus != owner && focus->isVisible()))
                return;
            for (const Shown& s : m_shown) {
                auto* other = qobject_cast<QWindow*>(s.shown.data());
                if (other && other != to && other->isVisible())
                    return;
            }
            giveKeyboard(to.data());
        });
    }

    static QWindow* heir(QWindow* hidden, QWidget* parent, QWindow* owner)
    {
        // A modal dialog asked for while this one was up comes back to the
        // top with the keys.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->windowHandle() != hidden && modal->isVisible()) {
            modal->raise();
            return modal->windowHandle();
        }
        if (owner && owner != hidden && owner->isVisible())
            return owner;
        QWidget* under = parent ? parent->window() : nullptr;
        if (under && under->isVisible())
            return under->windowHandle();
        // A dialog of no window's (a message shown from anywhere), or an
        // output.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(top) && top->isVisible() && top->windowHandle() != hidden)
                return top->windowHandle();
        return nullptr;
    }

    void forget(QObject* shown)
    {
        m_shown.erase(std::remove_if(m_shown.begin(), m_shown.end(),
                                     [shown](const Shown& s) { return !s.shown || s.shown == shown; }),
                      m_shown.end());
    }

    std::vector<Shown> m_shown;
};

} // namespace

void handKeyboardBackAfterDialogs()
{
    // The application's child: it goes with the application.
    static QPointer<DialogKeyboard> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new DialogKeyboard(app);
    app->installEventFilter(installed);
}

void giveKeyboard(QWindow* window)
{
    if (!window || !window->isVisible())
        return;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        static const KeyboardConnection server;
        if (server.give(xcb_window_t(window->winId())))
            return;
    }
    // Qt keeps the request until the window is mapped.
    window->requestActivate();
}

void giveKeyboard(QWidget* widget)
{
    if (!widget)
        return;
    QWidget* top = widget->window();
    if (top->isVisible())
        giveKeyboard(top->windowHandle());
}

} // namespace OV2
