/*
 * Runs a benchmark program inside a Qt application and gives it the helpers it measures with. The
 * reporter collects times while the benchmarks run, so ratios belong in the callback that follows
 * the run, before the release callback frees shared objects. Waiting goes through one event-loop
 * spin, which the view's frame wait also uses: the render signal raises a counter and the spin
 * watches it.
 */
#include "bench/benchcontext.h"

#include "src/core/base/glutils.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QSurfaceFormat>

#include <algorithm>
#include <cstdio>

namespace OV2::bench {

bool GLBenchContext::create(bool depthStencil)
{
    f = makeOffscreenContext(context, surface, depthStencil);
    return f != nullptr;
}

int runGLBenchmarks(int argc, char** argv, const std::function<void()>& release,
                    benchmark::BenchmarkReporter* reporter, const std::function<void()>& afterRun)
{
    // Qt reads this attribute when the application object is constructed, so it has to be set
    // first.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    if (afterRun)
        afterRun();
    benchmark::Shutdown();
    // Must stay ahead of the return, which destroys the application.
    if (release)
        release();
    return 0;
}

void MedianReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& r : runs) {
        // A benchmark whose runs all fail leaves no entry, so its median reads 0 and its ratio is
        // not printed.
        if (r.error_occurred)
            continue;
        const std::string key = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
        if (r.run_type == Run::RT_Aggregate) {
            if (r.aggregate_name == "median")
                m_medians[key] = r.GetAdjustedRealTime();
        } else {
            m_times[key].push_back(r.GetAdjustedRealTime());
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

double MedianReporter::median(const std::string& key)
{
    const auto m = m_medians.find(key);
    if (m != m_medians.end())
        return m->second;
    auto t = m_times.find(key);
    if (t == m_times.end() || t->second.empty())
        return 0.0;
    std::vector<double>& v = t->second;
    // Sorts the stored times in place; an even count averages the middle two, so 4, 1, 3, 2 gives
    // 2.5.
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

void MedianReporter::printRatio(const std::string& label, const std::string& numerator,
                                const std::string& denominator, const char* note)
{
    const double a = median(numerator);
    const double b = median(denominator);
    if (a > 0. && b > 0.)
        std::printf("%s: %.2f%s\n", label.c_str(), a / b, note);
}

QuickView::QuickView() = default;

// Defined here, where QQuickWidget is a complete type, as the unique_ptr needs to delete it.
QuickView::~QuickView() = default;

void QuickView::show(int width, int height)
{
    widget->resize(width, height);
    QObject::connect(widget->quickWindow(), &QQuickWindow::afterRendering, widget.get(), [this] { ++frames; },
                     Qt::DirectConnection);
    widget->show();
}

QQuickItem* QuickView::root() const
{
    return widget->rootObject();
}

bool QuickView::drawnAfter(int before)
{
    return spinUntil([&] { return frames > before; }, 30000);
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The thread sleeps between looks, as an application's event loop
    // does: a busy loop would take a core from the work being measured.
    QTimer tick;
    // The tick wakes the blocking wait below; without it an idle event loop could sleep past the
    // timeout.
    tick.start(1);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace OV2::bench
