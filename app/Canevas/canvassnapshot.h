#pragma once

// Copies of the maps model for the canvas painters, taken on the GUI thread.

#include "app/Canevas/canvasdrawdata.h"

namespace OV2 {

class Mapping;
class MappingGeoObject;

// The drawing data of one shape of the map (the geometry read under its
// lock). isWarped says which shape is in warping mode.
CanvasShapeData takeShapeData(const MappingGeoObject& shape, const Mapping& map, bool warped);

// Every shape of the map, as one group of the colour, in the map's order
// (masks first).
CanvasGroupData takeMapAsGroup(const Mapping& map, const QColor& colour, MappingGeoObjectID warped);

} // namespace OV2
