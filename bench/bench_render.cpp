// Frame cost of the post-processing chain at 1920x1080: a bare full-screen
// pass beside frames that resolve a 4x multisampled target and compose 64 and
// 256 layers (one per render group, each a plain colour) into an
// accumulation, then run a master pass and the final pass with FXAA. Each
// frame ends with glFinish so the median is the GPU-side cost too; no
// read-back.
#include "src/core/coreresources.h"
#include "src/core/glrenderer.h"
#include "src/core/glrenderframebuffer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <memory>
#include <vector>

namespace {

constexpr int W = 1920;
constexpr int H = 1080;

struct Bench
{
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    std::unique_ptr<OV2::GLRenderer> renderer;
    std::unique_ptr<OV2::GLRenderFramebuffer> target;
    GLuint fbo = 0;
    std::vector<GLuint> layers;
    GLuint accumulation = 0, spare = 0;
    bool ok = false;

    GLuint makeTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
    {
        std::vector<unsigned char> px(std::size_t(W) * H * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) {
            px[i] = r; px[i + 1] = g; px[i + 2] = b; px[i + 3] = a;
        }
        GLuint t = 0;
        f->glGenTextures(1, &t);
        f->glBindTexture(GL_TEXTURE_2D, t);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        return t;
    }

    Bench()
    {
        OV2::initCoreResources();
        surface.create();
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        context.setFormat(format);
        if (!context.create() || !context.makeCurrent(&surface))
            return;
        f = context.versionFunctions<QOpenGLFunctions_3_3_Core>();
        if (!f || !f->initializeOpenGLFunctions())
            return;
        renderer = std::make_unique<OV2::GLRenderer>();
        renderer->setRenderingResolution(W, H);
        renderer->initializeGL(&context, &surface);
        f->glGenFramebuffers(1, &fbo);
        // Eight distinct plain layers stand in for the groups' looks.
        for (int i = 0; i < 8; ++i)
            layers.push_back(makeTexture(static_cast<unsigned char>(30 * i), 200, static_cast<unsigned char>(255 - 30 * i), 160));
        accumulation = makeTexture(0, 0, 0, 0);
        spare = makeTexture(0, 0, 0, 0);
        target = std::make_unique<OV2::GLRenderFramebuffer>(W, H);
        target->initializeGL(&context, &surface);
        ok = renderer->isInitialised() && target->isInitialized();
    }

    ~Bench()
    {
        if (!ok)
            return;
        context.makeCurrent(&surface);
        target->freeGL();
        for (GLuint t : layers)
            f->glDeleteTextures(1, &t);
        f->glDeleteTextures(1, &accumulation);
        f->glDeleteTextures(1, &spare);
        f->glDeleteFramebuffers(1, &fbo);
        renderer.reset();
        context.doneCurrent();
    }
};

std::unique_ptr<Bench> g_bench;

Bench& bench()
{
    if (!g_bench)
        g_bench = std::make_unique<Bench>();
    return *g_bench;
}

void BM_BareFullscreenPass(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    for (auto _ : state) {
        b.renderer->passThrough(b.f, b.fbo, b.layers[0], b.spare, W, H);
        b.f->glFinish();
    }
}

void BM_ComposedFrame(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const int groups = int(state.range(0));
    b.renderer->setFxaaEnabled(true);
    for (auto _ : state) {
        OV2::GLRenderer::resolveMultisample(b.f, b.target->framebuffer(), b.target->textureA(),
                                            b.target->multisampleFramebuffer(), W, H);
        GLuint acc = b.accumulation;
        GLuint spare = b.spare;
        for (int g = 0; g < groups; ++g) {
            b.renderer->composeLayer(b.f, b.fbo, b.layers[std::size_t(g) % b.layers.size()], acc, spare, W, H,
                                     g % OV2::GLRenderer::blendModeCount, 0.9f, true);
            std::swap(acc, spare);
        }
        // One master post-shader (a pass-through stands in), then the final pass.
        b.renderer->passThrough(b.f, b.fbo, acc, spare, W, H);
        b.renderer->applyFinalPass(b.f, b.fbo, spare, acc, W, H);
        b.f->glFinish();
    }
}

} // namespace

BENCHMARK(BM_BareFullscreenPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposedFrame)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bench.reset(); // GL objects go while the application still exists
    return 0;
}
