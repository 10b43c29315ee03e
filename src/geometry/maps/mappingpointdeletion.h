#pragma once

// Deletes selected vertices (with their tangents) from a map's curves into
// records, folds selected tangents back, and puts recorded vertices back
// under the same identifiers. Owned by its map; GUI thread.

#include "src/geometry/maps/mapping.h"

#include <functional>
#include <memory>
#include <vector>

namespace OV2 {

class MappingPointDeletion
{
public:
    explicit MappingPointDeletion(Mapping& map);

    void collectPointsToDelete(std::vector<MappingHandle>& handles, std::vector<RemovedTangentRecord>& tangents) const;
    std::vector<MappingHandle> deletePoints(const SharedDeletedPoints& records,
                                            const std::vector<MappingHandle>& handles,
                                            const std::vector<RemovedTangentRecord>& tangents);
    void restoreDeletedPoints(const SharedDeletedPoints& records,
                              std::function<void(std::shared_ptr<std::vector<MappingPoint*>>)> completion);

private:
    // Gives the records that follow the vertex about to be recorded a link
    // to the latest vertex record.
    void linkDeletedPointRecords(std::vector<DeletedPointDesc>& records, HandleID vertex) const;

    Mapping& m_map;
};

} // namespace OV2
