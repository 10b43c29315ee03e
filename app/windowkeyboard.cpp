#include "app/windowkeyboard.h"

#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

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

} // namespace

void giveKeyboard(QWidget* widget)
{
    if (!widget)
        return;
    QWidget* top = widget->window();
    if (!top->isVisible() || !top->windowHandle())
        return;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        static const KeyboardConnection server;
        if (server.give(xcb_window_t(top->winId())))
            return;
    }
    // Qt keeps the request until the window is mapped.
    top->activateWindow();
}

} // namespace OV2
