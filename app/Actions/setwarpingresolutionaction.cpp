#include "app/Actions/setwarpingresolutionaction.h"

#include "src/core/base/ovcheck.h"
#include "src/core/base/threadawarelocker.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

namespace {

MappingGeoObject* playerShape(MappingID mapping, MappingGeoObjectID shape, bool report)
{
    if (!MappingManager::exists())
        return nullptr;
    Mapping* map = MappingManager::instance()->mapping(mapping);
    if (!map) {
        if (report)
            ov_verify(false, OV_CHECK_MSG("app/Actions/setwarpingresolutionaction", QStringLiteral("No such mapping ID")));
        return nullptr;
    }
    MappingGeoObject* object = map->mappingGeoObject(shape);
    if (!object || !object->isPlayer()) {
        if (report)
            ov_verify(false, OV_CHECK_MSG("app/Actions/setwarpingresolutionaction", QStringLiteral("Not a player !")));
        return nullptr;
    }
    return object;
}

} // namespace

int SetWarpingResolutionAction::currentCount(MappingID mapping, MappingGeoObjectID shape, int axis)
{
    MappingGeoObject* object = playerShape(mapping, shape, false);
    if (!object)
        return 0;
    ThreadAwareLocker guard;
    auto* patch = dynamic_cast<BilinearPatch*>(object->lockedGeoObject(guard));
    if (!patch)
        return 0;
    return int(axis == 0 ? patch->columns() : patch->rows());
}

SetWarpingResolutionAction::SetWarpingResolutionAction(MappingID mapping, MappingGeoObjectID shape, int count, int axis)
    : m_mapping(mapping)
    , m_shape(shape)
    , m_count(count)
    , m_axis(axis == 0 ? 0 : 1)
{
    m_valid = playerShape(mapping, shape, true) != nullptr;
    m_previous = currentCount(mapping, shape, m_axis);
}

void SetWarpingResolutionAction::apply(int count)
{
    if (count <= 0 || !playerShape(m_mapping, m_shape, true))
        return;
    MappingManager::instance()->setWarpingResolution(m_mapping, m_shape, m_axis, count);
}

void SetWarpingResolutionAction::redo(const Completion& done)
{
    apply(m_count);
    if (done)
        done();
}

void SetWarpingResolutionAction::undo(const Completion& done)
{
    apply(m_previous);
    if (done)
        done();
}

} // namespace OV2
