#pragma once

// The four edges of an output. Overlaps, soft-edge directions and soft-edge
// curves are kept per edge in maps keyed by this value; shaders receive the
// four values packed as (Bottom, Left, Top, Right).

#include <QMetaType>

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace OV2 {

enum class EdgeSide : std::int32_t { Top = 0, Right = 1, Bottom = 2, Left = 3 };

struct EdgeSideHash
{
    std::size_t operator()(EdgeSide side) const noexcept { return std::hash<std::int32_t>()(std::int32_t(side)); }
};

template<class T>
using EdgeSideMap = std::unordered_map<EdgeSide, T, EdgeSideHash>;

// A map holding the four edges, each with value. Reading an edge outside the
// four (a bad number from a file or a controller) throws std::out_of_range.
template<class T>
EdgeSideMap<T> makeEdgeSideMap(const T& value)
{
    return EdgeSideMap<T>{{EdgeSide::Top, value}, {EdgeSide::Right, value}, {EdgeSide::Bottom, value},
                          {EdgeSide::Left, value}};
}

constexpr EdgeSide allEdgeSides[] = {EdgeSide::Top, EdgeSide::Right, EdgeSide::Bottom, EdgeSide::Left};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::EdgeSide)
