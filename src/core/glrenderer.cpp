#include "src/core/glrenderer.h"

#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/scenelook.h"
#include "src/core/scenegeometry.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glrendertexture.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/gltransition.h"
#include "src/core/shadereffectstack.h"
#include "src/core/base/ovcheck.h"
#include "src/core/base/processidentity.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/base/glutils.h"
#include "src/core/nditexturesender.h"
#include "src/core/spoutsyphontexturesender.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QSurface>

#include <algorithm>
#include <array>
#include <cmath>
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
    // The array buffer binding is the context's, not the vertex array's: left
    // bound, a QPainter later on this context would read its vertices from it.
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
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

    void initializeGL(Functions* f)
    {
        if (program)
            return;
        program = new QOpenGLShaderProgram;
        compiled = buildShaderProgram(program, ShaderInput::File, QString::fromLatin1(kVertexShader), fragmentFile, f,
                                      "src/core/glrenderer");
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
    // The programs outlive the renderer in tests; their erase hooks must not.
    for (auto& entry : m_lookLocations)
        QObject::disconnect(entry.second.erase);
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
    m_functions = f;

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
        m_passThroughPass->initializeGL(f);
        g_shared.passThrough = m_passThroughPass->program;
    }
    f->glClearColor(0.f, 0.f, 0.f, 0.f);

    m_finalPass->initializeGL(f);
    m_finalPass->set(FinalResolution, float(m_width), float(m_height));
    m_finalPass->set(FinalFxaa, m_fxaa ? 1.f : 0.f);
    m_composePass->initializeGL(f);
    m_composePass->set(ComposeResolution, float(m_width), float(m_height));
    m_finalPass->set(FinalMasterOpacity, m_masterOpacity);
    m_initialised = true;

    // The senders are made with the GL side, named after the product, and
    // the ones switched on before now are set up with it.
    const QString senderName = QCoreApplication::applicationName() + QStringLiteral("-output");
    for (auto& slot : m_outputSenders) {
        if (slot.sender)
            slot.sender->free();
    }
    m_outputSenders[SpoutSenderEntry].sender = std::make_unique<SpoutSyphonTextureSender>(senderName);
    m_outputSenders[NdiSenderEntry].sender = std::make_unique<NDITextureSender>(senderName);
    for (auto& slot : m_outputSenders) {
        if (slot.enabled)
            slot.sender->init(m_context, m_surface, m_width, m_height);
    }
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
    if (m_lookBatch)
        m_lookBatch->releaseGL(f);
    m_lookBatch.reset();
    m_lookBatchMade = false;
    m_passThroughPass->releaseGL();
    m_finalPass->releaseGL();
    m_composePass->releaseGL();
    for (auto& slot : m_outputSenders) {
        if (slot.sender)
            slot.sender->free();
    }
    m_functions = nullptr;
    m_initialised = false;
}

void GLRenderer::setRenderingResolution(int width, int height)
{
    m_width = width;
    m_height = height;
    m_finalPass->set(FinalResolution, float(width), float(height));
    m_composePass->set(ComposeResolution, float(width), float(height));
    if (m_initialised) {
        for (auto& slot : m_outputSenders) {
            if (slot.sender)
                slot.sender->resize(width, height);
        }
    }
}

void GLRenderer::setOutputSenderEnabled(int entry, bool enabled)
{
    if (!ov_verify(entry >= 0 && entry < OutputSenderCount,
                   OV_CHECK_MSG("src/core/glrenderer", QStringLiteral("No such output sender %1").arg(entry))))
        return;
    OutputSenderSlot& slot = m_outputSenders[std::size_t(entry)];
    if (slot.sender) {
        if (enabled)
            slot.sender->init(m_context, m_surface, m_width, m_height);
        else
            slot.sender->free();
    }
    slot.enabled = enabled;
}

bool GLRenderer::isOutputSenderEnabled(int entry) const
{
    return entry >= 0 && entry < OutputSenderCount && m_outputSenders[std::size_t(entry)].enabled;
}

bool GLRenderer::hasInitializedOutputSender() const
{
    for (const auto& slot : m_outputSenders) {
        if (slot.sender && slot.sender->isInitialized())
            return true;
    }
    return false;
}

AbstractTextureSender* GLRenderer::outputSender(int entry) const
{
    if (entry < 0 || entry >= OutputSenderCount)
        return nullptr;
    return m_outputSenders[std::size_t(entry)].sender.get();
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

void GLRenderer::renderEffectToTexture(unsigned effectId, GLName framebuffer, GLName output, int width, int height,
                                       Functions* f)
{
    GLShaderEffectManager* manager = ShaderEffectStack::shaderEffectManager();
    const GLShaderEffectId id(effectId);
    if (!manager || !f || !manager->hasShaderEffect(id))
        return;
    GLShaderEffect* effect = manager->shaderEffectUnlocked(id);
    if (!effect || !effect->isSuccessfullyCompiled() || !effect->program())
        return;
    f->glViewport(0, 0, width, height);
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output, 0);
    f->glClear(GL_COLOR_BUFFER_BIT);
    effect->program()->bind();
    f->glDisable(GL_BLEND);
    const bool stencilWasOn = m_stencilTestOn;
    setStencilTest(f, false);
    effect->renderPasses(framebuffer, output, width, height, f, false);
    setStencilTest(f, stencilWasOn);
    f->glEnable(GL_BLEND);
    f->glBindTexture(GL_TEXTURE_2D, output);
    f->glGenerateMipmap(GL_TEXTURE_2D);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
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
    m_composedLayerPixels += std::uint64_t(width) * std::uint64_t(height);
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
                                    int width, int height, bool withStencil)
{
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampledFramebuffer);
    f->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height,
                         withStencil ? GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void GLRenderer::PixelRect::unite(const PixelRect& o)
{
    if (o.empty())
        return;
    if (empty()) {
        *this = o;
        return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

GLRenderer::PixelRect GLRenderer::PixelRect::intersected(const PixelRect& o) const
{
    const PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.empty() ? PixelRect{} : r;
}

bool GLRenderer::drawsColour(const SceneGLObject* o)
{
    // Masks only take colour away; hidden objects and objects without a
    // look draw nothing.
    return o && !o->hidden() && !o->mask() && o->appearances().size() > 0;
}

GLRenderer::PixelRect GLRenderer::objectBounds(const SceneGLObject* object) const
{
    // Every colour draw of an object runs under this scissor.
    int rect[4];
    objectScissor(object, rect);
    return PixelRect{rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]}.grownWithin(0, m_width, m_height);
}

GLRenderer::PixelRect GLRenderer::PixelRect::grownWithin(int margin, int width, int height) const
{
    if (empty())
        return {};
    PixelRect r{std::max(0, x0 - margin), std::max(0, y0 - margin), std::min(width, x1 + margin),
                std::min(height, y1 + margin)};
    return r.empty() ? PixelRect{} : r;
}

GLRenderer::PixelRect GLRenderer::groupBounds(const RenderGroup* group) const
{
    PixelRect bounds;
    if (!group)
        return bounds;
    for (const SceneGLObject* o : group->sceneObjects()) {
        if (drawsColour(o))
            bounds.unite(objectBounds(o));
    }
    return bounds;
}

void GLRenderer::composeLayerInRect(Functions* f, GLName framebuffer, GLName layer, GLName accumulation,
                                    GLName spare, int width, int height, int blendMode, float opacity,
                                    bool msaaCorrection, const PixelRect& rect)
{
    if (rect.empty() || !m_composePass->compiled)
        return;
    // The full-frame quad under a scissor samples the same texel centres as
    // an unlimited pass.
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(rect.x0, rect.y0, rect.width(), rect.height());
    composeLayer(f, framebuffer, layer, accumulation, spare, width, height, blendMode, opacity, msaaCorrection);
    m_composedLayerPixels -= std::uint64_t(width) * std::uint64_t(height);
    m_composedLayerPixels += std::uint64_t(rect.width()) * std::uint64_t(rect.height());
    f->glDisable(GL_SCISSOR_TEST);
    // `spare` is the colour attachment of the bound frame buffer.
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, accumulation);
    f->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, rect.x0, rect.y0, rect.x0, rect.y0, rect.width(), rect.height());
    f->glBindTexture(GL_TEXTURE_2D, 0);
}

void GLRenderer::planLayerRects(int width, int height)
{
    const PixelRect frame{0, 0, width, height};
    m_runRects.assign(m_steps.size(), frame);
    if (!m_layerBounds)
        return;
    std::size_t start = 0;
    PixelRect run;
    bool wholeFrame = false;
    for (std::size_t k = 0; k < m_steps.size(); ++k) {
        const GroupStep& step = m_steps[k];
        if (step.draw && step.clearLayer) {
            start = k;
            run = {};
            wholeFrame = false;
        }
        if (step.draw) {
            if (m_traits[std::size_t(step.group)].activeEffect)
                wholeFrame = true;
            else
                run.unite(groupBounds(m_groups[std::size_t(step.group)]));
        }
        if ((step.draw && step.compose) || step.flushOpenLayer) {
            for (std::size_t j = start; j <= k; ++j)
                m_runRects[j] = wholeFrame ? frame : run;
            start = k + 1;
        }
    }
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

void GLRenderer::clearToTextureAndSend(GLName framebuffer, GLName texture)
{
    clearToTexture(framebuffer, texture, [this](GLName, GLName cleared) { sendToOutputs(cleared); });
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

namespace {

GLRenderer::TextureLooks g_textureLooks;

// Inside any clip shape of the scene (bit 3): where clipped scene, master
// and transition effects draw.
constexpr GLRenderer::StencilTest kMasterClip{8, 8};

} // namespace

void GLRenderer::setTextureLooks(const TextureLooks& looks)
{
    g_textureLooks = looks;
}

bool GLRenderer::isTextureLook(const SceneLook* appearance)
{
    return appearance && g_textureLooks.isTexture && g_textureLooks.isTexture(appearance);
}

GLRenderer::GLName GLRenderer::textureOfLook(const SceneLook* appearance)
{
    return isTextureLook(appearance) && g_textureLooks.texture ? g_textureLooks.texture(appearance) : 0u;
}

bool GLRenderer::hasTextureEffects(const SceneLook* appearance)
{
    if (!isTextureLook(appearance) || !g_textureLooks.effects)
        return false;
    const ShaderEffectStack* stack = g_textureLooks.effects(appearance);
    return stack && !stack->isEmpty();
}

bool GLRenderer::needsEvenOddFill(const SceneLook* appearance)
{
    return appearance && appearance->usesStencilFill();
}

bool GLRenderer::effectActive(const GLShaderEffect* effect)
{
    return effect && effect->isActivated() && effect->isSuccessfullyCompiled();
}

void GLRenderer::setStencilTest(Functions* f, bool on)
{
    if (m_stencilTestOn == on)
        return;
    m_stencilTestOn = on;
    if (on)
        f->glEnable(GL_STENCIL_TEST);
    else
        f->glDisable(GL_STENCIL_TEST);
}

void GLRenderer::setColorWrites(Functions* f, bool on)
{
    if (m_colorWritesOn == on)
        return;
    m_colorWritesOn = on;
    const GLboolean v = on ? GL_TRUE : GL_FALSE;
    f->glColorMask(v, v, v, v);
}

void GLRenderer::sendToOutputs(GLName texture)
{
    m_lastOutputTexture = texture;
    ++m_outputFrames;
    bool colourOn = false;
    for (auto& slot : m_outputSenders) {
        if (!slot.sender || !slot.sender->isInitialized())
            continue;
        if (!colourOn && m_functions) {
            setColorWrites(m_functions, true);
            colourOn = true;
        }
        slot.sender->send(texture);
    }
}

void GLRenderer::keepImageOutsideStencil(Functions* f, GLName framebuffer, GLName input, GLName output, int width,
                                         int height, int reference, int mask)
{
    // An effect limited by the stencil clears its whole output first; where
    // the stencil kept it out, the image it was given shows unchanged.
    setStencilTest(f, true);
    f->glStencilFunc(GL_NOTEQUAL, reference, mask);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    passThrough(f, framebuffer, input, output, width, height);
    f->glDisable(GL_BLEND);
    f->glStencilFunc(GL_EQUAL, reference, mask);
}

void GLRenderer::runEffectChain(Functions* f, const std::vector<GLShaderEffect*>& effects, GLName framebuffer,
                                GLName& image, GLName& spare, int width, int height, const StencilTest* limit,
                                bool keepOutside)
{
    std::size_t last = effects.size();
    for (std::size_t k = 0; k < effects.size(); ++k)
        if (effectActive(effects[k]))
            last = k;
    for (std::size_t k = 0; k < effects.size(); ++k) {
        if (!effectActive(effects[k]))
            continue;
        if (k == last && limit) {
            setStencilTest(f, true);
            f->glStencilFunc(GL_EQUAL, limit->reference, limit->mask);
            f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            applyEffect(f, effects[k], framebuffer, image, spare, width, height);
            if (keepOutside)
                keepImageOutsideStencil(f, framebuffer, image, spare, width, height, limit->reference, limit->mask);
        } else {
            applyEffect(f, effects[k], framebuffer, image, spare, width, height);
        }
        std::swap(image, spare);
    }
}

void GLRenderer::setMasterClipStencil(Functions* f, bool on)
{
    setStencilTest(f, on);
    if (on)
        f->glStencilFunc(GL_EQUAL, 8, 8);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GLRenderer::clearClipBit(Functions* f, const int rect[4])
{
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(rect[0], rect[1], rect[2], rect[3]);
    f->glStencilMask(m_clipBit);
    f->glClear(GL_STENCIL_BUFFER_BIT);
    f->glDisable(GL_SCISSOR_TEST);
    m_clipBitDirty = false;
}

void GLRenderer::objectScissor(const SceneGLObject* object, int rect[4]) const
{
    // Bounds of the mesh in canvas units (half the smaller dimension), then
    // in pixels with a margin of 2 on each side.
    const SceneGeometry* geometry = object ? object->geometry() : nullptr;
    if (!geometry || geometry->vertices().empty()) {
        rect[0] = 0;
        rect[1] = 0;
        rect[2] = m_width;
        rect[3] = m_height;
        return;
    }
    float minX = geometry->vertices().front().x, maxX = minX;
    float minY = geometry->vertices().front().y, maxY = minY;
    for (const auto& v : geometry->vertices()) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    const float half = 0.5f * float(std::min(m_width, m_height));
    const float x0 = 0.5f * float(m_width) + minX * half - 2.f;
    const float y0 = 0.5f * float(m_height) + minY * half - 2.f;
    rect[0] = int(std::floor(x0));
    rect[1] = int(std::floor(y0));
    rect[2] = int(std::ceil((maxX - minX) * half + 4.f)) + 1;
    rect[3] = int(std::ceil((maxY - minY) * half + 4.f)) + 1;
}

bool GLRenderer::meshCoversFrame(const SceneGeometry* geometry, int width, int height)
{
    if (!geometry || width <= 0 || height <= 0)
        return false;
    const auto& vertices = geometry->vertices();
    const auto& uv = geometry->textureCoordinates();
    if (vertices.empty() || uv.size() != vertices.size())
        return false;
    const float half = 0.5f * float(std::min(width, height));
    constexpr float tolerance = 2.f;
    bool corner[4] = {false, false, false, false};
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        // Pixel position of the vertex, bottom-left origin, against where its
        // texture coordinate falls on the frame.
        const float px = 0.5f * float(width) + vertices[k].x * half;
        const float py = 0.5f * float(height) + vertices[k].y * half;
        const float ex = uv[k].x * float(width);
        const float ey = uv[k].y * float(height);
        if (std::abs(px - ex) >= tolerance || std::abs(py - ey) >= tolerance)
            return false;
        const bool u0 = uv[k].x <= 0.f, u1 = uv[k].x >= 1.f, v0 = uv[k].y <= 0.f, v1 = uv[k].y >= 1.f;
        corner[0] = corner[0] || (u0 && v0);
        corner[1] = corner[1] || (u1 && v0);
        corner[2] = corner[2] || (u1 && v1);
        corner[3] = corner[3] || (u0 && v1);
    }
    return corner[0] && corner[1] && corner[2] && corner[3];
}

GLRenderer::GLName GLRenderer::directTexture(Scene* scene) const
{
    if (!m_directTextureShortcut || !scene || scene->renderGroupCount() != 1)
        return 0;
    if (!scene->effects()->isEmpty())
        return 0;
    RenderGroup* group = *scene->renderGroups().begin();
    if (!group || !group->effects()->isEmpty() || group->sceneObjects().size() != 1)
        return 0;
    const SceneGLObject* object = *group->sceneObjects().begin();
    if (!object || object->hidden() || object->clipped() || object->appearances().size() == 0)
        return 0;
    const SceneLook* look = *object->appearances().begin();
    if (!isTextureLook(look) || hasTextureEffects(look))
        return 0;
    const SceneGeometry* geometry = object->geometry();
    if (!geometry || !geometry->isWarpGrid() || !meshCoversFrame(geometry, m_width, m_height))
        return 0;
    return textureOfLook(look);
}

const GLRenderer::LookLocations& GLRenderer::lookLocations(QOpenGLShaderProgram* program)
{
    // Looked up once per program: a uniform lookup is a GL query.
    auto it = m_lookLocations.find(program);
    if (it != m_lookLocations.end() && it->second.programId == program->programId())
        return it->second;
    LookLocations locations;
    locations.programId = program->programId();
    locations.time = program->uniformLocation("time");
    locations.instance = program->uniformLocation("instance");
    if (it == m_lookLocations.end()) {
        locations.erase = QObject::connect(program, &QObject::destroyed,
                                           [this, program] { m_lookLocations.erase(program); });
        it = m_lookLocations.emplace(program, locations).first;
    } else {
        locations.erase = it->second.erase;
        it->second = locations;
    }
    return it->second;
}

void GLRenderer::drawInstances(SceneLook* appearance, int reference, int mask, Functions* f, bool evenOdd)
{
    QOpenGLShaderProgram* program = appearance->program();
    const GLint instanceLocation = lookLocations(program).instance;
    const int instances = 1;
    const bool depth = evenOdd && m_colorWritesOn;
    if (depth) {
        f->glEnable(GL_DEPTH_TEST);
        f->glDepthMask(GL_TRUE);
        f->glDepthFunc(GL_LEQUAL);
        f->glClearDepth(1.0);
    }
    for (int i = 0; i < instances; ++i) {
        if (depth)
            f->glClear(GL_DEPTH_BUFFER_BIT);
        if (i == 1 && evenOdd) {
            // Only the first instance is limited to the even-odd shape.
            reference &= ~int(m_clipBit);
            mask &= ~int(m_clipBit);
            f->glStencilFunc(GL_EQUAL, reference, mask);
        }
        program->bind();
        if (instanceLocation >= 0)
            f->glUniform1i(instanceLocation, i);
        appearance->draw(f);
    }
    if (depth) {
        f->glDisable(GL_DEPTH_TEST);
        f->glDepthMask(GL_FALSE);
    }
}

void GLRenderer::drawEvenOddShape(Functions* f, SceneGLObject* object)
{
    SceneLook* shape = object->defaultAppearance();
    if (!shape || !shape->isInitialized() || !shape->program())
        return;
    setColorWrites(f, false);
    setStencilTest(f, true);
    if (!shape->doRotation())
        shape->setDoRotation(true);
    shape->program()->bind();
    const GLint time = lookLocations(shape->program()).time;
    if (time >= 0)
        f->glUniform1f(time, float(m_time));
    if (m_clipBitDirty) {
        int rect[4];
        objectScissor(object, rect);
        clearClipBit(f, rect);
    }
    f->glStencilMask(m_clipBit);
    f->glStencilFunc(GL_ALWAYS, 255, 255);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    shape->draw(f);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

bool GLRenderer::clipMarkRead(const SceneGLObject* object) const
{
    const SceneGeometry* geometry = object->geometry();
    return (clipShapeBits(geometry && geometry->isWarpGrid()) & m_clipBitsRead) != 0;
}

void GLRenderer::drawClipMasks(SceneGLObject* object, Functions* f)
{
    if (!object || object->hidden() || (!object->mask() && !object->clipShape()))
        return;
    if (object->clipShape() && !object->mask() && object->hasOnlyUnprocessedTexture())
        return;
    SceneLook* shape = object->defaultAppearance();
    if (!shape || !shape->isInitialized() || !shape->program())
        return;
    setStencilTest(f, true);
    if (shape->doRotation())
        shape->setDoRotation(false);
    int c = 0;
    if (needsEvenOddFill(shape)) {
        c = int(m_clipBit);
        if (m_clipBitDirty) {
            int rect[4];
            objectScissor(object, rect);
            clearClipBit(f, rect);
        }
        f->glStencilMask(m_clipBit);
        f->glStencilFunc(GL_ALWAYS, 1, 0xFF);
        f->glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
        shape->draw(f);
        m_clipBitDirty = true;
    }
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    ++m_stencilMarks;
    if (object->mask()) {
        f->glStencilMask(2);
        f->glStencilFunc(GL_EQUAL, c + 2, c);
        shape->draw(f);
    } else if (object->clipShape()) {
        const SceneGeometry* geometry = object->geometry();
        const int bits = clipShapeBits(geometry && geometry->isWarpGrid());
        f->glStencilMask(bits);
        f->glStencilFunc(GL_EQUAL, c + bits, c);
        shape->draw(f);
    }
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GLRenderer::processTextureEffects(Functions* f, SceneLook* appearance, GLName input, GLName framebuffer,
                                       int width, int height)
{
    if (!g_textureLooks.effects || !g_textureLooks.processingTargets || !g_textureLooks.setTexture)
        return;
    const ShaderEffectStack* stack = g_textureLooks.effects(appearance);
    GLName processing = 0;
    GLName targets[2] = {0, 0};
    g_textureLooks.processingTargets(processing, targets[0], targets[1]);
    if (!stack || !processing || !targets[0] || !targets[1])
        return;
    const bool stencilWasOn = m_stencilTestOn;
    setStencilTest(f, false);
    // An earlier look of the object leaves its scissor on, in output
    // pixels: the effects must write the whole processing image.
    f->glDisable(GL_SCISSOR_TEST);
    constexpr int size = 1024;
    f->glViewport(0, 0, size, size);
    f->glBindFramebuffer(GL_FRAMEBUFFER, processing);
    f->glDisable(GL_BLEND);
    GLName current = input;
    int next = 0;
    stack->collectExistingShaderEffects(m_textureEffectList);
    for (GLShaderEffect* effect : m_textureEffectList) {
        if (!effectActive(effect))
            continue;
        applyEffect(f, effect, processing, current, targets[next], size, size);
        current = targets[next];
        next = 1 - next;
    }
    f->glEnable(GL_BLEND);
    f->glViewport(0, 0, width, height);
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    g_textureLooks.setTexture(appearance, current);
    setStencilTest(f, stencilWasOn);
}

bool GLRenderer::planGathering(int width, int height)
{
    m_runs.clear();
    m_runOrder.clear();
    m_runRings.clear();
    // The stencil read after the groups would show the order the layers
    // were drawn in.
    if (!m_layerBounds || !m_layerGathering || m_stencilNeededAfterGroups)
        return false;
    const PixelRect frame{0, 0, width, height};
    LayerRun run;
    auto gatherable = [&](const LayerRun& r) {
        if (m_runRects[r.last] == frame)
            return false;
        for (std::size_t k = r.first; k <= r.last; ++k) {
            const GroupStep& step = m_steps[k];
            if (!step.draw)
                continue;
            if (m_traits[std::size_t(step.group)].activeEffect)
                return false;
            // Stencil marks reach past the layer's rectangle.
            for (const SceneGLObject* o : m_groups[std::size_t(step.group)]->sceneObjects())
                if (o && !o->hidden() && (o->mask() || (o->clipShape() && clipMarkRead(o)) || o->clipped()))
                    return false;
        }
        return true;
    };
    for (std::size_t k = 0; k < m_steps.size(); ++k) {
        const GroupStep& step = m_steps[k];
        if (!((step.draw && step.compose) || step.flushOpenLayer) && k + 1 < m_steps.size())
            continue;
        run.last = k;
        run.gatherable = gatherable(run);
        m_runs.push_back(run);
        m_runRings.push_back(m_runRects[k].grownWithin(1, width, height));
        run.first = k + 1;
    }
    bool shared = false;
    int top = -1;
    for (std::size_t r = 0; r < m_runs.size(); ++r) {
        int level = 0;
        if (!m_runs[r].gatherable) {
            level = top + 1;
        } else {
            for (std::size_t q = 0; q < r; ++q) {
                if (!m_runs[q].gatherable || !m_runRings[q].intersected(m_runRings[r]).empty())
                    level = std::max(level, m_runs[q].level + 1);
            }
        }
        m_runs[r].level = level;
        top = std::max(top, level);
    }
    // Level by level, drawing order within a level (no sorting buffer: a
    // frame allocates nothing once grown).
    for (int level = 0; level <= top; ++level) {
        const std::size_t begin = m_runOrder.size();
        for (std::size_t r = 0; r < m_runs.size(); ++r)
            if (m_runs[r].level == level)
                m_runOrder.push_back(r);
        shared = shared || m_runOrder.size() - begin > 1;
    }
    return shared;
}

void GLRenderer::nextLayerAreas(const PixelRect& own, PixelRect& read, PixelRect& mark)
{
    // Bit 0 (or a depth mark) can be set only where an earlier look of the
    // layer drew, and is read only where a later one draws: the pass
    // blending over earlier looks and the marking pass need no more.
    read = own;
    mark = own;
    if (!m_layerPlanActive || m_layerObjectIndex >= m_layerObjectRects.size())
        return;
    const std::size_t k = m_layerObjectIndex++;
    const PixelRect& mine = m_layerObjectRects[k];
    read = {};
    mark = {};
    for (std::size_t j = 0; j < m_layerObjectRects.size(); ++j) {
        if (j != k)
            (j < k ? read : mark).unite(mine.intersected(m_layerObjectRects[j]));
    }
}

bool GLRenderer::batchSceneObject(RenderGroup* group, SceneGLObject* object, Functions* f)
{
    // Only a look that would draw in two passes with a depth mark of its
    // own, and nothing else between them, can join: one look, no even-odd
    // fill, no texture effects, not a mask.
    if (!m_lookBatching || !m_depthMarks || !object || object->hidden() || object->mask()
        || object->appearances().size() != 1)
        return false;
    SceneLook* look = *object->appearances().begin();
    if (!look || !look->isInitialized() || !look->program() || needsEvenOddFill(look) || hasTextureEffects(look))
        return false;
    if (!m_lookBatchMade) {
        m_lookBatch = makeSceneLookBatch();
        m_lookBatchMade = true;
    }
    if (!m_lookBatch)
        return false;
    const bool texture = isTextureLook(look);
    if (texture && textureOfLook(look) == 0)
        return false;
    const StencilTest t = appearanceStencil(false, texture, group && group->effectsClipped(), object->clipped(),
                                            object->clipShape(), m_clipBit);
    if (!m_lookBatch->empty() && !(t == m_batchStencil))
        flushLookBatch(f);

    int rect[4];
    objectScissor(object, rect);
    const PixelRect own{rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]};
    // The read area in canvas units, a pixel wider: the batch keeps for
    // the second pass the triangles that reach it.
    const std::size_t layerIndex = m_layerObjectIndex;
    PixelRect read;
    PixelRect mark;
    nextLayerAreas(own, read, mark);
    float over[4] = {0.f, 0.f, 0.f, 0.f};
    if (!read.empty()) {
        const float half = 0.5f * float(std::min(m_width, m_height));
        over[0] = (float(read.x0 - 1) - 0.5f * float(m_width)) / half;
        over[1] = (float(read.y0 - 1) - 0.5f * float(m_height)) / half;
        over[2] = (float(read.x1 + 1) - 0.5f * float(m_width)) / half;
        over[3] = (float(read.y1 + 1) - 0.5f * float(m_height)) / half;
    }
    const float depth = float(double(m_layerLookCount + 1) / double(1 << 20));
    bool taken = m_lookBatch->add(look, depth, over);
    if (!taken && !m_lookBatch->empty()) {
        // Another image or other values: it starts the next batch.
        flushLookBatch(f);
        taken = m_lookBatch->add(look, depth, over);
    }
    if (!taken) {
        // drawSceneObject takes the object's areas itself.
        m_layerObjectIndex = layerIndex;
        return false;
    }
    ++m_layerLookCount;
    m_batchStencil = t;
    m_batchOwn.unite(own);
    m_batchRead.unite(read);
    ++m_batchedLooks;
    return true;
}

void GLRenderer::flushLookBatch(Functions* f)
{
    if (!m_lookBatch || m_lookBatch->empty())
        return;
    setStencilTest(f, true);
    setColorWrites(f, true);
    const StencilTest& t = m_batchStencil;
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(m_batchOwn.x0, m_batchOwn.y0, m_batchOwn.width(), m_batchOwn.height());
    // The two passes of drawSceneObject with depth marks, each for every
    // look at once: where no earlier look is, by maximum, leaving the mark;
    // over earlier looks, blended.
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    f->glStencilFunc(GL_EQUAL, t.reference, t.mask);
    f->glBlendEquation(GL_MAX);
    f->glDepthRange(0.0, 1.0);
    f->glEnable(GL_DEPTH_TEST);
    f->glDepthFunc(GL_LEQUAL);
    f->glDepthMask(GL_TRUE);
    m_lookBatch->draw(f, false);
    f->glBlendEquation(GL_FUNC_ADD);
    f->glDepthFunc(GL_GREATER);
    f->glDepthMask(GL_FALSE);
    if (!m_batchRead.empty()) {
        f->glScissor(m_batchRead.x0, m_batchRead.y0, m_batchRead.width(), m_batchRead.height());
        m_lookBatch->draw(f, true);
    }
    f->glDisable(GL_DEPTH_TEST);
    f->glDisable(GL_SCISSOR_TEST);
    m_lookBatch->clear();
    m_batchOwn = {};
    m_batchRead = {};
    ++m_lookBatches;
}

void GLRenderer::drawSceneObject(RenderGroup* group, SceneGLObject* object, Functions* f, GLName framebuffer,
                                 int width, int height)
{
    if (!object || object->hidden() || object->appearances().size() == 0)
        return;
    setStencilTest(f, true);
    bool evenOddDrawn = false;
    for (SceneLook* a : object->appearances()) {
        if (needsEvenOddFill(a)) {
            drawEvenOddShape(f, object);
            evenOddDrawn = true;
            break;
        }
    }
    int rect[4];
    objectScissor(object, rect);
    const PixelRect own{rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]};
    PixelRect readArea;
    PixelRect markArea;
    nextLayerAreas(own, readArea, markArea);
    auto drawn = [](const SceneLook* a) {
        return a && a->isInitialized() && a->program() && (!isTextureLook(a) || textureOfLook(a) != 0);
    };
    int firstLook = -1;
    int lastLook = -1;
    int lookIndex = 0;
    for (const SceneLook* a : object->appearances()) {
        if (drawn(a)) {
            firstLook = firstLook < 0 ? lookIndex : firstLook;
            lastLook = lookIndex;
        }
        ++lookIndex;
    }
    lookIndex = -1;
    const bool effectsClipped = group && group->effectsClipped();
    setColorWrites(f, true);
    for (SceneLook* a : object->appearances()) {
        ++lookIndex;
        if (!a || !a->isInitialized() || !a->program())
            continue;
        const bool texture = isTextureLook(a);
        GLName original = 0;
        bool restore = false;
        if (texture) {
            original = textureOfLook(a);
            if (original == 0)
                continue;
            if (hasTextureEffects(a)) {
                processTextureEffects(f, a, original, framebuffer, width, height);
                restore = true;
            }
        }
        const bool evenOdd = needsEvenOddFill(a);
        QOpenGLShaderProgram* program = a->program();
        program->bind();
        const GLint time = lookLocations(program).time;
        if (time >= 0)
            f->glUniform1f(time, float(m_time));
        const StencilTest t = appearanceStencil(evenOdd, texture, effectsClipped, object->clipped(),
                                                object->clipShape(), m_clipBit);
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(rect[0], rect[1], rect[2], rect[3]);
        // Where the object is not covered yet, overlapping triangles of one
        // look combine by maximum; over earlier looks it blends normally.
        f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        f->glStencilFunc(GL_EQUAL, t.reference, t.mask);
        f->glBlendEquation(GL_MAX);
        // With depth marks each look lies at a depth of its own, above the
        // earlier ones: the first pass draws where no earlier look is (its
        // own triangles pass again) and leaves its depth as the mark.
        const bool depthMarks = m_depthMarks && !evenOdd;
        if (depthMarks) {
            const double depth = double(++m_layerLookCount) / double(1 << 20);
            f->glDepthRange(depth, depth);
            f->glEnable(GL_DEPTH_TEST);
            f->glDepthFunc(GL_LEQUAL);
            f->glDepthMask(GL_TRUE);
        }
        drawInstances(a, t.reference, t.mask, f, evenOdd);
        const PixelRect& read = lookIndex == firstLook ? readArea : own;
        const PixelRect& mark = lookIndex == lastLook ? markArea : own;
        const int overReference = depthMarks ? t.reference : t.reference + 1;
        f->glStencilFunc(GL_EQUAL, overReference, t.mask);
        f->glBlendEquation(GL_FUNC_ADD);
        if (depthMarks) {
            f->glDepthFunc(GL_GREATER);
            f->glDepthMask(GL_FALSE);
        }
        if (!read.empty()) {
            f->glScissor(read.x0, read.y0, read.width(), read.height());
            drawInstances(a, overReference, t.mask, f, evenOdd);
        }
        if (depthMarks) {
            f->glDisable(GL_DEPTH_TEST);
            f->glDepthRange(0.0, 1.0);
        }
        // Marks bit 0 wherever the look's triangles cover.
        if (!mark.empty() && !depthMarks) {
            f->glScissor(mark.x0, mark.y0, mark.width(), mark.height());
            f->glStencilMask(1);
            f->glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
            setColorWrites(f, false);
            drawInstances(a, t.reference + 1, t.mask, f, evenOdd);
            setColorWrites(f, true);
            f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        }
        if (restore)
            g_textureLooks.setTexture(a, original);
    }
    f->glDisable(GL_SCISSOR_TEST);
    if (evenOddDrawn)
        m_clipBitDirty = true;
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
    setColorWrites(f, true);
    setStencilTest(f, false);
    f->glDisable(GL_SCISSOR_TEST);
    f->glViewport(0, 0, w, h);
    f->glStencilMask(0xFF);
    clearTexture(accumulation);
    if (!m_layerBounds) {
        clearTexture(spare);
        clearTexture(layer);
    }
    // With bounded layers every layer clears what it uses before drawing,
    // and the spare is only read where a pass has just written it.
    if (msaa) {
        // Bits 3 and 7 of the multisampled stencil live across groups; they
        // start clean every frame.
        f->glBindFramebuffer(GL_FRAMEBUFFER, drawFb);
        f->glClear(m_layerBounds ? GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    m_clipBitDirty = false;

    m_groups.clear();
    m_traits.clear();
    bool anyDrawable = false;
    for (RenderGroup* g : scene->renderGroups()) {
        m_groups.push_back(g);
        GroupTraits traits;
        for (SceneGLObject* o : g->sceneObjects()) {
            if (!o || o->hidden())
                continue;
            if (o->appearances().size() > 0)
                traits.drawable = true;
            if (o->mask() || (o->clipped() && o->hasOnlyUnprocessedTexture()))
                traits.needsOwnLayer = true;
        }
        g->collectExistingShaderEffects(m_effectList);
        for (GLShaderEffect* e : m_effectList)
            traits.activeEffect = traits.activeEffect || effectActive(e);
        traits.plainBlend = g->blendMode() == NORMAL && g->opacity() * 0.01f > 0.99f;
        anyDrawable = anyDrawable || traits.drawable;
        m_traits.push_back(traits);
    }
    // The clip-shape bits this frame reads: bit 2 clipped objects and the
    // looks of groups whose effects are clipped, bit 4 the clipped effects
    // of a group, bit 3 clipped passes after the groups. Layers shared by
    // several groups share their stencil, so the whole frame is asked.
    m_clipBitsRead = m_stencilNeededAfterGroups ? 8 : 0;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        const RenderGroup* g = m_groups[i];
        if (!m_traits[i].drawable && !m_traits[i].activeEffect)
            continue;
        if (g->effectsClipped())
            m_clipBitsRead |= 4;
        if (m_traits[i].activeEffect && g->shadersClipped())
            m_clipBitsRead |= 16;
        for (const SceneGLObject* o : g->sceneObjects())
            if (o && !o->hidden() && o->clipped())
                m_clipBitsRead |= 4;
    }

    if (anyDrawable) {
        planGroups(m_traits, m_steps);
        planLayerRects(w, h);
        m_layerPlanActive = m_layerBounds;
        const PixelRect frame{0, 0, w, h};
        const bool severalGroups = m_groups.size() > 1;
        auto runStep = [&](std::size_t stepIndex) {
            const GroupStep& step = m_steps[stepIndex];
            RenderGroup* group = m_groups[std::size_t(step.group)];
            // The stencil is read after a resolve only by the group's own
            // effects and, after the last group, by the clipped scene,
            // transition and master effects; resolving it costs as much as
            // the colour.
            const bool lastStep = stepIndex + 1 == m_steps.size();
            const bool resolveStencil =
                m_traits[std::size_t(step.group)].activeEffect || (lastStep && m_stencilNeededAfterGroups);
            const bool correction = msaa && group->msaaCorrection();
            // A layer short of the whole frame: what lies outside its
            // rectangle stays transparent, and composing transparent
            // pixels leaves the accumulation as it is.
            const PixelRect& rect = m_runRects[stepIndex];
            const bool bounded = !(rect == frame);
            // The edge correction of the compose reads one pixel around
            // each pixel: that ring is cleared and resolved too.
            const PixelRect ring = rect.grownWithin(1, w, h);
            auto resolveBounded = [&] {
                if (!msaa)
                    return;
                if (!ring.empty()) {
                    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb);
                    f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer, 0);
                    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFb);
                    f->glBlitFramebuffer(ring.x0, ring.y0, ring.x1, ring.y1, ring.x0, ring.y0, ring.x1, ring.y1,
                                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
                }
                if (lastStep && m_stencilNeededAfterGroups) {
                    // The scene's clip region spans every group.
                    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb);
                    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFb);
                    f->glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_STENCIL_BUFFER_BIT, GL_NEAREST);
                }
                f->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
                f->glBindFramebuffer(GL_FRAMEBUFFER, fb);
            };
            if (step.draw) {
                // Within a layer nothing binds another target for drawing
                // (texture effects bind this one back): only a new layer
                // binds and attaches it.
                if (step.clearLayer) {
                    flushLookBatch(f);
                    f->glBindFramebuffer(GL_FRAMEBUFFER, drawFb);
                    if (!msaa)
                        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer, 0);
                    f->glViewport(0, 0, w, h);
                }
                if (step.clearLayer) {
                    // The objects this layer will draw, in drawing order,
                    // and whether any of their looks fills even-odd (its
                    // instances use the depth buffer of their own).
                    m_layerObjectRects.clear();
                    m_layerObjectIndex = 0;
                    m_layerLookCount = 0;
                    bool evenOddLooks = false;
                    for (std::size_t k = stepIndex; k < m_steps.size(); ++k) {
                        const GroupStep& s = m_steps[k];
                        if (s.draw) {
                            for (const SceneGLObject* o : m_groups[std::size_t(s.group)]->sceneObjects()) {
                                if (!drawsColour(o))
                                    continue;
                                if (m_layerPlanActive)
                                    m_layerObjectRects.push_back(objectBounds(o));
                                for (const SceneLook* a : o->appearances())
                                    evenOddLooks = evenOddLooks || needsEvenOddFill(a);
                            }
                        }
                        if ((s.draw && s.compose) || s.flushOpenLayer)
                            break;
                    }
                    m_depthMarks = m_depthCoverage && !evenOddLooks;
                }
                if (step.clearLayer && (!bounded || !ring.empty())) {
                    // Bits 3 and 7 survive from group to group.
                    setColorWrites(f, true);
                    f->glStencilMask(0x17);
                    f->glDepthMask(GL_TRUE);
                    if (bounded) {
                        f->glEnable(GL_SCISSOR_TEST);
                        f->glScissor(ring.x0, ring.y0, ring.width(), ring.height());
                    }
                    f->glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                               | (m_depthMarks ? GL_DEPTH_BUFFER_BIT : 0));
                    f->glDisable(GL_SCISSOR_TEST);
                    f->glDepthMask(GL_FALSE);
                }
                bool visibleContent = false;
                for (SceneGLObject* o : group->sceneObjects()) {
                    if (o && (o->mask() || (o->clipShape() && clipMarkRead(o)))) {
                        // Looks waiting in the batch whose test reads the
                        // bits these marks write are drawn first.
                        const SceneGeometry* shape = o->geometry();
                        const int written = int(m_clipBit)
                                            | (o->mask() ? 2 : clipShapeBits(shape && shape->isWarpGrid()));
                        if (m_batchStencil.mask & written)
                            flushLookBatch(f);
                        setStencilTest(f, true);
                        setColorWrites(f, false);
                        drawClipMasks(o, f);
                    }
                }
                setColorWrites(f, true);
                for (SceneGLObject* o : group->sceneObjects()) {
                    if (o && !o->mask()) {
                        visibleContent = visibleContent || (!o->hidden() && o->appearances().size() > 0);
                        if (batchSceneObject(group, o, f))
                            continue;
                        flushLookBatch(f);
                        setStencilTest(f, true);
                        drawSceneObject(group, o, f, drawFb, w, h);
                    }
                }
                setColorWrites(f, true);
                if (!step.compose)
                    return;
                flushLookBatch(f);
                if (bounded) {
                    resolveBounded();
                    setStencilTest(f, false);
                    composeLayerInRect(f, fb, layer, accumulation, spare, w, h, group->blendMode(),
                                       group->opacity() * 0.01f, correction, rect);
                    return;
                }
                if (msaa)
                    resolveMultisample(f, fb, layer, drawFb, w, h, resolveStencil);
                if (m_traits[std::size_t(step.group)].activeEffect) {
                    setStencilTest(f, false);
                    f->glDisable(GL_BLEND);
                    group->collectExistingShaderEffects(m_effectList);
                    // The last effect never draws inside a mask; without
                    // clipping only masks keep it out.
                    const StencilTest t = groupEffectStencil(group->shadersClipped());
                    runEffectChain(f, m_effectList, fb, layer, spare, w, h, &t,
                                   group->shadersClipped() || m_traits[std::size_t(step.group)].needsOwnLayer);
                    f->glEnable(GL_BLEND);
                }
                setStencilTest(f, false);
                if (severalGroups || visibleContent) {
                    composeLayer(f, fb, layer, accumulation, spare, w, h, group->blendMode(),
                                 group->opacity() * 0.01f, correction);
                    std::swap(accumulation, spare);
                } else {
                    std::swap(layer, accumulation);
                }
            } else if (step.flushOpenLayer) {
                flushLookBatch(f);
                setColorWrites(f, true);
                setStencilTest(f, false);
                if (bounded) {
                    resolveBounded();
                    composeLayerInRect(f, fb, layer, accumulation, spare, w, h, NORMAL, 1.f, correction, rect);
                    return;
                }
                if (msaa)
                    resolveMultisample(f, fb, layer, drawFb, w, h, resolveStencil);
                composeLayer(f, fb, layer, accumulation, spare, w, h, NORMAL, 1.f, correction);
                std::swap(accumulation, spare);
            }
        };
        // Layers that can be gathered go together, level after level; the
        // others, and every layer without gathering, one at a time in
        // drawing order.
        auto runGathered = [&](std::size_t from, std::size_t to) {
            f->glBindFramebuffer(GL_FRAMEBUFFER, drawFb);
            if (!msaa)
                f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer, 0);
            f->glViewport(0, 0, w, h);
            m_layerObjectRects.clear();
            m_layerObjectIndex = 0;
            m_layerLookCount = 0;
            bool evenOddLooks = false;
            for (std::size_t i = from; i < to; ++i) {
                const LayerRun& run = m_runs[m_runOrder[i]];
                for (std::size_t k = run.first; k <= run.last; ++k) {
                    if (!m_steps[k].draw)
                        continue;
                    for (const SceneGLObject* o : m_groups[std::size_t(m_steps[k].group)]->sceneObjects()) {
                        if (!drawsColour(o))
                            continue;
                        m_layerObjectRects.push_back(objectBounds(o));
                        for (const SceneLook* a : o->appearances())
                            evenOddLooks = evenOddLooks || needsEvenOddFill(a);
                    }
                }
            }
            m_depthMarks = m_depthCoverage && !evenOddLooks;
            setColorWrites(f, true);
            f->glStencilMask(0x17);
            f->glDepthMask(GL_TRUE);
            f->glEnable(GL_SCISSOR_TEST);
            for (std::size_t i = from; i < to; ++i) {
                const PixelRect& ring = m_runRings[m_runOrder[i]];
                if (ring.empty())
                    continue;
                f->glScissor(ring.x0, ring.y0, ring.width(), ring.height());
                f->glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | (m_depthMarks ? GL_DEPTH_BUFFER_BIT : 0));
            }
            f->glDisable(GL_SCISSOR_TEST);
            f->glDepthMask(GL_FALSE);
            for (std::size_t i = from; i < to; ++i) {
                const LayerRun& run = m_runs[m_runOrder[i]];
                for (std::size_t k = run.first; k <= run.last; ++k) {
                    if (!m_steps[k].draw)
                        continue;
                    RenderGroup* group = m_groups[std::size_t(m_steps[k].group)];
                    for (SceneGLObject* o : group->sceneObjects()) {
                        if (!o || o->mask() || batchSceneObject(group, o, f))
                            continue;
                        flushLookBatch(f);
                        setStencilTest(f, true);
                        drawSceneObject(group, o, f, drawFb, w, h);
                    }
                }
            }
            flushLookBatch(f);
            setColorWrites(f, true);
            if (msaa) {
                f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb);
                f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer, 0);
                f->glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFb);
                for (std::size_t i = from; i < to; ++i) {
                    const PixelRect& ring = m_runRings[m_runOrder[i]];
                    if (!ring.empty())
                        f->glBlitFramebuffer(ring.x0, ring.y0, ring.x1, ring.y1, ring.x0, ring.y0, ring.x1, ring.y1,
                                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
                }
                f->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
                f->glBindFramebuffer(GL_FRAMEBUFFER, fb);
            }
            setStencilTest(f, false);
            // Every rectangle is composed into the spare, then copied back:
            // the rectangles share no pixel.
            bool composed = false;
            for (std::size_t i = from; i < to; ++i) {
                const LayerRun& run = m_runs[m_runOrder[i]];
                const GroupStep& last = m_steps[run.last];
                const PixelRect& rect = m_runRects[run.last];
                if (rect.empty() || !m_composePass->compiled || !(last.compose || last.flushOpenLayer))
                    continue;
                const RenderGroup* group = m_groups[std::size_t(last.group)];
                const bool correction = msaa && group->msaaCorrection();
                const bool flush = !last.draw;
                f->glEnable(GL_SCISSOR_TEST);
                f->glScissor(rect.x0, rect.y0, rect.width(), rect.height());
                composeLayer(f, fb, layer, accumulation, spare, w, h, flush ? NORMAL : group->blendMode(),
                             flush ? 1.f : group->opacity() * 0.01f, correction);
                m_composedLayerPixels -= std::uint64_t(w) * std::uint64_t(h);
                m_composedLayerPixels += std::uint64_t(rect.width()) * std::uint64_t(rect.height());
                composed = true;
                ++m_gatheredLayers;
            }
            f->glDisable(GL_SCISSOR_TEST);
            if (!composed)
                return;
            f->glActiveTexture(GL_TEXTURE0);
            f->glBindTexture(GL_TEXTURE_2D, accumulation);
            for (std::size_t i = from; i < to; ++i) {
                const LayerRun& run = m_runs[m_runOrder[i]];
                const PixelRect& rect = m_runRects[run.last];
                const GroupStep& last = m_steps[run.last];
                if (!rect.empty() && (last.compose || last.flushOpenLayer))
                    f->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, rect.x0, rect.y0, rect.x0, rect.y0, rect.width(),
                                           rect.height());
            }
            f->glBindTexture(GL_TEXTURE_2D, 0);
        };
        if (!planGathering(w, h)) {
            for (std::size_t stepIndex = 0; stepIndex < m_steps.size(); ++stepIndex)
                runStep(stepIndex);
        } else {
            std::size_t i = 0;
            while (i < m_runOrder.size()) {
                std::size_t j = i + 1;
                const int level = m_runs[m_runOrder[i]].level;
                while (j < m_runOrder.size() && m_runs[m_runOrder[j]].level == level)
                    ++j;
                if (j - i > 1) {
                    runGathered(i, j);
                } else {
                    const LayerRun& run = m_runs[m_runOrder[i]];
                    for (std::size_t k = run.first; k <= run.last; ++k)
                        runStep(k);
                }
                i = j;
            }
        }
    }

    flushLookBatch(f);
    m_layerPlanActive = false;
    m_depthMarks = false;
    m_layerObjectRects.clear();

    // Scene effects, the last one limited to the scene's clip shapes when
    // the scene's shaders are clipped.
    scene->collectExistingShaderEffects(m_effectList);
    if (std::any_of(m_effectList.begin(), m_effectList.end(), effectActive)) {
        setStencilTest(f, false);
        f->glDisable(GL_BLEND);
        runEffectChain(f, m_effectList, fb, accumulation, spare, w, h,
                       scene->shadersClipped() ? &kMasterClip : nullptr, true);
        setStencilTest(f, false);
        f->glEnable(GL_BLEND);
    }
    target->setMainTexture(accumulation);
}

void GLRenderer::renderScene(Scene* scene, const std::vector<GLShaderEffect*>& masterEffects, bool toOutputs)
{
    if (!scene || !m_initialised)
        return;
    GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/core/glrenderer", __LINE__);
    // The effects drawn below take the shader-effect manager's lock, which
    // ranks before the render texture's: held for the whole frame, from here.
    GLShaderEffectManager* effectManager = ShaderEffectStack::shaderEffectManager();
    const ThreadAwareLocker effectsGuard = effectManager ? effectManager->lock() : ThreadAwareLocker();
    // The table resolved at initialisation: asking the context again each
    // frame would allocate.
    Functions* f = m_functions;
    GLRenderTexture* target = scene->mainRenderTexture();
    if (!f || !target || !target->framebuffer())
        return;
    GLRenderFramebuffer* framebuffer = target->framebuffer();
    m_composedLayerPixels = 0;
    // The looks' area installs the batch when its first look is made, which
    // can come after the first frames: while there is none, each frame asks
    // again.
    if (!m_lookBatch)
        m_lookBatchMade = false;
    m_batchedLooks = 0;
    m_lookBatches = 0;
    m_gatheredLayers = 0;
    m_stencilMarks = 0;
    scene->lockRenderTexture(f, true);
    if (scene->renderGroupCount() == 0) {
        scene->unlockRenderTexture(f, false);
        return;
    }
    const int w = framebuffer->width();
    const int h = framebuffer->height();
    const GLName fb = framebuffer->framebuffer();

    bool anyMaster = false;
    for (GLShaderEffect* e : masterEffects)
        anyMaster = anyMaster || effectActive(e);
    GLTransition* transition = scene->transition();
    const bool transitionRunning = transition && transition->isRunning();
    // Only clipped passes after the groups read the resolved stencil.
    m_stencilNeededAfterGroups = (anyMaster && m_masterShadersClipped) || (transitionRunning && scene->transitionClipped())
                                 || scene->shadersClipped() || (transitionRunning && transition->beginSceneField()
                                                                && transition->beginSceneField()->shadersClipped());

    if (!anyMaster && !transitionRunning) {
        if (const GLName direct = directTexture(scene)) {
            // The single full-frame texture is shown without drawing the
            // scene; the final pass still runs when it changes the image, so
            // a master fade or FXAA is never lost.
            setStencilTest(f, false);
            setColorWrites(f, true);
            f->glDisable(GL_SCISSOR_TEST);
            const GLName output = presentDirectTexture(f, fb, direct, framebuffer->textureA(), w, h);
            if (output == direct) {
                target->pushTexture(direct);
                f->glFlush();
                if (toOutputs)
                    sendToOutputs(direct);
                scene->unlockRenderTexture(f, false);
                return;
            }
            target->setMainTexture(output);
            f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
            f->glFlush();
            if (toOutputs)
                sendToOutputs(output);
            target->markWritten(f);
            scene->unlockRenderTexture(f, false);
            return;
        }
    }

    f->glClearColor(0, 0, 0, 0);
    m_stencilTestOn = false;
    m_colorWritesOn = true;
    f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f->glDisable(GL_CULL_FACE);
    f->glDisable(GL_SCISSOR_TEST);
    f->glDisable(GL_STENCIL_TEST);
    f->glEnable(GL_BLEND);
    f->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    f->glBlendEquation(GL_FUNC_ADD);
    f->glDisable(GL_DEPTH_TEST);
    f->glDepthMask(GL_FALSE);
    f->glDepthRange(0.0, 1.0);
    f->glClearDepth(1.0);
    if (m_multisampling)
        f->glEnable(GL_MULTISAMPLE);
    else
        f->glDisable(GL_MULTISAMPLE);
    f->glBindFramebuffer(GL_FRAMEBUFFER, fb);
    f->glViewport(0, 0, w, h);

    bool transitionDrawn = false;
    if (transitionRunning) {
        Scene* begin = transition->beginSceneField();
        Scene* end = transition->endSceneField();
        ThreadAwareLocker effectGuard;
        GLShaderEffect* effect = transition->effect(effectGuard);
        // A transition left leading into another scene (a loaded file, an
        // edit during the show) is finished: this scene shows without it.
        if (end && !ov_verify(end == scene, OV_CHECK_MSG("src/core/glrenderer", QStringLiteral(
                                                                 "Scene should be equal to the transition end scene"))))
            transition->finish();
        else if (end && end != begin && effect && effect->isSuccessfullyCompiled() && effect->program()) {
            if (begin)
                renderSceneGroups(begin, framebuffer, f, true);
            renderSceneGroups(scene, framebuffer, f, false);
            const GLName output = framebuffer->textureA();
            f->glBindFramebuffer(GL_FRAMEBUFFER, fb);
            f->glViewport(0, 0, w, h);
            effect->program()->bind();
            transition->setProgressUniform(f);
            setMasterClipStencil(f, scene->transitionClipped());
            f->glDisable(GL_BLEND);
            effect->renderPasses(fb, output, w, h, f, m_stencilTestOn);
            // Outside the clip shapes the scene shows without transition.
            if (scene->transitionClipped())
                keepImageOutsideStencil(f, fb, target->mainTexture(), output, w, h, 8, 8);
            f->glEnable(GL_BLEND);
            setStencilTest(f, false);
            target->setMainTexture(output);
            transitionDrawn = true;
            // The step in whole milliseconds; the run may end here.
            transition->advance(std::int64_t(m_timeDelta));
        }
    }
    if (!transitionDrawn) {
        renderSceneGroups(scene, framebuffer, f, false);
        // A transition whose shader cannot be drawn still runs its time, so
        // that its end is signalled and the show goes on.
        if (transition && transition->isRunning())
            transition->advance(std::int64_t(m_timeDelta));
    }

    // The render texture's image is the input; a scratch texture not holding
    // it is the spare.
    GLName input = target->mainTexture();
    GLName spare = framebuffer->textureA() != input ? framebuffer->textureA() : framebuffer->textureB();
    f->glDisable(GL_BLEND);
    runEffectChain(f, masterEffects, fb, input, spare, w, h, m_masterShadersClipped ? &kMasterClip : nullptr, true);
    setStencilTest(f, false);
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
    if (toOutputs)
        sendToOutputs(spare);
    target->markWritten(f);
    scene->unlockRenderTexture(f, false);
}

} // namespace OV2
