// The renderer's full-screen passes: shader effects and their chains, the
// compose of a layer over the ones below, the final pass, the pass-through
// copy, the multisample resolve and the clear of a texture.

#include "src/core/glrenderer.h"

#include "src/core/glrendererpass.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/rendergroup.h"
#include "src/core/shadereffectstack.h"
#include "src/core/base/glcontextguard.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

namespace OV2 {

using namespace glrendererpass;

// Callers choose the blend state, bind the input textures and check `compiled` first, since
// `program` is dereferenced here unchecked. On return the frame buffer is still bound with
// `output` attached, which the copy at the end of composeLayerInRect reads from.
void GLRenderer::runPass(Functions* f, Pass& pass, GLName framebuffer, GLName output, int width, int height)
{
    // A full-frame pass may write anywhere in its output.
    if (!m_rectCompose)
        m_writesInRects = false;
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output, 0);
    f->glViewport(0, 0, width, height);
    pass.program->bind();
    // glUniform calls act on the program in use, so the upload has to follow the bind. Values
    // equal to the cached ones were never marked dirty by Pass::set and cost no call.
    pass.uploadDirty(f);
    drawFullscreenQuad(f);
}

bool GLRenderer::applyEffect(Functions* f, GLShaderEffect* effect, GLName framebuffer, GLName input, GLName output,
                             int width, int height)
{
    // False tells runEffectChain that `output` holds no new picture, so it does not swap its two
    // images.
    if (!effect || !effect->draws() || !effect->program())
        return false;
    m_writesInRects = false;
    // Set on each call because the chain swaps its textures: the input of one effect can be the
    // output of the next.
    effect->clients().setValue("processedImage", AnyValue(static_cast<unsigned>(input)));
    if (effect->readsClock())
        m_movedWithTime = true;
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glViewport(0, 0, width, height);
    effect->program()->bind();
    // The last argument passes on whether the stencil test is on; renderEffectToTexture passes
    // false after switching it off.
    return effect->renderPasses(framebuffer, output, width, height, f, m_stencilTestOn);
}

// False covers two outcomes: the early returns leave `output` untouched, while an effect that
// fails to draw leaves it cleared.
bool GLRenderer::renderEffectToTexture(unsigned effectId, GLName framebuffer, GLName output, int width, int height,
                                       Functions* f)
{
    GLShaderEffectManager* manager = ShaderEffectStack::shaderEffectManager();
    const GLShaderEffectId id(effectId);
    if (!manager || !f || !manager->hasShaderEffect(id))
        return false;
    GLShaderEffect* effect = manager->shaderEffectUnlocked(id);
    // A switched-off effect keeps the picture it drew last.
    if (!effect || !effect->draws() || !effect->program())
        return false;
    // Drawn outside the scene's frame: what the scratch images hold is no
    // longer followed.
    forgetClearOutside();
    m_writesInRects = false;
    f->glViewport(0, 0, width, height);
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output, 0);
    // The stencil test does not apply to glClear, so the clear may come before the test is
    // switched off.
    f->glClear(GL_COLOR_BUFFER_BIT);
    effect->program()->bind();
    f->glDisable(GL_BLEND);
    const bool stencilWasOn = m_stencilTestOn;
    setStencilTest(f, false);
    const bool drawn = effect->renderPasses(framebuffer, output, width, height, f, false);
    // A trial that switched the effect off leaves no tile of it behind.
    if (!drawn) {
        // The target and viewport are set again, so the clear does not depend on the state that
        // renderPasses left behind.
        f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output, 0);
        f->glViewport(0, 0, width, height);
        f->glClear(GL_COLOR_BUFFER_BIT);
    }
    setStencilTest(f, stencilWasOn);
    f->glEnable(GL_BLEND);
    f->glBindTexture(GL_TEXTURE_2D, output);
    // The smaller levels are rebuilt after a failed draw too, so that they match the cleared base
    // level.
    f->glGenerateMipmap(GL_TEXTURE_2D);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return drawn;
}

// `output` must be a different texture from `layer` and `backdrop`: sampling a texture while
// drawing into it is undefined in OpenGL. If the general compose program did not compile, nothing
// is written, even for a normal layer.
void GLRenderer::composeLayer(Functions* f, GLName framebuffer, GLName layer, GLName backdrop, GLName output,
                              int width, int height, int blendMode, float opacity, bool msaaCorrection)
{
    prepareLayerPasses();
    if (!m_composePass->compiled)
        return;
    // The most common layer, normal and uncorrected, is drawn by the program
    // of that case alone.
    const bool normal =
        m_normalCompose && blendMode == NORMAL && !msaaCorrection && m_composeNormalPass->compiled;
    Pass& pass = normal ? *m_composeNormalPass : *m_composePass;
    // The backdrop comes in as a texture, so fixed-function blending would mix the result a second
    // time with whatever `output` already held.
    f->glDisable(GL_BLEND);
    if (normal) {
        pass.set(ComposeNormalOpacity, opacity);
        ++m_normalComposes;
    } else {
        // The cache stores floats; uploadDirty casts back to int for a uniform marked isInt.
        pass.set(ComposeBlendMode, float(blendMode));
        pass.set(ComposeOpacity, opacity);
        pass.set(ComposeMsaa, msaaCorrection ? 1.f : 0.f);
        pass.set(ComposeResolution, float(width), float(height));
    }
    // Unit 1 is bound first so that unit 0 is the active one when the pass ends.
    f->glActiveTexture(GL_TEXTURE1);
    f->glBindTexture(GL_TEXTURE_2D, backdrop ? backdrop : fallbackTexture());
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, layer ? layer : fallbackTexture());
    runPass(f, pass, framebuffer, output, width, height);
    // Widened before multiplying, so a large size cannot overflow int. composeLayerInRect later
    // takes this same amount off again.
    m_composedLayerPixels += std::uint64_t(width) * std::uint64_t(height);
    f->glEnable(GL_BLEND);
}

void GLRenderer::applyFinalPass(Functions* f, GLName framebuffer, GLName input, GLName output, int width, int height)
{
    // The resolution is the one uniform set here; the FXAA switch and master opacity keep the
    // values last stored in the pass.
    Pass& pass = *m_finalPass;
    if (!pass.compiled)
        return;
    f->glDisable(GL_BLEND);
    pass.set(FinalResolution, float(width), float(height));
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, input ? input : fallbackTexture());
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
    // Written on every copy, so a value left by another use of this pass cannot carry over; when
    // it is already 0 nothing is uploaded.
    pass.set(PassRectangle, 0.f);
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, input ? input : fallbackTexture());
    runPass(f, pass, framebuffer, output, width, height);
    f->glEnable(GL_BLEND);
}

void GLRenderer::resolveMultisample(Functions* f, GLName framebuffer, GLName texture, GLName multisampledFramebuffer,
                                    int width, int height, bool withStencil)
{
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampledFramebuffer);
    // Source and destination rectangles are identical because a multisample resolve cannot scale,
    // and GL_NEAREST is the one filter allowed when stencil is copied.
    f->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height,
                         withStencil ? GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL_FRAMEBUFFER sets both the read and draw bindings, so later calls work on the resolved
    // image.
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

GLRenderer::LayerSource GLRenderer::layerSource(GroupsFrame& frame, int blendMode, bool msaaCorrection)
{
    // The edge correction reads the resolved neighbours of each texel, and
    // the other blend modes have the program of every mode: both read the
    // resolved layer.
    const bool fromSamples = frame.msaa && m_sampleCompose && m_normalCompose && blendMode == NORMAL
                             && !msaaCorrection && m_composeSamplesPass->compiled && frame.target->samples() > 0
                             && frame.target->multisampleTexture() != 0;
    // A sample count of 0 marks an ordinary 2D texture; composeLayerSource picks its path by that
    // number.
    if (!fromSamples)
        return LayerSource{layerImage(frame), 0};
    return LayerSource{frame.target->multisampleTexture(), frame.target->samples()};
}

// With a positive sample count, `blendMode` and `msaaCorrection` are not read: layerSource hands
// out samples just for uncorrected NORMAL layers, and a source built otherwise would be composed
// as normal.
void GLRenderer::composeLayerSource(Functions* f, GLName framebuffer, const LayerSource& layer, GLName backdrop,
                                    GLName output, int width, int height, int blendMode, float opacity,
                                    bool msaaCorrection)
{
    if (layer.samples <= 0) {
        composeLayer(f, framebuffer, layer.texture, backdrop, output, width, height, blendMode, opacity,
                     msaaCorrection);
        return;
    }
    prepareLayerPasses();
    if (!m_composePass->compiled)
        return;
    // Over a clear backdrop (none given) the program that leaves its zeros
    // unread.
    const bool overClear = backdrop == 0 && m_composeSamplesClearPass->compiled;
    Pass& pass = overClear ? *m_composeSamplesClearPass : *m_composeSamplesPass;
    f->glDisable(GL_BLEND);
    // Both sample programs are set through the same indices, so their uniform lists must keep
    // opacity and count in the same order.
    pass.set(ComposeSamplesOpacity, opacity);
    pass.set(ComposeSamplesCount, float(layer.samples));
    if (!overClear) {
        f->glActiveTexture(GL_TEXTURE1);
        // Reached with backdrop 0 when the clear variant did not compile; the general program then
        // reads the fallback texture instead.
        f->glBindTexture(GL_TEXTURE_2D, backdrop ? backdrop : fallbackTexture());
    }
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, layer.texture);
    runPass(f, pass, framebuffer, output, width, height);
    // The image is drawn into again by the next layer: no sampler may hold it.
    f->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    ++m_normalComposes;
    ++m_sampleComposes;
    m_composedLayerPixels += std::uint64_t(width) * std::uint64_t(height);
    f->glEnable(GL_BLEND);
}

// Either way the result ends up in `accumulation`, so the caller has nothing to swap. Over a clear
// accumulation it is drawn there directly; otherwise it goes to `spare` and the rectangle is
// copied back.
void GLRenderer::composeLayerInRect(Functions* f, GLName framebuffer, const LayerSource& layer, GLName accumulation,
                                    GLName spare, int width, int height, int blendMode, float opacity,
                                    bool msaaCorrection, const PixelRect& rect, bool accumulationClear)
{
    prepareLayerPasses();
    if (rect.empty() || !m_composePass->compiled)
        return;
    // The full-frame quad under a scissor samples the same texel centres as
    // an unlimited pass.
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(rect.x0, rect.y0, rect.width(), rect.height());
    // A clear backdrop reads as the fallback texture's transparent black.
    m_rectCompose = true;
    // Passing 0 as backdrop also keeps `accumulation` from being sampled while it is the render
    // target.
    composeLayerSource(f, framebuffer, layer, accumulationClear ? 0 : accumulation,
                       accumulationClear ? accumulation : spare, width, height, blendMode, opacity, msaaCorrection);
    // The flag is up just for this call; it stops runPass from clearing m_writesInRects.
    m_rectCompose = false;
    noteRectWrite(accumulationClear ? accumulation : spare, rect);
    if (!accumulationClear)
        noteRectWrite(accumulation, rect);
    // Swaps the full-frame count for the real area: at 1920 by 1080 with a 100 by 50 rectangle,
    // 2073600 was added, is taken off here, and 5000 is added next.
    m_composedLayerPixels -= std::uint64_t(width) * std::uint64_t(height);
    m_composedLayerPixels += std::uint64_t(rect.width()) * std::uint64_t(rect.height());
    f->glDisable(GL_SCISSOR_TEST);
    if (accumulationClear)
        return;
    // `spare` is the colour attachment of the bound frame buffer.
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, accumulation);
    f->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, rect.x0, rect.y0, rect.x0, rect.y0, rect.width(), rect.height());
    f->glBindTexture(GL_TEXTURE_2D, 0);
}

void GLRenderer::keepImageOutsideStencil(Functions* f, GLName framebuffer, GLName input, GLName output, int width,
                                         int height, int reference, int mask)
{
    // An effect limited by the stencil clears its whole output first; where
    // the stencil kept it out, the image it was given shows unchanged.
    setStencilTest(f, true);
    // With reference and mask 8, a stencil value of 12 has the bit and keeps the effect's pixel; a
    // value of 4 lacks it and gets the input image.
    f->glStencilFunc(GL_NOTEQUAL, reference, mask);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    passThrough(f, framebuffer, input, output, width, height);
    // passThrough switched blending back on. Together with the GL_EQUAL test below, this returns
    // to the state of a limited effect; the stencil test stays enabled.
    f->glDisable(GL_BLEND);
    f->glStencilFunc(GL_EQUAL, reference, mask);
}

// `image` and `spare` are the caller's own names, and `image` ends as the latest result. From
// image 1 and spare 2, a drawn effect gives 2 and 1, an undrawn one changes nothing, and the next
// drawn one gives 1 and 2.
void GLRenderer::runEffectChain(Functions* f, const std::vector<GLShaderEffect*>& effects, GLName framebuffer,
                                GLName& image, GLName& spare, int width, int height, const StencilTest* limit,
                                bool keepOutside)
{
    // Finds the last active effect, the one that `limit` applies to; earlier ones are not limited
    // here. For active, inactive, active, inactive, `last` is 2. With none active it stays at
    // size(), which no index reaches.
    std::size_t last = effects.size();
    for (std::size_t k = 0; k < effects.size(); ++k)
        if (effectActive(effects[k]))
            last = k;
    for (std::size_t k = 0; k < effects.size(); ++k) {
        if (!effectActive(effects[k]))
            continue;
        // An effect that did not draw (switched off by its trial) leaves
        // the image as it was given.
        bool drawn = false;
        if (k == last && limit) {
            // Nothing below switches the test off again, so it is still on when the chain returns.
            setStencilTest(f, true);
            f->glStencilFunc(GL_EQUAL, limit->reference, limit->mask);
            f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            drawn = applyEffect(f, effects[k], framebuffer, image, spare, width, height);
            if (drawn && keepOutside)
                keepImageOutsideStencil(f, framebuffer, image, spare, width, height, limit->reference, limit->mask);
        } else {
            drawn = applyEffect(f, effects[k], framebuffer, image, spare, width, height);
        }
        if (drawn)
            std::swap(image, spare);
    }
}

bool GLRenderer::finalPassNeeded() const
{
    return m_fxaa || m_masterOpacity != 1.0f;
}

GLRenderer::GLName GLRenderer::presentDirectTexture(Functions* f, GLName framebuffer, GLName texture, GLName spare,
                                                    int width, int height)
{
    // `compiled` is checked here because applyFinalPass would return without drawing, and `spare`
    // would then be presented unwritten.
    if (!finalPassNeeded() || !m_finalPass->compiled)
        return texture;
    applyFinalPass(f, framebuffer, texture, spare, width, height);
    return spare;
}

GLRenderer::ClearOutside* GLRenderer::clearOutsideOf(GLName texture)
{
    for (ClearOutside& c : m_clearOutside) {
        // Name 0 means no texture, so it must not match an entry whose name is 0.
        if (texture != 0 && c.texture == texture)
            return &c;
    }
    return nullptr;
}

void GLRenderer::noteRectWrite(GLName texture, const PixelRect& rect)
{
    // Textures without an entry are ignored. For the others the bounds are extended, never
    // replaced, so earlier writes stay covered.
    if (ClearOutside* c = clearOutsideOf(texture))
        c->bounds.unite(rect);
}

void GLRenderer::clearToTexture(GLName framebuffer, GLName texture, const std::function<void(GLName, GLName)>& then)
{
    // This clear bypasses noteRectWrite, so the records are dropped before the texture changes.
    forgetClearOutside();
    GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/core/glrenderer", __LINE__);
    auto* f = m_context->versionFunctions<Functions>();
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    f->glClearColor(0.f, 0.f, 0.f, 0.f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The callback runs while the context guard is still in scope, after the frame buffer is
    // unbound. An empty function is skipped, as calling it would throw.
    if (then)
        then(framebuffer, texture);
}

void GLRenderer::clearToTextureAndSend(GLName framebuffer, GLName texture)
{
    clearToTexture(framebuffer, texture, [this](GLName, GLName cleared) { sendToOutputs(cleared); });
}

bool GLRenderer::effectActive(const GLShaderEffect* effect)
{
    // Stricter than applyEffect, which does not ask isActivated(); the chain therefore has to test
    // this itself before applying an effect.
    return effect && effect->isActivated() && effect->draws();
}

} // namespace OV2
