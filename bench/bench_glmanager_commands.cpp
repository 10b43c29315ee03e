// What the render-group and scene-object commands cost through the GL
// manager with a real render thread: a burst of 10,000 commands from the GUI
// thread until the last one has been applied, in commands per second. The
// caller pays for the checks and the post; the render side for the locks
// and the scene tree lookups.

#include "src/core/glmanager.h"
#include "src/core/renderpipeline.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/geometry/geoobject.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <atomic>
#include <memory>
#include <vector>

namespace {

using namespace OV2;

constexpr int Burst = 10000;

class Shape : public GeoObject
{
public:
    Shape() : m_outline{Coordinates(0.0f, 0.0f), Coordinates(1.0f, 0.0f), Coordinates(0.0f, 1.0f)} {}
    const std::vector<Coordinates>& outline() const override { return m_outline; }

private:
    std::vector<Coordinates> m_outline;
};

struct Fixture
{
    Fixture() : manager((installRenderPipeline(), std::make_unique<GLManager>(false)))
    {
        manager->post([this] {
            SceneManager* scenes = manager->sceneManager();
            scene = scenes->addScene(SceneID());
            group = scenes->scene(scene)->addRenderGroup(RenderGroupID());
        }, true);
        std::atomic<quint32> geometry{0};
        manager->addGeoObject([&](GeoObjectID id) { geometry = id.value(); }, new Shape);
        manager->waitForPendingTasks();
        std::atomic<quint32> added{0};
        manager->addSceneObject([&](SceneObjectID id) { added = id.value(); }, GeoObjectID(geometry.load()), scene,
                                group, -1);
        manager->waitForPendingTasks();
        object = SceneObjectID(added.load());
    }
    // Spins the GUI loop until count completions have run.
    void waitFor(const std::atomic<int>& done, int count)
    {
        while (done.load() < count)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<GLManager> manager;
    SceneID scene;
    RenderGroupID group;
    SceneObjectID object;
};

void BM_RenderGroupOpacityBurst(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        std::atomic<int> done{0};
        for (int i = 0; i < Burst; ++i)
            f.manager->setRenderGroupOpacity(f.scene, f.group, float(i % 100), [&done] { ++done; });
        f.waitFor(done, Burst);
    }
    state.SetItemsProcessed(state.iterations() * Burst);
}
BENCHMARK(BM_RenderGroupOpacityBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneObjectClippedBurst(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        std::atomic<int> done{0};
        for (int i = 0; i < Burst; ++i)
            f.manager->setSceneObjectClipped(f.scene, f.group, f.object, (i & 1) != 0, [&done] { ++done; });
        f.waitFor(done, Burst);
    }
    state.SetItemsProcessed(state.iterations() * Burst);
}
BENCHMARK(BM_SceneObjectClippedBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The offscreen surface, the render thread's timers and deferred
    // deletions need one.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
