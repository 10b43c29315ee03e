/*
 * Gathers compatible texture looks into one vertex list and two index lists, so that each pass is
 * one draw of triangles. The renderer offers looks to add, which either takes a look whole or
 * returns false and leaves the batch as it was; the first look taken fixes the texture, discard
 * setting and projection that later ones must match. The first index list holds every triangle,
 * the second only those that may touch the area given with the look. Both are uploaded together,
 * and draw picks one by its offset. After clear the next look sets the shared values anew.
 */
#include "src/appearance/texturelookbatch.h"

#include "src/appearance/textureappearance.h"
#include "src/appearance/textureappearancebackend.h"
#include "src/core/base/coordinates.h"
#include "src/core/base/glutils.h"
#include "src/core/glprogramcache.h"
#include "src/core/sharedglprogram.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <algorithm>
#include <any>
#include <cstring>

namespace OV2 {

namespace {

constexpr const char* kLookBatchUnit = "src/appearance/texturelookbatch";
// Two for position, two for texture coordinate and one for depth. This must agree with the
// attribute sizes given to m_gl in the constructor and with the copy in add.
constexpr int kFloatsPerVertex = 5;
// Up to this many indices a look brings only the vertices they name.
constexpr std::size_t kFewIndices = 24;

} // namespace

TextureLookBatch::TextureLookBatch() : m_gl(&TextureLookBatch::acquireProgram, {2, 2, 1}) {}

// The GL objects go through releaseGL, with the renderer's context current.
TextureLookBatch::~TextureLookBatch() = default;

void TextureLookBatch::install()
{
    setSceneLookBatchFactory([] { return std::make_unique<TextureLookBatch>(); });
}

std::shared_ptr<SharedGLProgram> TextureLookBatch::acquireProgram(QOpenGLFunctions_3_3_Core* f)
{
    return GLProgramCache::acquire(ShaderInput::File, QStringLiteral(":/shaders/appearances/core/texturebatch.vert"),
                                   QStringLiteral(":/shaders/appearances/core/texture.frag"), f, kLookBatchUnit);
}

// The shared texture, discard setting and projection are left stale: with m_looks at 0 add does
// not compare them, and the next look overwrites them.
void TextureLookBatch::clear()
{
    m_looks = 0;
    m_vertices.clear();
    m_first.clear();
    m_second.clear();
    m_gl.changed();
}

// All refusals come before the first change to the batch. A look is refused if it must draw alone:
// output shaders, several instances, no image, or an active effect.
bool TextureLookBatch::add(const SceneLook* look, float depth, const float over[4])
{
    const auto* texture = dynamic_cast<const TextureAppearance*>(look);
    if (!texture || texture->isProjection() || !texture->isInitialized() || !texture->program()
        || texture->instancesNumber() != 1 || texture->texture() == 0 || texture->hasActiveShaderEffects())
        return false;
    const auto* backend = dynamic_cast<const TextureAppearanceBackend*>(texture->backend());
    if (!backend || backend->indexCount() == 0)
        return false;
    const AnyValue discardValue = texture->clientCurrentValue("allowedToDiscardIfTransparent");
    // The pointer form of any_cast gives null when the client is absent or its value is not a
    // bool, instead of throwing.
    const bool* discard = std::any_cast<bool>(&discardValue);
    if (!discard)
        return false;
    if (m_looks > 0
        && (texture->texture() != m_texture || *discard != m_discard || texture->projection() != m_projection))
        return false;
    const std::vector<unsigned char>& data = backend->vertexData();
    const std::vector<std::uint32_t>& triangles = backend->triangles();
    const std::size_t count = backend->vertexCount();
    constexpr std::size_t stride = 2 * sizeof(Coordinates);
    // The vertex copies and triangle loops below do not check bounds, so short data, incomplete
    // triangles and indices past the last vertex are refused here.
    if (data.size() < count * stride || triangles.size() % 3 != 0)
        return false;
    for (std::uint32_t index : triangles)
        if (index >= count)
            return false;

    if (m_looks == 0) {
        m_texture = texture->texture();
        m_discard = *discard;
        m_projection = texture->projection();
    }
    // Indices count vertices, not floats. After a look of 4 vertices the list holds 20 floats, so
    // base is 4 and the next look's 0, 1, 2 become 4, 5, 6.
    const std::uint32_t base = std::uint32_t(m_vertices.size() / kFloatsPerVertex);
    const std::size_t start = m_vertices.size();
    // The look's triangles in the batch's vertices. A look that draws a few
    // of its vertices (a flat warp grid: 4 of thousands) brings only those;
    // any other brings them all, its indices unchanged.
    m_picked.clear();
    m_local.clear();
    // With 6 indices, a look of 9 vertices is reduced, but one of 4 is copied whole, as picking
    // could save little or nothing.
    const bool few = triangles.size() <= kFewIndices && triangles.size() < count;
    if (few) {
        for (std::uint32_t index : triangles) {
            // An index not met before gets the place it is about to take at the end of m_picked.
            // Indices 7, 2, 9, 7, 9, 4 give m_picked 7, 2, 9, 4 and m_local 0, 1, 2, 0, 2, 3.
            const auto at = std::find(m_picked.begin(), m_picked.end(), index);
            m_local.push_back(std::uint32_t(at - m_picked.begin()));
            if (at == m_picked.end())
                m_picked.push_back(index);
        }
    }
    const std::vector<std::uint32_t>& local = few ? m_local : triangles;
    const std::size_t taken = few ? m_picked.size() : count;
    m_vertices.resize(start + taken * kFloatsPerVertex);
    // Taken after the resize, which may move the whole list.
    float* out = m_vertices.data() + start;
    for (std::size_t k = 0; k < taken; ++k, out += kFloatsPerVertex) {
        const std::size_t from = few ? std::size_t(m_picked[k]) : k;
        std::memcpy(out, data.data() + from * stride, 4 * sizeof(float));
        out[4] = depth;
    }
    for (std::uint32_t index : local)
        m_first.push_back(base + index);
    // The area is given as least x, least y, greatest x, greatest y. A null or empty one adds
    // nothing to the second pass.
    const bool second = over && over[2] > over[0] && over[3] > over[1];
    if (second) {
        // A triangle outside the area cannot draw in the second pass:
        // there it finds no earlier look under it.
        const float* v = m_vertices.data() + start;
        for (std::size_t t = 0; t < local.size(); t += 3) {
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (std::size_t c = 0; c < 3; ++c) {
                const float* p = v + std::size_t(local[t + c]) * kFloatsPerVertex;
                x0 = std::min(x0, p[0]);
                x1 = std::max(x1, p[0]);
                y0 = std::min(y0, p[1]);
                y1 = std::max(y1, p[1]);
            }
            // Compares the triangle's bounding box, edges included. A slanted triangle may pass
            // without touching the area, which costs a little drawing but loses none that is
            // needed.
            if (x1 >= over[0] && x0 <= over[2] && y1 >= over[1] && y0 <= over[3])
                for (std::size_t c = 0; c < 3; ++c)
                    m_second.push_back(base + local[t + c]);
        }
    }
    ++m_looks;
    m_gl.changed();
    return true;
}

void TextureLookBatch::draw(QOpenGLFunctions_3_3_Core* f, bool second)
{
    bool made = false;
    if (m_looks == 0 || !m_gl.prepare(f, &made))
        return;
    // The location and the sampler's texture unit belong to the program, so they are set only when
    // it has just been made.
    if (made) {
        SharedGLProgram* program = m_gl.program();
        m_discardLocation = program->uniformLocation("allowedToDiscardIfTransparent");
        program->program()->bind();
        program->program()->setUniformValue("processedImage", 0);
        program->program()->release();
    }
    m_gl.bindAndUpload(f, m_vertices, {&m_first, &m_second});
    const std::vector<std::uint32_t>& indices = second ? m_second : m_first;
    // The second list lies behind the first in the index buffer: with 12 first-pass indices, the
    // second pass starts at index 12.
    m_gl.drawTriangles(f, m_projection, second ? m_first.size() : 0, indices.size(),
                       [this](QOpenGLFunctions_3_3_Core* gl) {
                           if (m_discardLocation >= 0)
                               gl->glUniform1i(m_discardLocation, m_discard ? 1 : 0);
                           gl->glActiveTexture(GL_TEXTURE0);
                           gl->glBindTexture(GL_TEXTURE_2D, m_texture);
                       });
    m_gl.unbind(f);
}

// Clearing as well leaves the batch empty, so draw does nothing until looks are added again.
void TextureLookBatch::releaseGL(QOpenGLFunctions_3_3_Core* f)
{
    m_gl.release(f);
    clear();
}

} // namespace OV2
