/*
 * Redo asks the map manager to reshape the player, and undo writes the recorded coordinates back
 * point by point. The record m_backup links the two: it is taken before the first reshaping and
 * kept for the action's life. Each path that cannot go on still runs the completion, if there is
 * one.
 */
#include "app/Actions/scaleplayertoaspectratioaction.h"

#include "app/Help/ov_orvane.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

namespace OV2 {

ScalePlayerToAspectRatioAction::ScalePlayerToAspectRatioAction(MappingID mapping, MappingGeoObjectID player,
                                                               float ratio)
    : MappingAction(mapping)
    , m_playerId(player)
    , m_ratio(ratio)
{
}

void ScalePlayerToAspectRatioAction::doRedo(const Completion& done)
{
    if (!MappingManager::exists()) {
        if (done)
            done();
        return;
    }
    MappingManager* maps = MappingManager::instance();
    // Later redos keep the first record. If the player was not found, m_backup stays null, the
    // next redo tries again and undo only completes.
    if (!m_backup) {
        maps->applyToMapping(m_mappingId, [this](Mapping& map) {
            MappingGeoObject* player = map.mappingGeoObject(m_playerId);
            if (ov_verify(player != nullptr, OV_CHECK_MSG("app/Actions/scaleplayertoaspectratioaction",
                                                           QStringLiteral("No such mappingGeoObject"))))
                m_backup = player->createBlueprint(true);
        });
    }
    maps->scalePlayerToAspectRatio(m_mappingId, m_playerId, m_ratio, [done] {
        if (done)
            done();
    });
}

void ScalePlayerToAspectRatioAction::doUndo(const Completion& done)
{
    // Without a record there is nothing to put back.
    if (!m_backup || !m_backup->requestedMpids || !MappingManager::exists()) {
        if (done)
            done();
        return;
    }
    const std::vector<HandleID>& ids = *m_backup->requestedMpids;
    // Identifiers and coordinates are paired by index, so the shorter list sets the limit: 4
    // identifiers with 3 coordinates move 3 points.
    const size_t count = std::min(ids.size(), m_backup->pointsCoordinates.size());
    // With no points the loop below would never call joined, so the completion has to run here.
    if (count == 0) {
        if (done)
            done();
        return;
    }
    const std::function<void()> joined = metaCallback(int(count), [done] {
        if (done)
            done();
    });
    // The filter accepts every point, so none is held back from its recorded place.
    const Mapping::MoveFilter everyPoint = [](MappingPoint*, Coordinates, bool) { return true; };
    for (size_t i = 0; i < count; ++i)
        MappingManager::instance()->setMappingPointCoordinates(m_mappingId, ids[i], m_backup->pointsCoordinates[i],
                                                               everyPoint, joined);
}

} // namespace OV2
