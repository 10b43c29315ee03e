/*
 * Switches the animation type of one parameter of a map point, and back. The constructor walks
 * from map to point to parameter, each lookup guarded by the one before, and reads the current
 * type there. Redo and undo share one apply step and differ only in the type they hand it.
 */
#include "app/Actions/setmappingpointanimationmodeaction.h"

#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/ressource/animableparameterclientwrapper.h"

namespace OV2 {

SetMappingPointAnimationModeAction::SetMappingPointAnimationModeAction(MappingID mappingId, HandleID pointId, int axis,
                                                                       int newMode)
    : MappingAction(mappingId)
    , m_pointId(pointId)
    , m_axis(axis)
    , m_newMode(newMode)
{
    const Mapping* map = MappingManager::exists() ? MappingManager::instance()->mapping(mappingId) : nullptr;
    const MappingPoint* point = map ? map->mappingPoint(pointId) : nullptr;
    const AnimableParameterClientWrapper* parameter = point ? point->parameter(axis) : nullptr;
    // If any lookup gave null, m_oldMode keeps its initial 0, and undo then asks for type 0.
    if (ov_verify(parameter, OV_CHECK_MSG("app/Actions/setmappingpointanimationmodeaction",
                                          QStringLiteral("ID does not exist in map"))))
        m_oldMode = parameter->animationMode();
}

void SetMappingPointAnimationModeAction::doRedo(const Completion& done)
{
    apply(m_newMode, done);
}

void SetMappingPointAnimationModeAction::doUndo(const Completion& done)
{
    apply(m_oldMode, done);
}

void SetMappingPointAnimationModeAction::apply(int mode, const Completion& done)
{
    // With no manager there is nobody to pass the completion to, so it is called here; otherwise
    // whoever started the action would be left waiting.
    if (!MappingManager::exists()) {
        done();
        return;
    }
    // The manager calls the completion once the new source is in place, and
    // also when the map or the point is gone (it reports that).
    MappingManager::instance()->setMappingPointAnimType(m_mappingId, m_pointId, m_axis, mode, done);
}

} // namespace OV2
