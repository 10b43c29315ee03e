#include "app/windowkeyboard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QString>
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

// Watches the shows and hides of the application's dialogs (an event filter
// of the application's, which sees every event of the GUI thread: a type
// test for the rest).
class DialogKeyboard : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType() || event->spontaneous())
            return false;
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
        QPointer<QWidget> dialog;
        // The program's window that had the keyboard as the dialog showed
        // (an output among them).
        QPointer<QWindow> owner;
    };

    // A dialog shown without taking the keyboard (a screen's identification
    // over an output, a tutorial's step) has none to give back: a hand-over
    // then, stamped with the server's time, would also make the server
    // refuse the request of the window that takes the keyboard meanwhile.
    static bool takesKeyboard(const QDialog* dialog)
    {
        return !dialog->testAttribute(Qt::WA_ShowWithoutActivating)
               && !(dialog->windowFlags() & (Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput));
    }

    void shown(QDialog* dialog)
    {
        forget(dialog);
        if (!takesKeyboard(dialog))
            return;
        QWindow* focus = QGuiApplication::focusWindow();
        m_shown.push_back({dialog, focus != dialog->windowHandle() ? focus : nullptr});
    }

    void hidden(QDialog* dialog)
    {
        const auto found = std::find_if(m_shown.begin(), m_shown.end(),
                                        [dialog](const Shown& s) { return s.dialog == dialog; });
        if (found == m_shown.end())
            return;
        QWindow* owner = found->owner.data();
        forget(dialog);
        // Qt hears of a dialog taking the keyboard only when it reads the
        // server's event: a window it still counts as having the keyboard
        // may have lost it to the dialog already. Another window's keys stay
        // with it.
        QWindow* focus = QGuiApplication::focusWindow();
        if (focus && focus != dialog->windowHandle() && focus != owner)
            return;
        if (QWindow* to = heir(dialog, owner))
            giveKeyboard(to);
    }

    static QWindow* heir(QDialog* dialog, QWindow* owner)
    {
        // A modal dialog asked for while this one was up comes back to the
        // top with the keys.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != dialog && modal->isVisible()) {
            modal->raise();
            return modal->windowHandle();
        }
        if (owner && owner != dialog->windowHandle() && owner->isVisible())
            return owner;
        QWidget* under = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        if (under && under->isVisible())
            return under->windowHandle();
        // A dialog of no window's (a message shown from anywhere).
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(top) && top->isVisible() && top != dialog)
                return top->windowHandle();
        return nullptr;
    }

    void forget(QDialog* dialog)
    {
        m_shown.erase(std::remove_if(m_shown.begin(), m_shown.end(),
                                     [dialog](const Shown& s) { return !s.dialog || s.dialog == dialog; }),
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
