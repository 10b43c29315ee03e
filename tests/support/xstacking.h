#pragma once

// The X server's stacking, placement and keyboard focus of the top-level
// windows, read through an X connection of the test's own (link the test
// folder with xcb); and a person's click into a dialog once the server shows
// it above the windows under it.

#include "support/realclick.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <string>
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

// Whether the window upper is stacked above the window lower in order
// (bottom first).
inline bool isStackedAbove(const std::vector<WId>& order, WId upper, WId lower)
{
    const auto up = std::find(order.begin(), order.end(), upper);
    const auto low = std::find(order.begin(), order.end(), lower);
    return up != order.end() && low != order.end() && up > low;
}

// Whether the window upper is stacked above the window lower.
inline bool isStackedAbove(WId upper, WId lower)
{
    return isStackedAbove(xStacking(), upper, lower);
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

// A top-level widget as a test's message names it: its class and name.
inline std::string describeWindow(const QWidget* window)
{
    return std::string(window->metaObject()->className()) + " \"" + window->objectName().toStdString() + "\"";
}

// The program's windows in the X server's stacking, bottom first, those the
// server does not show marked so, for a test's message.
inline std::string describeStacking()
{
    std::string text;
    for (WId id : xStacking())
        if (const QWidget* window = QWidget::find(id)) {
            text += text.empty() ? "" : ", ";
            text += describeWindow(window);
            if (!xPlacement(id).viewable)
                text += " (unmapped)";
        }
    return text.empty() ? std::string("none of the program's windows") : text;
}

// What keeps a person's click at a global position from reaching target (a
// rectangle in the top-level window's own coordinates) as the X server shows
// the window: the window not mapped, stacked under one of the shown windows
// of under, or the position outside target where the server places the
// window. Empty when nothing does.
inline std::string hiddenFromClick(const QWidget* window, const std::vector<const QWidget*>& under,
                                   const QRect& target, const QPoint& global)
{
    std::string missing;
    const auto add = [&](const std::string& what) { missing += (missing.empty() ? "" : "; ") + what; };
    const WId id = window->internalWinId();
    const XPlacement placement = xPlacement(id);
    if (!placement.viewable) {
        // What Qt believes of the window, to tell a window the program hid
        // from one the server unmapped behind its back.
        const QWindow* handle = window->windowHandle();
        add("not mapped: " + describeWindow(window) + " (window " + QString::number(id, 16).toStdString()
            + ") is not viewable on the X server; Qt has it " + (window->isVisible() ? "visible" : "hidden") + ", "
            + (handle && handle->isExposed() ? "exposed" : "not exposed"));
    }
    const std::vector<WId> order = xStacking();
    for (const QWidget* lower : under)
        if (lower && lower->isVisible() && !isStackedAbove(order, id, lower->internalWinId()))
            add("not stacked: " + describeWindow(window) + " is not above " + describeWindow(lower)
                + " (bottom first: " + describeStacking() + ")");
    const QRect onScreen = target.translated(placement.geometry.topLeft());
    if (!onScreen.contains(global))
        add(QStringLiteral("geometry: %1,%2 is outside the target, at %3,%4 %5x%6 where the X server places the window")
                .arg(global.x())
                .arg(global.y())
                .arg(onScreen.x())
                .arg(onScreen.y())
                .arg(onScreen.width())
                .arg(onScreen.height())
                .toStdString());
    return missing;
}

// Clicks the middle of a QML item of a dialog's view as clickItem does, once
// the X server also shows the dialog mapped, above each shown window of
// under, and the pointer's place inside the item where the server places
// the dialog.
inline bool clickItemAbove(const std::vector<const QWidget*>& under, QQuickWidget* view, QQuickItem* item,
                           int button = 1)
{
    if (!view || !item)
        return false;
    return clickItem(view, item, button, [=](const QPoint& global) {
        const QWidget* window = view->window();
        const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRect inWindow(view->mapTo(window, inScene.topLeft().toPoint()), inScene.size().toSize());
        return hiddenFromClick(window, under, inWindow, global);
    });
}

} // namespace OV2::test
