#pragma once

// What every GL benchmark program sets up the same way: an OpenGL 3.3 core
// context on an offscreen surface, made current on the calling thread, and
// a main function that runs the benchmarks inside a Qt application whose
// contexts share their objects.

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QQuickItem;
class QQuickWidget;

namespace OV2::bench {

struct GLBenchContext
{
    QOffscreenSurface surface;
    QOpenGLContext context;
    // Null until create() succeeded.
    QOpenGLFunctions_3_3_Core* f = nullptr;

    // Creates the surface and the context (with a 24-bit depth and 8-bit
    // stencil buffer when asked), makes it current and resolves its
    // functions; false when any step failed.
    bool create(bool depthStencil = false);
    bool makeCurrent() { return context.makeCurrent(&surface); }
    void doneCurrent() { context.doneCurrent(); }
};

// The body of a benchmark program's main: the Qt application, the
// benchmarks (through `reporter` when given), then `release`, which frees
// the GL objects while the application still exists.
int runGLBenchmarks(int argc, char** argv, const std::function<void()>& release,
                    benchmark::BenchmarkReporter* reporter = nullptr,
                    const std::function<void()>& afterRun = {});

// The console output, keeping each benchmark's median real time (the
// aggregate when repetitions ran, else the median of its runs), keyed by
// "name" or "name/args", so a program can print its ratios at the end.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // 0 when the benchmark did not run.
    double median(const std::string& key);
    // Prints "label: ratio" and the note of the two medians' ratio, when
    // both ran (the two must use the same time unit).
    void printRatio(const std::string& label, const std::string& numerator, const std::string& denominator,
                    const char* note = "");

private:
    std::map<std::string, double> m_medians;
    std::map<std::string, std::vector<double>> m_times;
};

// The one world of objects a benchmark program's benchmarks share, of a
// class World with `bool build()`, which makes it, and `void release()`,
// which deletes what it made while the application still exists.
template<class World>
World& programWorld()
{
    static World world;
    return world;
}

// The program's world, built at the first call that finds it unbuilt; null
// while its build fails.
template<class World>
World* builtWorld()
{
    static bool built = false;
    World& world = programWorld<World>();
    if (!built)
        built = world.build();
    return built ? &world : nullptr;
}

// runGLBenchmarks releasing the program's world of class World.
template<class World>
int runWorldBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr,
                       const std::function<void()>& afterRun = {})
{
    return runGLBenchmarks(argc, argv, [] { programWorld<World>().release(); }, reporter, afterRun);
}

// A Qt Quick view in a widget and the frames it has drawn.
struct QuickView
{
    std::unique_ptr<QQuickWidget> widget;
    int frames = 0;

    QuickView();
    ~QuickView();
    // Shows the widget at that size, counting its frames from now.
    void show(int width, int height);
    QQuickItem* root() const;
    // Runs the event loop until the view has drawn a frame after `before`.
    bool drawnAfter(int before);
};

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000);

} // namespace OV2::bench
