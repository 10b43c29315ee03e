// The presets manager's start-up scan of 1,000 preset files, beside the
// same files read with QXmlStreamReader alone in the same run; prints the
// ratio of the two (the goal is 1.5 at most).

#include "app/Groups/groupcontentblueprint.h"
#include "app/presets/grouppreset.h"
#include "app/presets/presetsfolders.h"
#include "app/presets/presetsmanager.h"
#include "bench/benchcontext.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>

namespace {

// Compares building a presets manager over a folder of 1,000 saved presets with merely parsing the
// same files as XML. Both benchmarks share one temporary library, written on first use, and both
// run under a reporter that keeps their medians. After the runs, main divides one median by the
// other and prints the ratio.
constexpr int presetCount = 1000;

struct Library
{
    QTemporaryDir dir;
    QString root() const { return dir.path() + QLatin1Char('/'); }
    QString kindFolder() const { return root() + OV2::presetKindFolder(int(OV2::PresetType::GroupPropertiesPreset)); }
    QStringList files;

    Library()
    {
        // Multiples of 10 go to sub-folders numbered by i % 7: preset 0 to Folder 0, 10 to Folder
        // 3, 20 to Folder 6. The rest get an empty list of sub-folders.
        for (int i = 0; i < presetCount; ++i) {
            auto blueprint = std::make_shared<OV2::GroupPropertiesBlueprint>();
            blueprint->blendMode = i % 8;
            OV2::GroupPropertiesPreset preset(blueprint);
            // A tenth of them in sub-folders, as a library grows.
            const QStringList subdirs = i % 10 == 0 ? QStringList{QStringLiteral("Folder %1").arg(i % 7)} : QStringList();
            const QString name = QStringLiteral("Preset %1").arg(i);
            preset.saveToFile(kindFolder(), subdirs, name);
            // Taken after saving, so the baseline opens the paths the presets report for
            // themselves.
            files << preset.filePath();
        }
    }
};

Library& library()
{
    // Built by the first caller and kept until the program exits, when QTemporaryDir deletes the
    // folder. Both benchmarks call this before their loops, so writing the files is never timed.
    static Library l;
    return l;
}

void BM_ManagerScanOf1000Presets(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state) {
        // A new manager for each iteration, destroyed at its end, so its construction and teardown
        // are both in the time.
        OV2::PresetsManager manager(lib.root());
        benchmark::DoNotOptimize(manager.backend(OV2::PresetType::GroupPropertiesPreset)->entries().size());
    }
    state.SetItemsProcessed(state.iterations() * presetCount);
}
BENCHMARK(BM_ManagerScanOf1000Presets)->Unit(benchmark::kMillisecond);

void BM_BaselineStreamReaderOf1000Files(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state) {
        int elements = 0;
        for (const QString& path : lib.files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QXmlStreamReader reader(&file);
            // atEnd() also turns true on a parse error, so a malformed file ends the loop instead
            // of hanging it.
            while (!reader.atEnd())
                if (reader.readNext() == QXmlStreamReader::StartElement)
                    ++elements;
        }
        benchmark::DoNotOptimize(elements);
    }
    state.SetItemsProcessed(state.iterations() * presetCount);
}
BENCHMARK(BM_BaselineStreamReaderOf1000Files)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    OV2::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The medians are looked up by registered name, so these strings must change together with the
    // benchmark functions.
    const double scan = reporter.median("BM_ManagerScanOf1000Presets");
    const double baseline = reporter.median("BM_BaselineStreamReaderOf1000Files");
    if (baseline > 0.0)
        std::printf("manager scan / stream reading: %.3f\n", scan / baseline);
    benchmark::Shutdown();
    return 0;
}
