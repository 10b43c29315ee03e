#pragma once

// A position in the normalised canvas space: origin at the centre of the
// rendering area, y upwards, one unit = half the smaller rendering dimension.

#include <QDebug>
#include <QMetaType>

namespace OV2 {

struct Coordinates
{
    float x = 0.f;
    float y = 0.f;

    constexpr Coordinates() = default;
    constexpr Coordinates(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Coordinates operator+(const Coordinates& o) const { return {x + o.x, y + o.y}; }
    constexpr Coordinates operator-(const Coordinates& o) const { return {x - o.x, y - o.y}; }
    constexpr Coordinates operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Coordinates& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Coordinates& o) const { return !(*this == o); }
};

inline QDebug operator<<(QDebug debug, const Coordinates& c)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Coordinates(" << c.x << ", " << c.y << ')';
    return debug;
}

} // namespace OV2

Q_DECLARE_METATYPE(OV2::Coordinates)
