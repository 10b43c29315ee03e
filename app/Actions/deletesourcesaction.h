#pragma once

// Undoable deletion of sources: the sources' blueprints are kept when the
// deletion is done, and undo makes the sources again from them, one after
// another (a playlist with its members and players); a member of a
// playlist kept on its own goes back to its place in the playlist.

#include "app/Actions/undoredoaction.h"
#include "app/Interface/ov_mediapanel/sourceblueprint.h"

#include <list>
#include <memory>
#include <vector>

namespace OV2 {

class SourceEdits;

class DeleteSourcesAction : public UndoRedoAction
{
public:
    DeleteSourcesAction(SourceEdits* sources, SceneID sequence, std::list<MediaID> ids);

    // The addition of sources the operator has just made, as an undo step:
    // a deletion the other way round, whose undo deletes the sources
    // (keeping their records) and whose redo makes them again.
    static std::unique_ptr<UndoRedoAction> additionOf(SourceEdits* sources, std::list<MediaID> ids,
                                                      bool standsAlone);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;
    const std::vector<SourceBlueprint>& blueprints() const { return m_blueprints; }

private:
    SourceEdits* m_sources;
    SceneID m_sequence;
    std::list<MediaID> m_ids;
    std::vector<SourceBlueprint> m_blueprints;
    // Where each kept member stood in its playlist, in the playlist's order.
    struct Place
    {
        MediaID playlist;
        MediaID member;
        int index;
    };
    std::vector<Place> m_places;
};

} // namespace OV2
