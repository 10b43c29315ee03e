#pragma once

// Makes the map manager's create, duplicate, remove and import requests,
// the properties panel's tangent modes and the shapes' display flags,
// undoable through the undo stack. The main window calls it once both exist; it keeps the manager's
// other services as they are.

#include "src/core/base/ids.h"

#include <vector>

namespace OV2 {

// The display flags of shapes that the panels switch.
enum class ShapeFlag { Clipped, AccurateRendering };

// Sets the flag of the listed shapes of the map as one undo step, run at
// once; undo gives each shape its own former value. Shapes that already
// have the value are left out; nothing is pushed when none is left.
void setShapesFlag(MappingID map, const std::vector<MappingGeoObjectID>& shapes, ShapeFlag flag, bool on);

void installMappingUndoServices();
// Back to direct, not undoable requests (before the undo stack goes away).
void removeMappingUndoServices();

} // namespace OV2
