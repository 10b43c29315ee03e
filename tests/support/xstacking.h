#pragma once

// The X server's stacking of the top-level windows, read through an X
// connection of the test's own (link the test folder with xcb).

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

} // namespace OV2::test
