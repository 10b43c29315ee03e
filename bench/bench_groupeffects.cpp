// What applying a full effects snapshot (every effect on) costs a group of
// 50 shapes through the GL manager and its render thread, until the
// completion runs. Re-applied over the same effects, the looks stay and
// every value of every set is sent again; the baseline, in the same run,
// posts as many raw setAppearanceParameter commands as the application
// sent. Applied over a group that shows the border only, every other look is
// made (each builds its shader program on the render thread). The ressource
// count of the render side is the same before and after.

#include "app/Effects/effectsrenderside.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/standaloneeffectsgroup.h"
#include "src/appearance/blankappearance.h"
#include "src/appearance/plaincolorappearance.h"
#include "src/core/coreresources.h"
#include "src/core/glmanager.h"
#include "src/core/renderpipeline.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/ressource/ressourcemanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace OV2;

constexpr int ShapeCount = 50;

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

class BenchGroupObject : public AbstractGroupObject
{
public:
    BenchGroupObject(SceneID scene, RenderGroupID group, SceneObjectID object)
        : AbstractGroupObject(scene, group, object, 1, 0)
    {
    }
    std::unique_ptr<GroupObjectBlueprint> groupObjectBlueprint() const override { return {}; }
    void onMaskChanged(std::function<void()> completion) override { completion(); }
    void onLockedChanged() override {}
    void onSelectedChanged() override {}
    void onNameChanged() override {}
    void onClippedChanged() override {}
};

// The GL manager's render side, counting the uniform sends.
class CountingSide : public GLManagerEffectsRenderSide
{
public:
    using GLManagerEffectsRenderSide::GLManagerEffectsRenderSide;
    void setAppearanceParameter(SceneID scene, RenderGroupID group, SceneObjectID object, GLAppearanceID appearance,
                                const std::string& name, const AnyValue& value) override
    {
        ++sends;
        GLManagerEffectsRenderSide::setAppearanceParameter(scene, group, object, appearance, name, value);
    }
    long sends = 0;
};

struct Fixture
{
    Fixture() : manager((installRenderPipeline(), std::make_unique<GLManager>(false)))
    {
        std::atomic<bool> ready{false};
        glReady = manager->initializeGL([&ready] { ready = true; });
        while (glReady && !ready.load())
            QCoreApplication::processEvents();
        manager->useForAnimableParameters();
        manager->post([this] {
            SceneManager* scenes = manager->sceneManager();
            scene = scenes->addScene(SceneID());
            group = scenes->scene(scene)->addRenderGroup(RenderGroupID());
        }, true);
        effectsGroup = std::make_unique<StandaloneEffectsGroup>(scene, group);
        for (int i = 0; i < ShapeCount; ++i) {
            std::atomic<quint32> geometry{0};
            manager->addGeoObject([&](GeoObjectID id) { geometry = id.value(); }, new Shape);
            manager->waitForPendingTasks();
            std::atomic<quint32> added{0};
            manager->addSceneObject([&](SceneObjectID id) { added = id.value(); }, GeoObjectID(geometry.load()),
                                    scene, group, -1);
            manager->waitForPendingTasks();
            shapes.push_back(std::make_unique<BenchGroupObject>(scene, group, SceneObjectID(added.load())));
            effectsGroup->objects.push_back(shapes.back().get());
        }
        side = std::make_shared<CountingSide>(manager.get());
        setEffectsRenderSide(side);
        backend = std::make_unique<GroupEffectsBackend>(effectsGroup.get(), effectsGroup->objects);
    }
    ~Fixture()
    {
        backend.reset();
        resetEffectsRenderSide(side.get());
        manager->stop();
    }
    std::size_t ressourceCount()
    {
        std::size_t n = 0;
        manager->post([&] { n = manager->ressourceManager()->size(); }, true);
        return n;
    }
    // Until every answer came back to this thread.
    void settle()
    {
        manager->waitForPendingTasks();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        manager->waitForPendingTasks();
    }
    void apply(const std::shared_ptr<GroupEffectsBlueprint>& blueprint)
    {
        bool done = false;
        backend->applyBlueprint(blueprint, [&done](bool) { done = true; });
        while (!done)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<GLManager> manager;
    bool glReady = false;
    SceneID scene;
    RenderGroupID group;
    std::unique_ptr<StandaloneEffectsGroup> effectsGroup;
    std::vector<std::unique_ptr<BenchGroupObject>> shapes;
    std::shared_ptr<CountingSide> side;
    std::unique_ptr<GroupEffectsBackend> backend;
};

std::vector<Effect> everyEffect()
{
    std::vector<Effect> all;
    for (Effect e : parameterEffects)
        all.push_back(e);
    return all;
}

double g_applyMs = 0.0;
double g_baselineMs = 0.0;
long g_sends = 0;

void BM_ApplyFullBlueprintTo50Shapes(benchmark::State& state)
{
    initCoreResources();
    initAppearanceResources();
    Fixture f;
    if (!f.glReady) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    auto blueprint = GroupEffectsBlueprint::makeDefault(everyEffect());
    // One animated value, so that replaced sets must give their LFO back.
    blueprint->parametersAs<FillInsideEffectParameters>(Effect::FillInside)->fillPercentage.storeAnimationMode(1);
    f.apply(blueprint);
    f.settle();
    const std::size_t before = f.ressourceCount();
    long sends = 0;
    double totalMs = 0.0;
    for (auto _ : state) {
        f.side->sends = 0;
        const auto start = std::chrono::steady_clock::now();
        f.apply(blueprint);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        sends = f.side->sends;
    }
    f.settle();
    const std::size_t after = f.ressourceCount();
    state.counters["ressourcesBefore"] = double(before);
    state.counters["ressourcesAfter"] = double(after);
    state.counters["sends"] = double(sends);
    if (before != after)
        state.SkipWithError("the ressource count changed");
    g_applyMs = totalMs / double(state.iterations());
    g_sends = sends;
}
BENCHMARK(BM_ApplyFullBlueprintTo50Shapes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ApplyFullBlueprintOverBorderOnly(benchmark::State& state)
{
    initCoreResources();
    initAppearanceResources();
    Fixture f;
    if (!f.glReady) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    auto full = GroupEffectsBlueprint::makeDefault(everyEffect());
    auto border = GroupEffectsBlueprint::makeDefault({Effect::Border});
    f.apply(border);
    f.settle();
    const std::size_t before = f.ressourceCount();
    for (auto _ : state) {
        state.PauseTiming();
        f.apply(border);
        f.settle();
        state.ResumeTiming();
        f.apply(full);
    }
    f.apply(border);
    f.settle();
    state.counters["ressourcesBefore"] = double(before);
    state.counters["ressourcesAfter"] = double(f.ressourceCount());
}
BENCHMARK(BM_ApplyFullBlueprintOverBorderOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_BaselineRawParameterPosts(benchmark::State& state)
{
    initCoreResources();
    initAppearanceResources();
    Fixture f;
    if (!f.glReady || g_sends == 0) {
        state.SkipWithError("no OpenGL context or no measured apply");
        return;
    }
    std::atomic<quint32> added{0};
    f.manager->addAppearance([&added](GLAppearanceID id) { added = id.value(); }, f.scene, f.group,
                             f.shapes.front()->sceneObjectID, new PlainColorAppearance);
    f.manager->waitForPendingTasks();
    const GLAppearanceID look(added.load());
    const std::string name = "mainOpacity";
    double totalMs = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < g_sends; ++i)
            f.manager->setAppearanceParameter(f.scene, f.group, f.shapes.front()->sceneObjectID, look, name,
                                              AnyValue(float(i % 100) / 100.0f));
        f.manager->waitForPendingTasks();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    g_baselineMs = totalMs / double(state.iterations());
    state.counters["ratioToBaseline"] = g_baselineMs > 0.0 ? g_applyMs / g_baselineMs : 0.0;
    std::printf("apply / raw posts of the same %ld sends: %.2f\n", g_sends,
                g_baselineMs > 0.0 ? g_applyMs / g_baselineMs : 0.0);
}
BENCHMARK(BM_BaselineRawParameterPosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    OV2::installDefaultSceneLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
