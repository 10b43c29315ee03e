#include "support_media.h"

#include "src/core/coreresources.h"
#include "src/core/glworker.h"
#include "src/core/renderpipeline.h"
#include "src/core/shadereffectstack.h"
#include "src/media/mediatimer.h"
#include "support/testsupport.h"

#include <QOpenGLFunctions_3_3_Core>

namespace OV2::test {

TextureProbe::TextureProbe()
    : client(RessourceClient::Sampler2D, [this](const AnyValue& v) { received.push_back(anyCast<std::uint32_t>(v)); },
             false)
{
    client.setChangeCallback([this] { ++notifications; });
}

ProbeMedia::ProbeMedia(GLuint texture, bool loadsWhenFiled)
    : m_texture(texture)
    , m_loadsWhenFiled(loadsWhenFiled)
{
}

ProbeMedia::~ProbeMedia()
{
    freeGL();
}

void ProbeMedia::play()
{
    ++plays;
    publishTexture(m_texture);
    TimedMedia::play();
}

void ProbeMedia::pause()
{
    ++pauses;
    TimedMedia::pause();
}

void ProbeMedia::onIdAssigned()
{
    if (m_loadsWhenFiled)
        setLoaded(mediaId());
}

void useRenderPipeline()
{
    static const GLWorker::RenderSteps steps = [] {
        installRenderPipeline();
        return GLWorker::renderSteps();
    }();
    GLWorker::setRenderSteps(steps);
}

void MediaGLTest::SetUp()
{
    initCoreResources();
    MediaTimer::setManualClock(true);
    ASSERT_TRUE(dir.isValid());
    f = makeOffscreenContext(context, surface, true);
    ASSERT_NE(f, nullptr);
    effects = std::make_unique<GLShaderEffectManager>();
    effects->setRenderingResolution(320, 180);
    effects->initializeGL(&context, &surface);
    ShaderEffectStack::setShaderEffectManager(effects.get());
    renderer = std::make_unique<GLRenderer>();
    renderer->initializeGL(&context, &surface);
    renderer->setRenderingResolution(320, 180);
    bin = std::make_unique<MediaBin>();
    bin->setShaderEffectManager(effects.get());
    bin->setRenderer(renderer.get());
    bin->initGL(&context, &surface);
}

void MediaGLTest::TearDown()
{
    if (f)
        context.makeCurrent(&surface);
    bin.reset();
    ShaderEffectStack::setShaderEffectManager(nullptr);
    if (effects)
        effects->releaseGL();
    effects.reset();
    if (renderer)
        renderer->releaseGL();
    renderer.reset();
    context.doneCurrent();
    MediaTimer::setManualClock(false);
}

QImage MediaGLTest::readTexture(GLuint texture)
{
    EXPECT_TRUE(context.makeCurrent(&surface));
    f->glFinish();
    return GLRenderer::textureToImage(texture, f);
}

QString MediaGLTest::writeFile(const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    OV2::test::writeAll(path, data);
    return path;
}

} // namespace OV2::test
