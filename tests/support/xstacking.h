#pragma once

// The X server's stacking, placement and keyboard focus of the top-level
// windows, read through an X connection of the test's own (link the test
// folder with xcb).

#include <QRect>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace OV2::test {

// The root window's children, bottom first.
inline std::vector<WId> xStacking()
{
    std::vector<WId> order;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            order.assign(children, children + xcb_query_tree_children_length(tree));
            free(tree);
        }
    }
    xcb_disconnect(x);
    return order;
}

// Whether the window upper is stacked above the window lower.
inline bool isStackedAbove(WId upper, WId lower)
{
    const std::vector<WId> order = xStacking();
    const auto up = std::find(order.begin(), order.end(), upper);
    const auto low = std::find(order.begin(), order.end(), lower);
    return up != order.end() && low != order.end() && up > low;
}

// A top-level window's place on its screen and whether it is mapped, as
// the X server has them (an empty rectangle for a window it does not know).
struct XPlacement
{
    QRect geometry;
    bool viewable = false;
};

inline XPlacement xPlacement(WId window)
{
    XPlacement placement;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x) == 0) {
        const xcb_window_t id = xcb_window_t(window);
        if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, id), nullptr)) {
            placement.geometry = QRect(g->x, g->y, g->width, g->height);
            free(g);
        }
        if (xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, id), nullptr)) {
            placement.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
        }
    }
    xcb_disconnect(x);
    return placement;
}

// The window that has the X server's keyboard focus.
inline WId xInputFocus()
{
    WId focus = 0;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x) == 0) {
        if (xcb_get_input_focus_reply_t* f = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr)) {
            focus = f->focus;
            free(f);
        }
    }
    xcb_disconnect(x);
    return focus;
}

} // namespace OV2::test
