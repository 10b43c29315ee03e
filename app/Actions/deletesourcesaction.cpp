/*
 * Deletes sources through SourceEdits after recording what is needed to make them again. Redo
 * fills the blueprints and playlist places that undo reads, so undo has something to rebuild only
 * once a redo has run. The same pair, run the other way round, serves as the undo step of an
 * addition.
 */
#include "app/Actions/deletesourcesaction.h"

#include "app/Actions/sourceedits.h"
#include "app/Interface/ov_mediapanel/ov_source.h"

#include <algorithm>

namespace OV2 {

DeleteSourcesAction::DeleteSourcesAction(SourceEdits* sources, SceneID sequence, std::list<MediaID> ids)
    : m_sources(sources), m_sequence(sequence), m_ids(std::move(ids))
{
}

std::unique_ptr<UndoRedoAction> DeleteSourcesAction::additionOf(SourceEdits* sources, std::list<MediaID> ids,
                                                                bool standsAlone)
{
    // Both closures share one deletion, because the records its redo stores are the ones its undo
    // reads. Until that redo has run the blueprints are empty, so redoing the addition first asks
    // for no sources.
    auto deletion = std::make_shared<DeleteSourcesAction>(sources, SceneID(), std::move(ids));
    auto addition = std::make_unique<UndoRedoLambdaAction>([deletion](const Completion& done) { deletion->undo(done); },
                                                           [deletion](const Completion& done) { deletion->redo(done); });
    addition->setStandsAlone(standsAlone);
    return addition;
}

void DeleteSourcesAction::redo(const Completion& done)
{
    if (!m_sources) {
        if (done)
            done();
        return;
    }
    // Redo can run again after an undo; without emptying the records, each source would be listed
    // twice.
    m_blueprints.clear();
    m_places.clear();
    for (MediaID id : m_ids)
        m_sources->hasSource(id, [this](OV_Source& source) {
            // A member goes with its playlist: keep it only on its own.
            OV_SourcePlaylist* playlist = source.playlist();
            if (playlist && std::find(m_ids.begin(), m_ids.end(), playlist->mediaId()) != m_ids.end())
                return;
            m_blueprints.push_back(source.blueprint());
            if (playlist)
                if (const std::optional<int> index = playlist->indexOfMember(source.mediaId()))
                    m_places.push_back({playlist->mediaId(), source.mediaId(), *index});
        });
    // Put back from the first place on, so that each member finds the ones
    // before it already there.
    std::sort(m_places.begin(), m_places.end(), [](const Place& a, const Place& b) { return a.index < b.index; });
    // Comes after the recording, which reads the live sources.
    m_sources->deleteSources(m_ids);
    if (done)
        done();
}

void DeleteSourcesAction::undo(const Completion& done)
{
    if (!m_sources) {
        if (done)
            done();
        return;
    }
    // The moves wait for the completion because they need the members to exist.
    m_sources->createSources(m_blueprints, [this, done] {
        for (const Place& place : m_places)
            m_sources->moveInPlaylist(place.playlist, place.member, place.index);
        if (done)
            done();
    });
}

} // namespace OV2
