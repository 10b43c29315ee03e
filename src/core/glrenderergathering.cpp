// Layers of one gathering level drawn as one target: cleared, drawn,
// resolved and composed together, each inside its own rectangle.

#include "src/core/glrenderer.h"

#include "src/core/glrendererpass.h"
#include "src/core/rendergroup.h"
#include "src/core/sceneglobject.h"

#include <QOpenGLFunctions_3_3_Core>

namespace OV2 {

// Draws the runs at positions from up to, but not including, to in m_runOrder as one shared layer:
// cleared together, drawn in order, then composed run by run. One image can hold them because
// planGathering puts in one level only runs whose rings do not meet. The three steps must keep
// their order: opening binds the target and fills the layer plan that drawing then walks, and
// composing reads what drawing has left or resolved. Positions always go through m_runOrder and
// are no indices into m_runs.
void GLRenderer::runGatheredLayers(GroupsFrame& frame, std::size_t from, std::size_t to)
{
    openGatheredLayers(frame, from, to);
    drawGatheredLayers(frame, from, to);
    composeGatheredLayers(frame, from, to);
}

void GLRenderer::bindLayerTarget(GroupsFrame& frame)
{
    Functions* f = frame.f;
    // Without multisampling the looks draw into the layer image itself.
    const GLName layer = frame.msaa ? 0 : layerImage(frame);
    f->glBindFramebuffer(GL_FRAMEBUFFER, frame.drawFb);
    if (!frame.msaa)
        f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer, 0);
    f->glViewport(0, 0, frame.w, frame.h);
}

void GLRenderer::openGatheredLayers(GroupsFrame& frame, std::size_t from, std::size_t to)
{
    Functions* f = frame.f;
    bindLayerTarget(frame);
    startLayerPlan();
    bool evenOddLooks = false;
    for (std::size_t i = from; i < to; ++i) {
        const LayerRun& run = m_runs[m_runOrder[i]];
        // The call stands left of the "or", so every drawn step's objects enter the plan even
        // after an earlier step has reported an even-odd look.
        for (std::size_t k = run.first; k <= run.last; ++k)
            if (m_steps[k].draw)
                evenOddLooks = addLayerObjects(m_steps[k], true) || evenOddLooks;
    }
    // One even-odd look turns depth marks off for the whole range, as its layers are drawn in a
    // single mode.
    m_depthMarks = m_depthCoverage && !evenOddLooks;
    const GLbitfield clear = layerClearBits(frame);
    setColorWrites(f, true);
    // glClear obeys the write masks, so colour, stencil and depth writes are opened first. 0x17 is
    // bits 1, 2, 4 and 16; bit 8, which setMasterClipStencil tests, keeps its value.
    f->glStencilMask(0x17);
    f->glDepthMask(GL_TRUE);
    f->glEnable(GL_SCISSOR_TEST);
    for (std::size_t i = from; i < to; ++i) {
        const PixelRect& ring = m_runRings[m_runOrder[i]];
        if (ring.empty())
            continue;
        f->glScissor(ring.x0, ring.y0, ring.width(), ring.height());
        f->glClear(clear);
    }
    f->glDisable(GL_SCISSOR_TEST);
    f->glDepthMask(GL_FALSE);
}

void GLRenderer::drawGatheredLayers(GroupsFrame& frame, std::size_t from, std::size_t to)
{
    Functions* f = frame.f;
    for (std::size_t i = from; i < to; ++i) {
        const LayerRun& run = m_runs[m_runOrder[i]];
        for (std::size_t k = run.first; k <= run.last; ++k) {
            if (!m_steps[k].draw)
                continue;
            RenderGroup* group = m_groups[std::size_t(m_steps[k].group)];
            for (SceneGLObject* o : group->sceneObjects()) {
                if (!o || o->mask() || batchSceneObject(group, o, f))
                    continue;
                // An object that joins no batch is drawn at once, so the pending batch goes out
                // first; otherwise earlier objects would land on top of this one.
                flushLookBatch(f);
                drawSceneObject(group, o, f, frame.drawFb, frame.w, frame.h);
            }
        }
    }
    flushLookBatch(f);
    setColorWrites(f, true);
    if (!frame.msaa)
        return;
    bool bound = false;
    for (std::size_t i = from; i < to; ++i) {
        const PixelRect& ring = m_runRings[m_runOrder[i]];
        // A layer composed from its samples needs no resolved colour.
        if (ring.empty() || runLayerSource(frame, i).samples != 0)
            continue;
        // The resolve target is attached once, and only if some layer needs resolved colour.
        if (!bound) {
            const GLName layer = layerImage(frame);
            f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame.fb);
            f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer, 0);
            f->glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.drawFb);
            bound = true;
        }
        f->glBlitFramebuffer(ring.x0, ring.y0, ring.x1, ring.y1, ring.x0, ring.y0, ring.x1, ring.y1,
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    f->glBindFramebuffer(GL_FRAMEBUFFER, frame.fb);
}

// The run's last step decides: one that only flushes counts as NORMAL, whatever its group's blend
// mode. Drawing and composing both ask here, so they agree on which layers are read from their
// samples and need no resolve.
GLRenderer::LayerSource GLRenderer::runLayerSource(GroupsFrame& frame, std::size_t orderIndex)
{
    const GroupStep& last = m_steps[m_runs[m_runOrder[orderIndex]].last];
    const RenderGroup* group = m_groups[std::size_t(last.group)];
    const bool correction = frame.msaa && group->msaaCorrection();
    return layerSource(frame, last.draw ? group->blendMode() : int(NORMAL), correction);
}

void GLRenderer::composeGatheredLayers(GroupsFrame& frame, std::size_t from, std::size_t to)
{
    Functions* f = frame.f;
    const int w = frame.w;
    const int h = frame.h;
    prepareLayerPasses();
    setStencilTest(f, false);
    // Every rectangle is composed into the spare, then copied back: the
    // rectangles share no pixel.
    frame.accumulationClear = false;
    bool composed = false;
    for (std::size_t i = from; i < to; ++i) {
        const LayerRun& run = m_runs[m_runOrder[i]];
        const GroupStep& last = m_steps[run.last];
        const PixelRect& rect = m_runRects[run.last];
        if (rect.empty() || !m_composePass->compiled || !(last.compose || last.flushOpenLayer))
            continue;
        const RenderGroup* group = m_groups[std::size_t(last.group)];
        const bool correction = frame.msaa && group->msaaCorrection();
        const bool flush = !last.draw;
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(rect.x0, rect.y0, rect.width(), rect.height());
        composeLayerSource(f, frame.fb, runLayerSource(frame, i), frame.accumulation, spareImage(frame), w, h,
                           flush ? NORMAL : group->blendMode(), flush ? 1.f : group->opacity() * 0.01f, correction);
        // Swaps a whole frame's pixels for the rectangle's in the count: in a 1920 by 1080 frame,
        // a 200 by 100 layer takes off 2073600 and adds 20000.
        m_composedLayerPixels -= std::uint64_t(w) * std::uint64_t(h);
        m_composedLayerPixels += std::uint64_t(rect.width()) * std::uint64_t(rect.height());
        composed = true;
        ++m_gatheredLayers;
    }
    f->glDisable(GL_SCISSOR_TEST);
    if (!composed)
        return;
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, frame.accumulation);
    for (std::size_t i = from; i < to; ++i) {
        const LayerRun& run = m_runs[m_runOrder[i]];
        const PixelRect& rect = m_runRects[run.last];
        const GroupStep& last = m_steps[run.last];
        // Repeats the first loop's test, so only composed rectangles are copied. The compile test
        // can be left out: it is the same for every run, and composed is true only if it held.
        if (!rect.empty() && (last.compose || last.flushOpenLayer))
            f->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, rect.x0, rect.y0, rect.x0, rect.y0, rect.width(), rect.height());
    }
    f->glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace OV2
