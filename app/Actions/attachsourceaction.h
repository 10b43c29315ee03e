#pragma once

// Undoable attachment of a source to players. A player shows one source, so
// the first redo records, for each player, the source it showed before (or
// none); undo gives each player that source back or leaves it empty, and
// every later redo attaches the source again. A null source takes the players'
// sources off them: they show none, and undo gives each its source back. The
// players are named by their identifiers, which stay the same while their
// shapes are undone and redone.

#include "app/Actions/sequenceaction.h"
#include "app/Interface/ov_mediapanel/sourceblueprint.h"

#include <memory>
#include <vector>

namespace OV2 {

class SourceEdits;

class AttachSourceAction : public SequenceAction
{
public:
    // The players are those of one sequence, the one the action brings into
    // the editor before it runs.
    AttachSourceAction(SourceEdits* sources, MediaID source, std::vector<ConnectedPlayer> players);

    MediaID source() const { return m_source; }
    const std::vector<ConnectedPlayer>& players() const { return m_players; }

protected:
    void doRedo(const Completion& done) override;
    void doUndo(const Completion& done) override;

private:
    // Null once the sources' owner is gone.
    SourceEdits* sources() const;

    SourceEdits* m_sources;
    std::weak_ptr<const void> m_sourcesAlive;
    MediaID m_source;
    std::vector<ConnectedPlayer> m_players;
    // The source each player showed before the first redo (0: none).
    std::vector<MediaID> m_previous;
    bool m_recorded = false;
};

} // namespace OV2
