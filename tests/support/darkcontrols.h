#pragma once

// Finds the Qt Quick controls of a view that still show Qt Quick's light
// default look instead of the window's dark one, from what the view really
// draws: in the area of a control's background or indicator (a button's
// face, a check box's box, a field's frame), more than half of the pixels
// are light (the default faces are #e0e0e0 and white). Dark controls pass
// with their white text and amber accents.

#include "support/testsupport.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRectF>
#include <QStringList>

#include <functional>

namespace OV2::test {

namespace darkcontrols {

inline bool isLight(QRgb pixel)
{
    return qGray(pixel) >= 200;
}

// The share of light pixels of the frame inside the item's area.
inline double lightShare(const QImage& frame, const QQuickItem& item)
{
    const qreal ratio = frame.devicePixelRatio();
    const QRectF scene = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    const QRect area = QRectF(scene.topLeft() * ratio, scene.size() * ratio).toAlignedRect() & frame.rect();
    if (area.width() < 3 || area.height() < 3)
        return 0;
    int light = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            light += isLight(frame.pixel(x, y)) ? 1 : 0;
    return double(light) / (area.width() * area.height());
}

inline bool showing(const QQuickItem* item)
{
    return item && item->isVisible() && item->opacity() > 0 && item->width() > 0 && item->height() > 0;
}

// An item of no size may still hold what shows (the window's content item,
// a row): only hidden ones are skipped.
inline void collect(const QImage& frame, QQuickItem* item, QStringList& out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0)
        return;
    // The text fields draw their background without being controls.
    if (item->inherits("QQuickControl") || item->inherits("QQuickTextField") || item->inherits("QQuickTextArea")) {
        for (const char* part : {"background", "indicator"}) {
            auto* piece = item->property(part).value<QQuickItem*>();
            if (showing(piece) && lightShare(frame, *piece) > 0.5)
                out << QStringLiteral("%1 \"%2\" (%3)")
                           .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(),
                                QLatin1String(part));
        }
    }
    for (QQuickItem* child : item->childItems())
        collect(frame, child, out);
}

} // namespace darkcontrols

// The controls of the view, its open pop-ups included, that show the light
// default look; empty when every one is dark.
inline QStringList lightControls(QQuickWidget& view)
{
    const QImage frame = view.grabFramebuffer();
    QStringList out;
    if (QQuickWindow* window = view.quickWindow())
        darkcontrols::collect(frame, window->contentItem(), out);
    return out;
}

// Opens every pop-up of the view's document (a dialog, a combo box's
// list) and waits until each has finished opening.
inline bool openAllPopups(QQuickWidget& view)
{
    // Only the pop-ups of what shows: a hidden editor's list stays shut.
    QList<QObject*> popups;
    for (QObject* o : view.rootObject()->findChildren<QObject*>())
        if (o->inherits("QQuickPopup"))
            if (auto* over = o->property("parent").value<QQuickItem*>(); !over || over->isVisible())
                popups << o;
    for (QObject* popup : popups)
        QMetaObject::invokeMethod(popup, "open");
    return spinUntil([&] {
        for (QObject* popup : popups)
            if (!popup->property("opened").toBool())
                return false;
        return true;
    });
}

} // namespace OV2::test
