#pragma once

// Puts a shape's custom centre back on the shape's own centre, as one undo
// step: both animation types to a fixed value, then a move of the centre
// with an animation range of 100 pixels around it.

#include "src/core/base/ids.h"

namespace OV2 {

// Pushes the reset of one centre point. A point that is not the custom
// centre of exactly one curve (a centre magneted with others, a point that
// is not a centre) is refused with a log line; returns whether anything was
// pushed.
bool resetCustomCenter(MappingID mappingId, HandleID centerPoint, bool standsAlone);

// Resets the centres of the selected, unlocked curves of the map whose
// centre belongs to them alone, in selection order, as one undo step;
// returns how many were reset.
int resetCustomCentersOfSelection(MappingID mappingId);

} // namespace OV2
