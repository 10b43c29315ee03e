// Reading and writing a large project file: 200 maps of 50 shapes, 100
// sequences with a group each, 500 sources and their bindings. Reading
// parses the file and fills every block's records; writing turns the
// records into the file's bytes. Each prints how many times faster it is
// than Qt's document model doing the least of the same work on the same
// file in the same run: QDomDocument::setContent for reading (goal: 3x),
// QDomDocument::toByteArray for writing (goal: at least as fast, 1x). The
// ratios are given from the wall clock and from the thread's CPU time,
// which other programs running on a loaded machine leave alone. A map of
// 10,000 shapes is read beside QXmlStreamReader alone on the same file
// (goal: within 5x).

#include "app/Effects/effect.h"
#include "app/Groups/groupcontentblueprint.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/SaveLoad/bindingelements.h"
#include "app/SaveLoad/mapelements.h"
#include "app/SaveLoad/sequenceelements.h"
#include "app/SaveLoad/sourceelements.h"
#include "app/SaveLoad/version.h"
#include "app/sequences/sequencesettingsblueprint.h"
#include "src/geometry/maps/postshaderblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QXmlStreamReader>

#include <chrono>
#include <ctime>

namespace {

using namespace OV2;
using Clock = std::chrono::steady_clock;

// The CPU time this thread has used.
Clock::duration threadCpu()
{
    // Zeroed first, so a failed clock call gives zero rather than garbage. Only the difference of
    // two readings on the same thread means anything; work handed to other threads is not counted.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// What one file holds, with a member for each section. writeProject takes it by const reference
// and readProject returns a filled one, so the same type serves as input for writing and as result
// of reading.
struct Project
{
    std::vector<MappingBlueprint> maps;
    SequencesLoadRecord sequencer;
    std::vector<SourceBlueprint> sources;
    std::vector<Binding> bindings;
};

// Builds the records in memory from loop counters alone, with no random values, so each run writes
// the same content and timings can be compared between runs.
Project largeProject()
{
    Project p;
    // Ids count from 1. Shape ids start again at 1 in each map, and the handle ids made from them
    // repeat too, so both are unique only within their map.
    for (quint32 m = 1; m <= 200; ++m) {
        MappingBlueprint map;
        map.name = QStringLiteral("Map %1").arg(m);
        map.id = MappingID(m);
        for (quint32 s = 1; s <= 50; ++s) {
            auto shape = std::make_unique<MappingGeoObjectBlueprint>();
            shape->name = QStringLiteral("Shape %1").arg(s);
            shape->id = MappingGeoObjectID(s);
            // The types cycle 1, 2, 3, 0. Of 50 shapes, 13 get type 1, 13 type 2, 12 type 3 and 12
            // type 0.
            shape->type = quint8(s % 4);
            // Twelve points for type 2, six for type 0, four for types 1 and 3. One map thus holds
            // 13 x 12 + 12 x 6 + 25 x 4 = 328 points.
            const int points = shape->type == 2 ? 12 : shape->type == 0 ? 6 : 4;
            std::vector<HandleID> ids;
            for (int k = 0; k < points; ++k) {
                // Coordinates depend on map, shape and point, so the numbers in the file vary. Map
                // 3, shape 2, point 4 gives x = 0.01 x 8 = 0.08 and y = 1.11 + 2.0 = 3.11.
                shape->pointsCoordinates.emplace_back(0.01f * float(k * s), 0.37f * float(m) + 0.5f * float(k));
                // A hundred ids are set aside per shape and at most twelve used, so shapes of one
                // map never share one: shape 2 takes 201 to 212, shape 3 takes 301 to 304.
                ids.push_back(HandleID(s * 100 + quint32(k) + 1));
            }
            shape->requestedMpids = ids;
            if (shape->type == 2)
                shape->usesFastRendering = true;
            if (shape->type == 3) {
                shape->clipped = false;
                PlayerWarpBlueprint warp;
                warp.nbHandlesX = 5;
                warp.nbHandlesY = 5;
                // The 25 points run row by row from 0 to 1 on both axes: k = 7 is column 2 of row
                // 1, at (0.5, 0.25). The count must stay equal to nbHandlesX x nbHandlesY.
                for (int k = 0; k < 25; ++k)
                    warp.coordinates.emplace_back(float(k % 5) * 0.25f, float(k / 5) * 0.25f);
                shape->warping = warp;
            }
            map.mappingGeoObjects.push_back(std::move(shape));
        }
        p.maps.push_back(std::move(map));
    }
    p.sequencer.grids.push_back(defaultSequencesGrid());
    for (quint32 k = 1; k <= 100; ++k) {
        auto s = std::make_shared<SequenceBlueprint>();
        s->sceneId = SceneID(k);
        s->name = QStringLiteral("Sequence %1").arg(k);
        s->color = QColor(QStringLiteral("#707070"));
        // With 100 sequences the remainder never wraps: sequence 1 points at map 2 and sequence
        // 100 at map 101, all of which exist. Raising the sequence count past 200 would make
        // sequences share maps.
        s->mappingId = MappingID(1 + k % 200);
        // Ten columns, filled row by row, so no two sequences share a cell: sequence 37 sits at
        // (7, 3) and sequence 100 at (0, 10).
        s->position = SequencePosition{SequencesGridID(1), QPoint(int(k % 10), int(k / 10))};
        s->settings = std::make_shared<SequenceSettingsBlueprint>();
        s->settings->transition = std::make_shared<SequenceTransitionBlueprint>();
        auto group = std::make_shared<GroupContentBlueprint>();
        group->renderGroupID = RenderGroupID(k);
        group->name = QStringLiteral("Group");
        group->color = QColor(Qt::yellow);
        group->groupEffects = GroupEffectsBlueprint::makeDefault({Effect::Border});
        group->properties = std::make_shared<GroupPropertiesBlueprint>();
        s->groups.push_back(group);
        p.sequencer.sequences.push_back(s);
    }
    for (quint32 k = 1; k <= 500; ++k) {
        SourceBlueprint s;
        s.mediaID = MediaID(k);
        s.type = int(k % 3);
        s.name = QStringLiteral("Source %1").arg(k);
        s.filePath = QStringLiteral("/media/show/clip-%1.mp4").arg(k);
        s.loopMode = 1;
        s.playbackSpeed = 1.0;
        s.volume = 0.5;
        s.duration = 5000;
        // Spreads the sources evenly, five to a scene: sources 99, 199, 299, 399 and 499 go to
        // scene 100, while source 500 wraps round to scene 1. The object id is the source's own
        // number, so it never repeats.
        s.connectedPlayers.push_back(ConnectedPlayer{SceneID(1 + k % 100), RenderGroupID(1), SceneObjectID(k)});
        p.sources.push_back(s);
        Binding b;
        b.command = QStringLiteral("Sources / Source %1 / Play").arg(k);
        b.osc = binding::OSC(QStringLiteral("/sources/%1/play").arg(k));
        p.bindings.push_back(b);
    }
    // Orders by text, not by number: Source 1, Source 10, Source 100, Source 101, and Source 2
    // only much later.
    std::sort(p.bindings.begin(), p.bindings.end(), [](const Binding& a, const Binding& b) { return a.command < b.command; });
    return p;
}

// Shared by the fixtures and the timed write, so the bytes being read come from the same writers
// that are measured.
QByteArray writeProject(const Project& p)
{
    QXmlPut put(QStringLiteral("Orvane2-project-file"));
    put.descend(QStringLiteral("infos"));
    put.putString(QStringLiteral("version"), Version::current().toString());
    // Closes the infos block before the sections are written; without it they would be put inside
    // infos.
    put.rise();
    writeMappings(put, p.maps);
    writeSequences(put, p.sequencer);
    writeSources(put, p.sources);
    writeBindings(put, p.bindings);
    return put.toByteArray();
}

// The inverse of writeProject, section by section. The version stored under infos is not
// consulted: the bindings are read as being of the current version, which holds because
// writeProject has just stamped that one.
Project readProject(const QByteArray& bytes)
{
    QXmlGet reader;
    if (!reader.fromBytes(bytes))
        throw std::runtime_error("not a document");
    Project p;
    p.maps = readMappings(reader, true);
    // Each section is looked up from the root, so the reader goes back there after the one before,
    // wherever that reader stopped.
    reader.riseToTop();
    p.sequencer = readSequences(reader);
    reader.riseToTop();
    p.sources = readSources(reader);
    reader.riseToTop();
    p.bindings = readBindings(reader, Version::current());
    return p;
}

const QByteArray& fileBytes()
{
    // Built on the first call and kept for the whole run, so the benchmarks of the large project
    // work on identical bytes. Callers fetch it before their timed loop, which keeps the building
    // out of the figures.
    static const QByteArray bytes = writeProject(largeProject());
    return bytes;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_ReadLargeProject(benchmark::State& state)
{
    const QByteArray& bytes = fileBytes();
    Clock::duration ours {};
    Clock::duration dom {};
    Clock::duration oursCpu {};
    Clock::duration domCpu {};
    for (auto _ : state) {
        const auto a = Clock::now();
        const auto aCpu = threadCpu();
        // Declared in the loop body, so the project is destroyed at the end of the round, after
        // the last clock reading. Freeing the records is in neither side's sum, though the time
        // the library itself reports includes it.
        Project p = readProject(bytes);
        const auto b = Clock::now();
        const auto bCpu = threadCpu();
        QDomDocument document;
        benchmark::DoNotOptimize(document.setContent(bytes));
        const auto c = Clock::now();
        const auto cCpu = threadCpu();
        benchmark::DoNotOptimize(p.maps.data());
        ours += b - a;
        dom += c - b;
        oursCpu += bCpu - aCpu;
        domCpu += cCpu - bCpu;
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.counters["ms_ours"] = 1000.0 * seconds(ours) / double(state.iterations());
    state.counters["ms_dom_setContent"] = 1000.0 * seconds(dom) / double(state.iterations());
    // Document model over ours, so higher is better: 90 ms against 30 ms gives 3. Dividing the
    // sums weights each round by its length, unlike a mean of per-round ratios.
    state.counters["times_faster_than_dom"] = seconds(dom) / seconds(ours);
    state.counters["cpu_times_faster_than_dom"] = seconds(domCpu) / seconds(oursCpu);
}
BENCHMARK(BM_ReadLargeProject)->Unit(benchmark::kMillisecond)->Iterations(5);

// A map of 10,000 four-point shapes, each naming its points, as a big
// project's file holds them.
const QByteArray& tenThousandShapes()
{
    static const QByteArray bytes = [] {
        Project p;
        MappingBlueprint map;
        map.name = QStringLiteral("Map 1");
        map.id = MappingID(1);
        for (quint32 s = 0; s < 10000; ++s) {
            auto shape = std::make_unique<MappingGeoObjectBlueprint>();
            shape->name = QStringLiteral("Shape %1").arg(s + 1);
            shape->id = MappingGeoObjectID(s + 1);
            shape->type = MappingGeoObjectBlueprint::CurveFromVertices;
            // Lays the shapes out 100 to a row in steps of 0.02 from -1. Shape s = 250 is column
            // 50 of row 2, so x = 0.0 and y = -0.96. Each is a square of side 0.01, half the step,
            // so neighbours do not touch.
            const float x = float(s % 100) * 0.02f - 1.0f, y = float(s / 100) * 0.02f - 1.0f;
            shape->pointsCoordinates = {{x, y}, {x + 0.01f, y}, {x + 0.01f, y + 0.01f}, {x, y + 0.01f}};
            std::vector<HandleID> ids;
            // Thirteen consecutive ids per shape, unique over the whole map: shape 0 takes 1 to
            // 13, shape 1 takes 14 to 26, and the last ends at 130000.
            for (quint32 k = 0; k < 13; ++k)
                ids.push_back(HandleID(s * 13 + k + 1));
            shape->requestedMpids = ids;
            map.mappingGeoObjects.push_back(std::move(shape));
        }
        p.maps.push_back(std::move(map));
        p.sequencer.grids.push_back(defaultSequencesGrid());
        return writeProject(p);
    }();
    return bytes;
}

// Opening the 10,000 shapes' records beside QXmlStreamReader reading every
// token of the same file, in the same run: goal within 5 times.
void BM_ReadTenThousandShapes(benchmark::State& state)
{
    const QByteArray& bytes = tenThousandShapes();
    Clock::duration ours {};
    Clock::duration stream {};
    for (auto _ : state) {
        const auto a = Clock::now();
        Project p = readProject(bytes);
        const auto b = Clock::now();
        QXmlStreamReader reader(bytes);
        qint64 tokens = 0;
        // atEnd also turns true on a parse error, so the loop ends on a broken file too; hasError
        // below tells the two apart.
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        const auto c = Clock::now();
        // Checked after the last clock reading, so it costs neither side anything. A reader that
        // dropped shapes would otherwise look fast.
        if (p.maps.size() != 1 || p.maps.front().mappingGeoObjects.size() != 10000 || reader.hasError())
            state.SkipWithError("the file did not read back whole");
        benchmark::DoNotOptimize(tokens);
        ours += b - a;
        stream += c - b;
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.counters["ms_ours"] = 1000.0 * seconds(ours) / double(state.iterations());
    state.counters["ms_stream_reader"] = 1000.0 * seconds(stream) / double(state.iterations());
    // Ours over the stream reader, the other way up from the ratios against the document model:
    // here lower is better, and 40 ms against 10 ms gives 4, within the goal.
    state.counters["times_stream_reader"] = seconds(ours) / seconds(stream);
    state.counters["within_goal_5x"] = seconds(ours) <= 5.0 * seconds(stream) ? 1.0 : 0.0;
}
BENCHMARK(BM_ReadTenThousandShapes)->Unit(benchmark::kMillisecond)->Iterations(5);

// The share of the reading that goes to building the element tree.
void BM_ParseLargeProject(benchmark::State& state)
{
    const QByteArray& bytes = fileBytes();
    for (auto _ : state) {
        // A fresh root each round, so no tree is carried over. Its destruction falls inside the
        // round and counts in the reported time.
        XmlElement root;
        benchmark::DoNotOptimize(XmlElement::parse(bytes, root));
    }
}
BENCHMARK(BM_ParseLargeProject)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteLargeProject(benchmark::State& state)
{
    // Both sides start from the same bytes, and both are loaded before the loop, so only turning
    // them back into text is timed.
    const Project project = readProject(fileBytes());
    QDomDocument document;
    document.setContent(fileBytes());
    Clock::duration ours {};
    Clock::duration dom {};
    Clock::duration oursCpu {};
    Clock::duration domCpu {};
    for (auto _ : state) {
        const auto a = Clock::now();
        const auto aCpu = threadCpu();
        const QByteArray written = writeProject(project);
        const auto b = Clock::now();
        const auto bCpu = threadCpu();
        const QByteArray serialised = document.toByteArray(2);
        const auto c = Clock::now();
        const auto cCpu = threadCpu();
        // Using both sizes keeps the compiler from dropping either result as unneeded.
        benchmark::DoNotOptimize(written.size() + serialised.size());
        ours += b - a;
        dom += c - b;
        oursCpu += bCpu - aCpu;
        domCpu += cCpu - bCpu;
    }
    state.counters["ms_ours"] = 1000.0 * seconds(ours) / double(state.iterations());
    state.counters["ms_dom_toByteArray"] = 1000.0 * seconds(dom) / double(state.iterations());
    state.counters["times_faster_than_dom"] = seconds(dom) / seconds(ours);
    state.counters["cpu_times_faster_than_dom"] = seconds(domCpu) / seconds(oursCpu);
}
BENCHMARK(BM_WriteLargeProject)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Stays alive until main returns, so Qt has its application object for the whole run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
