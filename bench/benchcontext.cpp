#include "bench/benchcontext.h"

#include "src/core/base/glutils.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSurfaceFormat>

namespace OV2::bench {

bool GLBenchContext::create(bool depthStencil)
{
    f = makeOffscreenContext(context, surface, depthStencil);
    return f != nullptr;
}

int runGLBenchmarks(int argc, char** argv, const std::function<void()>& release,
                    benchmark::BenchmarkReporter* reporter, const std::function<void()>& afterRun)
{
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
    if (release)
        release();
    return 0;
}

} // namespace OV2::bench
