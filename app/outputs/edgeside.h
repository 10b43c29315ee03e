#pragma once

// The four edges of an output, the key of overlaps, blending directions and
// blending curves. A map of sides always holds all four keys.

#include <QtGlobal>

#include <array>
#include <functional>
#include <unordered_map>

namespace OV2 {

enum class EdgeSide : qint32 { Top = 0, Right = 1, Bottom = 2, Left = 3 };

constexpr std::array<EdgeSide, 4> allEdgeSides{EdgeSide::Top, EdgeSide::Right, EdgeSide::Bottom, EdgeSide::Left};

struct EdgeSideHash
{
    std::size_t operator()(EdgeSide side) const noexcept { return std::hash<qint32>()(static_cast<qint32>(side)); }
};

template<class T>
using EdgeSideMap = std::unordered_map<EdgeSide, T, EdgeSideHash>;

// A map holding the four sides at value.
template<class T>
EdgeSideMap<T> edgeSideMap(T value)
{
    EdgeSideMap<T> map;
    for (EdgeSide side : allEdgeSides)
        map[side] = value;
    return map;
}

} // namespace OV2
