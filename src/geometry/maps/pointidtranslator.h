#pragma once

// Gives the points of copied shapes new identifiers in their map. One idMap
// serves every shape of one copy, so a point that several copied shapes
// share gets one new identifier and the copies share it again.

#include "src/core/base/ids.h"

#include <functional>
#include <unordered_map>

namespace OV2 {

class MappingGeoObject;
class MappingPoint;

class PointIdTranslator
{
public:
    // Hands out the next free point identifier of the map that holds the
    // shape; the map manager installs it. Without one, translate answers 0
    // (the map then chooses) after a logged check.
    using HandleIdGenerator = std::function<HandleID(const MappingGeoObject* shape)>;
    static void setHandleIdGenerator(HandleIdGenerator generator);

    PointIdTranslator() = default;
    PointIdTranslator(const MappingGeoObject* shape, std::unordered_map<HandleID, HandleID>* idMap)
        : shape(shape), idMap(idMap)
    {
    }

    // The shape being copied (not owned).
    const MappingGeoObject* shape = nullptr;
    // Old point identifier to new one; owned by the caller, may be null.
    std::unordered_map<HandleID, HandleID>* idMap = nullptr;

    HandleID translate(const MappingPoint& point) const;
    HandleID translate(HandleID pointId) const;
};

} // namespace OV2
