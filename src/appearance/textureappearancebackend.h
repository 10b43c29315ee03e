#pragma once

// Vertex data of the texture look: per vertex of the warp grid's fill mesh,
// its position and its texture coordinate (16 bytes: attribute 0 at offset
// 0, attribute 1 at offset 8). Any change of the grid re-sends the whole
// vertex list; the index data stays while the grid keeps its shape kind: a
// grid whose vertices and texture coordinates all lie on the affine map of
// its corners (a parallelogram, not warped) is drawn as its two corner
// triangles, the same picture as its whole mesh at a fraction of the
// triangles, and its vertex data holds those four corners only; any other
// grid draws every triangle of its mesh from all its vertices.

#include "src/appearance/glappearancebackend.h"

namespace OV2 {

class TextureAppearanceBackend : public GLAppearanceBackend
{
public:
    explicit TextureAppearanceBackend(GeoObject* geometry) : GLAppearanceBackend(geometry, Texture) {}

    // The grid's cells are the shape: nothing to limit.
    bool usesStencilFill() const override { return false; }
    void updateVertexRange(int first, int last) override;
    VertexLayout vertexLayout() const override;
    // The index data last uploaded, into the vertex data (vertexData()).
    const std::vector<std::uint32_t>& triangles() const { return m_triangles; }
    // The triangles the look draws of that shape, as indices of the shape's
    // vertices: two for a flat warp grid, else the shape's own.
    static std::vector<std::uint32_t> drawnTriangles(const GeoObject& geometry);

protected:
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;

private:
    // Rebuilds the CPU copy and its indices from the shape for the drawn
    // triangles; the shape's lock is held.
    void buildVertices();

    // The drawn triangles among the shape's vertices, and the shape's
    // vertex count, as the copy was built from them.
    std::vector<std::uint32_t> m_drawn;
    std::size_t m_shapeVertexCount = 0;
    std::vector<std::uint32_t> m_triangles;
};

} // namespace OV2
