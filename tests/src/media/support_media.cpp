/*
 * Supplies the doubles and GL surroundings that media tests run on. A probe client collects
 * published texture names, a probe media counts calls before passing them to the timed media, and
 * a recording session notes each distributed call and then runs its handler. The call list and the
 * registrations are held by shared pointers, so the session and its function objects can be
 * destroyed in either order. The fixture builds context, effect manager, renderer and bin in that
 * order and takes them down starting with the bin, which points to the others.
 */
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
    // Called in this destructor because virtual calls still reach this class's overrides while its
    // body runs.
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
    // The base goes first; setLoaded needs the identifier assigned just now. With the flag off,
    // the media stays unloaded until a test calls setLoaded itself.
    TimedMedia::onIdAssigned();
    if (m_loadsWhenFiled)
        setLoaded(mediaId());
}

namespace {

class RecordedFunction : public MediaSync::Function
{
public:
    RecordedFunction(std::shared_ptr<RecordingMediaSync::Calls> calls,
                     std::shared_ptr<RecordingMediaSync::Registration> registration)
        : m_calls(std::move(calls)), m_registration(std::move(registration))
    {
    }
    // The entry stays in the session's list as a record; clearing alive only makes find pass over
    // it.
    ~RecordedFunction() override { m_registration->alive = false; }
    void call(const MediaSync::Args& args) const override
    {
        // Recorded before the handler runs, so calls made from inside the handler are listed after
        // the one that caused them.
        m_calls->emplace_back(m_registration->name, args);
        m_registration->handler(args);
    }

private:
    std::shared_ptr<RecordingMediaSync::Calls> m_calls;
    std::shared_ptr<RecordingMediaSync::Registration> m_registration;
};

} // namespace

std::unique_ptr<MediaSync::Function> RecordingMediaSync::registerDistributedFunction(const QString& name,
                                                                                     bool leaderOnly, Handler handler)
{
    auto registration = std::make_shared<Registration>();
    registration->name = name;
    registration->leaderOnly = leaderOnly;
    registration->handler = std::move(handler);
    registrations.push_back(registration);
    return std::make_unique<RecordedFunction>(m_calls, registration);
}

RecordingMediaSync::Registration* RecordingMediaSync::find(const QString& name)
{
    // Newest first: when a name was registered twice, the latest live entry is found.
    for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
        if ((*it)->name == name && (*it)->alive)
            return it->get();
    }
    return nullptr;
}

InstalledMediaSync::InstalledMediaSync()
    : m_sync(std::make_shared<RecordingMediaSync>()),
      m_previous(MediaSync::install(m_sync))
{
}

InstalledMediaSync::~InstalledMediaSync()
{
    MediaSync::install(m_previous);
}

void useRenderPipeline()
{
    // The lambda runs once per program; later calls set the steps kept from that first run.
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
    // A failed assertion in SetUp can leave f and the later members null, hence the checks here.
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
