#include "src/core/glrenderer.h"

#include "src/core/glshadereffect.h"
#include "src/appearance/blankappearance.h"
#include "src/appearance/glappearance.h"
#include "src/geometry/geoobject.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glrendertexture.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/ovcheck.h"
#include "src/core/processidentity.h"
#include "src/core/glcontextguard.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QSurface>

#include <array>
#include <atomic>
#include <chrono>
#include <vector>

namespace OV2 {

namespace {

constexpr const char* kVertexShader = ":/shaders/postprocessing/core/passthrough.vert";

// Objects every full-screen pass shares; one set per process.
struct SharedObjects
{
    GLuint fallbackTexture = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    QOpenGLShaderProgram* passThrough = nullptr;
};
SharedObjects g_shared;

std::atomic<int> g_liveRenderers{0};

} // namespace

void createFullscreenQuad(GLRenderer::Functions* f, unsigned int& vertexArray, unsigned int& vertexBuffer,
                          unsigned int& indexBuffer)
{
    static const float vertices[] = {
        -1.f, -1.f, 0.f, 0.f,
        -1.f, 1.f, 0.f, 1.f,
        1.f, 1.f, 1.f, 1.f,
        1.f, -1.f, 1.f, 0.f,
    };
    static const GLuint indices[] = {1, 2, 0, 2, 0, 3};
    f->glGenVertexArrays(1, &vertexArray);
    f->glBindVertexArray(vertexArray);
    f->glGenBuffers(1, &vertexBuffer);
    f->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    f->glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_DYNAMIC_DRAW);
    f->glGenBuffers(1, &indexBuffer);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_DYNAMIC_DRAW);
    f->glEnableVertexAttribArray(0);
    f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    f->glEnableVertexAttribArray(1);
    f->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                             reinterpret_cast<const void*>(2 * sizeof(float)));
    f->glBindVertexArray(0);
}

// One full-screen pass: its program and a small cache of its scalar uniforms,
// uploaded only when they changed. A uniform the program does not use keeps
// the location -1 and is never uploaded.
struct GLRenderer::Pass
{
    struct Uniform
    {
        const char* name = nullptr;
        bool isInt = false;
        int components = 1;
        std::array<float, 2> value{};
        GLint location = -1;
        bool dirty = true;
    };

    QString fragmentFile;
    std::vector<Uniform> uniforms;
    std::vector<std::pair<const char*, int>> samplers; // name, texture unit
    QOpenGLShaderProgram* program = nullptr;
    bool compiled = false;

    Pass(QString frag, std::vector<Uniform> u, std::vector<std::pair<const char*, int>> s)
        : fragmentFile(std::move(frag))
        , uniforms(std::move(u))
        , samplers(std::move(s))
    {
    }
    ~Pass() { delete program; }

    void set(int index, float a, float b = 0.f)
    {
        Uniform& u = uniforms[std::size_t(index)];
        if (u.value[0] == a && u.value[1] == b)
            return;
        u.value = {a, b};
        u.dirty = true;
    }

    void initializeGL()
    {
        if (program)
            return;
        program = new QOpenGLShaderProgram;
        compiled = ov_verify(program->addShaderFromSourceFile(QOpenGLShader::Vertex, QString::fromLatin1(kVertexShader))
                                 && program->addShaderFromSourceFile(QOpenGLShader::Fragment, fragmentFile)
                                 && program->link(),
                             OV_CHECK_MSG("src/core/glrenderer", QStringLiteral("Could not build ") + fragmentFile
                                                                    + QStringLiteral(" : ") + program->log()));
        if (!compiled)
            return;
        program->bind();
        for (Uniform& u : uniforms) {
            u.location = program->uniformLocation(u.name);
            u.dirty = true;
        }
        for (const auto& s : samplers) {
            const GLint location = program->uniformLocation(s.first);
            if (location >= 0)
                program->setUniformValue(location, s.second);
        }
        program->release();
    }

    void releaseGL()
    {
        delete program;
        program = nullptr;
        compiled = false;
        for (Uniform& u : uniforms)
            u.location = -1;
    }

    void uploadDirty(Functions* f)
    {
        for (Uniform& u : uniforms) {
            if (!u.dirty || u.location < 0)
                continue;
            if (u.isInt)
                f->glUniform1i(u.location, int(u.value[0]));
            else if (u.components == 2)
                f->glUniform2f(u.location, u.value[0], u.value[1]);
            else
                f->glUniform1f(u.location, u.value[0]);
            u.dirty = false;
        }
    }
};

namespace {

// Uniform indices of the passes.
enum ComposeUniform { ComposeBlendMode, ComposeOpacity, ComposeMsaa, ComposeResolution };
enum FinalUniform { FinalFxaa, FinalMasterOpacity, FinalResolution };
enum PassThroughUniform { PassHFlip, PassVFlip, PassRectangle };

} // namespace

GLRenderer::GLRenderer()
{
    ov_assert(g_liveRenderers.fetch_add(1) == 0,
              OV_CHECK_MSG("src/core/glrenderer", QStringLiteral("Tried to create more than one GLRenderer ! Change the class design ?")));
    using U = Pass::Uniform;
    m_finalPass = std::make_unique<Pass>(
        QStringLiteral(":/shaders/postprocessing/core/finalpostprocessing.frag"),
        std::vector<U>{{"fxaa", true, 1, {1.f, 0.f}}, {"masterOpacity", false, 1, {1.f, 0.f}},
                       {"resolution", false, 2, {1920.f, 1080.f}}},
        std::vector<std::pair<const char*, int>>{{"processedImage", 0}});
    m_composePass = std::make_unique<Pass>(
        QStringLiteral(":/shaders/postprocessing/core/compose.frag"),
        std::vector<U>{{"blendMode", true, 1, {0.f, 0.f}}, {"opacity", false, 1, {1.f, 0.f}},
                       {"msaaCorrection", true, 1, {1.f, 0.f}}, {"resolution", false, 2, {1920.f, 1080.f}}},
        std::vector<std::pair<const char*, int>>{{"processedImage", 0}, {"backdropTexture", 1}});
    m_passThroughPass = std::make_unique<Pass>(
        QStringLiteral(":/shaders/postprocessing/core/passthrough.frag"),
        std::vector<U>{{"hFlip", true, 1, {0.f, 0.f}}, {"vFlip", true, 1, {0.f, 0.f}},
                       {"rectangle", true, 1, {0.f, 0.f}}},
        std::vector<std::pair<const char*, int>>{{"processedImage", 0}, {"processedImageRect", 1}});
    m_finalPass->set(FinalFxaa, m_fxaa ? 1.f : 0.f);
    m_finalPass->set(FinalMasterOpacity, m_masterOpacity);
}

GLRenderer::~GLRenderer()
{
    releaseGL();
    g_liveRenderers.fetch_sub(1);
}

void GLRenderer::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    if (m_initialised)
        return;
    m_context = context;
    m_surface = surface;
    GLContextGuard scope(context, surface, GLContextGuard::OnFailure::Fatal, "src/core/glrenderer", __LINE__);
    auto* f = context->versionFunctions<Functions>();
    if (!ov_verify(f && f->initializeOpenGLFunctions(),
                   OV_CHECK_MSG("src/core/glrenderer", QStringLiteral("OpenGL 3.3 core functions are not available"))))
        return;

    if (!g_shared.fallbackTexture) {
        static const unsigned char zeros[16] = {};
        f->glGenTextures(1, &g_shared.fallbackTexture);
        f->glBindTexture(GL_TEXTURE_2D, g_shared.fallbackTexture);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        f->glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (!g_shared.vertexArray) {
        createFullscreenQuad(f, g_shared.vertexArray, g_shared.vertexBuffer, g_shared.indexBuffer);
        m_passThroughPass->initializeGL();
        g_shared.passThrough = m_passThroughPass->program;
    }
    f->glClearColor(0.f, 0.f, 0.f, 0.f);

    m_finalPass->initializeGL();
    m_finalPass->set(FinalResolution, float(m_width), float(m_height));
    m_finalPass->set(FinalFxaa, m_fxaa ? 1.f : 0.f);
    m_composePass->initializeGL();
    m_composePass->set(ComposeResolution, float(m_width), float(m_height));
    m_finalPass->set(FinalMasterOpacity, m_masterOpacity);
    m_initialised = true;
}

void GLRenderer::releaseGL()
{
    if (!m_initialised)
        return;
    GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/core/glrenderer", __LINE__);
    auto* f = m_context->versionFunctions<Functions>();
    f->glDeleteTextures(1, &g_shared.fallbackTexture);
    f->glDeleteBuffers(1, &g_shared.indexBuffer);
    f->glDeleteBuffers(1, &g_shared.vertexBuffer);
    f->glDeleteVertexArrays(1, &g_shared.vertexArray);
    g_shared = SharedObjects{};
    m_passThroughPass->releaseGL();
    m_finalPass->releaseGL();
    m_composePass->releaseGL();
    m_initialised = false;
}

void GLRenderer::setRenderingResolution(int width, int height)
{
    m_width = width;
    m_height = height;
    m_finalPass->set(FinalResolution, float(width), float(height));
    m_composePass->set(ComposeResolution, float(width), float(height));
}

void GLRenderer::setFxaaEnabled(bool enabled)
{
    m_fxaa = enabled;
    m_finalPass->set(FinalFxaa, enabled ? 1.f : 0.f);
}

void GLRenderer::setMasterOpacity(float opacity)
{
    m_masterOpacity = opacity;
    m_finalPass->set(FinalMasterOpacity, opacity);
}

void GLRenderer::runPass(Functions* f, Pass& pass, GLName framebuffer, GLName output, int width, int height)
{
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output, 0);
    f->glViewport(0, 0, width, height);
    pass.program->bind();
    pass.uploadDirty(f);
    drawFullscreenQuad(f);
}

void GLRenderer::applyEffect(Functions* f, GLShaderEffect* effect, GLName framebuffer, GLName input, GLName output,
                             int width, int height)
{
    if (!effect || !effect->isSuccessfullyCompiled() || !effect->program())
        return;
    effect->clients().setValue("processedImage", AnyValue(static_cast<unsigned>(input)));
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glViewport(0, 0, width, height);
    effect->program()->bind();
    effect->renderPasses(framebuffer, output, width, height, f, m_stencilTestOn);
}

void GLRenderer::composeLayer(Functions* f, GLName framebuffer, GLName layer, GLName backdrop, GLName output,
                              int width, int height, int blendMode, float opacity, bool msaaCorrection)
{
    Pass& pass = *m_composePass;
    if (!pass.compiled)
        return;
    f->glDisable(GL_BLEND);
    pass.set(ComposeBlendMode, float(blendMode));
    pass.set(ComposeOpacity, opacity);
    pass.set(ComposeMsaa, msaaCorrection ? 1.f : 0.f);
    pass.set(ComposeResolution, float(width), float(height));
    f->glActiveTexture(GL_TEXTURE1);
    f->glBindTexture(GL_TEXTURE_2D, backdrop ? backdrop : g_shared.fallbackTexture);
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, layer ? layer : g_shared.fallbackTexture);
    runPass(f, pass, framebuffer, output, width, height);
    f->glEnable(GL_BLEND);
}

void GLRenderer::applyFinalPass(Functions* f, GLName framebuffer, GLName input, GLName output, int width, int height)
{
    Pass& pass = *m_finalPass;
    if (!pass.compiled)
        return;
    f->glDisable(GL_BLEND);
    pass.set(FinalResolution, float(width), float(height));
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, input ? input : g_shared.fallbackTexture);
    runPass(f, pass, framebuffer, output, width, height);
    f->glEnable(GL_BLEND);
}

void GLRenderer::passThrough(Functions* f, GLName framebuffer, GLName input, GLName output, int width, int height,
                             bool hFlip, bool vFlip)
{
    Pass& pass = *m_passThroughPass;
    if (!pass.compiled)
        return;
    f->glDisable(GL_BLEND);
    pass.set(PassHFlip, hFlip ? 1.f : 0.f);
    pass.set(PassVFlip, vFlip ? 1.f : 0.f);
    pass.set(PassRectangle, 0.f);
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, input ? input : g_shared.fallbackTexture);
    runPass(f, pass, framebuffer, output, width, height);
    f->glEnable(GL_BLEND);
}

void GLRenderer::resolveMultisample(Functions* f, GLName framebuffer, GLName texture, GLName multisampledFramebuffer,
                                    int width, int height)
{
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampledFramebuffer);
    f->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                         GL_NEAREST);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

bool GLRenderer::finalPassNeeded() const
{
    return m_fxaa || m_masterOpacity != 1.0f;
}

GLRenderer::GLName GLRenderer::presentDirectTexture(Functions* f, GLName framebuffer, GLName texture, GLName spare,
                                                    int width, int height)
{
    if (!finalPassNeeded() || !m_finalPass->compiled)
        return texture;
    applyFinalPass(f, framebuffer, texture, spare, width, height);
    return spare;
}

void GLRenderer::clearToTexture(GLName framebuffer, GLName texture, const std::function<void(GLName, GLName)>& then)
{
    GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/core/glrenderer", __LINE__);
    auto* f = m_context->versionFunctions<Functions>();
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    f->glClearColor(0.f, 0.f, 0.f, 0.f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (then)
        then(framebuffer, texture);
}

QImage GLRenderer::textureToImage(GLName texture, Functions* f)
{
    GLint width = 0;
    GLint height = 0;
    f->glBindTexture(GL_TEXTURE_2D, texture);
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0) {
        f->glBindTexture(GL_TEXTURE_2D, 0);
        return {};
    }
    QImage image(width, height, QImage::Format_RGBA8888);
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    f->glBindTexture(GL_TEXTURE_2D, 0);
    // GL rows start at the bottom.
    return image.mirrored(false, true);
}

QPixmap GLRenderer::textureToPixmap(GLName texture, Functions* f)
{
    return QPixmap::fromImage(textureToImage(texture, f));
}

void GLRenderer::resetClock()
{
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    m_time = 0.0;
    m_timeDelta = 0.0;
    m_frameIndex = 0;
    m_date = QDateTime::currentDateTime();
    m_startDate = m_date;
    m_start = now;
    m_last = now;
    publishDates();
}

void GLRenderer::tickClock()
{
    tickClockAt(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count());
}

void GLRenderer::tickClockAt(std::int64_t now)
{
    // The clock starts at its first tick, not at the steady clock's zero: a
    // time of days of uptime would leave a float uniform without
    // millisecond steps.
    if (!m_start) {
        m_start = now;
        m_last = now;
        m_date = QDateTime::currentDateTime();
        m_startDate = m_date;
        publishDates();
        return;
    }
    m_time = double((now - *m_start) / 1000000);
    m_timeDelta = double((now - m_last) / 1000000);
    m_last = now;
    m_date = m_startDate.addMSecs(qint64(m_time));
    publishDates();
}

void GLRenderer::countFrame()
{
    ++m_frameIndex;
    publishDates();
}

void GLRenderer::advanceClockFixedStep(double stepMs)
{
    if (!m_startDate.isValid())
        m_startDate = QDateTime::currentDateTime();
    m_timeDelta = stepMs;
    m_time += stepMs;
    m_date = m_startDate.addMSecs(qint64(m_time));
    ++m_frameIndex;
    publishDates();
}

void GLRenderer::publishDates()
{
    // Shader uniforms read the process-wide render dates.
    renderClockDate = m_date;
    renderClockOrigin = m_startDate;
    GLShaderEffect::FrameClock clock;
    clock.time = float(m_time);
    clock.timeDelta = float(m_timeDelta);
    const QVector4D d = dateUniform(m_date);
    clock.date = glm::vec4(d.x(), d.y(), d.z(), d.w());
    clock.frameIndex = m_frameIndex;
    GLShaderEffect::setFrameClock(clock);
}

QVector4D GLRenderer::dateUniform(const QDateTime& date)
{
    const QTime t = date.time();
    return QVector4D(float(date.date().year()), float(date.date().month()), float(date.date().day()),
                     float(t.msecsSinceStartOfDay()) / 1000.f);
}

GLRenderer::StencilTest GLRenderer::appearanceStencil(bool evenOddFill, bool textureAppearance,
                                                      bool groupEffectsClipped, bool objectClipped,
                                                      bool objectIsClipShape, unsigned clipBit)
{
    StencilTest t{0, 3};
    if (evenOddFill)
        t = {int(clipBit), int(clipBit) + 3};
    const bool clippedHere = (groupEffectsClipped && !textureAppearance) || objectClipped;
    if (clippedHere && !(evenOddFill && !objectIsClipShape)) {
        t.reference += 4;
        t.mask += 4;
    }
    return t;
}

GLRenderer::StencilTest GLRenderer::groupEffectStencil(bool shadersClipped)
{
    const int reference = shadersClipped ? 16 : 0;
    return {reference, reference + 2};
}

bool GLRenderer::isSimpleGroup(int index, const GroupTraits& g)
{
    return (index != 0 && !g.drawable && !g.activeEffect)
        || (g.plainBlend && !g.activeEffect && !g.needsOwnLayer);
}

void GLRenderer::planGroups(const std::vector<GroupTraits>& groups, std::vector<GroupStep>& steps)
{
    steps.clear();
    const int n = int(groups.size());
    bool previousJoins = false; // joins of the group drawn before
    for (int i = n - 1; i >= 0; --i) {
        const GroupTraits& g = groups[std::size_t(i)];
        const bool lastDrawn = i == 0;
        bool joins = !lastDrawn && isSimpleGroup(i, g) && isSimpleGroup(i - 1, groups[std::size_t(i - 1)]);
        const bool continues = previousJoins;
        GroupStep step;
        step.group = i;
        if (g.drawable || g.activeEffect || lastDrawn) {
            step.draw = true;
            step.clearLayer = !continues;
            step.compose = !joins;
        } else if (!(continues && joins)) {
            step.flushOpenLayer = continues;
            joins = false;
        }
        steps.push_back(step);
        previousJoins = joins;
    }
}

GLRenderer::GLName GLRenderer::fallbackTexture()
{
    return g_shared.fallbackTexture;
}

GLRenderer::GLName GLRenderer::fullscreenQuadVertexArray()
{
    return g_shared.vertexArray;
}

QOpenGLShaderProgram* GLRenderer::passThroughProgram()
{
    return g_shared.passThrough;
}

void GLRenderer::drawFullscreenQuad(Functions* f)
{
    f->glBindVertexArray(g_shared.vertexArray);
    f->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    f->glBindVertexArray(0);
}

} // namespace OV2

namespace OV2 {

bool GLRenderer::effectActive(const GLShaderEffect* effect)
{
    return effect && effect->isActivated() && effect->isSuccessfullyCompiled();
}

void GLRenderer::drawClipMasks(SceneGLObject* object, Functions* f)
{
    if (!object || object->hidden() || (!object->mask() && !object->clipShape()))
        return;
    if (object->clipShape() && !object->mask() && object->hasOnlyUnprocessedTexture())
        return;
    BlankAppearance* shape = object->defaultAppearance();
    if (!shape || !shape->isInitialized())
        return;
    shape->setDoRotation(false);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    if (object->mask()) {
        f->glStencilMask(2);
        f->glStencilFunc(GL_EQUAL, 2, 0);
        shape->draw(f);
    }
    if (object->clipShape()) {
        const GeoObject* geometry = object->geometry();
        const int bits = clipShapeBits(geometry && geometry->isWarpGrid());
        f->glStencilMask(bits);
        f->glStencilFunc(GL_EQUAL, bits, 0);
        shape->draw(f);
    }
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GLRenderer::drawSceneObject(RenderGroup* group, SceneGLObject* object, Functions* f)
{
    if (!object || object->hidden() || object->appearances().size() == 0)
        return;
    f->glEnable(GL_STENCIL_TEST);
    f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (GLAppearance* a : object->appearances()) {
        if (!a || !a->isInitialized())
            continue;
        // Outside masks (bit 1); a clipped object also only inside the
        // group's curve clip shapes (bit 2).
        int reference = 0;
        int mask = 3;
        if (object->clipped() || (group && group->effectsClipped())) {
            reference += 4;
            mask += 4;
        }
        // Where the object is not covered yet, overlapping triangles of one
        // look combine by maximum; over earlier looks it blends normally.
        f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        f->glStencilFunc(GL_EQUAL, reference, mask);
        f->glBlendEquation(GL_MAX);
        a->draw(f);
        f->glStencilFunc(GL_EQUAL, reference + 1, mask);
        f->glBlendEquation(GL_FUNC_ADD);
        a->draw(f);
        // Marks bit 0 wherever the look's triangles cover.
        f->glStencilMask(1);
        f->glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
        f->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        a->draw(f);
        f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
}

void GLRenderer::renderSceneGroups(Scene* scene, GLRenderFramebuffer* framebuffer, Functions* f, bool toSecond)
{
    GLRenderTexture* target = toSecond ? scene->secondRenderTexture() : scene->mainRenderTexture();
    const int w = framebuffer->width();
    const int h = framebuffer->height();
    const GLName fb = framebuffer->framebuffer();
    const bool msaa = m_multisampling && framebuffer->multisampleFramebuffer() != 0;
    const GLName drawFb = msaa ? framebuffer->multisampleFramebuffer() : fb;
    GLName layer = framebuffer->textureA();
    GLName accumulation = framebuffer->textureB();
    GLName spare = target->mainTexture();

    auto clearTexture = [&](GLName texture) {
        f->glBindFramebuffer(GL_FRAMEBUFFER, fb);
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    };
    f->glStencilMask(0xFF);
    clearTexture(accumulation);
    clearTexture(spare);
    clearTexture(layer);

    std::vector<RenderGroup*> groups;
    for (RenderGroup* g : scene->renderGroups())
        groups.push_back(g);

    // The last group of the list is drawn first: the first one ends on top.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        RenderGroup* group = *it;
        bool drawable = false;
        for (SceneGLObject* o : group->sceneObjects())
            drawable = drawable || (o && !o->hidden() && !o->mask() && o->appearances().size() > 0);
        if (!drawable)
            continue;

        f->glBindFramebuffer(GL_FRAMEBUFFER, drawFb);
        if (!msaa)
            f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer, 0);
        f->glViewport(0, 0, w, h);
        f->glStencilMask(0x17);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        f->glEnable(GL_BLEND);
        f->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        f->glEnable(GL_STENCIL_TEST);
        f->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        for (SceneGLObject* o : group->sceneObjects()) {
            if (o && (o->mask() || o->clipShape()))
                drawClipMasks(o, f);
        }
        f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (SceneGLObject* o : group->sceneObjects()) {
            if (o && !o->mask())
                drawSceneObject(group, o, f);
        }
        f->glDisable(GL_STENCIL_TEST);
        f->glStencilMask(0xFF);
        if (msaa)
            resolveMultisample(f, fb, layer, drawFb, w, h);

        f->glDisable(GL_BLEND);
        for (GLShaderEffect* e : group->shaderEffects()) {
            if (!effectActive(e))
                continue;
            applyEffect(f, e, fb, layer, spare, w, h);
            std::swap(layer, spare);
        }
        composeLayer(f, fb, layer, accumulation, spare, w, h, group->blendMode(), group->opacity() * 0.01f,
                     msaa && group->msaaCorrection());
        std::swap(accumulation, spare);
        f->glEnable(GL_BLEND);
    }

    f->glDisable(GL_BLEND);
    for (GLShaderEffect* e : scene->shaderEffects()) {
        if (!effectActive(e))
            continue;
        applyEffect(f, e, fb, accumulation, spare, w, h);
        std::swap(accumulation, spare);
    }
    f->glEnable(GL_BLEND);
    target->setMainTexture(accumulation);
}

void GLRenderer::renderScene(Scene* scene, const std::vector<GLShaderEffect*>& masterEffects)
{
    if (!scene || !m_initialised)
        return;
    GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/core/glrenderer", __LINE__);
    Functions* f = m_context->versionFunctions<Functions>();
    GLRenderTexture* target = scene->mainRenderTexture();
    if (!f || !target || !target->framebuffer() || scene->renderGroupCount() == 0)
        return;
    GLRenderFramebuffer* framebuffer = target->framebuffer();
    scene->lockRenderTexture(f, true);

    f->glClearColor(0, 0, 0, 0);
    m_stencilTestOn = false;
    m_colorWritesOn = true;
    f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f->glDisable(GL_CULL_FACE);
    f->glDisable(GL_SCISSOR_TEST);
    f->glDisable(GL_STENCIL_TEST);
    f->glEnable(GL_BLEND);
    f->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    f->glDisable(GL_DEPTH_TEST);
    f->glDepthMask(GL_FALSE);
    if (m_multisampling)
        f->glEnable(GL_MULTISAMPLE);
    else
        f->glDisable(GL_MULTISAMPLE);
    const int w = framebuffer->width();
    const int h = framebuffer->height();
    const GLName fb = framebuffer->framebuffer();
    f->glBindFramebuffer(GL_FRAMEBUFFER, fb);
    f->glViewport(0, 0, w, h);

    renderSceneGroups(scene, framebuffer, f, false);

    // The render texture's image is the input; a scratch texture not holding
    // it is the spare.
    GLName input = target->mainTexture();
    GLName spare = framebuffer->textureA() != input ? framebuffer->textureA() : framebuffer->textureB();
    f->glDisable(GL_BLEND);
    for (GLShaderEffect* e : masterEffects) {
        if (!effectActive(e))
            continue;
        applyEffect(f, e, fb, input, spare, w, h);
        std::swap(input, spare);
    }
    f->glDisable(GL_STENCIL_TEST);
    applyFinalPass(f, fb, input, spare, w, h);
    f->glEnable(GL_BLEND);
    target->setMainTexture(spare);

    f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    f->glBindVertexArray(0);
    f->glStencilFunc(GL_ALWAYS, 1, 0xFF);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    f->glStencilMask(0);
    f->glActiveTexture(GL_TEXTURE0);
    f->glFlush();
    target->markWritten(f);
    scene->unlockRenderTexture(f, false);
}

} // namespace OV2
