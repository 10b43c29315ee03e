#pragma once

// One tangent handle with the place and symmetry mode it had: what the
// tangent and deletion actions keep to put tangents back.

#include "src/geometry/maps/mapping.h"

namespace OV2 {

using TangentPosition = RemovedTangentRecord;

} // namespace OV2
