#pragma once

// Display pixels (origin top-left of the display's canvas rectangle, y down)
// and display NDC (-1..1 over the display, y up).

#include <QRect>
#include <QVector2D>

namespace OV2 {

inline QVector2D pixelToNormalized(const QVector2D& point, const QRect& rect)
{
    const float u = point.x() / float(rect.width());
    const float v = point.y() / float(rect.height());
    return QVector2D(2.0f * u - 1.0f, 2.0f * (1.0f - v) - 1.0f);
}

inline QVector2D normalizedToPixel(const QVector2D& point, const QRect& rect)
{
    const float u = (point.x() + 1.0f) * 0.5f;
    const float v = 1.0f - (point.y() + 1.0f) * 0.5f;
    return QVector2D(u * float(rect.width()), v * float(rect.height()));
}

} // namespace OV2
