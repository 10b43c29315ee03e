#pragma once

// The four edges of an output, as the projections key their overlaps,
// blending directions and curves.

#include "src/interface/edgeside.h"

namespace OV2 {

// A map holding the four sides at value.
template<class T>
EdgeSideMap<T> edgeSideMap(T value)
{
    return makeEdgeSideMap<T>(value);
}

} // namespace OV2
