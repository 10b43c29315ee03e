#pragma once

// The blitter of every output: a 5 x 5 warp grid, each cell subdivided,
// and the projection shaders, which add soft edges, gamma, rotation,
// a vertical flip, a crop of the drawn area and a generated test card.
// Setters store the value and, once the GL objects exist, push it to the
// shader; initialisation pushes them all.
//
// The test card is a program of its own, drawn only while the card shows.
// The soft edges follow their formula, and cost only where a band
// reaches: the grid is drawn from a mesh of the blitter's own
// (projectionmesh.h) whose cells the warp leaves affine are single quads,
// and whose pieces outside every band are drawn by a program that only
// fetches the image (unfadedprojectionappearance.h), so that an output
// without soft edges, or the middle of one with them, costs one texture
// fetch a pixel, as a plain textured pass does. Where a band reaches, the
// mesh is cut along lines chosen for the actual curves and gamma, and each
// piece carries its fade along each axis as a cubic
// (rampprojectionappearance.h): a fetch and a few products a pixel, corners
// included. Only a shape the cubics cannot follow in a bounded number of
// pieces, or a ratio outside 0..1, pays for the formula at each pixel.

#include "src/interface/edgeside.h"
#include "src/interface/glblitter.h"
#include "src/interface/projectionmesh.h"

#include <QColor>
#include <QRectF>

namespace OV2 {

class RampProjectionAppearance;
class UnfadedProjectionAppearance;

class ProjectionBlitter : public GLBlitter
{
    Q_OBJECT

public:
    // Vertices of the grid's lattice along each axis, spread over its cells
    // (64 over 4 cells: 13 small quads a cell). Within a cell the warp is
    // bilinear; drawn as n x n pairs of triangles it strays from the true
    // surface by at most |twist| / (4 n^2), the twist being how far the
    // cell's fourth corner lies from the parallelogram of the other three:
    // under a sixth of a pixel for a corner pulled 100 pixels. Only the
    // cells a warp bends are drawn so finely (projectionmesh.h).
    static constexpr unsigned CellSubdivisions = 64;

    // The lattice's vertices along each axis (see the constant).
    explicit ProjectionBlitter(GLManager* manager = nullptr, unsigned subdivisions = CellSubdivisions);
    ~ProjectionBlitter() override;

    // Each throws std::out_of_range for a side outside the four.
    void setOverlappingRatio(EdgeSide side, float ratio);
    void setEdgeBlendingDirectionEnabled(EdgeSide side, bool enabled);
    void setEdgeBlendingCurve(EdgeSide side, float curve);
    void setEdgeBlendingEnabled(bool enabled);
    void setTestCardEnabled(bool enabled);
    void setRotationRad(float radians);
    void setTestGridColor(QColor color);
    // 0 leaves the ramp as it is; larger values lift it (exponent 1 + 2g/3).
    void setGammaCorrection(float gamma);
    // In texture fractions, origin at the top left.
    void setDrawnArea(QRectF area);
    void setFlipY(bool flip);

    bool isEdgeBlendingEnabled() const { return m_edgeBlendingEnabled; }
    bool isTestCardEnabled() const { return m_testCardEnabled; }
    const EdgeSideMap<float>& overlappingRatios() const { return m_overlappingRatios; }
    const EdgeSideMap<bool>& edgeBlendingDirections() const { return m_edgeBlendingDirections; }
    const EdgeSideMap<float>& edgeBlendingCurves() const { return m_edgeBlendingCurves; }
    const QColor& testGridColor() const { return m_testGridColor; }
    float gammaCorrection() const { return m_gamma; }
    float rotationRad() const { return m_rotationRad; }
    const QRectF& drawnArea() const { return m_drawnArea; }
    bool flipY() const { return m_flipY; }

    // The values as the soft-edge formula takes them (sides packed bottom,
    // left, top, right).
    static glm::vec4 packed(const EdgeSideMap<float>& values);
    static glm::bvec4 packed(const EdgeSideMap<bool>& values);
    static float gammaUniform(float gamma);
    static float curveExponent(float curve);
    static glm::vec4 drawnAreaUniform(const QRectF& area);
    // The bands the mesh is cut for, in fractions of the output from each
    // edge (bottom, left, top, right): a side's ratio while soft edges and
    // that side's direction are on, else 0.
    glm::vec4 blendBands() const;
    // Whether the last draw faded the bands by the cubics of the mesh's
    // pieces: once their program exists, with every ratio within 0..1 and a
    // mesh whose cubics follow the fade.
    bool fadesPerVertex() const;
    // The curve exponents the fade takes, packed as the bands.
    glm::vec4 curveExponents() const;
    // The mesh of the last draw, how many times it was built, and its GL
    // objects (0 while there are none).
    const ProjectionMesh& mesh() const { return m_mesh; }
    int meshBuilds() const { return m_meshBuilds; }
    GLuint meshVertexArray() const { return m_meshArray; }
    GLuint meshBuffer(int which) const
    {
        return which == 0 ? m_meshVertices : which == 1 ? m_meshIndices : m_fadeVertices;
    }
    GLuint fadeVertexArray() const { return m_fadeArray; }

protected:
    void applyUniforms() override;
    TextureAppearance* createAppearance() override;
    std::vector<TextureAppearance*> createAlternativeAppearances() override;
    TextureAppearance* drawnAppearance() const override;
    std::unique_ptr<BilinearPatch> createWarpPatch() override;
    void onGLInitialized() override;
    void prepareDraw(QOpenGLFunctions_3_3_Core* f) override;
    void drawLook(QOpenGLFunctions_3_3_Core* f, TextureAppearance* look) override;
    void releaseOwnGL(QOpenGLFunctions_3_3_Core* f) override;

private:
    // Indices [first, first + count) of the mesh with that look's program,
    // optionally with its fade turned off.
    void drawPiece(QOpenGLFunctions_3_3_Core* f, TextureAppearance* look, std::size_t first, std::size_t count,
                   bool fadeOff);

    unsigned m_subdivisions = CellSubdivisions;

    QRectF m_drawnArea{0.0, 0.0, 1.0, 1.0};
    EdgeSideMap<float> m_overlappingRatios = makeEdgeSideMap(0.0f);
    EdgeSideMap<bool> m_edgeBlendingDirections = makeEdgeSideMap(true);
    EdgeSideMap<float> m_edgeBlendingCurves = makeEdgeSideMap(0.0f);
    bool m_edgeBlendingEnabled = false;
    bool m_testCardEnabled = false;
    float m_rotationRad = 0.0f;
    QColor m_testGridColor{0, 0, 0};
    float m_gamma = 0.0f;
    bool m_flipY = false;

    TextureAppearance* m_testCard = nullptr;
    // Draws where no soft edge reaches (all of an output without them).
    UnfadedProjectionAppearance* m_unfaded = nullptr;
    // Draws where one soft edge alone reaches.
    RampProjectionAppearance* m_ramp = nullptr;
    ProjectionMesh m_mesh;
    GLuint m_meshArray = 0;
    GLuint m_meshVertices = 0;
    GLuint m_meshIndices = 0;
    // The bands' triangles with their cubics.
    GLuint m_fadeArray = 0;
    GLuint m_fadeVertices = 0;
    int m_meshBuilds = 0;
};

} // namespace OV2
