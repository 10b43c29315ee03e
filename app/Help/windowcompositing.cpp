/*
 * Answers from the override if one is set, then with true on platforms other than xcb, and only
 * then by asking the X server who owns the compositing selection. Tests with an override therefore
 * need no server.
 */
#include "app/Help/windowcompositing.h"

#include <QGuiApplication>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace OV2 {

namespace {

std::optional<bool> g_override;

// The connection and the selection's atom, made at the first question and
// kept for the program's life (closed at exit).
struct CompositorSelection
{
    xcb_connection_t* connection = nullptr;
    xcb_atom_t atom = XCB_ATOM_NONE;

    CompositorSelection()
    {
        int screen = 0;
        connection = xcb_connect(nullptr, &screen);
        // xcb_connect returns an object even when it fails, and that object must be released too.
        // The null pointer then makes owned() answer false.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
        // The zero lets the server create the atom if it is new, so it is valid even before a
        // manager starts. Screen 0 gives "_NET_WM_CM_S0".
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
        if (reply) {
            atom = reply->atom;
            std::free(reply);
        }
    }
    ~CompositorSelection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
    CompositorSelection(const CompositorSelection&) = delete;
    CompositorSelection& operator=(const CompositorSelection&) = delete;

    bool owned() const
    {
        if (!connection || atom == XCB_ATOM_NONE)
            return false;
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr);
        // A failed request gives no reply and counts as no owner; free() accepts the null pointer.
        const bool has = reply && reply->owner != XCB_WINDOW_NONE;
        std::free(reply);
        return has;
    }
};

} // namespace

bool windowsCompose()
{
    if (g_override)
        return *g_override;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    static const CompositorSelection selection;
    return selection.owned();
}

void overrideWindowsCompose(std::optional<bool> answer) { g_override = answer; }

} // namespace OV2
