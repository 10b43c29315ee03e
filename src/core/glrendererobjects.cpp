// How the renderer draws one scene object: its looks with their programs
// and passes, texture looks and their effects, the look batch, and the
// direct-texture shortcut for a scene shown by one texture.

#include "src/core/glrenderer.h"

#include "src/core/glshadereffect.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/scenegeometry.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenelook.h"
#include "src/core/shadereffectstack.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

GLRenderer::TextureLooks g_textureLooks;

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
        clearPendingDepthStencil(f);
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
        if (!applyEffect(f, effect, processing, current, targets[next], size, size))
            continue;
        current = targets[next];
        next = 1 - next;
    }
    f->glEnable(GL_BLEND);
    f->glViewport(0, 0, width, height);
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    g_textureLooks.setTexture(appearance, current);
    setStencilTest(f, stencilWasOn);
}

bool GLRenderer::batchSceneObject(RenderGroup* group, SceneGLObject* object, Functions* f)
{
    // Only a look that would draw in two passes with a depth mark of its
    // own, and nothing else between them, can join: one look, no even-odd
    // fill, no texture effects, not a mask.
    if (batchFillObject(group, object, f))
        return true;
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

    const std::size_t layerIndex = m_layerObjectIndex;
    const LookAreas areas = nextObjectAreas(object);
    const PixelRect& own = areas.own;
    const PixelRect& read = areas.read;
    // The read area in canvas units, a pixel wider: the batch keeps for
    // the second pass the triangles that reach it.
    float over[4] = {0.f, 0.f, 0.f, 0.f};
    if (!read.empty())
        canvasArea(read, 1, over);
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
    if (look->movesWithTime())
        m_movedWithTime = true;
    ++m_layerLookCount;
    m_batchStencil = t;
    m_batchOwn.unite(own);
    m_batchRead.unite(read);
    m_batchMark.unite(areas.mark);
    ++m_batchedLooks;
    return true;
}

bool GLRenderer::batchFillObject(RenderGroup* group, SceneGLObject* object, Functions* f)
{
    // One even-odd look on an unclipped shape that is no clip shape: its
    // test is the same as every other one's.
    if (!m_lookBatching || m_depthMarks || !object || object->hidden() || object->mask() || object->clipShape()
        || object->clipped() || object->appearances().size() != 1)
        return false;
    SceneLook* look = *object->appearances().begin();
    if (!look || !look->isInitialized() || !look->program() || !needsEvenOddFill(look) || isTextureLook(look))
        return false;
    const SceneLook* shape = object->defaultAppearance();
    if (!shape || !shape->isInitialized() || !shape->program())
        return false;
    if (!m_fillBatchMade) {
        m_fillBatch = makeSceneFillBatch();
        m_fillBatchMade = true;
    }
    if (!m_fillBatch || !m_fillBatch->takes(look))
        return false;
    flushLookBatch(f, false);

    const std::size_t layerIndex = m_layerObjectIndex;
    const LookAreas areas = nextObjectAreas(object);
    const PixelRect& own = areas.own;
    const PixelRect& read = areas.read;
    const PixelRect& mark = areas.mark;
    // Objects of a batch share no pixel: each one's stencil and passes stay
    // in its own rectangle, so that drawing them together is drawing them
    // one after the other. An object that reads no earlier one meets none
    // of the batch.
    if (!read.empty() && !m_fillBatch->empty()) {
        for (const PixelRect& r : m_fillRects) {
            if (!r.intersected(own).empty()) {
                flushFillBatch(f);
                break;
            }
        }
    }
    float bounds[4];
    canvasArea(own, 0, bounds);
    // The read and mark areas in canvas units, a pixel wider.
    float over[4] = {0.f, 0.f, 0.f, 0.f};
    float marked[4] = {0.f, 0.f, 0.f, 0.f};
    if (!read.empty())
        canvasArea(read, 1, over);
    if (!mark.empty())
        canvasArea(mark, 1, marked);
    bool taken = m_fillBatch->add(look, bounds, over, marked);
    if (!taken && !m_fillBatch->empty()) {
        flushFillBatch(f);
        taken = m_fillBatch->add(look, bounds, over, marked);
    }
    if (!taken) {
        // drawSceneObject takes the object's areas itself.
        m_layerObjectIndex = layerIndex;
        return false;
    }
    if (look->movesWithTime())
        m_movedWithTime = true;
    if (m_fillRects.empty()) {
        // Drawn alone if no other joins it.
        m_fillFirst = object;
        m_fillFirstGroup = group;
        m_fillFirstAreas = areas;
    }
    m_fillRects.push_back(own);
    m_fillOwn.unite(own);
    m_fillRead.unite(read);
    m_fillMark.unite(mark);
    ++m_batchedFills;
    return true;
}

void GLRenderer::flushFillBatch(Functions* f)
{
    if (!m_fillBatch || m_fillBatch->empty())
        return;
    if (m_fillRects.size() == 1) {
        // One look costs as much drawn alone, with its own program and
        // values, and its buffers stay as they are. A plain look has no
        // texture effects: the target and its size are not used.
        m_fillBatch->clear();
        m_fillRects.clear();
        m_fillOwn = {};
        m_fillRead = {};
        m_fillMark = {};
        --m_batchedFills;
        drawObjectLooks(m_fillFirstGroup, m_fillFirst, f, 0, m_width, m_height, m_fillFirstAreas);
        return;
    }
    // drawSceneObject's steps, each for every object at once: the even-odd
    // inside in the clip bit, colour where no earlier look is (by maximum),
    // colour over earlier looks (blended), the coverage mark.
    setStencilTest(f, true);
    if (m_clipBitDirty) {
        const int rect[4] = {m_fillOwn.x0, m_fillOwn.y0, m_fillOwn.width(), m_fillOwn.height()};
        clearClipBit(f, rect);
    }
    setColorWrites(f, false);
    f->glStencilMask(m_clipBit);
    f->glStencilFunc(GL_ALWAYS, 255, 255);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    m_fillBatch->draw(f, SceneFillBatch::Pass::All);
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    setColorWrites(f, true);
    const StencilTest t = appearanceStencil(true, false, false, false, false, m_clipBit);
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(m_fillOwn.x0, m_fillOwn.y0, m_fillOwn.width(), m_fillOwn.height());
    f->glStencilFunc(GL_EQUAL, t.reference, t.mask);
    f->glBlendEquation(GL_MAX);
    m_fillBatch->draw(f, SceneFillBatch::Pass::All);
    f->glStencilFunc(GL_EQUAL, t.reference + 1, t.mask);
    f->glBlendEquation(GL_FUNC_ADD);
    if (!m_fillRead.empty()) {
        f->glScissor(m_fillRead.x0, m_fillRead.y0, m_fillRead.width(), m_fillRead.height());
        m_fillBatch->draw(f, SceneFillBatch::Pass::Over);
    }
    if (!m_fillMark.empty()) {
        f->glScissor(m_fillMark.x0, m_fillMark.y0, m_fillMark.width(), m_fillMark.height());
        f->glStencilMask(1);
        f->glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
        setColorWrites(f, false);
        m_fillBatch->draw(f, SceneFillBatch::Pass::Mark);
        setColorWrites(f, true);
        f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    f->glDisable(GL_SCISSOR_TEST);
    m_clipBitDirty = true;
    m_fillBatch->clear();
    m_fillRects.clear();
    m_fillOwn = {};
    m_fillRead = {};
    m_fillMark = {};
    ++m_fillBatches;
}

void GLRenderer::flushLookBatch(Functions* f, bool withFills)
{
    if (withFills)
        flushFillBatch(f);
    if (!m_lookBatch || m_lookBatch->empty())
        return;
    const StencilTest& t = m_batchStencil;
    // Unclipped looks test bits 0 and 1: with coverage marked in depth only
    // a mask of the layer sets them. Where no look of the batch meets an
    // earlier one of the layer, nor a later one, no depth mark is read: the
    // passes draw what they would with the tests.
    const bool stencilRead = !(t.reference == 0 && t.mask == 3 && !m_layerMasked);
    const bool depthRead = !m_batchRead.empty() || !m_batchMark.empty();
    setStencilTest(f, stencilRead);
    setColorWrites(f, true);
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(m_batchOwn.x0, m_batchOwn.y0, m_batchOwn.width(), m_batchOwn.height());
    // The two passes of drawSceneObject with depth marks, each for every
    // look at once: where no earlier look is, by maximum, leaving the mark;
    // over earlier looks, blended.
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    f->glStencilFunc(GL_EQUAL, t.reference, t.mask);
    f->glBlendEquation(GL_MAX);
    f->glDepthRange(0.0, 1.0);
    if (depthRead) {
        clearPendingDepthStencil(f);
        f->glEnable(GL_DEPTH_TEST);
        f->glDepthFunc(GL_LEQUAL);
        f->glDepthMask(GL_TRUE);
    }
    m_lookBatch->draw(f, false);
    if (!stencilRead && !depthRead)
        ++m_untestedLookBatches;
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
    m_batchMark = {};
    ++m_lookBatches;
}

void GLRenderer::drawSceneObject(RenderGroup* group, SceneGLObject* object, Functions* f, GLName framebuffer,
                                 int width, int height)
{
    if (!object || object->hidden() || object->appearances().size() == 0)
        return;
    const LookAreas areas = nextObjectAreas(object);
    drawObjectLooks(group, object, f, framebuffer, width, height, areas);
}

GLRenderer::LookAreas GLRenderer::nextObjectAreas(const SceneGLObject* object)
{
    LookAreas areas;
    objectScissor(object, areas.scissor);
    const int* rect = areas.scissor;
    areas.own = PixelRect{rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]};
    nextLayerAreas(areas.own, areas.read, areas.mark);
    return areas;
}

void GLRenderer::canvasArea(const PixelRect& r, int margin, float out[4]) const
{
    const float half = 0.5f * float(std::min(m_width, m_height));
    out[0] = (float(r.x0 - margin) - 0.5f * float(m_width)) / half;
    out[1] = (float(r.y0 - margin) - 0.5f * float(m_height)) / half;
    out[2] = (float(r.x1 + margin) - 0.5f * float(m_width)) / half;
    out[3] = (float(r.y1 + margin) - 0.5f * float(m_height)) / half;
}

bool GLRenderer::drawsUntested(const RenderGroup* group, const SceneGLObject* object, const LookAreas& areas,
                               int firstLook, int lastLook) const
{
    // One look, marking coverage in depth, where no other object of the
    // layer reaches: its depth mark is read by nothing and its depth test
    // passes everywhere; unclipped, its stencil test reads bits 0 and 1,
    // which only a mask of the layer sets.
    if (!m_depthMarks || firstLook < 0 || firstLook != lastLook || !areas.read.empty() || !areas.mark.empty()
        || m_layerMasked)
        return false;
    const SceneLook* look = nullptr;
    int lookIndex = 0;
    for (const SceneLook* a : object->appearances()) {
        if (lookIndex++ == firstLook)
            look = a;
    }
    if (!look || needsEvenOddFill(look))
        return false;
    const StencilTest t = appearanceStencil(false, isTextureLook(look), group && group->effectsClipped(),
                                            object->clipped(), object->clipShape(), m_clipBit);
    return t.reference == 0 && t.mask == 3;
}

void GLRenderer::drawObjectLooks(RenderGroup* group, SceneGLObject* object, Functions* f, GLName framebuffer,
                                 int width, int height, const LookAreas& areas)
{
    int firstLook = -1;
    int lastLook = -1;
    drawnLookRange(object, firstLook, lastLook);
    const bool untested = drawsUntested(group, object, areas, firstLook, lastLook);
    // Untested, the look leaves the depth and stencil as they are: nothing
    // of this frame reads them where it draws.
    setStencilTest(f, !untested);
    bool evenOddDrawn = false;
    for (SceneLook* a : object->appearances()) {
        if (needsEvenOddFill(a)) {
            drawEvenOddShape(f, object);
            evenOddDrawn = true;
            break;
        }
    }
    int lookIndex = -1;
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
        drawLookPasses(f, a, t, areas, lookIndex == firstLook, lookIndex == lastLook, evenOdd, !untested);
        if (a->movesWithTime())
            m_movedWithTime = true;
        if (restore)
            g_textureLooks.setTexture(a, original);
    }
    f->glDisable(GL_SCISSOR_TEST);
    if (evenOddDrawn)
        m_clipBitDirty = true;
}

void GLRenderer::drawnLookRange(const SceneGLObject* object, int& first, int& last)
{
    int lookIndex = 0;
    for (const SceneLook* a : object->appearances()) {
        if (a && a->isInitialized() && a->program() && (!isTextureLook(a) || textureOfLook(a) != 0)) {
            first = first < 0 ? lookIndex : first;
            last = lookIndex;
        }
        ++lookIndex;
    }
}

void GLRenderer::drawLookPasses(Functions* f, SceneLook* a, const StencilTest& t, const LookAreas& areas,
                                bool firstLook, bool lastLook, bool evenOdd, bool tested)
{
    const int* rect = areas.scissor;
    f->glEnable(GL_SCISSOR_TEST);
    f->glScissor(rect[0], rect[1], rect[2], rect[3]);
    // Where the object is not covered yet, overlapping triangles of one look
    // combine by maximum; over earlier looks it blends normally.
    f->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    f->glStencilFunc(GL_EQUAL, t.reference, t.mask);
    f->glBlendEquation(GL_MAX);
    // With depth marks each look lies at a depth of its own, above the
    // earlier ones: the first pass draws where no earlier look is (its own
    // triangles pass again) and leaves its depth as the mark.
    const bool depthMarks = m_depthMarks && !evenOdd && tested;
    if (!tested) {
        ++m_layerLookCount;
        ++m_untestedLooks;
    }
    if (depthMarks) {
        const double depth = double(++m_layerLookCount) / double(1 << 20);
        f->glDepthRange(depth, depth);
        clearPendingDepthStencil(f);
        f->glEnable(GL_DEPTH_TEST);
        f->glDepthFunc(GL_LEQUAL);
        f->glDepthMask(GL_TRUE);
    }
    drawInstances(a, t.reference, t.mask, f, evenOdd);
    const PixelRect& read = firstLook ? areas.read : areas.own;
    const PixelRect& mark = lastLook ? areas.mark : areas.own;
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
}

} // namespace OV2
