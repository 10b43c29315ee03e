/*
 * The constructor reads the warp positions, so the action must be made before the grid is reset;
 * redo and undo then pass the completion on to the manager and to restoreWarp.
 */
#include "app/Actions/resetwarpingaction.h"

#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

ResetWarpingAction::ResetWarpingAction(MappingID mapping, MappingGeoObjectID shape)
    : m_mapping(mapping)
    , m_shape(shape)
    , m_before(SetWarpingResolutionAction::warpPositions(mapping, shape))
{
}

void ResetWarpingAction::redo(const Completion& done)
{
    if (!MappingManager::exists()) {
        if (done)
            done();
        return;
    }
    MappingManager::instance()->resetWarping(m_mapping, m_shape, done);
}

void ResetWarpingAction::undo(const Completion& done)
{
    SetWarpingResolutionAction::restoreWarp(m_mapping, m_shape, m_before, done);
}

} // namespace OV2
