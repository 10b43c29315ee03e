// The animable value editor at panel scale: building 50 editors and driving
// 1,000 slider steps through them (each step reaches the number box through
// the event loop, as a drag does), beside 50 rows of a plain QSlider,
// QDoubleSpinBox and QComboBox wired alike (slider to box queued, box to
// slider back), measured in the same run. Goal: within 2x of the plain rows.
// The editors' panels carry the editors' rules, as the effect panels do.
// The colour editors at the same scale: 50 of them, 1,000 colour changes
// (each repaints a swatch and its gradient), beside the same plain rows.

#include "app/Interface/ov_widgets/animationmodecontrols.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "bench/benchcontext.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 50;
constexpr int kSteps = 1000;

void BM_AnimableEditors(benchmark::State& state)
{
    for (auto _ : state) {
        auto panel = std::make_unique<QWidget>();
        OV2::hostAnimableEditors(panel.get());
        auto* layout = new QVBoxLayout(panel.get());
        std::vector<OV_Widget_SlidersMode*> editors;
        int changes = 0;
        for (int i = 0; i < kRows; ++i) {
            auto* editor = new OV_Widget_SlidersMode;
            editor->setRange(0.f, 100.f);
            QObject::connect(editor, &OV_Widget_SlidersMode::valueChanged, [&changes] { ++changes; });
            layout->addWidget(editor);
            editors.push_back(editor);
        }
        for (int step = 0; step < kSteps; ++step)
            editors[std::size_t(step % kRows)]->slider()->setValue(step % 101);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(changes);
    }
}
BENCHMARK(BM_AnimableEditors)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ColorEditors(benchmark::State& state)
{
    for (auto _ : state) {
        auto panel = std::make_unique<QWidget>();
        OV2::hostAnimableEditors(panel.get());
        auto* layout = new QVBoxLayout(panel.get());
        std::vector<OV_Widget_Color*> editors;
        int changes = 0;
        for (int i = 0; i < kRows; ++i) {
            auto* editor = new OV_Widget_Color;
            editor->setParameterAnimationMode(1);
            QObject::connect(editor, &OV_EffectSubGroupProperties::valueChanged, [&changes] { ++changes; });
            layout->addWidget(editor);
            editors.push_back(editor);
        }
        for (int step = 0; step < kSteps; ++step) {
            const float level = float(step % 101) / 100.f;
            editors[std::size_t(step % kRows)]->setLeftValue(glm::vec4(level, 0.5f, 1.f - level, 1.f));
        }
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(changes);
    }
}
BENCHMARK(BM_ColorEditors)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlainRows(benchmark::State& state)
{
    for (auto _ : state) {
        auto panel = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(panel.get());
        std::vector<QSlider*> sliders;
        int changes = 0;
        for (int i = 0; i < kRows; ++i) {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            auto* mode = new QComboBox;
            for (int m = 0; m < 11; ++m)
                mode->addItem(QStringLiteral("Mode %1").arg(m));
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 100);
            auto* box = new QDoubleSpinBox;
            box->setRange(0., 100.);
            QObject::connect(slider, &QSlider::valueChanged, box, &QDoubleSpinBox::setValue, Qt::QueuedConnection);
            QObject::connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), [slider, &changes](double v) {
                const QSignalBlocker blocker(slider);
                slider->setValue(int(v));
                ++changes;
            });
            line->addWidget(mode);
            line->addWidget(slider);
            line->addWidget(box);
            layout->addWidget(row);
            sliders.push_back(slider);
        }
        for (int step = 0; step < kSteps; ++step)
            sliders[std::size_t(step % kRows)]->setValue(step % 101);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(changes);
    }
}
BENCHMARK(BM_PlainRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    OV2::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double editors = reporter.median("BM_AnimableEditors");
    const double plain = reporter.median("BM_PlainRows");
    const double colors = reporter.median("BM_ColorEditors");
    if (editors > 0. && plain > 0.)
        std::printf("animable editors / plain rows: %.2f (goal: 2.00 or less)\n", editors / plain);
    if (colors > 0. && plain > 0.)
        std::printf("colour editors / plain rows: %.2f\n", colors / plain);
    benchmark::Shutdown();
    return 0;
}
