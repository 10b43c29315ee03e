/*
 * Sets up the editing world by a chain of asynchronous steps, each waited for with spinUntil
 * before the next uses its result, and tears it down in reverse. The timing half compares two ways
 * of making the same moves: a RenderHold occupies the render thread, timed runs the moves and lets
 * go, and drain then works off what they queued outside the measurement. Per-round figures gather
 * in MovesBesideSetters until report turns them into averages and a median.
 */
#include "bench/benchsequenceworld.h"

#include "bench/benchcontext.h"
#include "src/appearance/blankappearance.h"
#include "src/core/glcoordinates.h"
#include "src/core/renderpipeline.h"
#include "src/core/scenemanager.h"
#include "src/geometry/maps/mappinghandle.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace OV2::bench {

bool SequenceWorld::build(int shapes, int columns, float side, int groupCount, const std::function<void()>& beforeMap)
{
    // The render side as the application starts it: its pipeline, the
    // scene look, animated parameters made there, and a running context, so
    // that every look builds its program and has its uniforms as clients.
    // No output asks for frames, so the render thread draws none.
    installRenderPipeline();
    installDefaultSceneLook();
    setRenderingResolution(QSize(1920, 1080));
    gl = std::make_unique<GLManager>();
    gl->useForAnimableParameters();
    // Atomic, so the callback may set it from a thread other than the one spinning here.
    std::atomic<bool> ready{false};
    if (!gl->initializeGL([&ready] { ready = true; }) || !spinUntil([&ready] { return ready.load(); }))
        return false;
    setMappingGLManager(gl.get());
    effects = std::make_shared<GLManagerEffectsRenderSide>(gl.get());
    setEffectsRenderSide(effects);
    maps = std::make_unique<MappingManager>();
    undo = std::make_unique<UndoRedoStack>();
    sequences = std::make_unique<SequenceManager>();
    if (beforeMap)
        beforeMap();
    MappingManager::Services services = MappingManager::services();
    SequenceManager::completeMappingServices(services);
    MappingManager::setServices(std::move(services));

    // Rounds up, so a part-filled last row counts: 25 shapes in 10 columns give (25 + 9) / 10 = 3
    // rows. columns must not be zero.
    const int rows = (shapes + columns - 1) / columns;
    const float half = side / 2.0f;
    MappingBlueprint record;
    for (int i = 0; i < shapes; ++i) {
        auto b = std::make_unique<MappingGeoObjectBlueprint>();
        b->type = MappingGeoObjectBlueprint::CurveFromVertices;
        // x is the square's left edge but y its middle. With 25 shapes in 10 columns, shape 13
        // falls in column 3 of row 1: x = -1.5 + 0.9 = -0.6, y = -0.9 + 0.6 = -0.3.
        const float x = -1.5f + 3.0f * float(i % columns) / float(columns);
        const float y = -0.9f + 1.8f * float(i / columns) / float(rows);
        b->pointsCoordinates = {{x, y + half}, {x + side, y + half}, {x + side, y - half}, {x, y - half}};
        record.mappingGeoObjects.push_back(std::move(b));
    }
    bool done = false;
    maps->addMappingFromBlueprint(record, [&](MappingID id) {
        mid = id;
        done = true;
    });
    // The callback can also end with a null id, which counts as failure just as a wait that ran
    // out does.
    if (!spinUntil([&] { return done; }) || mid.isNull())
        return false;
    map = maps->mapping(mid);
    SceneID scene;
    // The next line reads scene, which the task fills by reference, so this post has to finish
    // before going on.
    gl->post([&] { scene = gl->sceneManager()->addScene(SceneID()); }, true);
    sequence = sequences->addSequence(scene);
    sequence->setMappingId(mid);
    sequence->setInitialized(true);
    sequences->setEditedSequence(scene);
    // Ids start at 1, and the hue steps by 12 degrees, wrapping to 0 at group 30.
    for (int g = 1; g <= groupCount; ++g) {
        OV_GroupContent* made = nullptr;
        sequence->createGroupContent(GroupID(g), QColor::fromHsv((g * 12) % 360, 200, 220),
                                          [&](OV_GroupContent* c) { made = c; });
        if (!spinUntil([&] { return made != nullptr; }))
            return false;
        groups.push_back(made);
    }
    // With no groups the shapes stay ungrouped. Leaving here also keeps front() and the modulo by
    // groupCount below from running on zero groups.
    if (groups.empty())
        return true;
    sequence->setCurrentGroup(groups.front()->groupId);
    int added = 0, i = 0;
    // Deals the shapes out in turn: with 3 groups, shapes 0, 3, 6 go to the first. Each addition
    // reports separately, so the build ends once the count reaches shapes.
    for (const MappingGeoObjectID id : map->mappingGeoObjects().ids())
        groups[std::size_t(i++ % groupCount)]->addGroupObject(id, [&] { ++added; });
    return spinUntil([&] { return added == shapes; });
}

bool SequenceWorld::buildWithEffect(int shapes, Effect effect)
{
    if (!build(shapes, 10, 0.1f, 1))
        return false;
    bool on = false;
    groups.front()->groupEffectsBackend()->toggleEffect(effect, true, [&on](bool) { on = true; });
    return spinUntil([&on] { return on; });
}

void SequenceWorld::release()
{
    // The raw pointers go first, since the managers reset below own what they point to.
    groups.clear();
    sequence = nullptr;
    map = nullptr;
    sequences.reset();
    undo.reset();
    maps.reset();
    // Still empty if build stopped before making it, so a partly built world can be released too.
    if (effects)
        resetEffectsRenderSide(effects.get());
    setMappingGLManager(nullptr);
    gl.reset();
}

namespace {

// The events and render tasks the timed moves left, outside the timing.
void drain(benchmark::State& state, SequenceWorld& world)
{
    state.PauseTiming();
    QCoreApplication::processEvents();
    // Comes after the events, so render tasks they post are waited for as well. The hold must be
    // released by now, or this would sit behind its task until that times out.
    world.gl->waitForPendingTasks();
    state.ResumeTiming();
}

// Keeps the render thread in a task from construction until release (or a
// few seconds, so that a move that waited for the render thread shows as
// a slow round rather than a hang).
class RenderHold
{
public:
    explicit RenderHold(GLManager& gl) : m_state(std::make_shared<State>())
    {
        // The task holds its own reference to the state, which therefore outlives this object if
        // the task wakes after it is destroyed.
        gl.post(
            [state = m_state] {
                std::unique_lock<std::mutex> lock(state->mutex);
                state->holding = true;
                state->changed.notify_all();
                // Waiting gives up the mutex, which lets the constructor see holding and release()
                // set its flag. A release that came earlier ends the wait at once.
                state->changed.wait_for(lock, std::chrono::seconds(5), [&] { return state->released; });
            },
            false);
        // Returns only once the task is running, so no timed move starts while the render thread
        // is still free.
        std::unique_lock<std::mutex> lock(m_state->mutex);
        m_state->changed.wait(lock, [this] { return m_state->holding; });
    }
    // Harmless after an explicit release(), which merely sets the same flag again; it frees the
    // render thread if a move throws.
    ~RenderHold() { release(); }
    RenderHold(const RenderHold&) = delete;
    RenderHold& operator=(const RenderHold&) = delete;

    void release()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool released = false;
    };
    std::shared_ptr<State> m_state;
};

double timed(RenderHold& hold, int count, const std::function<void(int)>& move)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        move(i);
    // Read before the release, so waking the render thread is not counted.
    const double seconds = double(timer.nsecsElapsed()) * 1e-9;
    hold.release();
    return seconds;
}

} // namespace

void MovesBesideSetters::round(benchmark::State& state, SequenceWorld& world, int count,
                               const std::function<void(int)>& pageMove, const std::function<void(int)>& setterMove)
{
    // Building the hold blocks until the render thread reaches its task, so the benchmark's clock
    // stops meanwhile.
    state.PauseTiming();
    RenderHold pageHold(*world.gl);
    state.ResumeTiming();
    const double page = timed(pageHold, count, pageMove);
    drain(state, world);
    state.PauseTiming();
    RenderHold setterHold(*world.gl);
    state.ResumeTiming();
    const double setters = timed(setterHold, count, setterMove);
    drain(state, world);
    pageSeconds += page;
    setterSeconds += setters;
    moves += std::size_t(count);
    // A round whose setters measured zero adds no ratio, though its times and moves still count in
    // the totals.
    if (setters > 0.0)
        ratios.push_back(page / setters);
}

void MovesBesideSetters::report(benchmark::State& state, const char* label, double goal) const
{
    if (moves == 0 || setterSeconds <= 0.0 || ratios.empty())
        return;
    const double page = pageSeconds / double(moves) * 1e6;
    const double setters = setterSeconds / double(moves) * 1e6;
    // Sorts a copy, as this method is const and ratios keeps the order of the rounds.
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    // Ratios 1.0, 1.2, 3.0 give 1.2; with 1.4 added, the middle two average to 1.3. The slow
    // round's 3.0 does not pull the result up as it would a mean.
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    state.counters["page_us_per_move"] = page;
    state.counters["setters_us_per_move"] = setters;
    state.counters["ratio_all"] = pageSeconds / setterSeconds;
    state.counters["ratio"] = median;
    std::printf("%s: %.1f us a move, the setters %.1f us (whole run %.2f), median ratio of %zu rounds %.2f (goal %.1f)\n",
                label, page, setters, pageSeconds / setterSeconds, n, median, goal);
}

} // namespace OV2::bench
