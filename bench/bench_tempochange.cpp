// Cost of one tempo change over 5,000 animable parameters, as a show holds
// them: a quarter animated by an LFO in tempo mode, a quarter by an LFO in
// speed mode, half at a fixed value, each signal listened to as a QML
// backend would. The baseline, measured in the same run, re-applies every
// parameter's stored multiplier through setTempoMultiplier, which is what a
// tempo change cost when every parameter took it. The render side is a
// ressource manager behind a host that queues each edit as a posted call
// and runs the queue after the change, as the render thread would.

#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/animationhost.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/tempo.h"

#include "bench/benchcontext.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace OV2;

constexpr int Count = 5000;

class QueuedHost : public AnimationHost
{
public:
    void addRessource(Ressource* ressource, std::function<void(RessourceID)> onAdded) override
    {
        onAdded(manager.addRessource(ressource, true));
    }
    void removeRessource(RessourceID id) override { manager.removeRessource(id); }
    void detachClients(RessourceID id) override { manager.unregisterAllClients(id); }
    void setLFOFrequency(RessourceID id, float hz) override
    {
        posted.push_back([this, id, hz] { manager.setLFOFrequency(id, hz); });
    }
    void setLFOPhaseOffset(RessourceID id, float cycles) override { manager.setLFOPhaseOffset(id, cycles); }
    void setLFORange(RessourceID id, float minimum, float maximum) override
    {
        manager.setLFOMin(id, minimum);
        manager.setLFOMax(id, maximum);
    }
    void setLFOInterSetPhase(RessourceID id, float cycles) override { manager.setLFOInterSetPhaseFactor(id, cycles); }
    void setInterpolator(RessourceID, const AnyValue&, const AnyValue&, bool) override {}
    void setInterpolatorSource(RessourceID, RessourceID) override {}
    void runPosted()
    {
        for (auto& call : posted)
            call();
        posted.clear();
    }

    RessourceManager manager;
    std::vector<std::function<void()>> posted;
};

struct Show
{
    Show() : host(std::make_shared<QueuedHost>())
    {
        setAnimationHost(host);
        parameters.reserve(Count);
        for (int i = 0; i < Count; ++i) {
            auto p = std::make_unique<AnimableParameterClientWrapper>(
                "p", 0, [](const AnyValue&) {}, [](RessourceID) {}, AnyValue(0.5f), AnyValue(0.0f), AnyValue(1.0f));
            QObject::connect(p.get(), &AnimableParameterBase::tempoMultiplierChanged, [this] { ++signalCount; });
            const int kind = i % 4;
            if (kind == 1)
                p->setTimeMode(1);
            if (kind < 2)
                p->setAnimationMode(1 + i % 7, {});
            parameters.push_back(std::move(p));
        }
        // The LFOs come back through the event loop.
        bench::spinUntil([this] {
            for (int i = 0; i < Count; i += 4)
                if (parameters[std::size_t(i)]->lfoRessourceId().isNull())
                    return false;
            return true;
        });
        host->runPosted();
    }
    ~Show()
    {
        parameters.clear();
        setAnimationHost(nullptr);
        Tempo::instance().setBpm(120);
    }

    std::shared_ptr<QueuedHost> host;
    std::vector<std::unique_ptr<AnimableParameterClientWrapper>> parameters;
    long long signalCount = 0;
};

void BM_TempoChangeOver5000Parameters(benchmark::State& state)
{
    Show show;
    int bpm = 120;
    long long posts = 0;
    for (auto _ : state) {
        bpm = bpm == 120 ? 121 : 120;
        Tempo::instance().setBpm(bpm);
        posts += static_cast<long long>(show.host->posted.size());
        show.host->runPosted();
    }
    state.counters["posts_per_change"] = double(posts) / double(state.iterations());
    state.counters["signals_per_change"] = double(show.signalCount) / double(state.iterations());
}
BENCHMARK(BM_TempoChangeOver5000Parameters)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BaselineEveryParameterReapplied(benchmark::State& state)
{
    Show show;
    long long posts = 0;
    for (auto _ : state) {
        for (auto& p : show.parameters)
            p->setTempoMultiplier(p->tempoMultiplier());
        posts += static_cast<long long>(show.host->posted.size());
        show.host->runPosted();
    }
    state.counters["posts_per_change"] = double(posts) / double(state.iterations());
    state.counters["signals_per_change"] = double(show.signalCount) / double(state.iterations());
}
BENCHMARK(BM_BaselineEveryParameterReapplied)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double change = reporter.median("BM_TempoChangeOver5000Parameters");
    const double baseline = reporter.median("BM_BaselineEveryParameterReapplied");
    if (baseline > 0.0)
        std::printf("tempo change / every parameter re-applied: %.3f\n", change / baseline);
    benchmark::Shutdown();
    return 0;
}
