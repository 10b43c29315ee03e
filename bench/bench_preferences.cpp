// Building and showing the preferences dialog, which every start pays, beside
// a plain QDialog holding as many stock widgets (labels, check boxes, push
// buttons in rows) in a window of the same size, built and shown the same
// way, timed in the same run. The ratio of the two is printed; the goal is
// within 1.5x.

#include "app/Help/ov_preferences.h"
#include "bench/benchcontext.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Shows the dialog and lets the event loop lay it out and paint it once.
void showAndSettle(QDialog& dialog)
{
    dialog.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The widgets of the dialog as it is once shown: the first page's, the
// others' being built when their tabs are first shown.
int widgetCount(const QDialog& dialog) { return int(dialog.findChildren<QWidget*>().size()); }

void buildPlain(QDialog& dialog, int widgets, QSize size)
{
    dialog.resize(size);
    auto* layout = new QVBoxLayout(&dialog);
    int made = 0;
    while (made < widgets) {
        auto* row = new QWidget(&dialog);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->addWidget(new QLabel(QStringLiteral("Setting %1").arg(made), row));
        rowLayout->addWidget(new QCheckBox(QStringLiteral("Enabled"), row));
        rowLayout->addWidget(new QPushButton(QStringLiteral("Choose"), row));
        layout->addWidget(row);
        made += 4;
    }
}

void BM_PreferencesBesideAPlainDialog(benchmark::State& state)
{
    struct Shown
    {
        int widgets;
        QSize size;
    };
    const Shown shownDialog = [] {
        OV_Preferences dialog(nullptr);
        showAndSettle(dialog);
        return Shown{widgetCount(dialog), dialog.size()};
    }();
    const int widgets = shownDialog.widgets;
    double preferences = 0;
    double plain = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            OV_Preferences dialog(nullptr);
            showAndSettle(dialog);
            // Each timed dialog holds the widgets the plain one is sized by
            // (counted off the clock).
            const auto counting = std::chrono::steady_clock::now();
            const int shown = widgetCount(dialog);
            start += std::chrono::steady_clock::now() - counting;
            if (shown != widgets) {
                state.SkipWithError("the dialog's widgets changed between runs");
                return;
            }
        }
        preferences += seconds(start);
        start = std::chrono::steady_clock::now();
        {
            QDialog dialog;
            buildPlain(dialog, widgets, shownDialog.size);
            showAndSettle(dialog);
        }
        plain += seconds(start);
    }
    const double n = double(state.iterations());
    state.counters["preferences_ms"] = preferences / n * 1000;
    state.counters["plain_ms"] = plain / n * 1000;
    state.counters["ratio_to_plain"] = preferences / plain;
    std::printf("preferences dialog: %.1f ms, plain %dx%d dialog with %d widgets: %.1f ms (ratio %.2f, goal 1.5)\n",
                preferences / n * 1000, shownDialog.size.width(), shownDialog.size.height(), widgets, plain / n * 1000,
                preferences / plain);
}

BENCHMARK(BM_PreferencesBesideAPlainDialog)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return OV2::bench::runGLBenchmarks(argc, argv, [] {});
}
