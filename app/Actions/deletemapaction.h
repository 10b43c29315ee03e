#pragma once

// Undoable removal of a map; undo rebuilds it under the same identifiers.

#include "app/Actions/undoredoaction.h"
#include "src/core/base/ids.h"
#include "src/geometry/maps/mappingblueprint.h"

#include <optional>

namespace OV2 {

class DeleteMapAction : public UndoRedoAction
{
public:
    explicit DeleteMapAction(MappingID id, bool standsAlone = true);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;

private:
    MappingID m_id;
    std::optional<MappingBlueprint> m_blueprint;
};

} // namespace OV2
