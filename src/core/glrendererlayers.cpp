// How the renderer lays out a scene's groups before drawing: the pixel
// rectangles of objects, groups and layers, the plan of layer steps and the
// gathering of layers that share no pixel.

#include "src/core/glrenderer.h"

#include "src/core/rendergroup.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenelook.h"

#include <algorithm>

namespace OV2 {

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

GLRenderer::PixelRect GLRenderer::PixelRect::grownWithin(int margin, int width, int height) const
{
    if (empty())
        return {};
    PixelRect r{std::max(0, x0 - margin), std::max(0, y0 - margin), std::min(width, x1 + margin),
                std::min(height, y1 + margin)};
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

} // namespace OV2
