// Map editing at show size, with a real render thread: a map of 500 curve
// faces of 8 anchors each and 50 players. Each benchmark times one operation
// until its completion has run on the GUI thread; "gui_ms" is the part of
// that spent in the operation's own call on the GUI thread (what a drag step
// costs the canvas), which must stay well under a frame.

#include "bench/benchcontext.h"
#include "src/appearance/blankappearance.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace OV2;

// The eight vertices lie 45 degrees apart on a circle of radius r. k = 0 gives (cx + r, cy) and k
// = 2 gives about (cx, cy + r); k stops at 7, so the first vertex is not repeated at the end.
std::unique_ptr<MappingGeoObjectBlueprint> octagon(float cx, float cy, float r)
{
    auto b = std::make_unique<MappingGeoObjectBlueprint>();
    b->type = MappingGeoObjectBlueprint::CurveFromVertices;
    for (int k = 0; k < 8; ++k) {
        const float a = 6.2831853f * float(k) / 8.0f;
        b->pointsCoordinates.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return b;
}

// Owns the GL manager and the mapping manager, and keeps the one map on which the benchmarks run.
// The constructor returns only after the wait for the map's creation callback, so the benchmarks
// can use the map at once.
struct Fixture
{
    Fixture()
        : gl(std::make_unique<GLManager>(false))
    {
        // Set before the MappingManager is made and cleared only after it is destroyed, so the
        // mapping manager's whole life falls within that of the registered GL manager.
        setMappingGLManager(gl.get());
        manager = std::make_unique<MappingManager>();
        MappingBlueprint record;
        record.name = QStringLiteral("Show");
        // A grid of 25 columns and 20 rows: i = 27 falls in column 2, row 1, centred on (-1.26,
        // -0.9). With a radius of 0.04 each shape spans 0.08, less than the spacing of 0.12 by
        // 0.1, so neighbours do not overlap.
        for (int i = 0; i < 500; ++i)
            record.mappingGeoObjects.push_back(octagon(-1.5f + 0.12f * float(i % 25), -1.0f + 0.1f * float(i / 25), 0.04f));
        for (int i = 0; i < 50; ++i) {
            auto p = std::make_unique<MappingGeoObjectBlueprint>();
            p->type = MappingGeoObjectBlueprint::PlayerFromCorners;
            // Ten columns and five rows of squares with sides of 0.2. The lowest edge is at y =
            // 1.0, above the top of the octagons at 0.94, so the two groups stay apart.
            const float x = -1.5f + 0.3f * float(i % 10), y = 1.2f + 0.3f * float(i / 10);
            p->pointsCoordinates = {{x, y}, {x + 0.2f, y}, {x + 0.2f, y - 0.2f}, {x, y - 0.2f}};
            record.mappingGeoObjects.push_back(std::move(p));
        }
        bool done = false;
        // The callback writes to locals by reference, so the constructor has to wait here while
        // they are alive. The id is stored before done is raised, so it is ready for the lookup
        // that follows the wait.
        manager->addMappingFromBlueprint(record, [&](MappingID given) {
            id = given;
            done = true;
        });
        bench::spinUntil([&] { return done; });
        map = manager->mapping(id);
    }
    // Takes down in the reverse order of the constructor: the mapping manager goes while the GL
    // manager is still registered and alive.
    ~Fixture()
    {
        manager.reset();
        setMappingGLManager(nullptr);
        gl.reset();
    }
    std::unique_ptr<GLManager> gl;
    std::unique_ptr<MappingManager> manager;
    MappingID id;
    // Not owned: it is looked up in the manager and must not be used after the manager is reset.
    Mapping* map = nullptr;
};

// Built at the first call and shared by the benchmarks that follow, so what one leaves changed in
// the map, its selection included, is what the next one meets.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_SelectAll(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.map->setAllSelected(true, true);
        state.PauseTiming();
        // Clears the selection outside the timing, so each pass again starts from nothing
        // selected.
        f.map->setAllSelected(false, true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

// One drag step of 100 vertices through the undoable move list.
void BM_MoveHundredPoints(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<MappingPoint*> vertices;
    for (MappingPoint* p : f.map->mappingPoints())
        if (p->kind() == MappingPointKind::Vertex && vertices.size() < 100)
            vertices.push_back(p);
    double guiSeconds = 0.0;
    // Flips after each step, so the points go 0.001 right and then 0.001 back instead of drifting
    // away over many iterations.
    float sign = 1.0f;
    for (auto _ : state) {
        // Rebuilt in each pass because the targets are relative to the present coordinates. This
        // counts in the benchmark's own time but not in gui_ms, whose timer starts later.
        std::vector<MovedPointDesc> moves;
        for (MappingPoint* p : vertices) {
            MovedPointDesc m;
            m.point = p->handleId;
            m.position = p->coordinates() + Coordinates(0.001f * sign, 0.0f);
            m.animationLeft = Coordinates(0, 0);
            m.animationRight = Coordinates(1920, 1080);
            moves.push_back(m);
        }
        bool done = false;
        QElapsedTimer gui;
        gui.start();
        f.map->setPositionAndFineMagnetListOfPointsIfNotLocked(moves, std::nullopt, [&] { done = true; });
        guiSeconds += double(gui.nsecsElapsed()) * 1e-9;
        // Must finish before the pass ends: the callback refers to this pass's done, and the next
        // pass reads the coordinates again.
        bench::spinUntil([&] { return done; });
        sign = -sign;
    }
    // Seconds summed over the run become milliseconds per step: 0.05 s over 100 iterations gives
    // 0.5.
    state.counters["gui_ms"] =
        benchmark::Counter(guiSeconds * 1000.0 / double(state.iterations()));
}
BENCHMARK(BM_MoveHundredPoints)->Unit(benchmark::kMillisecond);

// Selecting a point of a large map (propagation, tangent locks, boxes).
void BM_SelectOnePoint(benchmark::State& state)
{
    Fixture& f = fixture();
    // The fourth id in the map's list, picked once outside the timing. Each pass selects and then
    // deselects it, so the reported time covers both calls.
    MappingPoint* p = f.map->mappingPoints().at(f.map->mappingPoints().ids()[3]);
    const auto all = [](MappingPoint*) { return true; };
    for (auto _ : state) {
        f.map->setMappingPointSelected(p, true, true, all);
        f.map->setMappingPointSelected(p, false, true, all);
    }
}
BENCHMARK(BM_SelectOnePoint)->Unit(benchmark::kMicrosecond);

// Select all, then one transform step of every shape until it completes.
template<class Op>
void timeTransform(benchmark::State& state, Op op)
{
    Fixture& f = fixture();
    f.map->setAllSelected(true, true);
    // Taken once, before the timing, as the selection stays the same through the loop. The
    // operation receives the callback and has to pass it on, since the loop waits for done after
    // each step.
    const std::vector<MappingGeoObjectID> ids = f.map->selectedMappingGeoObjectIDs();
    double guiSeconds = 0.0;
    float sign = 1.0f;
    for (auto _ : state) {
        bool done = false;
        QElapsedTimer gui;
        gui.start();
        op(f, ids, sign, [&] { done = true; });
        guiSeconds += double(gui.nsecsElapsed()) * 1e-9;
        bench::spinUntil([&] { return done; });
        sign = -sign;
    }
    f.map->setAllSelected(false, true);
    state.counters["gui_ms"] = benchmark::Counter(guiSeconds * 1000.0 / double(state.iterations()));
}

void BM_TranslateAll(benchmark::State& state)
{
    // Works on the current selection, so the list of ids is left unnamed.
    timeTransform(state, [](Fixture& f, const std::vector<MappingGeoObjectID>&, float sign, auto done) {
        f.map->translateSelection({0.001f * sign, 0.0f}, false, {}, {}, done);
    });
}
BENCHMARK(BM_TranslateAll)->Unit(benchmark::kMillisecond);

void BM_RotateAll(benchmark::State& state)
{
    timeTransform(state, [](Fixture& f, const std::vector<MappingGeoObjectID>& ids, float sign, auto done) {
        // The centre is asked for again at each step, so its cost is part of gui_ms.
        f.map->rotateMappingGeoObjects(ids, f.map->selectionCentre(), 0.01f * sign, done);
    });
}
BENCHMARK(BM_RotateAll)->Unit(benchmark::kMillisecond);

void BM_ScaleAll(benchmark::State& state)
{
    timeTransform(state, [](Fixture& f, const std::vector<MappingGeoObjectID>& ids, float sign, auto done) {
        // The two factors multiply to 1, so the size returns after each pair of steps. With 0.99
        // instead, a pair would leave 0.9999, and a thousand pairs would shrink the shapes by
        // nearly a tenth.
        const float factor = sign > 0 ? 1.01f : 1.0f / 1.01f;
        f.map->scaleMappingGeoObjects(ids, f.map->selectionCentre(), factor, factor, done);
    });
}
BENCHMARK(BM_ScaleAll)->Unit(benchmark::kMillisecond);

// Delete one vertex of each of 100 curves, then restore them all.
void BM_DeleteAndRestoreHundredPoints(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto all = [](MappingPoint*) { return true; };
    double deleteSeconds = 0.0;
    for (auto _ : state) {
        // Starts from an empty selection, so that only the vertices picked below are collected for
        // deletion.
        f.map->setAllSelected(false, true);
        int picked = 0;
        for (MappingGeoObject* shape : f.map->mappingGeoObjects())
            if (shape->isCurve() && picked < 100) {
                f.map->setMappingPointSelected(shape->points()[3], true, false, all);
                ++picked;
            }
        QElapsedTimer timer;
        timer.start();
        std::vector<MappingHandle> handles;
        f.map->collectPointsToDelete(handles);
        // Shared between the two calls: the deletion is given it to record the points, and the
        // restoring, which completes later, takes the same records.
        auto records = std::make_shared<std::vector<DeletedPointDesc>>();
        f.map->deletePoints(records, handles);
        deleteSeconds += double(timer.nsecsElapsed()) * 1e-9;
        bool done = false;
        // Puts the vertices back before the next pass, which again takes index 3 of the same
        // curves. It is left out of delete_ms but counts in the benchmark's own time.
        f.map->restoreDeletedPoints(records, [&](std::shared_ptr<std::vector<MappingPoint*>>) { done = true; });
        bench::spinUntil([&] { return done; });
    }
    f.map->setAllSelected(false, true);
    state.counters["delete_ms"] = benchmark::Counter(deleteSeconds * 1000.0 / double(state.iterations()));
}
BENCHMARK(BM_DeleteAndRestoreHundredPoints)->Unit(benchmark::kMillisecond);

} // namespace

// The fixture is built inside the first benchmark that asks for it, hence after the application
// object and the scene look are in place.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Scene objects draw their masks with the plain look, as in the application.
    OV2::installDefaultSceneLook();
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv, so anything still there is an
    // unknown argument and ends the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
