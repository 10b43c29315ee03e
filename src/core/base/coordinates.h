#pragma once

// A position in the normalised canvas space: origin at the centre of the
// rendering area, y upwards, one unit = half the smaller rendering dimension.
// A plain two-float vector, so the geometry maths can use glm directly.

#include <QDebug>
#include <QMetaType>

#include <glm/vec2.hpp>

namespace OV2 {

using Coordinates = glm::vec2;

} // namespace OV2

namespace glm {

// In glm's namespace so that argument-dependent lookup finds it.
inline QDebug operator<<(QDebug debug, const vec2& c)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Coordinates(" << c.x << ", " << c.y << ')';
    return debug;
}

} // namespace glm

Q_DECLARE_METATYPE(OV2::Coordinates)
