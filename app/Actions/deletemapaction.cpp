/*
 * Removes a map after moving the sequences that show it to a replacement map, and can bring the
 * former state back. Two free functions do the work, and the action keeps what passes between
 * them: the map's blueprint and the sequence records taken before the move. Undo adds the map
 * first and rebuilds the sequences from its completion, so the map is there before they are.
 */
#include "app/Actions/deletemapaction.h"

#include "app/Help/ov_orvane.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QDebug>

namespace OV2 {

void removeMapMovingSequences(MappingID map, MappingID replacement, SequenceBackups& backups,
                              std::function<void()> done)
{
    // Cleared first, so that a repeated redo starts from no records, even when no sequence edits
    // are installed.
    backups.clear();
    SequenceMaps* sequences = SequenceMaps::installed();
    if (sequences)
        backups = sequences->recordsOfSequencesShowing(map);
    // Captures by value, as the last sequence may report after this function has returned.
    auto removeMap = [map, done] {
        if (MappingManager::exists())
            MappingManager::instance()->removeMapping(map);
        if (done)
            done();
    };
    if (backups.empty()) {
        removeMap();
        return;
    }
    // The map goes only once every sequence has left it.
    const std::function<void()> moved = metaCallback(int(backups.size()), removeMap);
    // The scenes are looked up before the first switch, so the switching loop no longer reads
    // backups, which belongs to the caller.
    std::vector<SceneID> ids;
    for (const std::shared_ptr<SequenceBlueprint>& b : backups)
        ids.push_back(sequences->sceneOf(*b));
    for (SceneID id : ids)
        sequences->switchSequenceToMapping(id, replacement, true, false, moved);
}

void restoreMapAndSequences(const MappingBlueprint& map, const SequenceBackups& backups, std::function<void()> done)
{
    if (!MappingManager::exists()) {
        if (done)
            done();
        return;
    }
    MappingManager::instance()->addMappingFromBlueprint(map, [backups, done](MappingID) {
        SequenceMaps* sequences = SequenceMaps::installed();
        if (backups.empty() || !sequences) {
            if (done)
                done();
            return;
        }
        const std::function<void()> rebuilt = metaCallback(int(backups.size()), done);
        for (const std::shared_ptr<SequenceBlueprint>& b : backups)
            sequences->rebuildSequence(b, rebuilt);
    });
}

DeleteMapAction::DeleteMapAction(MappingID id, bool standsAlone)
    : UndoRedoAction()
    , MappingAction(id)
{
    setStandsAlone(standsAlone);
    // The sequences move off the map themselves: none of them is brought
    // into the editor.
    setSwitchToTarget(false);
    // Takes the first other map in the manager's order: with maps 4, 7 and 9, deleting 4 picks 7.
    // For a sole map the member keeps its initial value.
    if (MappingManager::exists())
        for (MappingID other : MappingManager::instance()->mappingIDs())
            if (other != id) {
                m_replacementMappingId = other;
                break;
            }
}

void DeleteMapAction::doRedo(const Completion& done)
{
    const Mapping* map = MappingManager::exists() ? MappingManager::instance()->mapping(m_mappingId) : nullptr;
    if (!map) {
        qDebug().noquote() << QStringLiteral("DeleteMapAction: no map %1 to remove").arg(m_mappingId.value());
        done();
        return;
    }
    // Recorded anew at each redo, so undo restores the map as it was at the latest deletion.
    m_mapBlueprint = map->createBlueprint(true);
    m_recorded = true;
    removeMapMovingSequences(m_mappingId, m_replacementMappingId, m_sequencesBackup, done);
}

void DeleteMapAction::doUndo(const Completion& done)
{
    // False as long as no redo has found the map, in which case nothing was removed.
    if (!m_recorded) {
        done();
        return;
    }
    restoreMapAndSequences(m_mapBlueprint, m_sequencesBackup, done);
}

} // namespace OV2
