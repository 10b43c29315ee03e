/*
 * Changes the column or row count of a player's warp grid and carries the warp points across the
 * change. The constructor reads the old count and points, and the first redo applies the new count
 * and records the points that result. Later redos, and every undo, apply a count first and then
 * move the recorded points back.
 */
#include "app/Actions/setwarpingresolutionaction.h"

#include "src/core/base/ovcheck.h"
#include "src/core/base/threadawarelocker.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <memory>

namespace OV2 {

namespace {

// Null unless the shape exists and is a player. The constructor and apply ask for a report, the
// plain queries do not; a missing manager is never reported.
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
    // The guard is handed to lockedGeoObject and stays alive until the return, so the counts are
    // read before it goes.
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
    m_before = warpPositions(mapping, shape);
}

SetWarpingResolutionAction::WarpPositions SetWarpingResolutionAction::warpPositions(MappingID mapping,
                                                                                   MappingGeoObjectID shape)
{
    WarpPositions positions;
    // Inactive points are left out, so a later restore does not move them.
    if (const MappingGeoObject* object = playerShape(mapping, shape, false))
        for (const MappingPoint* p : object->warpHandles())
            if (p->isActive())
                positions.emplace_back(p->handleId, p->coordinates());
    return positions;
}

void SetWarpingResolutionAction::restoreWarp(MappingID mapping, MappingGeoObjectID shape,
                                             const WarpPositions& positions, const Completion& done)
{
    Mapping* map = playerShape(mapping, shape, false) ? MappingManager::instance()->mapping(mapping) : nullptr;
    // One completion once every move has reached the grid.
    auto pending = std::make_shared<std::size_t>(1);
    // The count starts at 1 for this function itself, given back by the last call below. With two
    // moves that finish at once it goes 1, 2, 1, 2, 1, 0 and done runs once; starting from 0, it
    // would run after the first move. With no points it goes from 1 to 0 and done runs straight
    // away.
    auto arrived = [pending, done] {
        if (--*pending == 0 && done)
            done();
    };
    if (map)
        for (const auto& [id, position] : positions)
            if (MappingPoint* p = map->mappingPoint(id)) {
                // Counted before the move starts, because the move may finish before it returns.
                // Points no longer found are not counted, so nothing waits for them.
                ++*pending;
                map->moveMappingPoint(p, position, true, {}, arrived);
            }
    arrived();
}

void SetWarpingResolutionAction::apply(int count)
{
    // The former count is 0 when no grid was found; undo then leaves the resolution alone.
    if (count <= 0 || !playerShape(m_mapping, m_shape, true))
        return;
    MappingManager::instance()->setWarpingResolution(m_mapping, m_shape, m_axis, count);
}

void SetWarpingResolutionAction::redo(const Completion& done)
{
    apply(m_count);
    // The first change makes the warp the later redos give back.
    if (!m_after) {
        m_after = warpPositions(m_mapping, m_shape);
        if (done)
            done();
        return;
    }
    restoreWarp(m_mapping, m_shape, *m_after, done);
}

void SetWarpingResolutionAction::undo(const Completion& done)
{
    // The count goes first, as restoreWarp looks the points up by identifier in the grid as it
    // then stands.
    apply(m_previous);
    restoreWarp(m_mapping, m_shape, m_before, done);
}

} // namespace OV2
