#pragma once

// Shape records the map tests build their shapes from.

#include "src/core/base/coordinates.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"

#include <QString>

#include <memory>
#include <vector>

namespace OV2::test {

// A curve through the given vertices, every tangent on its anchor.
inline std::unique_ptr<MappingGeoObjectBlueprint> polygon(std::vector<Coordinates> vertices, QString name = {})
{
    auto b = std::make_unique<MappingGeoObjectBlueprint>();
    b->type = MappingGeoObjectBlueprint::CurveFromVertices;
    b->pointsCoordinates = std::move(vertices);
    b->name = std::move(name);
    return b;
}

// The corners of a square of side s whose top-left corner is (x, y), y up.
inline std::vector<Coordinates> square(float x, float y, float s)
{
    return {{x, y}, {x + s, y}, {x + s, y - s}, {x, y - s}};
}

} // namespace OV2::test
