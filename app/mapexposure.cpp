/*
 * On X11, holds back the server's expose events for a watched window while it is being mapped, so
 * that Qt's own whole-window exposure paints it once. composeOnceWhenMapped registers the widget
 * with a single application-wide filter. The native half of that filter raises a flag at the map
 * notification and swallows exposes while it is up; the QObject half lowers it when Qt delivers
 * the Expose event to the window's handle.
 */
#include "app/mapexposure.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace OV2 {

namespace {

class MapExposureFilter : public QObject, public QAbstractNativeEventFilter
{
public:
    void watch(QWidget& window)
    {
        // Entries whose widget was deleted are dropped here, which keeps the list from growing as
        // windows come and go.
        m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                       [](const Watched& watched) { return watched.widget.isNull(); }),
                        m_windows.end());
        m_windows.push_back({&window, false});
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks an event sent by another client: 0x93 becomes 0x13, which is 19,
        // XCB_MAP_NOTIFY.
        switch (event->response_type & ~0x80) {
        case XCB_MAP_NOTIFY:
            if (Watched* watched = find(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window)) {
                watched->mapping = true;
                // Its exposure ends the mapping: the window handle exists
                // once the window is mapped.
                if (QWindow* handle = watched->widget->windowHandle())
                    handle->installEventFilter(this);
            }
            // False lets Qt handle the map itself, and its exposure of the window follows from
            // that.
            return false;
        case XCB_UNMAP_NOTIFY:
            if (Watched* watched = find(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window))
                watched->mapping = false;
            return false;
        case XCB_EXPOSE: {
            const Watched* watched = find(reinterpret_cast<const xcb_expose_event_t*>(event)->window);
            // True stops the event before Qt sees it; outside a mapping, exposes pass and repaint
            // as usual.
            return watched && watched->mapping;
        }
        default:
            return false;
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) {
            for (Watched& window : m_windows) {
                if (window.widget && window.widget->windowHandle() == watched)
                    window.mapping = false;
            }
        }
        // Only observed: the window still has to receive this Expose to paint.
        return false;
    }

private:
    struct Watched
    {
        QPointer<QWidget> widget;
        // Mapped, its whole-window exposure not delivered yet.
        bool mapping = false;
    };

    Watched* find(xcb_window_t id)
    {
        for (Watched& watched : m_windows) {
            // internalWinId() gives 0 for a widget without a native window, where winId() would
            // create one.
            if (watched.widget && watched.widget->internalWinId() == WId(id))
                return &watched;
        }
        return nullptr;
    }

    std::vector<Watched> m_windows;
};

} // namespace

void composeOnceWhenMapped(QWidget& window)
{
    // The filter reads xcb structures, so other platforms get none. The application object must
    // already exist here.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // One filter for the application, which owns it.
    static QPointer<MapExposureFilter> filter;
    if (!filter) {
        filter = new MapExposureFilter;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installNativeEventFilter(filter);
    }
    filter->watch(window);
}

} // namespace OV2
