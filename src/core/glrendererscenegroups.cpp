// How the renderer draws a scene's groups: each group into its layer (or
// several into one), composed over the ones below with its blend mode and
// opacity, then the scene's own effects.

#include "src/core/glrenderer.h"

#include "src/core/glrendererpass.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glrendertexture.h"
#include "src/core/glshadereffect.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/scenegeometry.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenelook.h"

#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>

namespace OV2 {

using namespace glrendererpass;

void GLRenderer::renderSceneGroups(Scene* scene, GLRenderFramebuffer* framebuffer, Functions* f, bool toSecond)
{
    GLRenderTexture* target = toSecond ? scene->secondRenderTexture() : scene->mainRenderTexture();
    target->prepareTexture(f);
    GroupsFrame frame;
    frame.f = f;
    frame.target = framebuffer;
    frame.w = framebuffer->width();
    frame.h = framebuffer->height();
    frame.fb = framebuffer->framebuffer();
    const bool anyDrawable = collectGroupTraits(scene);
    if (anyDrawable)
        prepareLayerPasses();
    // The multisampled target is drawn into only by groups with something
    // to draw: a scene without any never makes it.
    const GLName multisampled = m_multisampling && anyDrawable ? framebuffer->prepareMultisampled(f) : 0;
    frame.msaa = multisampled != 0;
    frame.drawFb = frame.msaa ? multisampled : frame.fb;
    prepareGroupsDepthStencil(frame, anyDrawable);
    // 0 while the first scratch image is not made: layerImage makes it.
    frame.layer = framebuffer->textureA();
    // Images at another size hold nothing known; an image made in the
    // frame is forgotten when it is made.
    if (frame.w != m_clearOutsideWidth || frame.h != m_clearOutsideHeight) {
        forgetClearOutside();
        m_clearOutsideWidth = frame.w;
        m_clearOutsideHeight = frame.h;
    }
    // The second render texture's image is read by the transition beside
    // the scene's own: its writes are not followed.
    if (toSecond)
        m_writesInRects = false;
    if (anyDrawable && m_pictureIsAccumulation) {
        // No pass after the groups rewrites the picture: the groups compose
        // into it, and the second scratch image is made only for a compose
        // or an effect that writes through a spare.
        frame.accumulation = target->mainTexture();
        frame.spare = 0;
    } else if (anyDrawable) {
        frame.accumulation = secondScratch(frame);
        frame.spare = target->mainTexture();
    } else {
        // With no group to draw, the picture is only cleared and run through
        // the scene's effects: it is its own accumulation and the first
        // scratch texture its spare, so that a show with nothing to draw
        // never holds the second.
        frame.accumulation = target->mainTexture();
        frame.spare = layerImage(frame);
    }
    clearGroupTargets(frame);
    collectClipBitsRead();
    if (anyDrawable) {
        planGroups(m_traits, m_steps);
        planLayerRects(frame.w, frame.h);
        m_layerPlanActive = m_layerBounds;
        frame.severalGroups = m_groups.size() > 1;
        drawGroupLayers(frame);
    }
    flushLookBatch(f);
    // No pass of these groups used the multisampled depth and stencil: they
    // hold what they held, and the buffer keeps its written area.
    m_depthStencilClear.pending = false;
    m_layerPlanActive = false;
    m_depthMarks = false;
    m_layerObjectRects.clear();
    applySceneEffects(frame, scene);
    target->setMainTexture(frame.accumulation);
}

void GLRenderer::clearGroupTargets(GroupsFrame& frame)
{
    Functions* f = frame.f;
    // The depth goes with the stencil: every pass that tests depth clears
    // it first, and a clear of the whole depth-stencil word is a plain fill
    // where a stencil alone is read, masked and written back, sample by
    // sample, by the software rasteriser.
    constexpr GLbitfield depthStencil = GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    // With multisampling the looks draw into the multisampled twin; the
    // plain target's stencil is read only after a resolve has copied all of
    // it from there, and its depth not at all.
    const GLbitfield plain = frame.msaa ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | depthStencil;
    auto clearTexture = [&](GLName texture) {
        f->glBindFramebuffer(GL_FRAMEBUFFER, frame.fb);
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        f->glClear(plain);
    };
    setColorWrites(f, true);
    setStencilTest(f, false);
    f->glDisable(GL_SCISSOR_TEST);
    f->glViewport(0, 0, frame.w, frame.h);
    f->glStencilMask(0xFF);
    f->glDepthMask(GL_TRUE);
    f->glClearDepth(1.0);
    // With multisampling only the colour is cleared here: where the image
    // the accumulation held last is known to be transparent, the clear
    // leaves it as it is.
    const ClearOutside* known = frame.msaa && m_layerBounds ? clearOutsideOf(frame.accumulation) : nullptr;
    if (!known) {
        clearTexture(frame.accumulation);
        m_clearedAccumulationPixels += std::uint64_t(frame.w) * std::uint64_t(frame.h);
    } else if (!known->bounds.empty()) {
        const PixelRect& r = known->bounds;
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(r.x0, r.y0, r.width(), r.height());
        clearTexture(frame.accumulation);
        f->glDisable(GL_SCISSOR_TEST);
        m_clearedAccumulationPixels += std::uint64_t(r.width()) * std::uint64_t(r.height());
    }
    // From here only the accumulation and the spare are followed: cleared,
    // the accumulation holds nothing.
    const ClearOutside* spareKnown = clearOutsideOf(frame.spare);
    const ClearOutside spare = spareKnown && frame.spare != frame.accumulation ? *spareKnown : ClearOutside{};
    forgetClearOutside();
    m_clearOutside[0] = ClearOutside{frame.accumulation, PixelRect{}};
    m_clearOutside[1] = spare;
    frame.accumulationClear = true;
    // A layer image made later in the frame is cleared when it is made.
    if (!m_layerBounds) {
        clearTexture(spareImage(frame));
        if (frame.layer != 0)
            clearTexture(frame.layer);
    }
    // With bounded layers every layer clears what it uses before drawing,
    // and the spare is only read where a pass has just written it.
    m_clipBitDirty = false;
    if (frame.msaa) {
        // The multisampled depth and stencil start clean every frame: bits 3
        // and 7 of the stencil live across groups.
        f->glBindFramebuffer(GL_FRAMEBUFFER, frame.drawFb);
        if (m_layerBounds) {
            clearWrittenDepthStencil(frame);
        } else {
            // Cleared whole here rather than before the first pass that
            // uses them: they exist from now on.
            frame.target->prepareMultisampledDepthStencil(f);
            f->glClear(GL_COLOR_BUFFER_BIT | depthStencil);
            m_clearedDepthStencilPixels += std::uint64_t(frame.w) * std::uint64_t(frame.h);
            frame.target->forgetMultisampleWrittenArea();
        }
    }
    f->glDepthMask(GL_FALSE);
    frame.depthStencilClear = true;
}

void GLRenderer::clearWrittenDepthStencil(GroupsFrame& frame)
{
    // Outside what the last frame drawn into them wrote, the depth and
    // stencil still hold the values a clear leaves. Clearing all of them,
    // four samples a pixel, is a fill of the whole multisampled target.
    // A frame whose passes neither test nor copy them, as 64 players apart
    // from one another, needs no clear at all: the clear waits for the
    // first pass that does.
    const PixelRect whole{0, 0, frame.w, frame.h};
    PixelRect written = whole;
    int area[4];
    if (frame.target->multisampleWrittenArea(area))
        written = PixelRect{area[0], area[1], area[2], area[3]}.intersected(whole);
    // The clip bit of a turned even-odd shape reaches past its object's
    // rectangle (it writes nothing else there): short of a whole clear, its
    // readers clear it first where they read it.
    m_clipBitDirty = !(written == whole);
    DepthStencilClear& c = m_depthStencilClear;
    c.pending = true;
    c.target = frame.target;
    c.framebuffer = frame.drawFb;
    c.area = written;
    c.bounded = depthStencilWriteBounds(frame, c.writes);
}

void GLRenderer::clearPendingDepthStencil(Functions* f)
{
    DepthStencilClear& c = m_depthStencilClear;
    if (!c.pending)
        return;
    c.pending = false;
    // The first pass that tests or copies the multisampled depth and
    // stencil makes them: until then the target holds its colour only. A
    // buffer just made holds nothing known, so all of it is cleared.
    if (c.framebuffer == c.target->multisampleFramebuffer() && c.target->multisampleDepthStencilBuffer() == 0) {
        c.target->prepareMultisampledDepthStencil(f);
        c.area = PixelRect{0, 0, c.target->width(), c.target->height()};
    }
    if (!c.area.empty()) {
        GLint drawBinding = 0;
        GLint box[4] = {0, 0, 0, 0};
        GLint stencilMask = 0;
        GLboolean depthMask = GL_FALSE;
        f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
        f->glGetIntegerv(GL_SCISSOR_BOX, box);
        f->glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
        f->glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        const GLboolean scissored = f->glIsEnabled(GL_SCISSOR_TEST);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, c.framebuffer);
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(c.area.x0, c.area.y0, c.area.width(), c.area.height());
        f->glStencilMask(0xFF);
        f->glDepthMask(GL_TRUE);
        f->glClearDepth(1.0);
        f->glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f->glStencilMask(GLuint(stencilMask));
        f->glDepthMask(depthMask);
        f->glScissor(box[0], box[1], box[2], box[3]);
        if (!scissored)
            f->glDisable(GL_SCISSOR_TEST);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBinding));
        m_clearedDepthStencilPixels += std::uint64_t(c.area.width()) * std::uint64_t(c.area.height());
    }
    if (!c.bounded) {
        c.target->forgetMultisampleWrittenArea();
        return;
    }
    const int next[4] = {c.writes.x0, c.writes.y0, c.writes.x1, c.writes.y1};
    c.target->setMultisampleWrittenArea(next);
}

bool GLRenderer::depthStencilWriteBounds(const GroupsFrame& frame, PixelRect& bounds) const
{
    // Every look's passes, their depth and coverage marks and the batches
    // draw under their objects' scissors; masks and clip shapes draw their
    // own meshes, unturned, inside the same rectangles. Hidden objects draw
    // nothing. The rectangles are taken in the renderer's resolution.
    if (m_width != frame.w || m_height != frame.h)
        return false;
    bounds = {};
    for (const RenderGroup* g : m_groups)
        for (const SceneGLObject* o : g->sceneObjects())
            if (o && !o->hidden())
                bounds.unite(objectBounds(o));
    return true;
}

bool GLRenderer::collectGroupTraits(Scene* scene)
{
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
    return anyDrawable;
}

void GLRenderer::prepareGroupsDepthStencil(const GroupsFrame& frame, bool anyDrawable)
{
    // Drawn without multisampling, the looks, masks and clip shapes draw
    // into the plain target's depth and stencil. With it they draw into the
    // multisampled twin, and the plain stencil is read only where a resolve
    // copied it: for a group's effects and for a clipped pass after the
    // groups. A frame with nothing to draw and no such reader needs none.
    const bool groupEffects = std::any_of(m_traits.begin(), m_traits.end(),
                                          [](const GroupTraits& t) { return t.activeEffect; });
    if (!m_stencilNeededAfterGroups && !groupEffects && (frame.msaa || !anyDrawable))
        return;
    frame.target->prepareDepthStencil(frame.f);
    m_plainDepthStencilRead = true;
}

void GLRenderer::collectClipBitsRead()
{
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
}

void GLRenderer::drawGroupLayers(GroupsFrame& frame)
{
    // Layers that can be gathered go together, level after level; the
    // others, and every layer without gathering, one at a time in drawing
    // order.
    if (!planGathering(frame.w, frame.h)) {
        for (std::size_t stepIndex = 0; stepIndex < m_steps.size(); ++stepIndex)
            runGroupStep(frame, stepIndex);
        return;
    }
    std::size_t i = 0;
    while (i < m_runOrder.size()) {
        std::size_t j = i + 1;
        const int level = m_runs[m_runOrder[i]].level;
        while (j < m_runOrder.size() && m_runs[m_runOrder[j]].level == level)
            ++j;
        if (j - i > 1) {
            runGatheredLayers(frame, i, j);
        } else {
            const LayerRun& run = m_runs[m_runOrder[i]];
            for (std::size_t k = run.first; k <= run.last; ++k)
                runGroupStep(frame, k);
        }
        i = j;
    }
}

void GLRenderer::runGroupStep(GroupsFrame& frame, std::size_t stepIndex)
{
    Functions* f = frame.f;
    const GroupStep& step = m_steps[stepIndex];
    RenderGroup* group = m_groups[std::size_t(step.group)];
    // The stencil is read after a resolve only by the group's own effects
    // and, after the last group, by the clipped scene, transition and master
    // effects; resolving it costs as much as the colour.
    const bool lastStep = stepIndex + 1 == m_steps.size();
    const bool resolveStencil =
        m_traits[std::size_t(step.group)].activeEffect || (lastStep && m_stencilNeededAfterGroups);
    const bool correction = frame.msaa && group->msaaCorrection();
    // A layer short of the whole frame: what lies outside its rectangle
    // stays transparent, and composing transparent pixels leaves the
    // accumulation as it is.
    const PixelRect& rect = m_runRects[stepIndex];
    const bool bounded = !(rect == PixelRect{0, 0, frame.w, frame.h});
    // The edge correction of the compose reads one pixel around each pixel:
    // that ring is cleared and resolved too.
    const PixelRect ring = rect.grownWithin(1, frame.w, frame.h);
    if (step.draw) {
        if (step.clearLayer)
            openGroupLayer(frame, stepIndex, bounded, ring);
        const bool visibleContent = drawGroupObjects(frame, group);
        if (!step.compose)
            return;
        flushLookBatch(f);
        if (bounded) {
            // A layer composed from its samples needs no resolved colour.
            const LayerSource source = layerSource(frame, group->blendMode(), correction);
            resolveLayerRing(frame, source.samples > 0 ? PixelRect{} : ring, lastStep);
            setStencilTest(f, false);
            composeLayerInRect(f, frame.fb, source, frame.accumulation,
                               frame.accumulationClear ? frame.spare : spareImage(frame), frame.w, frame.h,
                               group->blendMode(), group->opacity() * 0.01f, correction, rect,
                               frame.accumulationClear);
            frame.accumulationClear = false;
            return;
        }
        composeGroupLayer(frame, step, resolveStencil, correction, visibleContent);
    } else if (step.flushOpenLayer) {
        flushLookBatch(f);
        setColorWrites(f, true);
        setStencilTest(f, false);
        if (bounded) {
            const LayerSource source = layerSource(frame, NORMAL, correction);
            resolveLayerRing(frame, source.samples > 0 ? PixelRect{} : ring, lastStep);
            composeLayerInRect(f, frame.fb, source, frame.accumulation,
                               frame.accumulationClear ? frame.spare : spareImage(frame), frame.w, frame.h, NORMAL,
                               1.f, correction, rect, frame.accumulationClear);
            frame.accumulationClear = false;
            return;
        }
        const LayerSource source = layerSource(frame, NORMAL, correction);
        resolveWholeLayer(frame, source, resolveStencil);
        composeLayerSource(f, frame.fb, source, frame.accumulation, spareImage(frame), frame.w, frame.h, NORMAL, 1.f,
                           correction);
        std::swap(frame.accumulation, frame.spare);
        frame.accumulationClear = false;
    }
}

void GLRenderer::resolveWholeLayer(GroupsFrame& frame, const LayerSource& source, bool withStencil)
{
    if (!frame.msaa)
        return;
    Functions* f = frame.f;
    if (withStencil)
        clearPendingDepthStencil(f);
    if (source.samples == 0) {
        resolveMultisample(f, frame.fb, layerImage(frame), frame.drawFb, frame.w, frame.h, withStencil);
        return;
    }
    // Composed from its samples, the layer needs only its stencil resolved.
    if (!withStencil)
        return;
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame.fb);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.drawFb);
    f->glBlitFramebuffer(0, 0, frame.w, frame.h, 0, 0, frame.w, frame.h, GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    f->glBindFramebuffer(GL_FRAMEBUFFER, frame.fb);
}

unsigned GLRenderer::layerClearBits(GroupsFrame& frame) const
{
    // The frame's own clear left the depth and stencil as a layer's clear
    // would, until a layer draws.
    const bool clean = frame.depthStencilClear;
    frame.depthStencilClear = false;
    if (clean)
        return GL_COLOR_BUFFER_BIT;
    return GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | (m_depthMarks ? GL_DEPTH_BUFFER_BIT : 0);
}

void GLRenderer::openGroupLayer(GroupsFrame& frame, std::size_t stepIndex, bool bounded, const PixelRect& ring)
{
    Functions* f = frame.f;
    // Within a layer nothing binds another target for drawing (texture
    // effects bind this one back): only a new layer binds and attaches it.
    flushLookBatch(f);
    bindLayerTarget(frame);
    // The objects this layer will draw, in drawing order, and whether any
    // of their looks fills even-odd (its instances use the depth buffer of
    // their own).
    startLayerPlan();
    bool evenOddLooks = false;
    for (std::size_t k = stepIndex; k < m_steps.size(); ++k) {
        const GroupStep& s = m_steps[k];
        if (s.draw)
            evenOddLooks = addLayerObjects(s, m_layerPlanActive) || evenOddLooks;
        if ((s.draw && s.compose) || s.flushOpenLayer)
            break;
    }
    m_depthMarks = m_depthCoverage && !evenOddLooks;
    const GLbitfield clear = layerClearBits(frame);
    if (bounded && ring.empty())
        return;
    // Bits 3 and 7 survive from group to group.
    setColorWrites(f, true);
    f->glStencilMask(0x17);
    f->glDepthMask(GL_TRUE);
    if (bounded) {
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(ring.x0, ring.y0, ring.width(), ring.height());
    }
    f->glClear(clear);
    f->glDisable(GL_SCISSOR_TEST);
    f->glDepthMask(GL_FALSE);
}

void GLRenderer::startLayerPlan()
{
    m_layerObjectRects.clear();
    m_layerObjectIndex = 0;
    m_layerLookCount = 0;
    m_layerMasked = false;
}

bool GLRenderer::addLayerObjects(const GroupStep& step, bool withRects)
{
    bool evenOddLooks = false;
    for (const SceneGLObject* o : m_groups[std::size_t(step.group)]->sceneObjects()) {
        if (!drawsColour(o))
            continue;
        if (withRects)
            m_layerObjectRects.push_back(objectBounds(o));
        for (const SceneLook* a : o->appearances())
            evenOddLooks = evenOddLooks || needsEvenOddFill(a);
    }
    return evenOddLooks;
}

bool GLRenderer::drawGroupObjects(GroupsFrame& frame, RenderGroup* group)
{
    Functions* f = frame.f;
    for (SceneGLObject* o : group->sceneObjects()) {
        if (o && (o->mask() || (o->clipShape() && clipMarkRead(o)))) {
            // Looks waiting in the batch whose test reads the bits these
            // marks write are drawn first: the fill batch's reads the clip
            // bit, which every mark writes.
            const SceneGeometry* shape = o->geometry();
            const int written = int(m_clipBit) | (o->mask() ? 2 : clipShapeBits(shape && shape->isWarpGrid()));
            flushFillBatch(f);
            if (m_batchStencil.mask & written)
                flushLookBatch(f);
            setStencilTest(f, true);
            setColorWrites(f, false);
            drawClipMasks(o, f);
            m_layerMasked = m_layerMasked || o->mask();
        }
    }
    setColorWrites(f, true);
    bool visibleContent = false;
    for (SceneGLObject* o : group->sceneObjects()) {
        if (o && !o->mask()) {
            visibleContent = visibleContent || (!o->hidden() && o->appearances().size() > 0);
            if (batchSceneObject(group, o, f))
                continue;
            flushLookBatch(f);
            // The object's looks turn the stencil test on unless they draw
            // untested.
            drawSceneObject(group, o, f, frame.drawFb, frame.w, frame.h);
        }
    }
    setColorWrites(f, true);
    return visibleContent;
}

void GLRenderer::resolveLayerRing(GroupsFrame& frame, const PixelRect& ring, bool lastStep)
{
    if (!frame.msaa)
        return;
    Functions* f = frame.f;
    if (!ring.empty()) {
        const GLName layer = layerImage(frame);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame.fb);
        f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer, 0);
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.drawFb);
        f->glBlitFramebuffer(ring.x0, ring.y0, ring.x1, ring.y1, ring.x0, ring.y0, ring.x1, ring.y1,
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (lastStep && m_stencilNeededAfterGroups) {
        // The scene's clip region spans every group.
        clearPendingDepthStencil(f);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame.fb);
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.drawFb);
        f->glBlitFramebuffer(0, 0, frame.w, frame.h, 0, 0, frame.w, frame.h, GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    }
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    f->glBindFramebuffer(GL_FRAMEBUFFER, frame.fb);
}

void GLRenderer::composeGroupLayer(GroupsFrame& frame, const GroupStep& step, bool resolveStencil, bool correction,
                                   bool visibleContent)
{
    Functions* f = frame.f;
    RenderGroup* group = m_groups[std::size_t(step.group)];
    const GroupTraits& traits = m_traits[std::size_t(step.group)];
    // Effects read the resolved layer, and a layer that becomes the
    // accumulation is its resolved texture.
    const bool composes = frame.severalGroups || visibleContent;
    const LayerSource source = traits.activeEffect || !composes
                                   ? LayerSource{layerImage(frame), 0}
                                   : layerSource(frame, group->blendMode(), correction);
    resolveWholeLayer(frame, source, resolveStencil);
    if (traits.activeEffect) {
        setStencilTest(f, false);
        f->glDisable(GL_BLEND);
        group->collectExistingShaderEffects(m_effectList);
        // The last effect never draws inside a mask; without clipping only
        // masks keep it out.
        const StencilTest t = groupEffectStencil(group->shadersClipped());
        spareImage(frame);
        runEffectChain(f, m_effectList, frame.fb, frame.layer, frame.spare, frame.w, frame.h, &t,
                       group->shadersClipped() || traits.needsOwnLayer);
        f->glEnable(GL_BLEND);
    }
    setStencilTest(f, false);
    if (composes) {
        // The effects leave their result in the texture now named the layer.
        const LayerSource composed = source.samples > 0 ? source : LayerSource{frame.layer, 0};
        composeLayerSource(f, frame.fb, composed, frame.accumulation, spareImage(frame), frame.w, frame.h,
                           group->blendMode(), group->opacity() * 0.01f, correction);
        std::swap(frame.accumulation, frame.spare);
    } else {
        std::swap(frame.layer, frame.accumulation);
    }
    frame.accumulationClear = false;
}

GLRenderer::GLName GLRenderer::secondScratch(GroupsFrame& frame)
{
    const bool made = frame.target->textureB() != 0;
    const GLName image = frame.target->prepareSecondScratch(frame.f);
    // A new image may take the name of one deleted before: what was known
    // of that one is not known of it.
    if (!made)
        forgetClearOutsideOf(image);
    return image;
}

GLRenderer::GLName GLRenderer::spareImage(GroupsFrame& frame)
{
    if (frame.spare == 0)
        frame.spare = secondScratch(frame);
    return frame.spare;
}

GLRenderer::GLName GLRenderer::layerImage(GroupsFrame& frame)
{
    m_firstScratchWritten = true;
    if (frame.layer != 0)
        return frame.layer;
    frame.layer = frame.target->prepareFirstScratch(frame.f);
    if (frame.layer == 0)
        return 0;
    // A new image may take the name of one deleted before: what was known
    // of that one is not known of it.
    forgetClearOutsideOf(frame.layer);
    GLRenderFramebuffer::clearToTransparent(frame.f, frame.target->framebuffer());
    return frame.layer;
}

void GLRenderer::applySceneEffects(GroupsFrame& frame, Scene* scene)
{
    // Scene effects, the last one limited to the scene's clip shapes when
    // the scene's shaders are clipped.
    Functions* f = frame.f;
    scene->collectExistingShaderEffects(m_effectList);
    if (!std::any_of(m_effectList.begin(), m_effectList.end(), effectActive))
        return;
    m_writesInRects = false;
    setStencilTest(f, false);
    f->glDisable(GL_BLEND);
    spareImage(frame);
    runEffectChain(f, m_effectList, frame.fb, frame.accumulation, frame.spare, frame.w, frame.h,
                   scene->shadersClipped() ? &kMasterClip : nullptr, true);
    setStencilTest(f, false);
    f->glEnable(GL_BLEND);
}

} // namespace OV2
