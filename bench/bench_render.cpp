// Frame cost of scene rendering at 1920x1080: 64 and 256 render groups, each
// one shape with a plain look, drawn 4x multisampled, then one master
// post-shader and the final pass with FXAA; beside it a bare full-screen
// pass on the same context (the fill-rate floor of the machine). Groups at
// full opacity share one layer; at 90 % each is composed on its own. Each
// frame ends with glFinish so the median is the GPU-side cost too; nothing
// is read back.
#include "src/appearance/blankappearance.h"
#include "src/core/coreresources.h"
#include "src/core/glrenderer.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/geometry/geoobject.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int W = 1920;
constexpr int H = 1080;

// A mesh given whole through setTessellation, with no outline.
class FixedMesh : public OV2::GeoObject
{
public:
    const std::vector<OV2::Coordinates>& outline() const override { return m_none; }
    const std::vector<OV2::Coordinates>& outlineNormals() const override { return m_none; }
    const std::vector<OV2::Coordinates>& textureCoordinates() const override { return m_none; }

private:
    std::vector<OV2::Coordinates> m_none;
};

struct Bench
{
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<OV2::GLShaderEffectManager> effects;
    std::unique_ptr<OV2::GLRenderer> renderer;
    std::unique_ptr<OV2::SceneManager> scenes;
    std::vector<std::unique_ptr<OV2::GeoObject>> shapes;
    std::vector<OV2::GLShaderEffect*> master;
    GLuint fbo = 0;
    GLuint source = 0;
    GLuint output = 0;
    bool ok = false;

    GLuint makeTexture()
    {
        GLuint t = 0;
        f->glGenTextures(1, &t);
        f->glBindTexture(GL_TEXTURE_2D, t);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        return t;
    }

    Bench()
    {
        OV2::initCoreResources();
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        if (!context.create() || !context.makeCurrent(&surface))
            return;
        f = context.versionFunctions<QOpenGLFunctions_3_3_Core>();
        if (!f || !f->initializeOpenGLFunctions())
            return;
        effects = std::make_unique<OV2::GLShaderEffectManager>();
        effects->setRenderingResolution(W, H);
        effects->initializeGL(&context, &surface);
        OV2::ShaderEffectStack::setShaderEffectManager(effects.get());
        renderer = std::make_unique<OV2::GLRenderer>();
        renderer->initializeGL(&context, &surface);
        renderer->setRenderingResolution(W, H);
        renderer->setMultisampling(true);
        renderer->setFxaaEnabled(true);
        scenes = std::make_unique<OV2::SceneManager>();
        scenes->initializeGL(&context, &surface);
        scenes->setRenderingResolution(W, H);

        // The master post-shader: an inversion of the image.
        const QString path = dir.filePath("invert.frag");
        QFile frag(path);
        QFile xml(OV2::GLShaderEffect::descriptorPathFor(path));
        if (!frag.open(QIODevice::WriteOnly) || !xml.open(QIODevice::WriteOnly))
            return;
        frag.write("#version 330 core\nin vec2 texCoords;\nout vec4 fragColor;\nuniform sampler2D processedImage;\n"
                   "void main() { vec4 s = texture(processedImage, texCoords); fragColor = vec4(1.0 - s.rgb, s.a); }\n");
        xml.write("<SHADER><UNIFORM name=\"processedImage\"><LABEL>Image</LABEL></UNIFORM></SHADER>\n");
        frag.close();
        xml.close();
        scenes->addMasterShaderEffect(effects->createShaderEffect(path));
        scenes->collectMasterShaderEffects(master);

        f->glGenFramebuffers(1, &fbo);
        source = makeTexture();
        output = makeTexture();
        ok = renderer->isInitialised() && master.size() == 1;
    }

    // A scene of `groups` render groups, each one small shape with a plain
    // look, spread over the frame.
    OV2::Scene* makeScene(int groups, float opacity)
    {
        OV2::Scene* scene = scenes->scene(scenes->addScene(OV2::SceneID()));
        const int columns = int(std::ceil(std::sqrt(double(groups))));
        const float cell = 2.0f / float(columns);
        for (int g = 0; g < groups; ++g) {
            const OV2::RenderGroupID group = scene->addRenderGroup(OV2::RenderGroupID());
            scene->setRenderGroupOrder(group, g);
            scene->setRenderGroupOpacity(group, opacity);
            auto shape = std::make_unique<FixedMesh>();
            shape->setId(OV2::GeoObjectID(quint32(shapes.size() + 1)));
            const float x = -1.7f + 1.7f * cell * float(g % columns);
            const float y = -1.0f + cell * float(g / columns);
            const float s = cell * 1.4f; // neighbours overlap a little
            shape->setTessellation({{x, y}, {x + 1.7f * s, y}, {x + 1.7f * s, y + s}, {x, y + s}}, {0, 1, 2, 0, 2, 3});
            const OV2::SceneObjectID id =
                scene->addSceneObject(group, new OV2::SceneGLObject(shape.get()), -1, OV2::SceneObjectID());
            auto* look = new OV2::BlankAppearance();
            look->setColor(QColor::fromHsv((g * 37) % 360, 200, 255, 220));
            scene->addAppearance(group, id, look);
            shapes.push_back(std::move(shape));
        }
        return scene;
    }

    ~Bench()
    {
        if (!ok)
            return;
        context.makeCurrent(&surface);
        scenes.reset();
        shapes.clear();
        OV2::ShaderEffectStack::setShaderEffectManager(nullptr);
        effects->releaseGL();
        f->glDeleteTextures(1, &source);
        f->glDeleteTextures(1, &output);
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
        b.renderer->passThrough(b.f, b.fbo, b.source, b.output, W, H);
        b.f->glFinish();
    }
}

void renderFrames(benchmark::State& state, float opacity)
{
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    OV2::Scene* scene = b.makeScene(int(state.range(0)), opacity);
    for (auto _ : state) {
        b.scenes->collectMasterShaderEffects(b.master);
        b.renderer->renderScene(scene, b.master);
        b.f->glFinish();
    }
    b.scenes->removeScene(scene->id());
}

void BM_SceneFrameSharedLayer(benchmark::State& state)
{
    renderFrames(state, 100.0f);
}

void BM_SceneFrameComposedGroups(benchmark::State& state)
{
    renderFrames(state, 90.0f);
}

} // namespace

BENCHMARK(BM_BareFullscreenPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SceneFrameSharedLayer)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SceneFrameComposedGroups)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Scene objects draw their masks with the plain look, as in the application.
    OV2::installDefaultSceneLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bench.reset(); // GL objects go while the application still exists
    return 0;
}
