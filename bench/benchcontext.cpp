#include "bench/benchcontext.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSurfaceFormat>

namespace OV2::bench {

bool GLBenchContext::create(bool depthStencil)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    if (depthStencil) {
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
    }
    surface.setFormat(format);
    surface.create();
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface))
        return false;
    auto* functions = context.versionFunctions<QOpenGLFunctions_3_3_Core>();
    if (!functions || !functions->initializeOpenGLFunctions())
        return false;
    f = functions;
    return true;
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
