#include "src/interface/projectionblitter.h"

#include "src/appearance/textureappearance.h"
#include "src/geometry/bilinearpatch.h"

#include <QOpenGLFunctions_3_3_Core>

#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

// The shaders' ramp from 0 to 1 over [e0, e1]: linear for k = 1, S-shaped
// above.
double gain(double x, double k)
{
    const double a = 0.5 * std::pow(2.0 * (x < 0.5 ? x : 1.0 - x), k);
    return x < 0.5 ? a : 1.0 - a;
}

double ramp(double e0, double e1, double x, double k)
{
    if (x <= e0)
        return 0.0;
    if (x >= e1)
        return 1.0;
    return gain((x - e0) / (e1 - e0), k);
}

// Lookups stay within what every GL 3.3 driver takes in a row.
constexpr int MaxRampTexels = 8192;

} // namespace

ProjectionBlitter::ProjectionBlitter(GLManager* manager, unsigned subdivisions)
    : GLBlitter(manager), m_subdivisions(std::max(1u, subdivisions))
{
    // The base made its plain 2 x 2 grid; outputs warp on a finer one.
    replaceWarpPatch();
}

ProjectionBlitter::~ProjectionBlitter()
{
    // The lookups go while this is still a projection blitter.
    freeGL();
}

std::unique_ptr<BilinearPatch> ProjectionBlitter::createWarpPatch()
{
    return std::make_unique<BilinearPatch>(Coordinates(-1.0f, 1.0f), Coordinates(1.0f, 1.0f), Coordinates(-1.0f, -1.0f),
                                           Coordinates(1.0f, -1.0f), 5, 5, m_subdivisions);
}

TextureAppearance* ProjectionBlitter::createAppearance()
{
    return new TextureAppearance(TextureAppearance::Shading::Projection);
}

std::vector<TextureAppearance*> ProjectionBlitter::createAlternativeAppearances()
{
    m_testCard = new TextureAppearance(TextureAppearance::Shading::TestCard);
    return {m_testCard};
}

TextureAppearance* ProjectionBlitter::drawnAppearance() const
{
    return m_testCardEnabled && m_testCard ? m_testCard : m_appearance;
}

glm::vec4 ProjectionBlitter::packed(const EdgeSideMap<float>& v)
{
    return glm::vec4(v.at(EdgeSide::Bottom), v.at(EdgeSide::Left), v.at(EdgeSide::Top), v.at(EdgeSide::Right));
}

glm::bvec4 ProjectionBlitter::packed(const EdgeSideMap<bool>& v)
{
    return glm::bvec4(v.at(EdgeSide::Bottom), v.at(EdgeSide::Left), v.at(EdgeSide::Top), v.at(EdgeSide::Right));
}

float ProjectionBlitter::gammaUniform(float gamma)
{
    return gamma * 0.33333334f * 2.0f + 1.0f;
}

float ProjectionBlitter::curveExponent(float curve)
{
    return float(double(curve) * 6.0 + 1.0);
}

glm::vec4 ProjectionBlitter::drawnAreaUniform(const QRectF& a)
{
    return glm::vec4(float(a.x()), float(1.0 - (a.y() + a.height())), float(a.x() + a.width()), float(1.0 - a.y()));
}

float ProjectionBlitter::edgeFade(float x, const AxisEdges& e, float gamma)
{
    const double u = double(x);
    const double start = e.startOn ? ramp(0.0, double(e.startRatio), u, double(curveExponent(e.startCurve))) : 1.0;
    const double end =
        e.endOn ? 1.0 - ramp(1.0 - double(e.endRatio), 1.0, u, double(curveExponent(e.endCurve))) : 1.0;
    return float(std::pow(std::min(start, end), 1.0 / double(gammaUniform(gamma))));
}

ProjectionBlitter::AxisEdges ProjectionBlitter::axisEdges(int axis) const
{
    const EdgeSide start = axis == 0 ? EdgeSide::Left : EdgeSide::Bottom;
    const EdgeSide end = axis == 0 ? EdgeSide::Right : EdgeSide::Top;
    AxisEdges e;
    e.startRatio = m_overlappingRatios.at(start);
    e.endRatio = m_overlappingRatios.at(end);
    e.startOn = m_edgeBlendingDirections.at(start);
    e.endOn = m_edgeBlendingDirections.at(end);
    e.startCurve = m_edgeBlendingCurves.at(start);
    e.endCurve = m_edgeBlendingCurves.at(end);
    return e;
}

int ProjectionBlitter::wantedRampTexels(int axis) const
{
    // A turned output runs its width up the screen: the lookup follows the
    // pixels it crosses, so that unwarped, each pixel samples a texel centre.
    const bool across = std::abs(std::cos(m_rotationRad)) >= std::abs(std::sin(m_rotationRad));
    const bool horizontal = (axis == 0) == across;
    const double pixels = horizontal ? double(m_destinationRect.w) * m_viewportSize.x
                                     : double(m_destinationRect.h) * m_viewportSize.y;
    return std::clamp(int(std::lround(pixels)), 2, MaxRampTexels);
}

void ProjectionBlitter::onGLInitialized()
{
    // Names left by a context that could not be made current at release
    // belong to that context: this one starts without lookups.
    m_rampTextures[0] = m_rampTextures[1] = 0;
    m_rampTexels[0] = m_rampTexels[1] = 0;
    m_rampsDirty = true;
}

void ProjectionBlitter::prepareDraw(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_edgeBlendingEnabled)
        return;
    for (int axis = 0; axis < 2; ++axis) {
        const int texels = wantedRampTexels(axis);
        GLuint& texture = m_rampTextures[axis];
        if (!m_rampsDirty && texels == m_rampTexels[axis] && texture)
            continue;
        const AxisEdges edges = axisEdges(axis);
        m_rampValues.resize(std::size_t(texels));
        for (int i = 0; i < texels; ++i)
            m_rampValues[std::size_t(i)] = edgeFade(float((i + 0.5) / texels), edges, m_gamma);
        const bool made = texture == 0;
        if (made)
            f->glGenTextures(1, &texture);
        f->glBindTexture(GL_TEXTURE_2D, texture);
        if (made) {
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (made || texels != m_rampTexels[axis])
            f->glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, texels, 1, 0, GL_RED, GL_FLOAT, m_rampValues.data());
        else
            f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texels, 1, GL_RED, GL_FLOAT, m_rampValues.data());
        f->glBindTexture(GL_TEXTURE_2D, 0);
        m_rampTexels[axis] = texels;
        ++m_rampBuilds;
        setUniform(axis == 0 ? "edgeBlendingRampU" : "edgeBlendingRampV", AnyValue(unsigned(texture)));
    }
    m_rampsDirty = false;
}

void ProjectionBlitter::releaseOwnGL(QOpenGLFunctions_3_3_Core* f)
{
    for (GLuint& texture : m_rampTextures) {
        if (texture)
            f->glDeleteTextures(1, &texture);
        texture = 0;
    }
    m_rampTexels[0] = m_rampTexels[1] = 0;
    m_rampsDirty = true;
}

void ProjectionBlitter::setOverlappingRatio(EdgeSide side, float ratio)
{
    float& stored = m_overlappingRatios.at(side);
    m_rampsDirty = m_rampsDirty || stored != ratio;
    stored = ratio;
}

void ProjectionBlitter::setEdgeBlendingDirectionEnabled(EdgeSide side, bool enabled)
{
    bool& stored = m_edgeBlendingDirections.at(side);
    m_rampsDirty = m_rampsDirty || stored != enabled;
    stored = enabled;
}

void ProjectionBlitter::setEdgeBlendingCurve(EdgeSide side, float curve)
{
    float& stored = m_edgeBlendingCurves.at(side);
    m_rampsDirty = m_rampsDirty || stored != curve;
    stored = curve;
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
    m_rampsDirty = m_rampsDirty || m_gamma != gamma;
    m_gamma = gamma;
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

void ProjectionBlitter::applyUniforms()
{
    if (!m_drawnArea.isEmpty())
        setDrawnArea(m_drawnArea);
    m_rampsDirty = true;
    setEdgeBlendingEnabled(m_edgeBlendingEnabled);
    setRotationRad(m_rotationRad);
    setTestGridColor(m_testGridColor);
    setFlipY(m_flipY);
    GLBlitter::applyUniforms();
}

} // namespace OV2
