// What the render-group, scene-object and appearance-parameter commands cost
// through the GL manager with a real render thread: a burst of 10,000
// commands from the GUI thread until the last one has been applied, in
// commands per second. The caller pays for the checks and the post; the
// render side for the locks, the scene tree lookups and the uniform client.

#include "src/appearance/blankappearance.h"
#include "src/appearance/plaincolorappearance.h"
#include "src/core/coreresources.h"
#include "src/core/glmanager.h"
#include "src/core/sceneglobject.h"
#include "src/core/rendergroup.h"
#include "src/core/renderpipeline.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/geometry/geoobject.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace OV2;

constexpr int Burst = 10000;

class Shape : public GeoObject
{
public:
    Shape() : m_outline{Coordinates(0.0f, 0.0f), Coordinates(1.0f, 0.0f), Coordinates(0.0f, 1.0f)} {}
    const std::vector<Coordinates>& outline() const override { return m_outline; }
    const std::vector<Coordinates>& outlineNormals() const override { return m_none; }
    const std::vector<Coordinates>& textureCoordinates() const override { return m_none; }

private:
    std::vector<Coordinates> m_outline;
    std::vector<Coordinates> m_none;
};

struct Fixture
{
    // With gl, the shared context is set up first, so that scene objects and
    // their looks get their GL side (and a look its uniform clients).
    explicit Fixture(bool gl = false) : manager((installRenderPipeline(), std::make_unique<GLManager>(false)))
    {
        if (gl) {
            std::atomic<bool> ready{false};
            glReady = manager->initializeGL([&ready] { ready = true; });
            while (glReady && !ready.load())
                QCoreApplication::processEvents();
        }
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
    bool glReady = false;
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

// The float uniform "mainOpacity" of a plain colour look, set by name.
void BM_AppearanceParameterBurst(benchmark::State& state)
{
    initCoreResources();
    initAppearanceResources();
    Fixture f(true);
    if (!f.glReady) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::atomic<quint32> added{0};
    f.manager->addAppearance([&added](GLAppearanceID id) { added = id.value(); }, f.scene, f.group, f.object,
                             new PlainColorAppearance);
    f.manager->waitForPendingTasks();
    const GLAppearanceID look(added.load());
    const std::string name = "mainOpacity";
    bool hasClient = false;
    f.manager->post([&] {
        ThreadAwareLocker guard = f.manager->sceneManager()->lock();
        SceneGLObject* object = f.manager->sceneManager()->scene(f.scene)->renderGroup(f.group)->sceneObject(f.object);
        hasClient = object->appearances().contains(look)
                    && static_cast<GLAppearance*>(object->appearances().at(look))->clients().hasClient(name);
    }, true);
    if (!hasClient) {
        state.SkipWithError("the look has no uniform client to set");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < Burst; ++i)
            f.manager->setAppearanceParameter(f.scene, f.group, f.object, look, name, AnyValue(float(i % 100) / 100.0f));
        // Tasks run in order: once this one has run, every value has been set.
        f.manager->waitForPendingTasks();
    }
    state.SetItemsProcessed(state.iterations() * Burst);
    f.manager->stop();
}
BENCHMARK(BM_AppearanceParameterBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The offscreen surface, the render thread's timers and deferred
    // deletions need one.
    QGuiApplication app(argc, argv);
    // Scene objects draw their masks with the plain look, as in the application.
    OV2::installDefaultSceneLook();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
