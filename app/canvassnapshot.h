#pragma once

// Copies of the maps model for the canvas painters, taken on the GUI thread.

#include "app/canvasdrawdata.h"

namespace OV2 {

class Mapping;
class MappingGeoObject;

// The drawing data of one shape of the map (the geometry read under its
// lock). isWarped says which shape is in warping mode.
CanvasShapeData takeShapeData(const MappingGeoObject& shape, const Mapping& map, bool warped);

// Whether the shape's outline (a player's corners, another shape's closed
// geometry outline) encloses the canvas position; false for a hidden shape.
bool shapeEncloses(const CanvasShapeData& shape, const Coordinates& position);

// Every shape of the map, as one group of the colour, in the map's order
// (masks first).
CanvasGroupData takeMapAsGroup(const Mapping& map, const QColor& colour, MappingGeoObjectID warped);

} // namespace OV2
