// One OSC message through the application's whole address catalogue (every
// entry tried in order, the handler's call queued for the GUI thread and
// run there), beside, in the same run, one message delivered by exact
// address to a bound input with no catalogue behind it. Both go through the
// manager's datagram decoding. The goal: the catalogue within 3x of the
// bound delivery. Then the catalogue's feedback for the names of the values a
// group's panel shows when it reads the group (each value it sets asks for
// it while OSC is on): the first read of a new catalogue, and the reads after
// it, per name. The goal: a panel's read of a hundred values within a few
// milliseconds, the first one too.

#include "app/Binding/osctemplatemanager.h"
#include "src/ressource/oscfloatressource.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/oscpacket.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace OV2;

constexpr int Messages = 20000;

// A catalogue whose parts do not exist: every handler finds no target, so
// the time is the matching and the queueing.
OSCTemplateManager::Services noParts()
{
    return OSCTemplateManager::Services();
}

template<class Send>
double timed(Send&& send)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Messages; ++i)
        send(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_OneMessageThroughTheCatalogue(benchmark::State& state)
{
    OSCManager& osc = OSCManager::instance();
    RessourceManager ressources;
    long pushed = 0;
    auto* input = new OSCFloatResource();
    const RessourceID id = ressources.addRessource(input, true);
    ressources.setOSCBinding(id, binding::OSC(QStringLiteral("/bound/fader")));
    osc.addActionInput(1, input);
    RessourceClient client(RessourceClient::Float, [&pushed](const AnyValue&) { ++pushed; });
    ressources.connect(id, &client, false);

    // The last of the catalogue's own addresses: every entry is tried.
    const QByteArray toCatalogue = OSCPacket::floatMessage(QStringLiteral("/sources/3/medias/2/align"), 0.5f);
    const QByteArray toBound = OSCPacket::floatMessage(QStringLiteral("/bound/fader"), 0.5f);
    int entries = 0;

    double catalogueSeconds = 0.0;
    double boundSeconds = 0.0;
    for (auto _ : state) {
        auto catalogue = std::make_unique<OSCTemplateManager>(noParts());
        OSCTemplateManager* raw = catalogue.get();
        entries = raw->size();
        osc.setCatalogue(std::move(catalogue));
        catalogueSeconds += timed([&](int i) {
            osc.handleDatagram(toCatalogue);
            if (i % 100 == 99)
                QCoreApplication::processEvents();
        });
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(raw->pendingClosures());

        osc.setCatalogue(nullptr);
        boundSeconds += timed([&](int i) {
            osc.handleDatagram(toBound);
            if (i % 100 == 99)
                QCoreApplication::processEvents();
        });
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(pushed);
    }
    const double n = double(state.iterations()) * Messages;
    state.counters["catalogue_us"] = catalogueSeconds / n * 1e6;
    state.counters["bound_us"] = boundSeconds / n * 1e6;
    state.counters["ratio_to_bound"] = catalogueSeconds / boundSeconds;
    std::printf("one OSC message: through the catalogue of %d entries %.2f us, to a bound input %.2f us "
                "(ratio %.1f, goal 3)\n",
                entries, catalogueSeconds / n * 1e6, boundSeconds / n * 1e6, catalogueSeconds / boundSeconds);
    osc.dropRessourceBinding(id);
    ressources.removeRessource(id);
}
BENCHMARK(BM_OneMessageThroughTheCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FeedbackOfAPanelsValues(benchmark::State& state)
{
    const QStringList names = {
        QStringLiteral("SelectedSeq / SelectedGroup / Filling / Gradient / None / Direction 1"),
        QStringLiteral("SelectedSeq / SelectedGroup / Filling / Gradient / Swing / Direction 2"),
        QStringLiteral("SelectedSeq / SelectedGroup / Outline / Line"),
        QStringLiteral("SelectedSeq / SelectedGroup / Outline / Border / Width"),
        QStringLiteral("SelectedSeq / SelectedGroup / Transformation / Rotation / Speed"),
        QStringLiteral("SelectedSeq / SelectedGroup / Group Effects / Randomize"),
        QStringLiteral("Sequencer / Main / Intro / Play"),
        QStringLiteral("Tempo / BPM"),
    };
    constexpr int Reads = 100;
    constexpr int ValuesPerRead = 100;
    double firstSeconds = 0.0;
    double laterSeconds = 0.0;
    std::size_t messages = 0;
    int entries = 0;
    for (auto _ : state) {
        OSCTemplateManager catalogue(noParts());
        entries = catalogue.size();
        auto read = [&] {
            for (int i = 0; i < ValuesPerRead; ++i)
                messages += catalogue.feedback({names[i % names.size()], 0.5f}).size();
        };
        auto first = std::chrono::steady_clock::now();
        read();
        firstSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
        const auto later = std::chrono::steady_clock::now();
        for (int r = 0; r < Reads; ++r)
            read();
        laterSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - later).count() / Reads;
    }
    benchmark::DoNotOptimize(messages);
    const double n = double(state.iterations());
    state.counters["first_read_ms"] = firstSeconds / n * 1e3;
    state.counters["later_read_ms"] = laterSeconds / n * 1e3;
    std::printf("a panel's read of %d values with OSC on, through the catalogue of %d entries: the first %.2f ms, "
                "each later one %.2f ms (goal: a few ms)\n",
                ValuesPerRead, entries, firstSeconds / n * 1e3, laterSeconds / n * 1e3);
}
BENCHMARK(BM_FeedbackOfAPanelsValues)->Unit(benchmark::kMillisecond)->Iterations(3);

// Controls adding their learnable commands and going again, one owner per
// control, into the application's catalogue: the time per control with
// many controls beside the time per control with few, in the same run.
// Adding and removing cost the same however long the list is, so the
// ratio stays near 1.
double perControlSeconds(int controls)
{
    OSCTemplateManager catalogue(noParts());
    std::vector<int> owners(size_t(controls), 0);
    const auto start = std::chrono::steady_clock::now();
    for (int& owner : owners) {
        OSCCatalogue::CommandTemplate entry(QStringLiteral("/control/(\\d+)"), [](const QStringList&, float) {});
        entry.owner = &owner;
        catalogue.addRunTimeTemplate(std::move(entry));
    }
    for (int& owner : owners)
        catalogue.removeTemplatesOf(&owner);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / controls;
}

void BM_ControlsComeAndGo(benchmark::State& state)
{
    constexpr int Few = 200;
    constexpr int Many = 10000;
    double few = 0.0;
    double many = 0.0;
    for (auto _ : state) {
        few += perControlSeconds(Few);
        many += perControlSeconds(Many);
    }
    state.counters["ratio_many_to_few"] = many / few;
    std::printf("a control's OSC command added and removed: %.2f us among %d controls, %.2f us among %d "
                "(ratio %.2f, goal 1.5)\n",
                many / state.iterations() * 1e6, Many, few / state.iterations() * 1e6, Few, many / few);
}
BENCHMARK(BM_ControlsComeAndGo)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
