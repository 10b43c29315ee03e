// The Controls window with a project's bindings: restoring 500 and 2,000
// saved bindings whose commands are not there yet (each a keyboard row),
// until the last row shows, then finding every command's rows; beside as
// many plain rows (a label, two number boxes and a check box) built in a
// QVBoxLayout in a scroll area, until the last one shows, in the same run.
// Goal: within 3x of the plain rows, and growing linearly with the count.

#include "app/Binding/bindingsdialog.h"
#include "bench/benchcontext.h"
#include "src/ressource/binding.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Command names differ by index while keys repeat every ten: bindings 3 and 13 both get Ctrl+3 but
// keep separate names. The row count in BM_RestoreBindings relies on that, since it looks rows up
// by command.
std::vector<OV2::Binding> savedBindings(int count)
{
    std::vector<OV2::Binding> bindings;
    bindings.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        OV2::Binding b;
        b.command = QStringLiteral("Group %1 / Opacity / Value").arg(i);
        b.key = OV2::binding::Key(int(Qt::CTRL) | int(Qt::Key_0 + i % 10));
        bindings.push_back(std::move(b));
    }
    return bindings;
}

// Runs the event loop until the widget is visible and has a size. There is no time limit, so the
// widget must belong to a window that is already shown. Both benchmarks stop here, which gives
// their timings the same end point.
void waitShown(QWidget* last)
{
    while (!last->isVisible() || last->geometry().isEmpty())
        QCoreApplication::processEvents();
}

void BM_RestoreBindings(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<OV2::Binding> bindings = savedBindings(count);
    for (auto _ : state) {
        // Building the empty window and showing it for the first time stay untimed; only the work
        // that grows with the number of bindings is measured.
        state.PauseTiming();
        auto dialog = std::make_unique<OV2::BindingsDialog>();
        dialog->showPage(OV2::LearnProtocol::Keyboard);
        dialog->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        bool done = false;
        // The callback holds references to done and dialog, so the loop below must see it finish
        // before this iteration can go on. Bindings handed back as unrestored get their rows
        // inside the timed part.
        dialog->restoreLoadedBindings(bindings, [&](std::vector<OV2::Binding> unrestored) {
            for (const OV2::Binding& b : unrestored)
                dialog->addMissingBindingRows(b);
            done = true;
        });
        // Works whether the callback runs during the call above or later from the event loop.
        while (!done)
            QCoreApplication::processEvents();
        OV2::KeyboardInterface& page = dialog->keyboardInterface();
        // With one keyboard row per command, 500 bindings must add up to 500 rows. The lookups are
        // timed too.
        std::size_t found = 0;
        for (const OV2::Binding& b : bindings)
            found += page.rowsOfCommand(b.command).size();
        if (found != bindings.size())
            state.SkipWithError("a command's row is missing");
        waitShown(page.rowsOfCommand(bindings.back().command).front());

        state.PauseTiming();
        // Destruction and the events it leaves behind are handled untimed, so they don't spill
        // into the next iteration.
        dialog.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RestoreBindings)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PlainRows(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<QScrollArea>();
        window->setWidgetResizable(true);
        auto* contents = new QWidget;
        auto* layout = new QVBoxLayout(contents);
        // The stretch stays the last item, so rows go in at count() - 1: the first at index 0, the
        // second at index 1, and so on.
        layout->addStretch(1);
        window->setWidget(contents);
        window->resize(800, 500);
        window->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        QWidget* last = nullptr;
        for (int i = 0; i < count; ++i) {
            // Created without a parent; inserting it into the layout makes it a child of contents,
            // so resetting the window also frees every row.
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->addWidget(new QLabel(QStringLiteral("Group %1 / Opacity / Value").arg(i)));
            line->addWidget(new QLabel(QStringLiteral("Ctrl+%1").arg(i % 10)));
            line->addWidget(new QDoubleSpinBox);
            line->addWidget(new QDoubleSpinBox);
            line->addWidget(new QCheckBox);
            layout->insertWidget(layout->count() - 1, row);
            last = row;
        }
        waitShown(last);

        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainRows)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    OV2::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string count : {"500", "2000"})
        reporter.printRatio(count + " bindings restored / plain rows", "BM_RestoreBindings/" + count,
                            "BM_PlainRows/" + count, " (goal: 3.00 or less)");
    // Four times the bindings should take four times as long; a clearly higher ratio means the
    // cost per row rises with the count.
    reporter.printRatio("2000 / 500 bindings restored", "BM_RestoreBindings/2000", "BM_RestoreBindings/500",
                        " (linear: 4.00)");
    benchmark::Shutdown();
    return 0;
}
