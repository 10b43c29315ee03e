#pragma once

// The undoable reshaping of a player to a width/height ratio, keeping its
// area and its centre: a source placed on a player takes the media's shape.
// The first redo records the player's points; undo puts each back.

#include "app/Actions/mappingaction.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"

#include <memory>

namespace OV2 {

class ScalePlayerToAspectRatioAction : public MappingAction
{
public:
    // ratio: width divided by height.
    ScalePlayerToAspectRatioAction(MappingID mapping, MappingGeoObjectID player, float ratio);

    float ratio() const { return m_ratio; }
    MappingGeoObjectID playerId() const { return m_playerId; }

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    MappingGeoObjectID m_playerId;
    float m_ratio = 1.0f;
    std::unique_ptr<MappingGeoObjectBlueprint> m_backup;
};

} // namespace OV2
