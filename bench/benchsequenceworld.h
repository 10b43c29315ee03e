#pragma once

// The editing world the interface benchmarks share: a GL manager whose
// render thread keeps scenes but draws nothing, the effects' render side,
// the mapping manager, the undo history and the sequence manager, with one
// edited sequence on a map of small squares laid out in a grid, and groups
// holding them. Built once per program; released before the application
// goes.

#include "app/Actions/undoredostack.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Groups/groupcontent.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QColor>

#include <functional>

#include <memory>
#include <vector>

namespace OV2::bench {

struct SequenceWorld
{
    std::unique_ptr<GLManager> gl;
    std::shared_ptr<GLManagerEffectsRenderSide> effects;
    std::unique_ptr<MappingManager> maps;
    std::unique_ptr<UndoRedoStack> undo;
    std::unique_ptr<SequenceManager> sequences;
    MappingID mid;
    Mapping* map = nullptr;
    SequenceBackend* sequence = nullptr;
    // The groups, in the order made; the first is the current one.
    std::vector<OV_GroupContent*> groups;

    // The managers (beforeMap runs once they exist, before the map is
    // made: controllers that follow the sequences come then), the map of
    // `shapes` squares of side `side` in rows of `columns`, and `groups`
    // groups sharing the shapes in turn; false when a step did not end.
    bool build(int shapes, int columns, float side, int groupCount, const std::function<void()>& beforeMap = {});
    // Deletes what build made, the GL manager last.
    void release();
};

} // namespace OV2::bench
