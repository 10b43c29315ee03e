// Pass list and drawing of a shader effect: building the textures of the
// intermediate passes, freeing them, and drawing every pass.

#include "src/core/glshadereffect.h"

#include "src/core/glnonpersistentframebufferspool.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/texturecreation.h"
#include "src/core/base/ovcheck.h"

#include <QDebug>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <algorithm>

namespace OV2 {

namespace {

// New persistent textures start transparent (their pass reads them first).
void clearTexture(QOpenGLFunctions_3_3_Core* f, GLuint framebuffer)
{
    // The draw binding and the clear colour are saved here and put back at the end, so a rebuild
    // in the middle of a frame leaves the caller's state as it was.
    GLint previousFbo = 0;
    GLfloat clear[4] = {};
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFbo);
    f->glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    f->glClearColor(0.f, 0.f, 0.f, 0.f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    f->glClearColor(clear[0], clear[1], clear[2], clear[3]);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
}

// A size the shader's expression gives past what GL takes is the file's
// doing: it is logged and clamped.
int clampedSize(int size, int maxSize, const std::string& target)
{
    // With a limit of 16384, a size of 20000 becomes 16384 and a size of 0 or less becomes 1. The
    // warning shows the size that was asked for, not the clamped one.
    const int clamped = std::clamp(size, 1, maxSize);
    if (clamped != size)
        qWarning().noquote() << QStringLiteral("Pass size out of range for target ") + QString::fromStdString(target)
                                    + QStringLiteral(": ") + QString::number(size);
    return clamped;
}

} // namespace

// Builds the geometry and the sampler that the passes share. m_quadVao doubles as the "already
// built" mark, so calling this again does nothing until releaseQuad has zeroed it.
void GLShaderEffect::createQuad(QOpenGLFunctions_3_3_Core* f)
{
    if (m_quadVao)
        return;
    // x, y in clip space, then u, v.
    static const GLfloat vertices[] = {-1.f, -1.f, 0.f, 0.f, 1.f, -1.f, 1.f, 0.f,
                                       1.f,  1.f,  1.f, 1.f, -1.f, 1.f, 0.f, 1.f};
    static const GLuint indices[] = {0, 1, 2, 0, 2, 3};
    // The element buffer binding is recorded in the vertex array while that is bound, so it is not
    // unbound afterwards. GL_ARRAY_BUFFER is not part of that state and is reset to 0 by hand.
    GLint previousVao = 0;
    f->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
    f->glGenVertexArrays(1, &m_quadVao);
    f->glGenBuffers(2, m_quadBuffers);
    f->glBindVertexArray(m_quadVao);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffers[0]);
    f->glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadBuffers[1]);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    f->glEnableVertexAttribArray(0);
    // A vertex is four floats, 16 bytes: the position starts at byte 0 and the texture coordinates
    // at byte 8.
    f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), nullptr);
    f->glEnableVertexAttribArray(1);
    f->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat),
                             reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    f->glBindVertexArray(static_cast<GLuint>(previousVao));
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    // A sampler object bound to a unit overrides the filter and wrap settings of the texture
    // there, so pass targets are read linearly and clamped at their edges whatever their textures
    // say.
    f->glGenSamplers(1, &m_targetSampler);
    f->glSamplerParameteri(m_targetSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glSamplerParameteri(m_targetSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f->glSamplerParameteri(m_targetSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glSamplerParameteri(m_targetSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Zeroes every name after deleting it, so a second call returns at once and createQuad can build
// the quad anew.
void GLShaderEffect::releaseQuad(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_quadVao)
        return;
    f->glDeleteVertexArrays(1, &m_quadVao);
    f->glDeleteBuffers(2, m_quadBuffers);
    f->glDeleteSamplers(1, &m_targetSampler);
    m_targetSampler = 0;
    m_quadVao = 0;
    m_quadBuffers[0] = m_quadBuffers[1] = 0;
}

// Needs m_quadVao bound: the null pointer is offset 0 into the element buffer which that vertex
// array recorded.
void GLShaderEffect::drawQuad(QOpenGLFunctions_3_3_Core* f)
{
    f->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
}

// Gives a non-persistent pass its target: the shared multipass buffer if the size matches and this
// effect does not hold it yet, otherwise one from the pool. If three passes have the shared
// resolution, the first takes the shared buffer and the other two take pooled ones, so no two
// passes of the effect write to the shared texture.
void GLShaderEffect::takePooledTarget(int width, int height, QOpenGLFunctions_3_3_Core* f, unsigned& framebuffer,
                                      unsigned& texture)
{
    const QSize shared = GLShaderEffectManager::multipassResolution();
    if (!m_holdsMultipass && QSize(width, height) == shared) {
        // Acquire first, then ask for the names: they are 0 while nobody holds the buffer.
        GLShaderEffectManager::acquireMultipassFBO(f);
        m_holdsMultipass = true;
        framebuffer = GLShaderEffectManager::multipassFBO();
        texture = GLShaderEffectManager::multipassNonPersistentTexture();
    } else {
        PooledFramebuffer entry;
        if (!GLNonPersistentFramebuffersPool::acquire(width, height, false, GL_RGBA, GL_UNSIGNED_BYTE,
                                                      m_heldFramebuffers, entry))
            entry = GLNonPersistentFramebuffersPool::create(width, height, false, GL_RGBA, GL_UNSIGNED_BYTE, f);
        framebuffer = entry.framebuffer;
        texture = entry.texture;
    }
    // Both kinds of buffer go into this list, which releasePasses walks to hand them back.
    m_heldFramebuffers.push_back(framebuffer);
}

// Builds the pass list from the parsed file, or a single final pass without a parser. It can be
// called again to resize the targets, but persistent images then start over as transparent. It
// leaves the program released, so a caller in the middle of drawing has to bind it again.
void GLShaderEffect::createPasses(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_successfullyCompiled)
        return;
    // Must run before the list is cleared, because the names to delete and the clients to reset
    // are read from the old passes.
    releasePasses(f);
    m_passes.clear();
    // renderPasses calls selectPass only for effects with targets of their own, so a lone plain
    // pass relies on the index 0 set here.
    m_program->bind();
    if (m_locPassIndex >= 0)
        f->glUniform1i(m_locPassIndex, 0);
    m_program->release();

    if (m_parser) {
        const std::vector<ISFPass>& descriptions = m_parser->passes();
        const QSize resolution = GLShaderEffectManager::multipassResolution();
        const ISFPassSize::InputValues inputs = passSizeInputs();
        GLint maxSize = 4096;
        f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        // Kept so that passSizesChanged clamps to the same limit. With another limit, an oversized
        // target would look changed on every frame and be rebuilt each time.
        m_maxTextureSize = maxSize;
        m_sizesReadInputs = false;
        for (const ISFPass& description : descriptions) {
            if (description.floatPrecision)
                qWarning() << "Float precision shader passes are not supported yet";
            m_sizesReadInputs = m_sizesReadInputs || !description.width.inputNames().empty()
                                || !description.height.inputNames().empty();
            Pass pass;
            pass.description = description;
            // A final pass draws the output; a persistent one keeps its own
            // target beside it.
            if (!description.isFinal || description.persistent) {
                // Each target at its own size, from its WIDTH/HEIGHT over the
                // rendering resolution.
                pass.width = clampedSize(description.width(resolution.width(), resolution.height(), inputs), maxSize,
                                         description.target);
                pass.height = clampedSize(description.height(resolution.width(), resolution.height(), inputs),
                                          maxSize, description.target);
                // A persistent pass owns two textures with a framebuffer each. It reads texture
                // and draws through framebuffer into backTexture, and drawIntoTarget swaps the
                // pairs afterwards.
                if (description.persistent) {
                    TextureDescription d;
                    d.width = pass.width;
                    d.height = pass.height;
                    createTexture(pass.texture, d, f);
                    createTexture(pass.backTexture, d, f);
                    GLRenderFramebuffer::createFramebuffer(f, pass.ownFramebuffer, pass.texture, 0, false);
                    GLRenderFramebuffer::createFramebuffer(f, pass.framebuffer, pass.backTexture, 0, false);
                    // Only the texture that is read first needs this; drawIntoTarget clears the
                    // other one before drawing into it.
                    clearTexture(f, pass.ownFramebuffer);
                } else {
                    takePooledTarget(pass.width, pass.height, f, pass.framebuffer, pass.texture);
                }
                if (!description.target.empty()) {
                    if (const RessourceClientsCollection::Entry* e = m_clients.entry(description.target)) {
                        // The pass borrows this pointer. The entry in m_clients owns the client
                        // and has to outlive the pass's use of it.
                        pass.targetClient = e->client.get();
                        pass.targetUnit = e->unit;
                        pass.targetClient->setValue(static_cast<unsigned>(pass.texture));
                    } else {
                        m_clients.clientByNameOrLabel(description.target); // logs the unknown name
                    }
                }
            }
            m_passes.push_back(std::move(pass));
        }
    } else {
        Pass pass;
        pass.description.isFinal = true;
        m_passes.push_back(std::move(pass));
    }
    // renderPasses takes the last pass as the one that draws the output, so the list may be
    // neither empty nor end on an intermediate pass.
    ov_assert(!m_passes.empty() && m_passes.back().description.isFinal,
              OV_CHECK_MSG("src/core/glshadereffect", QStringLiteral("Should be final")));
    m_passesCreated = true;
}

// Frees or hands back every target but keeps the entries of m_passes, with their names zeroed.
// Does nothing when no passes were created, so repeated calls are harmless.
void GLShaderEffect::releasePasses(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_glInitialised || !m_passesCreated)
        return;
    for (Pass& pass : m_passes) {
        // Only persistent targets belong to the pass and are deleted here. The others are shared
        // or pooled and go back through m_heldFramebuffers below.
        if (pass.description.persistent) {
            for (unsigned* framebuffer : {&pass.ownFramebuffer, &pass.framebuffer})
                if (*framebuffer)
                    f->glDeleteFramebuffers(1, framebuffer);
            for (unsigned* texture : {&pass.texture, &pass.backTexture})
                if (*texture)
                    f->glDeleteTextures(1, texture);
        }
        pass.ownFramebuffer = 0;
        pass.backTexture = 0;
        pass.texture = 0;
        pass.framebuffer = 0;
        if (pass.targetClient)
            pass.targetClient->setValue(0u);
    }
    for (std::uint32_t framebuffer : m_heldFramebuffers) {
        if (m_holdsMultipass && framebuffer == GLShaderEffectManager::multipassFBO()) {
            GLShaderEffectManager::releaseMultipassFBO(f);
            m_holdsMultipass = false;
        } else {
            GLNonPersistentFramebuffersPool::release(framebuffer, f);
        }
    }
    m_heldFramebuffers.clear();
    m_holdsMultipass = false;
    m_passesCreated = false;
}

// Collects the current values of the inputs that the WIDTH and HEIGHT expressions name. Floats and
// ints are taken as they are and a bool counts as 1 or 0; names without a client and values of
// other types are left out.
ISFPassSize::InputValues GLShaderEffect::passSizeInputs() const
{
    ISFPassSize::InputValues values;
    if (!m_parser)
        return values;
    for (const ISFPass& pass : m_parser->passes()) {
        for (const ISFPassSize* size : {&pass.width, &pass.height}) {
            for (const std::string& name : size->inputNames()) {
                const RessourceClient* client = m_clients.client(name);
                if (!client || values.count(name))
                    continue;
                // The pointer form of any_cast yields null on another type instead of throwing,
                // which lets the types be tried in turn.
                const AnyValue& v = client->value();
                if (const float* x = std::any_cast<float>(&v))
                    values[name] = *x;
                else if (const int* n = std::any_cast<int>(&v))
                    values[name] = *n;
                else if (const bool* b = std::any_cast<bool>(&v))
                    values[name] = *b ? 1.0 : 0.0;
            }
        }
    }
    return values;
}

// Works out each target's size again and compares it with the size it was built at. If no size
// expression reads an input it returns false without looking, so it does not report a new
// rendering resolution for such effects.
bool GLShaderEffect::passSizesChanged() const
{
    if (!m_sizesReadInputs || !m_parser)
        return false;
    const QSize resolution = GLShaderEffectManager::multipassResolution();
    const ISFPassSize::InputValues inputs = passSizeInputs();
    const int maxSize = m_maxTextureSize;
    for (const Pass& pass : m_passes) {
        if (pass.description.isFinal && !pass.description.persistent)
            continue;
        // Clamped as in createPasses but without the warning, which would otherwise be logged on
        // every frame. An expression giving 0 compares as 1, the size stored, and causes no
        // rebuild.
        const int w = std::clamp(pass.description.width(resolution.width(), resolution.height(), inputs), 1, maxSize);
        const int h = std::clamp(pass.description.height(resolution.width(), resolution.height(), inputs), 1, maxSize);
        if (w != pass.width || h != pass.height)
            return true;
    }
    return false;
}

// glUniform calls act on the current program, so the effect's program has to be bound. A negative
// location means that the program does not use the uniform.
void GLShaderEffect::uploadGlobalUniforms(QOpenGLFunctions_3_3_Core* f)
{
    const FrameClock& clock = frameClock();
    if (m_locTime >= 0)
        f->glUniform1f(m_locTime, clock.time);
    // ISF programs read the step in seconds (TIMEDELTA); the clock keeps
    // milliseconds.
    if (m_locTimeDelta >= 0)
        f->glUniform1f(m_locTimeDelta, m_isIsf ? clock.timeDelta * 0.001f : clock.timeDelta);
    if (m_locDate >= 0)
        f->glUniform4f(m_locDate, clock.date.x, clock.date.y, clock.date.z, clock.date.w);
    if (m_locFrameIndex >= 0)
        f->glUniform1i(m_locFrameIndex, clock.frameIndex);
}

// Draws one pass into its own target, then puts the result on the target's texture unit for the
// passes that follow. The viewport and the draw framebuffer stay changed; renderPasses sets them
// back.
void GLShaderEffect::drawIntoTarget(Pass& pass, size_t index, QOpenGLFunctions_3_3_Core* f)
{
    selectPass(index, pass.width, pass.height, f);
    f->glViewport(0, 0, pass.width, pass.height);
    // A pass other than a persistent one must not see its own target
    // while drawing it (a persistent pass reads last frame's texture).
    if (!pass.description.persistent && pass.targetUnit >= 0) {
        f->glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(pass.targetUnit));
        f->glBindTexture(GL_TEXTURE_2D, 0);
    }
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, pass.framebuffer);
    f->glClear(GL_COLOR_BUFFER_BIT);
    drawQuad(f);
    if (pass.description.persistent) {
        // The new image is what is read from now on; last frame's texture
        // takes the next one.
        std::swap(pass.texture, pass.backTexture);
        // The framebuffers swap along with their textures, so framebuffer keeps pointing at
        // backTexture. If one frame reads A and writes B, the next reads B and writes A; without
        // this swap it would write into the texture it reads.
        std::swap(pass.ownFramebuffer, pass.framebuffer);
        if (pass.targetClient)
            pass.targetClient->setValue(static_cast<unsigned>(pass.texture));
        // The textures were bound before the first pass, so the unit still holds last frame's
        // image and later passes would read that.
        if (pass.targetUnit >= 0) {
            f->glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(pass.targetUnit));
            f->glBindTexture(GL_TEXTURE_2D, pass.texture);
        }
    } else if (pass.targetUnit >= 0) {
        f->glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(pass.targetUnit));
        f->glBindTexture(GL_TEXTURE_2D, pass.texture);
    }
    f->glActiveTexture(GL_TEXTURE0);
}

// Draws all passes, the last one into outputTexture. The effect's program must be current. An
// effect with one plain pass changes neither viewport nor framebuffer binding, so the caller must
// have set both. Returns false if nothing could be drawn or the trial switched the effect off.
bool GLShaderEffect::renderPasses(unsigned framebuffer, unsigned outputTexture, int width, int height,
                                  QOpenGLFunctions_3_3_Core* f, bool stencilOn)
{
    if (!m_successfullyCompiled || !m_passesCreated || m_switchedOff)
        return false;
    // The hook runs before the upload and the size check, so a value it gives to a client counts
    // in this same frame.
    uploadGlobalUniforms(f);
    runBeforeRenderHook();
    m_clients.uploadDirtyUniforms(f);
    // An input a target's size reads has changed: the targets take the new size.
    if (passSizesChanged()) {
        createPasses(f);
        m_program->bind();
    }
    // Comes after the possible rebuild, which gives the target clients new texture names.
    m_clients.bindTextures(f);
    for (const Pass& pass : m_passes)
        if (pass.targetUnit >= 0)
            f->glBindSampler(static_cast<GLuint>(pass.targetUnit), m_targetSampler);
    f->glBindVertexArray(m_quadVao);

    const size_t n = m_passes.size();
    // Taken only now because createPasses refills the vector, which would leave an earlier
    // reference dangling.
    Pass& last = m_passes.back();
    const bool ownTargets = n > 1 || last.description.persistent;
    ov_assert(last.description.persistent || last.texture == 0,
              OV_CHECK_MSG("src/core/glrenderer", QStringLiteral("There should be no texture allocated for this pass !")));
    // The trial and the plain draw both run this one sequence. The caller's stencil test is off
    // while targets are drawn, so it cuts only the output.
    const auto drawAll = [&] {
        if (ownTargets && stencilOn)
            f->glDisable(GL_STENCIL_TEST);
        for (size_t i = 0; i + 1 < n; ++i)
            drawIntoTarget(m_passes[i], i, f);
        if (ownTargets) {
            if (stencilOn)
                f->glEnable(GL_STENCIL_TEST);
            f->glViewport(0, 0, width, height);
            f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        }
        // Attaches to whichever draw framebuffer is bound, so it has to follow the binding above.
        f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outputTexture, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        if (ownTargets)
            selectPass(n - 1, width, height, f);
        drawQuad(f);
        // A persistent final pass is drawn twice, first to the output and then to its target. The
        // reverse order would swap the textures first, and the output would read the new image
        // instead of last frame's.
        if (last.description.persistent) {
            // The output read last frame's target, as the target's own draw
            // does now; then the output framebuffer is the caller's again.
            if (stencilOn)
                f->glDisable(GL_STENCIL_TEST);
            drawIntoTarget(last, n - 1, f);
            if (stencilOn)
                f->glEnable(GL_STENCIL_TEST);
            f->glViewport(0, 0, width, height);
            f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        }
    };
    bool drawn = true;
    if (m_trial.needed()) {
        // The largest target any pass draws: a tile grows until it covers it.
        int trialWidth = width;
        int trialHeight = height;
        for (const Pass& pass : m_passes) {
            trialWidth = std::max(trialWidth, pass.width);
            trialHeight = std::max(trialHeight, pass.height);
        }
        const ShaderDrawTrial::Result trial = ShaderDrawTrial::run(f, trialWidth, trialHeight, drawAll);
        if (trial.fits) {
            m_trial.passed();
        } else {
            drawn = false;
            // Tells a forecast from a measurement. With a budget of 100 ms, a last tile of 40 ms
            // and a forecast of 300 ms report 300 as foreseen, while a last tile of 150 ms reports
            // 150 as measured.
            const bool foreseen = trial.lastTileMs <= ShaderDrawTrial::BudgetMs;
            switchOff(foreseen ? trial.foreseenMs : trial.lastTileMs, foreseen);
        }
    } else {
        drawAll();
    }
    m_trial.markDrawn();
    // A sampler stays on its unit until it is replaced, and would override the settings of
    // textures that others bind there later.
    for (const Pass& pass : m_passes)
        if (pass.targetUnit >= 0)
            f->glBindSampler(static_cast<GLuint>(pass.targetUnit), 0);
    // The caller's program is current again, with the render size.
    if (!m_passPrograms.empty())
        f->glUseProgram(m_program->programId());
    // selectPass was given the sizes of the targets along the way, so the render size is written
    // back for the caller.
    if (ownTargets && m_locResolution >= 0)
        f->glUniform2f(m_locResolution, static_cast<float>(width), static_cast<float>(height));
    return drawn;
}

} // namespace OV2
