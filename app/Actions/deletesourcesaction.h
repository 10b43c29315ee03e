#pragma once

// Undoable deletion of sources: the sources' blueprints are kept when the
// deletion is done, and undo makes the sources again from them, one after
// another (a playlist with its members and players).

#include "app/Actions/undoredoaction.h"
#include "app/Interface/ov_mediapanel/sourceblueprint.h"

#include <list>
#include <vector>

namespace OV2 {

class MediaController;

class DeleteSourcesAction : public UndoRedoAction
{
public:
    DeleteSourcesAction(MediaController* controller, SceneID sequence, std::list<MediaID> ids);

    void redo(const Completion& done) override;
    void undo(const Completion& done) override;
    const std::vector<SourceBlueprint>& blueprints() const { return m_blueprints; }

private:
    MediaController* m_controller;
    SceneID m_sequence;
    std::list<MediaID> m_ids;
    std::vector<SourceBlueprint> m_blueprints;
};

} // namespace OV2
