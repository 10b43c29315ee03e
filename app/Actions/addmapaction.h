#pragma once

// Undoable creation of a map: an empty new map, a map rebuilt from a record
// (undo of a deletion, import), or a copy of an existing map. The map's
// identifier is fixed when the action is made, so redo rebuilds the very
// same map, shapes and points included.

#include "app/Actions/deletemapaction.h"
#include "app/Actions/undoredoaction.h"
#include "src/core/base/ids.h"
#include "src/geometry/maps/mappingblueprint.h"

#include <optional>

namespace OV2 {

class AddMapAction : public UndoRedoAction
{
public:
    // Redo creates an empty map named like every new map.
    AddMapAction();
    // Redo builds the record; a record without identifier gets a new one.
    explicit AddMapAction(const MappingBlueprint& blueprint);
    // Redo builds a copy of that map (its name made unique).
    explicit AddMapAction(MappingID source);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

    MappingID mappingId() const { return m_id; }

private:
    // The sequences that drew the map when an undo removed it.
    SequenceBackups m_sequencesBackup;
    std::optional<MappingBlueprint> m_blueprint;
    MappingID m_id;
};

} // namespace OV2
