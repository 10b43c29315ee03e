#pragma once

// Reads what the screen shows at a point of a widget: the dialogs are
// frameless, translucent windows, so only the real screen tells whether
// their panels are painted as they should be.

#include "support/testsupport.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace OV2::test {

// The colour the screen shows at a point of the widget.
inline QColor screenColourAt(const QWidget* widget, const QPoint& local)
{
    const QPoint global = widget->mapToGlobal(local);
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint onScreen = global - screen->geometry().topLeft();
    const QImage image = screen->grabWindow(0, onScreen.x(), onScreen.y(), 1, 1).toImage();
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

// Waits until the screen shows the colour (within 3 per channel) at the
// point: the first frames of a new window may still be on their way.
inline bool waitForColourAt(const QWidget* widget, const QPoint& local, const QColor& wanted, int timeoutMs = 10000)
{
    return spinUntil(
        [&] {
            const QColor c = screenColourAt(widget, local);
            return c.isValid() && std::abs(c.red() - wanted.red()) <= 3 && std::abs(c.green() - wanted.green()) <= 3
                   && std::abs(c.blue() - wanted.blue()) <= 3;
        },
        timeoutMs);
}

} // namespace OV2::test
