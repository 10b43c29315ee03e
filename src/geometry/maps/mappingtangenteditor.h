#pragma once

// Edits the tangents of a map's curve vertices: default places, folding
// onto the vertex, putting recorded places back, symmetry modes. Named by a
// vertex, an operation covers all its tangents in every curve that holds
// it; named by a tangent, only the tangent's own curve. Owned by its map;
// GUI thread.

#include "src/geometry/maps/mapping.h"

#include <functional>
#include <optional>
#include <vector>

namespace OV2 {

class MappingTangentEditor
{
public:
    explicit MappingTangentEditor(Mapping& map);

    void makeDefaultTangents(HandleID id);
    void removeTangents(HandleID id, std::vector<RemovedTangentRecord>& records);
    void setTangentPositions(const std::vector<RemovedTangentRecord>& records, std::function<void()> completion);
    bool setTangentsSymmetry(HandleID id, int mode, bool activate, bool makeDefault, std::function<void()> completion);

private:
    // The vertex an operation named by id works on, and the shape it is
    // limited to (null for all); null vertex when id names nothing usable.
    struct TangentScope
    {
        MappingPoint* vertex = nullptr;
        MappingPoint* named = nullptr;
        std::optional<MappingGeoObjectID> shape;
    };
    TangentScope tangentScope(HandleID id) const;
    static bool inScope(const TangentScope& scope, const MappingPoint& tangent);

    Mapping& m_map;
};

} // namespace OV2
