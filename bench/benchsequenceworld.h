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
#include "app/Groups/groupeffectsbackend.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QColor>

#include <benchmark/benchmark.h>

#include <cstddef>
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
    // A world of `shapes` squares of side 0.1 in rows of ten and one group,
    // `effect` switched on in it; false when a step did not end.
    bool buildWithEffect(int shapes, Effect effect);
    // Deletes what build made, the GL manager last.
    void release();
};

// A page of class Page shown on the one group of a world that buildWithEffect
// made, built once per program.
template<class Page>
struct PageWorld
{
    SequenceWorld base;
    std::unique_ptr<Page> page;
    GroupEffectsBackend* effects = nullptr;

    bool setUp(int shapes, Effect effect)
    {
        if (page)
            return true;
        if (!base.buildWithEffect(shapes, effect))
            return false;
        effects = base.groups.front()->groupEffectsBackend();
        page = std::make_unique<Page>();
        page->show();
        base.gl->waitForPendingTasks();
        return true;
    }
    // The page, then the world.
    void release()
    {
        page.reset();
        base.release();
    }
};

// An editor's moves on a page timed beside the same moves written by the
// backend's setters, in the same run. Each round times the page's moves,
// then the setters', with the render thread held in a task meanwhile: the
// GUI thread's time is then its own, not shared with the render side's
// work on the same locks, which is the same for both and runs (untimed)
// after each, with the events the moves left.
struct MovesBesideSetters
{
    double pageSeconds = 0.0;
    double setterSeconds = 0.0;
    std::size_t moves = 0;
    // Page time over setter time, per round.
    std::vector<double> ratios;

    // One round of `count` moves; move i is pageMove(i) on the page and
    // setterMove(i) on the setters.
    void round(benchmark::State& state, SequenceWorld& world, int count, const std::function<void(int)>& pageMove,
               const std::function<void(int)>& setterMove);
    // The times per move, the whole run's ratio and the median of the
    // rounds' ratios (the figure against the goal: a round the machine
    // interrupted moves it least), as the benchmark's counters and one line
    // on the standard output: "<label>: ... (goal <goal>)".
    void report(benchmark::State& state, const char* label, double goal) const;
};

} // namespace OV2::bench
