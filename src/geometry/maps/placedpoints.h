#pragma once

// The points an operation put in place itself, without a geometry command.
// A report of an earlier geometry change (a vertex dragging its tangents
// along) may still move such a point afterwards; once the operation is done,
// each point whose latest move is still this one goes back on its target.

#include "src/core/base/coordinates.h"
#include "src/core/base/ids.h"

#include <QtGlobal>

#include <functional>
#include <vector>

namespace OV2 {

class MappingPoint;

class PlacedPoints
{
public:
    // One generation for every point of the operation: a point stamped
    // with it has not been moved by anything else since.
    explicit PlacedPoints(quint64 generation = 0) : m_generation(generation) {}
    void reserve(std::size_t count) { m_points.reserve(count); }
    // Stamps the point with the operation's generation and remembers its target.
    void note(MappingPoint* point, Coordinates to);
    // Puts back the points still stamped by this operation that were moved
    // off their target; whether any was.
    bool putBack(const std::function<MappingPoint*(HandleID)>& lookup) const;

private:
    // Small records: a drag notes thousands of points on every mouse move.
    struct Placed
    {
        HandleID id;
        Coordinates to{0.0f, 0.0f};
    };
    quint64 m_generation = 0;
    std::vector<Placed> m_points;
};

} // namespace OV2
