#include "src/interface/projectionblitter.h"

#include "src/appearance/textureappearance.h"
#include "src/geometry/bilinearpatch.h"

#include <glm/vec3.hpp>

#include <algorithm>

namespace OV2 {

ProjectionBlitter::ProjectionBlitter(GLManager* manager, unsigned subdivisions)
    : GLBlitter(manager), m_subdivisions(std::max(1u, subdivisions))
{
    // The base made its plain 2 x 2 grid; outputs warp on a finer one.
    replaceWarpPatch();
}

ProjectionBlitter::~ProjectionBlitter() = default;

std::unique_ptr<BilinearPatch> ProjectionBlitter::createWarpPatch()
{
    return std::make_unique<BilinearPatch>(Coordinates(-1.0f, 1.0f), Coordinates(1.0f, 1.0f), Coordinates(-1.0f, -1.0f),
                                           Coordinates(1.0f, -1.0f), 5, 5, m_subdivisions);
}

TextureAppearance* ProjectionBlitter::createAppearance()
{
    return new TextureAppearance(true);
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

void ProjectionBlitter::pushOverlappingRatios()
{
    setUniform("overlappingRatio", AnyValue(packed(m_overlappingRatios)));
}

void ProjectionBlitter::pushDirections()
{
    setUniform("edgeBlendingDirectionEnabled", AnyValue(packed(m_edgeBlendingDirections)));
}

void ProjectionBlitter::pushCurves()
{
    const glm::vec4 c = packed(m_edgeBlendingCurves);
    setUniform("edgeBlendingCurve",
               AnyValue(glm::vec4(curveExponent(c.x), curveExponent(c.y), curveExponent(c.z), curveExponent(c.w))));
}

void ProjectionBlitter::setOverlappingRatio(EdgeSide side, float ratio)
{
    m_overlappingRatios.at(side) = ratio;
    pushOverlappingRatios();
}

void ProjectionBlitter::setEdgeBlendingDirectionEnabled(EdgeSide side, bool enabled)
{
    m_edgeBlendingDirections.at(side) = enabled;
    pushDirections();
}

void ProjectionBlitter::setEdgeBlendingCurve(EdgeSide side, float curve)
{
    m_edgeBlendingCurves.at(side) = curve;
    pushCurves();
}

void ProjectionBlitter::setEdgeBlendingEnabled(bool enabled)
{
    m_edgeBlendingEnabled = enabled;
    setUniform("edgeBlendingEnabled", AnyValue(enabled));
}

void ProjectionBlitter::setTestCardEnabled(bool enabled)
{
    m_testCardEnabled = enabled;
    setUniform("testCardEnabled", AnyValue(enabled));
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

void ProjectionBlitter::applyUniforms()
{
    if (!m_drawnArea.isEmpty())
        setDrawnArea(m_drawnArea);
    pushOverlappingRatios();
    pushDirections();
    pushCurves();
    setEdgeBlendingEnabled(m_edgeBlendingEnabled);
    setTestCardEnabled(m_testCardEnabled);
    setRotationRad(m_rotationRad);
    setTestGridColor(m_testGridColor);
    setGammaCorrection(m_gamma);
    setFlipY(m_flipY);
    GLBlitter::applyUniforms();
}

} // namespace OV2
