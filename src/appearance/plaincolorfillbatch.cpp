/*
 * Gathers plain colour looks into one vertex array, so that a single program draws them together
 * instead of one by one. add copies a look's triangles with its centre and colour baked into each
 * vertex, or returns false and leaves the batch untouched. Three index lists share those vertices:
 * all triangles, those that reach the over area and those that reach the mark area. draw uploads
 * the lists one behind the other and picks the pass by its offset. Values are read at add time, so
 * a later change shows only after clear and a new add.
 */
#include "src/appearance/plaincolorfillbatch.h"

#include "src/appearance/plaincolorappearance.h"
#include "src/appearance/plaincolorappearancebackend.h"
#include "src/core/base/coordinates.h"
#include "src/core/glprogramcache.h"
#include "src/core/sceneglobject.h"
#include "src/geometry/geoobject.h"

#include <QOpenGLFunctions_3_3_Core>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <any>
#include <cstring>

namespace OV2 {

namespace {

constexpr const char* kFillBatchUnit = "src/appearance/plaincolorfillbatch";
// Position 2, centre 2, colour 4: the same split as the attribute sizes given to m_gl in the
// constructor and the order in which add writes.
constexpr int kFloatsPerVertex = 8;

template<class T>
const T* valueOf(const AnyValue& value)
{
    // The pointer form gives null on another type instead of throwing. The result points into
    // value, which must outlive it.
    return std::any_cast<T>(&value);
}

// Tests the triangle's bounding box, edges included, so it can keep a triangle that misses the
// area but drops none that touches it. The triangle (0,0), (4,0), (0,4) is kept for the area 3, 3,
// 5, 5, although its long side passes below that corner.
bool reaches(const float* v, const std::uint32_t* triangle, const float area[4])
{
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int c = 0; c < 3; ++c) {
        const float* p = v + std::size_t(triangle[c]) * kFloatsPerVertex;
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    return x1 >= area[0] && x0 <= area[2] && y1 >= area[1] && y0 <= area[3];
}

bool hasArea(const float* area)
{
    // A null pointer or an area without width or height means that the pass gets no triangles from
    // this look.
    return area && area[2] > area[0] && area[3] > area[1];
}

} // namespace

PlainColorFillBatch::PlainColorFillBatch() : m_gl(&PlainColorFillBatch::acquireProgram, {2, 2, 4}) {}

// The GL objects go through releaseGL, with the renderer's context current.
PlainColorFillBatch::~PlainColorFillBatch() = default;

void PlainColorFillBatch::install()
{
    setSceneFillBatchFactory([] { return std::make_unique<PlainColorFillBatch>(); });
}

std::shared_ptr<SharedGLProgram> PlainColorFillBatch::acquireProgram(QOpenGLFunctions_3_3_Core* f)
{
    // Goes through the program cache, with the look's own fragment shader and a batch vertex
    // shader. PlainColorAppearance holds the result too.
    return GLProgramCache::acquire(ShaderInput::File, QStringLiteral(":/shaders/appearances/core/plaincolorbatch.vert"),
                                   QStringLiteral(":/shaders/appearances/core/plaincolor.frag"), f, kFillBatchUnit);
}

void PlainColorFillBatch::clear()
{
    // m_projection keeps its old value, which is why add compares it only when m_looks is above 0.
    // The vectors keep their capacity for the next fill.
    m_looks = 0;
    m_vertices.clear();
    m_all.clear();
    m_over.clear();
    m_mark.clear();
    m_gl.changed();
}

bool PlainColorFillBatch::takes(const SceneLook* look) const
{
    const auto* plain = dynamic_cast<const PlainColorAppearance*>(look);
    // A batch vertex has no field for an instance or a turn angle, so a look that needs either is
    // refused.
    if (!plain || !plain->isInitialized() || !plain->program() || plain->instancesNumber() != 1
        || !plain->usesStencilFill())
        return false;
    const RotationSettings turn = plain->rotationSettings();
    return !turn.rotationXActive && !turn.rotationYActive && !turn.rotationZActive;
}

bool PlainColorFillBatch::add(const SceneLook* look, const float bounds[4], const float over[4], const float mark[4])
{
    if (!takes(look))
        return false;
    const auto* plain = static_cast<const PlainColorAppearance*>(look);
    const auto* backend = dynamic_cast<const PlainColorAppearanceBackend*>(plain->backend());
    if (!backend || backend->indexCount() == 0)
        return false;
    // The stencil is drawn by the object's default look: it must draw the
    // same mesh at the same place.
    const SceneGLObject* object = plain->sceneObject();
    const auto* stencil = object ? dynamic_cast<const GLAppearance*>(object->defaultAppearance()) : nullptr;
    if (!stencil || !stencil->isInitialized() || !stencil->backend() || stencil->projection() != plain->projection())
        return false;
    const GLAppearanceBackend* stencilMesh = stencil->backend();
    // Equal vertex counts and identical triangle lists are required, and the stencil's mesh must
    // use the polygon reduction as well.
    if (!stencilMesh->usesPolygonReduction() || stencilMesh->vertexCount() != backend->vertexCount()
        || stencilMesh->flatTriangles() != backend->flatTriangles())
        return false;
    const RotationSettings turn = plain->rotationSettings();
    // These values stay in named variables because the pointers taken below refer to their
    // contents.
    const AnyValue colourValue = plain->clientCurrentValue("plainColor");
    const AnyValue opacityValue = plain->clientCurrentValue("mainOpacity");
    const glm::vec4* colour = valueOf<glm::vec4>(colourValue);
    const float* opacity = valueOf<float>(opacityValue);
    if (!colour || !opacity)
        return false;
    glm::vec2 centre(0.0f);
    if (turn.usesCustomRotationCenter) {
        const AnyValue customValue = plain->clientCurrentValue("customCenter");
        const glm::vec2* custom = valueOf<glm::vec2>(customValue);
        if (!custom)
            return false;
        centre = *custom;
    } else {
        const GeoObject* shape = plain->geometry();
        if (!shape)
            return false;
        centre = glm::vec2(shape->centroid().x, shape->centroid().y);
    }
    // One draw call has one projection: the first look sets it and looks with another are refused.
    if (m_looks > 0 && plain->projection() != m_projection)
        return false;
    const std::vector<unsigned char>& data = backend->vertexData();
    const std::vector<std::uint32_t>& triangles = backend->flatTriangles();
    const std::size_t count = backend->vertexCount();
    // The data is read as packed positions, so 100 vertices need at least 800 bytes.
    if (data.size() < count * sizeof(Coordinates) || triangles.size() % 3 != 0)
        return false;
    // An index past this look's own vertices would, once base is added, point at another look's
    // vertices or past the array.
    for (std::uint32_t index : triangles)
        if (index >= count)
            return false;
    const auto* points = reinterpret_cast<const Coordinates*>(data.data());
    // One vertex outside the stated bounds refuses the whole look; a vertex on the edge is
    // accepted.
    for (std::size_t k = 0; k < count; ++k)
        if (points[k].x < bounds[0] || points[k].x > bounds[2] || points[k].y < bounds[1] || points[k].y > bounds[3])
            return false;

    // No test can refuse the look from here on, so the batch may now be changed.
    if (m_looks == 0)
        m_projection = plain->projection();
    // Must be taken before the resize. With 800 floats stored, base is 100 and the look's index 3
    // becomes 103.
    const std::uint32_t base = std::uint32_t(m_vertices.size() / kFloatsPerVertex);
    const std::size_t start = m_vertices.size();
    m_vertices.resize(start + count * kFloatsPerVertex);
    float* out = m_vertices.data() + start;
    // Colour alpha 0.5 with opacity 0.5 is stored as 0.25.
    const float alpha = colour->a * *opacity;
    for (std::size_t k = 0; k < count; ++k, out += kFloatsPerVertex) {
        out[0] = points[k].x;
        out[1] = points[k].y;
        out[2] = centre.x;
        out[3] = centre.y;
        out[4] = colour->r;
        out[5] = colour->g;
        out[6] = colour->b;
        out[7] = alpha;
    }
    for (std::uint32_t index : triangles)
        m_all.push_back(base + index);
    // A triangle outside an area cannot draw in its pass: there it finds no
    // earlier look under it, or no later one reads its mark.
    const float* v = m_vertices.data();
    const bool withOver = hasArea(over), withMark = hasArea(mark);
    // The indices already include base because v is the start of the whole array. A triangle can
    // go into both lists, and with neither area the loop does not run.
    for (std::size_t t = 0; t + 2 < triangles.size() && (withOver || withMark); t += 3) {
        const std::uint32_t triangle[3] = {base + triangles[t], base + triangles[t + 1], base + triangles[t + 2]};
        if (withOver && reaches(v, triangle, over))
            m_over.insert(m_over.end(), triangle, triangle + 3);
        if (withMark && reaches(v, triangle, mark))
            m_mark.insert(m_mark.end(), triangle, triangle + 3);
    }
    ++m_looks;
    m_gl.changed();
    return true;
}

void PlainColorFillBatch::draw(QOpenGLFunctions_3_3_Core* f, Pass pass)
{
    if (m_looks == 0 || !m_gl.prepare(f))
        return;
    m_gl.bindAndUpload(f, m_vertices, {&m_all, &m_over, &m_mark});
    const std::vector<std::uint32_t>& indices = pass == Pass::All ? m_all : pass == Pass::Over ? m_over : m_mark;
    // The offset counts indices and must follow the upload order. With lists of 30, 6 and 9, Over
    // starts at 30 and Mark at 36.
    std::size_t offset = 0;
    if (pass != Pass::All)
        offset += m_all.size();
    if (pass == Pass::Mark)
        offset += m_over.size();
    m_gl.drawTriangles(f, m_projection, offset, indices.size(), [](QOpenGLFunctions_3_3_Core*) {});
    m_gl.unbind(f);
}

void PlainColorFillBatch::releaseGL(QOpenGLFunctions_3_3_Core* f)
{
    m_gl.release(f);
    // With no looks left, draw returns early until add fills the batch again.
    clear();
}

} // namespace OV2
