#pragma once

// The map the canvas interaction edits, shared by the units of OV_GLEvent.

#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"

#include <functional>

namespace OV2 {

// Runs f on the map being edited; false when there is none.
inline bool withMap(const std::function<void(Mapping&)>& f)
{
    return MappingManager::exists() && MappingManager::instance()->applyToCurrentMapping(f);
}

} // namespace OV2
