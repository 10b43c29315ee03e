// The renderer's stencil protocol: the tests of looks and group effects,
// the stencil and colour-write state, the marks of masks and clip shapes
// and the even-odd fill of a shape.

#include "src/core/glrenderer.h"

#include "src/core/rendergroup.h"
#include "src/core/scenegeometry.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenelook.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <algorithm>
#include <cmath>

namespace OV2 {

// Chooses stencil tests and writes the marks they read. drawClipMasks leaves bit 2 for masks and
// other bits for clip shapes; drawEvenOddShape leaves a shape's inside in m_clipBit, which the
// tests from appearanceStencil then limit looks to. m_clipBit is reused from shape to shape, with
// m_clipBitDirty telling the next one to clear it first. m_stencilTestOn and m_colorWritesOn
// mirror GL state, so a direct GL call that changes either would make the setters skip a needed
// switch.
GLRenderer::StencilTest GLRenderer::appearanceStencil(bool evenOddFill, bool textureAppearance,
                                                      bool groupEffectsClipped, bool objectClipped,
                                                      bool objectIsClipShape, unsigned clipBit)
{
    // Passes where bits 1 and 2 are both clear. An even-odd look also needs its clip bit set: were
    // that bit 32, the reference would be 32 and the mask 35.
    StencilTest t{0, 3};
    if (evenOddFill)
        t = {int(clipBit), int(clipBit) + 3};
    const bool clippedHere = (groupEffectsClipped && !textureAppearance) || objectClipped;
    // Clipping also requires bit 4, turning 0 and 3 into 4 and 7. An even-odd look takes it only
    // if its object is itself a clip shape.
    if (clippedHere && !(evenOddFill && !objectIsClipShape)) {
        t.reference += 4;
        t.mask += 4;
    }
    return t;
}

// Passes where bit 2 is clear and, if clipped, bit 16 is set: reference 16, mask 18. Coverage in
// bit 1 is not tested.
GLRenderer::StencilTest GLRenderer::groupEffectStencil(bool shadersClipped)
{
    const int reference = shadersClipped ? 16 : 0;
    return {reference, reference + 2};
}

void GLRenderer::setStencilTest(Functions* f, bool on)
{
    // Comes before the early return: a pending clear must land before the test reads the buffer,
    // even if the test is already on.
    if (on)
        clearPendingDepthStencil(f);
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
    // Only this rectangle is zeroed. That is enough because the flag is raised again after each
    // fill, so every shape clears its own rectangle.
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
    // The extra pixel makes up for rounding the origin down. At 800 by 600, x from -0.5 to 0.5
    // gives half 300, origin 248 and width 305.
    rect[2] = int(std::ceil((maxX - minX) * half + 4.f)) + 1;
    rect[3] = int(std::ceil((maxY - minY) * half + 4.f)) + 1;
}

void GLRenderer::drawEvenOddShape(Functions* f, SceneGLObject* object)
{
    SceneLook* shape = object->defaultAppearance();
    if (!shape || !shape->isInitialized() || !shape->program())
        return;
    setColorWrites(f, false);
    setStencilTest(f, true);
    // drawClipMasks switches this off on the same shape, so it is restored before drawing.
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
    // Each triangle flips the bit, so a pixel covered three times ends set and one covered twice
    // ends clear.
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
        // The third argument limits the comparison to c. Without an even-odd fill c is 0 and every
        // pixel passes; with one, only the shape's inside does. The replace then writes the
        // reference through the write mask, so bit 2 alone changes.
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

} // namespace OV2
