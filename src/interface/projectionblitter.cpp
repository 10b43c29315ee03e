/*
 * Draws a source texture onto an output through a warped mesh, with soft edges, gamma and an
 * optional test card. The setters keep each value in a member and most also send it as a uniform,
 * which applyUniforms() can replay. prepareDraw() turns the warp patch and the blend settings into
 * GL buffers, and uploads again only when one of them has changed. drawLook() then draws those
 * buffers, so it needs prepareDraw() first; it splits the mesh into an interior without fade and
 * the bands along the edges, so that each part can use its own program.
 */
#include "src/interface/projectionblitter.h"

#include "src/appearance/textureappearance.h"
#include "src/geometry/bilinearpatch.h"
#include "src/interface/rampprojectionappearance.h"
#include "src/interface/unfadedprojectionappearance.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <glm/vec3.hpp>

#include <algorithm>
#include <cstdint>

namespace OV2 {

// A subdivision count of 0 is raised to 1. The patch is replaced in this body because virtual
// calls made while the base is being constructed cannot reach this class's overrides.
ProjectionBlitter::ProjectionBlitter(GLManager* manager, unsigned subdivisions)
    : GLBlitter(manager), m_subdivisions(std::max(1u, subdivisions))
{
    // The base made its plain 2 x 2 grid; outputs warp on a finer one.
    replaceWarpPatch();
}

// After this destructor ends, virtual calls resolve to the base, and the override of
// releaseOwnGL() below would no longer be reached.
ProjectionBlitter::~ProjectionBlitter()
{
    // The lookups go while this is still a projection blitter.
    freeGL();
}

std::unique_ptr<BilinearPatch> ProjectionBlitter::createWarpPatch()
{
    // Corners run upper left, upper right, lower left, lower right in clip coordinates, so the
    // unwarped patch covers the whole viewport.
    return std::make_unique<BilinearPatch>(Coordinates(-1.0f, 1.0f), Coordinates(1.0f, 1.0f), Coordinates(-1.0f, -1.0f),
                                           Coordinates(1.0f, -1.0f), 5, 5, m_subdivisions);
}

TextureAppearance* ProjectionBlitter::createAppearance()
{
    return new TextureAppearance(TextureAppearance::Shading::Projection);
}

std::vector<TextureAppearance*> ProjectionBlitter::createAlternativeAppearances()
{
    // The looks are both returned and kept in members: drawnAppearance() and drawLook() choose
    // between them by pointer.
    m_testCard = new TextureAppearance(TextureAppearance::Shading::TestCard);
    m_unfaded = new UnfadedProjectionAppearance();
    m_ramp = new RampProjectionAppearance();
    return {m_testCard, m_unfaded, m_ramp};
}

TextureAppearance* ProjectionBlitter::drawnAppearance() const
{
    return m_testCardEnabled && m_testCard ? m_testCard : m_appearance;
}

// The order bottom, left, top, right is shared by both overloads, blendBands() and
// curveExponents(). Code that walks these vectors by index relies on it, so a change must be made
// in every one of them.
glm::vec4 ProjectionBlitter::packed(const EdgeSideMap<float>& v)
{
    return glm::vec4(v.at(EdgeSide::Bottom), v.at(EdgeSide::Left), v.at(EdgeSide::Top), v.at(EdgeSide::Right));
}

glm::bvec4 ProjectionBlitter::packed(const EdgeSideMap<bool>& v)
{
    return glm::bvec4(v.at(EdgeSide::Bottom), v.at(EdgeSide::Left), v.at(EdgeSide::Top), v.at(EdgeSide::Right));
}

// Linear, with 0 as neutral: gamma 0 gives 1, 1.5 gives 2 and -0.75 gives 0.5.
float ProjectionBlitter::gammaUniform(float gamma)
{
    return gamma * 0.33333334f * 2.0f + 1.0f;
}

// A curve of 0 gives exponent 1, a straight ramp; 0.5 gives 4 and 1 gives 7.
float ProjectionBlitter::curveExponent(float curve)
{
    return float(double(curve) * 6.0 + 1.0);
}

// Turns a rectangle measured from the top into left, bottom, right, top measured from the bottom.
// For x 0.25, y 0.1, width 0.5, height 0.3 the result is (0.25, 0.6, 0.75, 0.9).
glm::vec4 ProjectionBlitter::drawnAreaUniform(const QRectF& a)
{
    return glm::vec4(float(a.x()), float(1.0 - (a.y() + a.height())), float(a.x() + a.width()), float(1.0 - a.y()));
}

// Band widths for the mesh, as fractions of the output. A side that is off gives 0 whatever its
// ratio: ratios (0.1, 0.2, 1.5, 0.3) with the right side off give (0.1, 0.2, 1, 0).
glm::vec4 ProjectionBlitter::blendBands() const
{
    if (!m_edgeBlendingEnabled)
        return glm::vec4(0.0f);
    const glm::vec4 ratios = packed(m_overlappingRatios);
    const glm::bvec4 on = packed(m_edgeBlendingDirections);
    glm::vec4 bands(0.0f);
    for (int k = 0; k < 4; ++k)
        // A ratio outside 0..1 (or not a number) makes the whole output a band.
        bands[k] = !on[k] ? 0.0f : ratios[k] >= 0.0f && ratios[k] <= 1.0f ? ratios[k] : 1.0f;
    return bands;
}

glm::vec4 ProjectionBlitter::curveExponents() const
{
    const EdgeSideMap<float>& c = m_edgeBlendingCurves;
    return glm::vec4(curveExponent(c.at(EdgeSide::Bottom)), curveExponent(c.at(EdgeSide::Left)),
                     curveExponent(c.at(EdgeSide::Top)), curveExponent(c.at(EdgeSide::Right)));
}

// Tells whether the bands can be drawn from the fade stream. The ratios are tested again here
// because blendBands() has already replaced a bad one by 1, which the mesh cannot tell from a real
// 1. Sides that are off do not count.
bool ProjectionBlitter::fadesPerVertex() const
{
    if (!m_ramp || !m_ramp->program() || !m_fadeArray || !m_mesh.fitted())
        return false;
    const glm::vec4 ratios = packed(m_overlappingRatios);
    const glm::bvec4 on = packed(m_edgeBlendingDirections);
    for (int k = 0; k < 4; ++k)
        if (on[k] && !(ratios[k] >= 0.0f && ratios[k] <= 1.0f))
            return false;
    return true;
}

// The names are dropped without glDelete calls, since the same numbers may denote other objects in
// the new context. A zero m_meshArray also makes the next prepareDraw() build and upload even if
// no setting changed.
void ProjectionBlitter::onGLInitialized()
{
    // Names left by a context that could not be made current at release
    // belong to that context: this one starts without a mesh.
    m_meshArray = m_meshVertices = m_meshIndices = 0;
    m_fadeArray = m_fadeVertices = 0;
}

void ProjectionBlitter::prepareDraw(QOpenGLFunctions_3_3_Core* f)
{
    const glm::vec4 bands = blendBands();
    // Clip space is 2 units wide, hence the half: a viewport 1920 pixels wide has 960 pixels per
    // unit.
    const glm::vec2 pixelsPerUnit(0.5f * float(m_viewportSize.x), 0.5f * float(m_viewportSize.y));
    const glm::vec4 exponents = curveExponents();
    const float gamma = gammaUniform(m_gamma);
    {
        // Held over both the test and the build, so the patch cannot change between them. The
        // upload reads only m_mesh and runs after the lock is released.
        ThreadAwareLocker patchGuard = m_warpPatch->lock();
        if (m_meshArray && !m_mesh.isStale(*m_warpPatch, bands, pixelsPerUnit, exponents, gamma))
            return;
        m_mesh.build(*m_warpPatch, bands, pixelsPerUnit, exponents, gamma);
    }
    // The five names are created and deleted together, so m_meshArray alone tells whether they
    // exist.
    if (!m_meshArray) {
        f->glGenVertexArrays(1, &m_meshArray);
        f->glGenBuffers(1, &m_meshVertices);
        f->glGenBuffers(1, &m_meshIndices);
        f->glGenVertexArrays(1, &m_fadeArray);
        f->glGenBuffers(1, &m_fadeVertices);
    }
    const std::vector<float>& vertices = m_mesh.vertices();
    const std::vector<std::uint32_t>& indices = m_mesh.indices();
    // Bound before the buffers, because the vertex array records the index buffer and the
    // attribute layout that drawPiece() later relies on.
    f->glBindVertexArray(m_meshArray);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_meshVertices);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_meshIndices);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                    GL_STATIC_DRAW);
    // Position and texture coordinate, as the grid's own vertex data.
    constexpr GLsizei stride = 4 * sizeof(float);
    f->glEnableVertexAttribArray(0);
    f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    f->glEnableVertexAttribArray(1);
    f->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
    // The bands' stream: position, texture coordinate, the two cubics and
    // their segments.
    const std::vector<float>& fade = m_mesh.fadeVertices();
    f->glBindVertexArray(m_fadeArray);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_fadeVertices);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(fade.size() * sizeof(float)), fade.data(), GL_STATIC_DRAW);
    constexpr GLsizei fadeStride = ProjectionMesh::FadeVertexFloats * sizeof(float);
    // Attributes 0 and 1 take two floats at offsets 0 and 2; attributes 2 to 4 take four floats at
    // offsets 4, 8 and 12. The layout must match what the mesh writes, 16 floats read per vertex.
    for (GLuint a = 0; a < 5; ++a) {
        f->glEnableVertexAttribArray(a);
        f->glVertexAttribPointer(a, a < 2 ? 2 : 4, GL_FLOAT, GL_FALSE, fadeStride,
                                 reinterpret_cast<const void*>(std::size_t(a < 2 ? 2 * a : 4 * a - 4) * sizeof(float)));
    }
    // Unbound before the index buffer: the element binding belongs to the bound vertex array, and
    // clearing it with none bound leaves the recorded one in place.
    f->glBindVertexArray(0);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    ++m_meshBuilds;
}

// Draws a range of the index buffer, with first and count in indices: first 300 starts at byte
// 1200. The uniform is put back to 1, not to a value read earlier, so fadeOff may be passed only
// while edge blending is on, as drawLook() does.
void ProjectionBlitter::drawPiece(QOpenGLFunctions_3_3_Core* f, TextureAppearance* look, std::size_t first,
                                  std::size_t count, bool fadeOff)
{
    if (!look->program() || count == 0)
        return;
    QOpenGLShaderProgram* program = look->useProgram(f);
    // Turned off for this draw only: the look's own value (on) is put back,
    // so that its uniform stays what its clients hold.
    const GLint blending = fadeOff ? program->uniformLocation("edgeBlendingEnabled") : -1;
    if (blending >= 0)
        f->glUniform1i(blending, 0);
    f->glBindVertexArray(m_meshArray);
    f->glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                      reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    f->glBindVertexArray(0);
    // Must come before release(), since glUniform writes to the program in use.
    if (blending >= 0)
        f->glUniform1i(blending, 1);
    program->release();
}

void ProjectionBlitter::drawLook(QOpenGLFunctions_3_3_Core* f, TextureAppearance* look)
{
    const std::size_t count = m_mesh.indices().size();
    if (!m_meshArray || count == 0)
        return;
    // The pieces no band reaches first, then those in one band, then the
    // others.
    const std::size_t interior = m_edgeBlendingEnabled ? m_mesh.interiorIndexCount() : count;
    // The normal look is replaced by cheaper programs where possible. With 1200 indices of which
    // 900 are interior, the unfaded look draws the first 900 and the rest goes to the ramp, or to
    // the look itself from index 900.
    if (look == m_appearance && m_unfaded && m_unfaded->program()) {
        m_unfaded->setTexture(look->texture());
        drawPiece(f, m_unfaded, 0, interior, false);
        if (interior == count)
            return;
        if (fadesPerVertex() && m_ramp->program()) {
            m_ramp->setTexture(look->texture());
            QOpenGLShaderProgram* program = m_ramp->useProgram(f);
            f->glBindVertexArray(m_fadeArray);
            // Not indexed: the fade stream holds the band triangles vertex by vertex, so the count
            // is its floats divided by the floats per vertex.
            f->glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_mesh.fadeVertices().size() / ProjectionMesh::FadeVertexFloats));
            f->glBindVertexArray(0);
            program->release();
            return;
        }
        drawPiece(f, look, interior, count - interior, false);
        return;
    }
    // The card: its arithmetic is paid anyway, the fade is only turned off.
    if (m_edgeBlendingEnabled)
        drawPiece(f, look, 0, interior, true);
    drawPiece(f, look, m_edgeBlendingEnabled ? interior : 0, m_edgeBlendingEnabled ? count - interior : count, false);
}

// Needs the context that owns the names to be current. Zeroing them makes a second call harmless
// and lets prepareDraw() create new ones.
void ProjectionBlitter::releaseOwnGL(QOpenGLFunctions_3_3_Core* f)
{
    if (m_meshArray) {
        f->glDeleteVertexArrays(1, &m_meshArray);
        f->glDeleteBuffers(1, &m_meshVertices);
        f->glDeleteBuffers(1, &m_meshIndices);
        f->glDeleteVertexArrays(1, &m_fadeArray);
        f->glDeleteBuffers(1, &m_fadeVertices);
    }
    m_meshArray = m_meshVertices = m_meshIndices = 0;
    m_fadeArray = m_fadeVertices = 0;
}

// The ratio is kept and sent as given, even outside 0..1; blendBands() limits it for the mesh. The
// new band reaches the geometry at the next prepareDraw().
void ProjectionBlitter::setOverlappingRatio(EdgeSide side, float ratio)
{
    m_overlappingRatios.at(side) = ratio;
    setUniform("overlappingRatio", AnyValue(packed(m_overlappingRatios)));
}

void ProjectionBlitter::setEdgeBlendingDirectionEnabled(EdgeSide side, bool enabled)
{
    m_edgeBlendingDirections.at(side) = enabled;
    setUniform("edgeBlendingDirectionEnabled", AnyValue(packed(m_edgeBlendingDirections)));
}

// The member keeps the raw curve and only the uniform gets the exponent. Storing the exponent
// would convert it again at each applyUniforms().
void ProjectionBlitter::setEdgeBlendingCurve(EdgeSide side, float curve)
{
    m_edgeBlendingCurves.at(side) = curve;
    setUniform("edgeBlendingCurve", AnyValue(curveExponents()));
}

void ProjectionBlitter::setEdgeBlendingEnabled(bool enabled)
{
    m_edgeBlendingEnabled = enabled;
    setUniform("edgeBlendingEnabled", AnyValue(enabled));
}

void ProjectionBlitter::setTestCardEnabled(bool enabled)
{
    // Chooses the program of the next draw.
    m_testCardEnabled = enabled;
}

void ProjectionBlitter::setRotationRad(float radians)
{
    m_rotationRad = radians;
    setUniform("rotationAngleRad", AnyValue(radians));
}

void ProjectionBlitter::setTestGridColor(QColor color)
{
    m_testGridColor = color;
    setUniform("testGridColor", AnyValue(glm::vec3(float(color.redF()), float(color.greenF()), float(color.blueF()))));
}

void ProjectionBlitter::setGammaCorrection(float gamma)
{
    m_gamma = gamma;
    setUniform("gammaCorrection", AnyValue(gammaUniform(gamma)));
}

void ProjectionBlitter::setDrawnArea(QRectF area)
{
    m_drawnArea = area;
    setUniform("drawnArea", AnyValue(drawnAreaUniform(area)));
}

void ProjectionBlitter::setFlipY(bool flip)
{
    m_flipY = flip;
    setUniform("flipY", AnyValue(flip));
}

// Replays the stored values through their own setters, which changes no member. An empty drawn
// area is skipped, so it never overwrites the uniform with a rectangle of no size.
void ProjectionBlitter::applyUniforms()
{
    if (!m_drawnArea.isEmpty())
        setDrawnArea(m_drawnArea);
    for (EdgeSide side : allEdgeSides) {
        setOverlappingRatio(side, m_overlappingRatios.at(side));
        setEdgeBlendingDirectionEnabled(side, m_edgeBlendingDirections.at(side));
        setEdgeBlendingCurve(side, m_edgeBlendingCurves.at(side));
    }
    setEdgeBlendingEnabled(m_edgeBlendingEnabled);
    setRotationRad(m_rotationRad);
    setTestGridColor(m_testGridColor);
    setGammaCorrection(m_gamma);
    setFlipY(m_flipY);
    GLBlitter::applyUniforms();
}

} // namespace OV2
