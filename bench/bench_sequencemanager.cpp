// The sequence manager and the timeline on a project of 100 sequences in a
// 10x10 grid, 30 groups each on a render side: switching the edited sequence, duplicating a sequence, and
// firing 1,000 cues. Each prints its ratio to a plain baseline measured in
// the same run.

#include "app/Effects/effectsrenderside.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupcontentblueprint.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequenceblueprint.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesettingsblueprint.h"
#include "app/sequences/timelinebackend.h"
#include "src/appearance/blankappearance.h"
#include "src/core/glmanager.h"
#include "src/core/renderpipeline.h"
#include "src/geometry/maps/groupobjectblueprint.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace OV2;
using Clock = std::chrono::steady_clock;

namespace {

// Groups each sequence ends up with. makeProject tops a new sequence up to this number rather than
// adding this many, so groups a sequence already has count towards it.
constexpr int groupsPerSequence = 30;

// The render side a project's sequences and groups live on: scenes and
// render groups are made by its render thread, as in the application.
struct RenderSide
{
    // The comma expression makes installRenderPipeline() run before the GLManager is constructed,
    // which a plain member initializer could not order. The rest of the body then publishes that
    // manager to the global hooks for effects, mappings and scenes, so a RenderSide must exist
    // before makeProject is called.
    RenderSide() : gl((installRenderPipeline(), std::make_unique<GLManager>(false)))
    {
        // The callback writes to this local by reference, so the constructor may not leave before
        // it has run. The loop below holds it here and keeps the event loop turning meanwhile.
        // When initializeGL returns false there is no wait at all.
        std::atomic<bool> ready {false};
        if (gl->initializeGL([&ready] { ready = true; }))
            while (!ready.load())
                QCoreApplication::processEvents();
        effects = std::make_shared<GLManagerEffectsRenderSide>(gl.get());
        setEffectsRenderSide(effects);
        setMappingGLManager(gl.get());
        maps = std::make_unique<MappingManager>();
        GLManager* manager = gl.get();
        SequenceManager::setSceneService(SequenceManager::sceneServiceOf(manager));
    }
    // Undoes the constructor in reverse: the scene service goes first, then the mapping manager
    // while its GLManager is still registered, then the two global registrations, and the render
    // side is stopped last. Sequence managers built on it have to be gone by then, which the
    // benchmarks ensure by declaring side before manager.
    ~RenderSide()
    {
        SequenceManager::setSceneService({});
        maps.reset();
        setMappingGLManager(nullptr);
        resetEffectsRenderSide(effects.get());
        gl->stop();
    }
    // Until every answer of the render thread came back here.
    void settle()
    {
        // One round is not enough when an answer handled by processEvents() queues new render
        // work. Three rounds cover a chain of up to three such steps.
        for (int i = 0; i < 3; ++i) {
            gl->waitForPendingTasks();
            QCoreApplication::processEvents();
        }
    }

    // Declared first so that it is destroyed last, after effects and maps, which were set up
    // against it.
    std::unique_ptr<GLManager> gl;
    std::shared_ptr<GLManagerEffectsRenderSide> effects;
    std::unique_ptr<MappingManager> maps;
};

// 100 sequences, one per cell of the default 10x10 grid, each with 30
// groups on the render side.
std::unique_ptr<SequenceManager> makeProject(RenderSide& side)
{
    // Creation is asynchronous in both stages: sequences are requested and awaited, then groups
    // are requested and awaited. The lambdas write to locals by reference, so neither wait may be
    // dropped.
    auto manager = std::make_unique<SequenceManager>();
    const SequencesGridID grid = manager->grids().front()->id();
    std::vector<SequenceBackend*> made;
    // Index i fills the grid row by row: i = 42 gives column 2, row 4. A null answer is pushed as
    // well, so the wait for 100 answers still ends when a creation fails.
    for (int i = 0; i < 100; ++i)
        manager->createSequence([&made](SequenceBackend* s) { made.push_back(s); },
                                SequenceManager::Cell {grid, QPoint(i % 10, i / 10)}, true, nullptr);
    while (made.size() < 100)
        QCoreApplication::processEvents();
    int answered = 0;
    int expected = 0;
    // A null sequence starts g at groupsPerSequence and so skips the inner loop. Otherwise g
    // starts at the present count, read once: a sequence that already has 1 group gets 29
    // requests. Only requests really made raise expected, which is what the wait compares against.
    for (SequenceBackend* s : made)
        for (int g = s ? s->groupCount() : groupsPerSequence; g < groupsPerSequence; ++g) {
            ++expected;
            s->addGroup([&answered](OV_GroupContent*) { ++answered; });
        }
    while (answered < expected)
        QCoreApplication::processEvents();
    side.settle();
    // Counted from the manager itself and not from the answers, so the printed line shows what the
    // project really holds.
    int groups = 0;
    for (SceneID id : manager->sequenceIds())
        groups += manager->sequence(id)->groupCount();
    std::printf("project: %zu sequences, %d groups\n", manager->sequenceIds().size(), groups);
    return manager;
}

// Every record of the sequence copied: the sequence's, its settings' with
// their transition and post shaders, and each group's with its properties,
// effects (whose parameter sets are shared until changed) and objects.
std::shared_ptr<SequenceBlueprint> copyRecords(const SequenceBlueprint& from)
{
    // This copy constructor duplicates only the top record; its shared pointers still refer to the
    // records of from. Each step below replaces one such pointer with a fresh copy, so from is
    // never changed.
    auto copy = std::make_shared<SequenceBlueprint>(from);
    // Takes the vector by reference and walks it by reference, so the new pointers land in the
    // copied record. Null entries stay null.
    auto copyShaders = [](std::vector<std::shared_ptr<PostShaderBlueprint>>& shaders) {
        for (std::shared_ptr<PostShaderBlueprint>& p : shaders)
            if (p)
                p = std::make_shared<PostShaderBlueprint>(*p);
    };
    if (copy->settings) {
        copy->settings = std::make_shared<SequenceSettingsBlueprint>(*copy->settings);
        if (copy->settings->transition)
            copy->settings->transition = std::make_shared<SequenceTransitionBlueprint>(*copy->settings->transition);
        copyShaders(copy->settings->postshaders);
    }
    // The reference matters: assigning to g replaces the entry in the copy's own vector. The group
    // is copied before its properties, effects and objects, as those pointers must be replaced in
    // the new group and not in the shared one.
    for (std::shared_ptr<GroupContentBlueprint>& g : copy->groups) {
        if (!g)
            continue;
        g = std::make_shared<GroupContentBlueprint>(*g);
        if (g->properties) {
            g->properties = std::make_shared<GroupPropertiesBlueprint>(*g->properties);
            copyShaders(g->properties->postshaders);
        }
        if (g->groupEffects)
            g->groupEffects = std::make_shared<GroupEffectsBlueprint>(*g->groupEffects);
        for (std::shared_ptr<GroupObjectBlueprint>& o : g->groupObjects)
            if (o)
                o = o->clone();
    }
    return copy;
}

// Mean time per item in nanoseconds, kept fractional: 2 ms over 200 items gives 10000. items must
// not be zero.
double nsPerItem(Clock::duration d, std::size_t items)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()) / double(items);
}

} // namespace

static void BM_SwitchEditedSequence(benchmark::State& state)
{
    RenderSide side;
    auto manager = makeProject(side);
    const std::vector<SceneID> ids = manager->sequenceIds();
    // Runs on across iterations, so successive calls walk through the ids and wrap around after
    // the last one. With 100 ids no call asks for the sequence that the call before it selected.
    std::size_t k = 0;
    for (auto _ : state)
        manager->setEditedSequence(ids[k++ % ids.size()]);
    // Baseline: the lookup and the pointer change alone.
    std::vector<SequenceBackend*> all;
    // Pointers are collected before timing starts, so the baseline pays only for the scan by id.
    // The scan stops at the match, about 50 comparisons on average for 100 sequences.
    for (SceneID id : ids)
        all.push_back(manager->sequence(id));
    SequenceBackend* edited = nullptr;
    const std::size_t n = 200000;
    const auto t0 = Clock::now();
    for (std::size_t i = 0; i < n; ++i) {
        const SceneID want = ids[i % ids.size()];
        for (SequenceBackend* s : all)
            if (s->id() == want) {
                edited = s;
                break;
            }
        // Keeps the optimizer from removing the scan, whose result is otherwise unused.
        benchmark::DoNotOptimize(edited);
    }
    const double baseline = nsPerItem(Clock::now() - t0, n);
    const auto t1 = Clock::now();
    // The same number of calls and the same order of ids as the baseline, timed by hand. The ratio
    // comes from these two loops and not from the benchmark library's own timing above.
    for (std::size_t i = 0; i < n; ++i)
        manager->setEditedSequence(ids[i % ids.size()]);
    const double measured = nsPerItem(Clock::now() - t1, n);
    state.counters["ratio_to_lookup"] = measured / baseline;
    std::printf("switch edited sequence: %.0f ns, %.1fx a plain lookup and assignment\n", measured, measured / baseline);
}
BENCHMARK(BM_SwitchEditedSequence)->Iterations(10000);

static void BM_DuplicateSequence(benchmark::State& state)
{
    RenderSide side;
    auto manager = makeProject(side);
    const SceneID source = manager->sequenceIds()[42];
    // The cell is dereferenced unchecked, so the source has to be placed in a grid. It is read
    // once, before any duplicate is made.
    const auto cell = *manager->cellOfSequence(source);
    const std::size_t n = 200;
    // Both sums run over all iterations, so they are divided by n times the iteration count: 200 *
    // 3 = 600 duplicates.
    Clock::duration spent {};
    Clock::duration baselineSpent {};
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            const auto t0 = Clock::now();
            // What a duplicate does: capture, create beside it, set up.
            std::shared_ptr<SequenceBlueprint> copy = manager->sequence(source)->blueprint();
            // This has to happen before createSequence receives the blueprint, which otherwise
            // would carry the source's scene id.
            copy->sceneId = SceneID(); // a copy gets a scene of its own
            SceneID made;
            bool answered = false;
            manager->createSequence(
                [&](SequenceBackend* s) {
                    made = s ? s->id() : SceneID();
                    answered = true;
                },
                SequenceManager::Cell {cell.grid, cell.coordinates + QPoint(1, 0)}, true, copy);
            // Set up means its 30 groups are on the render side too.
            while (!answered)
                QCoreApplication::processEvents();
            side.gl->waitForPendingTasks();
            spent += Clock::now() - t0;
            // The copy's removal is done before the next duplicate starts:
            // its render-side work is no part of that duplicate.
            manager->eraseSequence(made);
            side.gl->waitForPendingTasks();
            // Baseline: every record a duplicate copies, copied.
            const auto t1 = Clock::now();
            // Copies the very blueprint this duplicate was made from, so both timings cover the
            // same set of records.
            std::shared_ptr<SequenceBlueprint> plain = copyRecords(*copy);
            benchmark::DoNotOptimize(plain);
            baselineSpent += Clock::now() - t1;
        }
    }
    const double measured = nsPerItem(spent, n * state.iterations());
    const double baseline = nsPerItem(baselineSpent, n * state.iterations());
    state.counters["ratio_to_record_copy"] = measured / baseline;
    std::printf("duplicate a sequence: %.0f ns, %.1fx copying its records\n", measured, measured / baseline);
}
// The time the library reports for one iteration spans 200 duplicates together with their removals
// and baseline copies. The time per duplicate is the one printed by the function.
BENCHMARK(BM_DuplicateSequence)->Iterations(3)->Unit(benchmark::kMillisecond);

static void BM_Fire1000Cues(benchmark::State& state)
{
    constexpr int cues = 1000;
    constexpr int spacingMs = 3;
    for (auto _ : state) {
        // Outlives the timeline, which holds a pointer to it and ends with the inner block. The
        // same engine then serves the raw baseline.
        SequenceDisplayerPrivate engine;
        double timelineLate = 0;
        {
            TimelineBackend timeline(&engine);
            TimelineBlueprint project;
            // The last cue sits at 1000 * 3 = 3000 ms and the duration is 4000 ms, leaving a
            // second of timeline after it.
            project.duration = cues * spacingMs + 1000;
            for (int i = 0; i < cues; ++i) {
                TimelineCueBlueprint cue;
                cue.timestamp = (i + 1) * spacingMs; // a cue at 0 would be passed over by play
                cue.name = QStringLiteral("Cue %1").arg(i);
                project.cues.push_back(cue);
            }
            timeline.applyBlueprint(project);
            std::mutex m;
            std::condition_variable cv;
            // Sized in full before playing, so the observer writes into fixed slots and never
            // causes a reallocation.
            std::vector<Clock::time_point> when(cues);
            std::vector<qint64> at(cues);
            std::vector<TimelineCueID> firedIds(cues);
            std::atomic<int> count {0};
            Clock::time_point start;
            timeline.setCueObserver([&](TimelineCueID id, qint64 playhead) {
                // fetch_add hands each firing a slot of its own. Firings beyond the expected
                // number are still counted but store nothing.
                const int k = count.fetch_add(1);
                if (k >= cues)
                    return;
                when[k] = Clock::now();
                at[k] = playhead;
                firedIds[k] = id;
                if (k + 1 == cues) {
                    // Notifying under the mutex keeps the wake-up from falling between the
                    // waiter's check of count and its going to sleep.
                    std::lock_guard<std::mutex> g(m);
                    cv.notify_all();
                }
            });
            std::atomic<bool> queued {false};
            // The start time is taken inside the callback, once the timeline reports idle after
            // applyBlueprint. It is stored before queued is set, so the thread that sees queued as
            // true also sees start.
            timeline.whenIdle([&] {
                start = Clock::now();
                queued = true;
            });
            while (!queued)
                std::this_thread::yield();
            // Each cue is measured against its own timestamp, not the
            // playhead it fired at (a late timer moves the playhead on).
            std::unordered_map<quint32, qint64> stampOf;
            // Cues are matched by id, so the lateness stays right even if they fire in another
            // order than their timestamps.
            for (const TimelineCue* c : timeline.cuesInOrder())
                stampOf[c->id().value()] = c->timestamp();
            timeline.play();
            std::unique_lock<std::mutex> lock(m);
            // Gives up after 60 seconds, so lost cues lead to a printed shortfall and not to a
            // hang.
            cv.wait_for(lock, std::chrono::seconds(60), [&] { return count >= cues; });
            double sum = 0;
            const int got = std::min(count.load(), cues);
            // Lateness is the firing time minus start plus the cue's timestamp: a cue stamped 6 ms
            // that fires 6.4 ms after start adds 0.4. Early firings add negative values.
            for (int k = 0; k < got; ++k)
                sum += std::chrono::duration<double, std::milli>(
                           when[k] - (start + std::chrono::milliseconds(stampOf[firedIds[k].value()])))
                           .count();
            timelineLate = got ? sum / got : 0;
            if (got < cues)
                std::printf("  only %d of %d cues fired\n", got, cues);
            int repeated = 0;
            for (int k = 1; k < cues; ++k)
                if (at[k] <= at[k - 1])
                    ++repeated;
            if (repeated)
                std::printf("  %d cues fired out of order or twice\n", repeated);
            // Has to come before the block ends, because the observer refers to locals declared
            // after timeline, which are destroyed before it.
            timeline.stop();
        }
        // Baseline: raw timed calls of the same engine at the same moments.
        std::mutex m;
        std::condition_variable cv;
        std::atomic<int> fired {0};
        double rawSum = 0;
        const Clock::time_point rawStart = Clock::now();
        for (int i = 0; i < cues; ++i)
            engine.startTimedCall(i * spacingMs, [&, i] {
                rawSum += std::chrono::duration<double, std::milli>(Clock::now() - (rawStart + std::chrono::milliseconds(i * spacingMs))).count();
                if (++fired == cues) {
                    std::lock_guard<std::mutex> g(m);
                    cv.notify_all();
                }
            });
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, std::chrono::seconds(60), [&] { return fired >= cues; });
        const double rawLate = rawSum / cues;
        state.counters["mean_lateness_ms"] = timelineLate;
        state.counters["raw_timer_lateness_ms"] = rawLate;
        // The ratio is printed as 0 when the raw mean is not positive, which avoids dividing by
        // zero.
        std::printf("1,000 cues: mean lateness %.3f ms against their timestamps; raw timed calls %.3f ms (ratio %.2f)\n",
                    timelineLate, rawLate, rawLate > 0 ? timelineLate / rawLate : 0.0);
    }
}
// One iteration already plays about three seconds of cues and then about three seconds of raw
// calls, with the mean taken over 1,000 firings each.
BENCHMARK(BM_Fire1000Cues)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // Created first and kept for the whole run, as the benchmarks pump its event loop while they
    // wait for answers.
    QGuiApplication app(argc, argv);
    // Comes before the benchmarks run, so the default look is in place when they create their
    // scenes.
    installDefaultSceneLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
