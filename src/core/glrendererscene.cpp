// How the renderer turns one scene into its image: the direct-texture
// shortcut, the groups, a running transition, the master effects, the final
// pass, and the image handed to the outputs.

#include "src/core/glrenderer.h"

#include "src/core/glrendererpass.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glrendertexture.h"
#include "src/core/texturecreation.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/shadereffectstack.h"
#include "src/core/gltransition.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <algorithm>

namespace OV2 {

using namespace glrendererpass;

void GLRenderer::renderScene(Scene* scene, const std::vector<GLShaderEffect*>& masterEffects, bool toOutputs)
{
    m_lastPicture = 0;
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
    resetFrameCounts();
    m_writesInRects = true;
    scene->lockRenderTexture(f, true);
    // Known again only when the frame bounds what it draws.
    target->setContentBounds(nullptr);
    if (scene->renderGroupCount() == 0) {
        scene->unlockRenderTexture(f, false);
        return;
    }
    bool anyMaster = false;
    for (GLShaderEffect* e : masterEffects)
        anyMaster = anyMaster || effectActive(e);
    GLTransition* transition = scene->transition();
    const bool transitionRunning = transition && transition->isRunning();
    if (transitionRunning)
        m_movedWithTime = true;
    // A frame that draws nothing leaves its picture transparent black: the
    // picture is cleared and handed out, and the target's other images go
    // (a start shows its empty scene through a transition, then rests). The
    // next frame that draws makes them again.
    if (!anyMaster && !transitionRunning && !sceneDraws(scene)) {
        presentNothing(scene, framebuffer, f, toOutputs);
        return;
    }
    m_pictureIsAccumulation = !anyMaster && !transitionRunning && !finalPassNeeded();
    // Only clipped passes after the groups read the resolved stencil.
    m_stencilNeededAfterGroups = (anyMaster && m_masterShadersClipped) || (transitionRunning && scene->transitionClipped())
                                 || scene->shadersClipped() || (transitionRunning && transition->beginSceneField()
                                                                && transition->beginSceneField()->shadersClipped());
    // A transition reads and writes the images whole; the direct texture
    // is shown through them.
    if (transitionRunning)
        forgetClearOutside();
    if (!anyMaster && !transitionRunning && presentDirectScene(scene, f, toOutputs)) {
        forgetClearOutside();
        return;
    }
    // Every pass below draws into, or swaps with, the full-size picture.
    target->prepareTexture(f);
    resetDrawState(f, framebuffer->framebuffer(), framebuffer->width(), framebuffer->height());
    const bool transitionDrawn = transitionRunning && drawTransition(scene, framebuffer, f);
    if (!transitionDrawn) {
        renderSceneGroups(scene, framebuffer, f, false);
        // A transition whose shader cannot be drawn still runs its time, so
        // that its end is signalled and the show goes on.
        if (transition && transition->isRunning())
            transition->advance(std::int64_t(m_timeDelta));
    }
    finishScene(scene, masterEffects, f, toOutputs);
    // Only a frame whose every write stayed in its rectangles leaves its
    // images known; any other pass may have drawn anywhere.
    if (!m_writesInRects || transitionRunning)
        forgetClearOutside();
    releaseUnreadTargetBuffers(framebuffer, f);
}

void GLRenderer::presentNothing(Scene* scene, GLRenderFramebuffer* framebuffer, Functions* f, bool toOutputs)
{
    GLRenderTexture* target = scene->mainRenderTexture();
    // A picture made on first use becomes the one-pixel stand-in, already
    // transparent: no full-size image is kept to be cleared.
    const bool shrunk = target->holdEmptyPicture(f);
    const bool standIn = target->holdsEmptyPicture();
    const GLName picture = target->mainTexture();
    setColorWrites(f, true);
    f->glDisable(GL_SCISSOR_TEST);
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->framebuffer());
    if (!standIn) {
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture, 0);
        f->glViewport(0, 0, framebuffer->width(), framebuffer->height());
        f->glClearColor(0, 0, 0, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
    }
    // Once the driver's records of the last draws are gone, so is the
    // picture's full-size storage, when the stand-in took its place.
    if (shrunk || framebuffer->textureA() != 0 || framebuffer->textureB() != 0 ||
        framebuffer->depthStencilBuffer() != 0 || framebuffer->multisampleFramebuffer() != 0)
        releaseTargetImages(framebuffer, f);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    f->glFlush();
    // Known clear: the picture alone, transparent everywhere. The stand-in
    // is not recorded: once given its full size, its pixels are unknown.
    forgetClearOutside();
    if (!standIn)
        m_clearOutside[0] = ClearOutside{picture, PixelRect{}};
    m_clearOutsideWidth = framebuffer->width();
    m_clearOutsideHeight = framebuffer->height();
    const PixelRect none;
    const int rect[4] = {none.x0, none.y0, none.x1, none.y1};
    target->setContentBounds(rect);
    // Published again, as every frame does: a reader that came after the
    // picture was made learns its name.
    target->setMainTexture(picture);
    publishPicture(picture, toOutputs);
    target->markWritten(f);
    scene->unlockRenderTexture(f, false);
}

void GLRenderer::releaseTargetImages(GLRenderFramebuffer* framebuffer, Functions* f)
{
    framebuffer->releaseScratch(f);
    framebuffer->releaseDepthStencil(f);
    framebuffer->releaseMultisampled(f);
    // The driver holds the images of the last draw (its target and what it
    // sampled) until a draw sets others, and a scene at rest draws no more:
    // one pixel drawn into an image of one pixel, sampling nothing, lets
    // them go.
    QOpenGLShaderProgram* program = passThroughProgram();
    if (!program)
        return;
    TextureDescription pixel;
    pixel.width = 1;
    pixel.height = 1;
    GLName image = 0;
    createTexture(image, pixel, f);
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->framebuffer());
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image, 0);
    f->glViewport(0, 0, 1, 1);
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    program->bind();
    drawFullscreenQuad(f);
    program->release();
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    f->glDeleteTextures(1, &image);
}

bool GLRenderer::sceneDraws(Scene* scene)
{
    // What collectGroupTraits counts as a group with something to draw,
    // asked every frame: the first shown object with a look ends it.
    for (RenderGroup* g : scene->renderGroups())
        for (SceneGLObject* o : g->sceneObjects())
            if (o && !o->hidden() && o->appearances().size() > 0)
                return true;
    scene->collectExistingShaderEffects(m_effectList);
    return std::any_of(m_effectList.begin(), m_effectList.end(), effectActive);
}

void GLRenderer::releaseUnreadTargetBuffers(GLRenderFramebuffer* framebuffer, Functions* f)
{
    if (!m_multisampling)
        framebuffer->releaseMultisampled(f);
    else if (!m_plainDepthStencilRead)
        framebuffer->releaseDepthStencil(f);
    if (!m_firstScratchWritten)
        framebuffer->releaseFirstScratch(f);
}

void GLRenderer::resetFrameCounts()
{
    m_composedLayerPixels = 0;
    m_clearedDepthStencilPixels = 0;
    m_clearedAccumulationPixels = 0;
    m_plainDepthStencilRead = false;
    m_firstScratchWritten = false;
    // The looks' area installs the batch when its first look is made, which
    // can come after the first frames: while there is none, each frame asks
    // again.
    if (!m_lookBatch)
        m_lookBatchMade = false;
    if (!m_fillBatch)
        m_fillBatchMade = false;
    m_batchedFills = 0;
    m_fillBatches = 0;
    m_batchedLooks = 0;
    m_lookBatches = 0;
    m_untestedLookBatches = 0;
    m_untestedLooks = 0;
    m_gatheredLayers = 0;
    m_normalComposes = 0;
    m_sampleComposes = 0;
    m_stencilMarks = 0;
}

bool GLRenderer::presentDirectScene(Scene* scene, Functions* f, bool toOutputs)
{
    const GLName direct = directTexture(scene);
    if (!direct)
        return false;
    GLRenderTexture* target = scene->mainRenderTexture();
    GLRenderFramebuffer* framebuffer = target->framebuffer();
    // The single full-frame texture is shown without drawing the scene; the
    // final pass still runs when it changes the image, so a master fade or
    // FXAA is never lost.
    setStencilTest(f, false);
    setColorWrites(f, true);
    f->glDisable(GL_SCISSOR_TEST);
    // The final pass's output is the only scratch image this frame writes.
    const GLName spare = finalPassNeeded() ? framebuffer->prepareFirstScratch(f) : framebuffer->textureA();
    m_firstScratchWritten = m_firstScratchWritten || finalPassNeeded();
    const GLName output = presentDirectTexture(f, framebuffer->framebuffer(), direct, spare,
                                               framebuffer->width(), framebuffer->height());
    if (output == direct) {
        target->pushTexture(direct);
        f->glFlush();
        publishPicture(direct, toOutputs);
        scene->unlockRenderTexture(f, false);
        return true;
    }
    // The image swapped out for the final pass's becomes a scratch image:
    // it is the full-size picture.
    target->prepareTexture(f);
    target->setMainTexture(output);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    f->glFlush();
    publishPicture(output, toOutputs);
    target->markWritten(f);
    scene->unlockRenderTexture(f, false);
    return true;
}

void GLRenderer::resetDrawState(Functions* f, GLName framebuffer, int width, int height)
{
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
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glViewport(0, 0, width, height);
}

bool GLRenderer::drawTransition(Scene* scene, GLRenderFramebuffer* framebuffer, Functions* f)
{
    GLTransition* transition = scene->transition();
    GLRenderTexture* target = scene->mainRenderTexture();
    Scene* begin = transition->beginSceneField();
    Scene* end = transition->endSceneField();
    ThreadAwareLocker effectGuard;
    GLShaderEffect* effect = transition->effect(effectGuard);
    // A transition left leading into another scene (a loaded file, an edit
    // during the show) is finished: this scene shows without it.
    if (end && !ov_verify(end == scene, OV_CHECK_MSG("src/core/glrenderer", QStringLiteral(
                                                             "Scene should be equal to the transition end scene")))) {
        transition->finish();
        return false;
    }
    if (!end || end == begin || !effect || !effect->draws() || !effect->program())
        return false;
    if (begin)
        renderSceneGroups(begin, framebuffer, f, true);
    renderSceneGroups(scene, framebuffer, f, false);
    const int w = framebuffer->width();
    const int h = framebuffer->height();
    const GLName fb = framebuffer->framebuffer();
    const GLName output = framebuffer->prepareFirstScratch(f);
    m_firstScratchWritten = true;
    f->glBindFramebuffer(GL_FRAMEBUFFER, fb);
    f->glViewport(0, 0, w, h);
    effect->program()->bind();
    transition->setProgressUniform(f);
    setMasterClipStencil(f, scene->transitionClipped());
    f->glDisable(GL_BLEND);
    if (!effect->renderPasses(fb, output, w, h, f, m_stencilTestOn)) {
        // Switched off by its trial: the scene is drawn again without it.
        f->glEnable(GL_BLEND);
        setStencilTest(f, false);
        return false;
    }
    // Outside the clip shapes the scene shows without transition.
    if (scene->transitionClipped())
        keepImageOutsideStencil(f, fb, target->mainTexture(), output, w, h, 8, 8);
    f->glEnable(GL_BLEND);
    setStencilTest(f, false);
    target->setMainTexture(output);
    // The step in whole milliseconds; the run may end here.
    transition->advance(std::int64_t(m_timeDelta));
    return true;
}

void GLRenderer::finishScene(Scene* scene, const std::vector<GLShaderEffect*>& masterEffects, Functions* f,
                             bool toOutputs)
{
    GLRenderTexture* target = scene->mainRenderTexture();
    GLRenderFramebuffer* framebuffer = target->framebuffer();
    const int w = framebuffer->width();
    const int h = framebuffer->height();
    const GLName fb = framebuffer->framebuffer();
    // The render texture's image is the input; a scratch texture (never the
    // picture) is the spare: the second, which the groups are done with,
    // else the first, made only for a pass that writes it.
    GLName input = target->mainTexture();
    GLName spare = framebuffer->textureB() != 0 ? framebuffer->textureB() : framebuffer->textureA();
    const bool spareWritten =
        finalPassNeeded() || std::any_of(masterEffects.begin(), masterEffects.end(), effectActive);
    if (spare == 0 && spareWritten)
        spare = framebuffer->prepareFirstScratch(f);
    if (spareWritten && spare != 0 && spare == framebuffer->textureA())
        m_firstScratchWritten = true;
    f->glDisable(GL_BLEND);
    runEffectChain(f, masterEffects, fb, input, spare, w, h, m_masterShadersClipped ? &kMasterClip : nullptr, true);
    setStencilTest(f, false);
    // A final pass that would leave the image unchanged (no FXAA, full
    // master opacity) is not drawn: the image is handed out from the
    // texture it was composed in.
    if (!finalPassNeeded()) {
        target->setMainTexture(input);
    } else {
        applyFinalPass(f, fb, input, spare, w, h);
        // The spare may be an image the groups composed through: the pass
        // wrote all of it.
        forgetClearOutsideOf(spare);
        target->setMainTexture(spare);
    }
    f->glEnable(GL_BLEND);

    f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    f->glBindVertexArray(0);
    f->glStencilFunc(GL_ALWAYS, 1, 0xFF);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    f->glStencilMask(0);
    f->glActiveTexture(GL_TEXTURE0);
    f->glFlush();
    publishPicture(target->mainTexture(), toOutputs);
    // A frame whose every write stayed in its rectangles knows where its
    // image can hold colour.
    const ClearOutside* drawn = m_writesInRects ? clearOutsideOf(target->mainTexture()) : nullptr;
    if (drawn) {
        const int rect[4] = {drawn->bounds.x0, drawn->bounds.y0, drawn->bounds.x1, drawn->bounds.y1};
        target->setContentBounds(rect);
    }
    target->markWritten(f);
    scene->unlockRenderTexture(f, false);
}

} // namespace OV2
