#pragma once

// Colours travel between the colour editors and their owners as glm::vec4:
// red, green, blue and alpha, each the colour's fraction 0..1 as a float.

#include <QColor>
#include <QMetaType>

#include <glm/fwd.hpp>
#include <glm/vec4.hpp>

Q_DECLARE_METATYPE(glm::vec4)

namespace OV2 {

inline glm::vec4 toVec4(const QColor& color)
{
    return glm::vec4(float(color.redF()), float(color.greenF()), float(color.blueF()), float(color.alphaF()));
}

inline QColor fromVec4(const glm::vec4& v)
{
    return QColor::fromRgbF(double(v.r), double(v.g), double(v.b), double(v.a));
}

// Makes the colours and the row indices that the colour editors' signals
// carry known to queued connections and signal spies, under each spelling.
inline void registerColorMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<glm::vec4>("glm::vec4");
        qRegisterMetaType<glm::vec4>("glm::fvec4");
        qRegisterMetaType<size_t>("size_t");
        return true;
    }();
    (void)registered;
}

// Whether a component differs; a NaN never counts as a difference.
inline bool colorsDiffer(const glm::vec4& a, const glm::vec4& b)
{
    for (int i = 0; i < 4; ++i)
        if (a[i] < b[i] || a[i] > b[i])
            return true;
    return false;
}

} // namespace OV2
