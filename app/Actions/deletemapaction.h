#pragma once

// Undoable removal of a map. The sequences that draw the map move to another
// map first; undo rebuilds the map under the same identifiers and gives each
// of those sequences back its groups and its use of the map.

#include "app/Actions/mappingaction.h"
#include "app/Actions/sequencemaps.h"
#include "src/core/base/ids.h"
#include "src/geometry/maps/mappingblueprint.h"

#include <functional>
#include <memory>
#include <vector>

namespace OV2 {


// The sequences that drew a map when it was last removed.
using SequenceBackups = SequenceMaps::Records;

// Records every sequence drawing the map into backups (emptied first), moves
// each to the replacement map (0: none), then removes the map and completes.
void removeMapMovingSequences(MappingID map, MappingID replacement, SequenceBackups& backups,
                              std::function<void()> done);
// Rebuilds the map, then each backed-up sequence from its record, then
// completes.
void restoreMapAndSequences(const MappingBlueprint& map, const SequenceBackups& backups, std::function<void()> done);

class DeleteMapAction : public MappingAction
{
public:
    explicit DeleteMapAction(MappingID id, bool standsAlone = true);

    MappingID replacementMappingId() const { return m_replacementMappingId; }

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    MappingID m_replacementMappingId;
    SequenceBackups m_sequencesBackup;
    MappingBlueprint m_mapBlueprint;
    // Set once a redo has recorded the map: undo before that has nothing
    // to rebuild.
    bool m_recorded = false;
};

} // namespace OV2
