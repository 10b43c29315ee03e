#pragma once

// Undoable turning of the selected shapes of a map into masks, or of the
// selected masks back into shapes. The shapes are collected when the action
// is built; the same ones switch on every redo and undo.

#include "app/Actions/mappingaction.h"
#include "app/Actions/objecttodelete.h"

#include <vector>

namespace OV2 {

class UseAsAction : public MappingAction
{
public:
    // asShape false: the selected shapes become masks; true: the selected
    // masks become shapes.
    UseAsAction(MappingID mappingId, bool asShape);

    const std::vector<MappingGeoObjectID>& shapes() const { return m_shapes; }

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    void setMask(bool mask, const Completion& done) const;

    bool m_asShape;
    std::vector<MappingGeoObjectID> m_shapes;
    // The shapes' places in their groups before the last redo.
    std::vector<GroupPlace> m_places;
};

} // namespace OV2
