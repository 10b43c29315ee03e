#pragma once

// Two looks that fade between the outline and a centre, built on the
// outline samples with every edge's midpoint inserted after its sample.
// Inside: a fan that shrinks toward the centre, opaque at the centre.
// Outside: a band along the outline reaching part of the way inward,
// opaque at the outline.

#include "src/appearance/namedlook.h"

namespace OV2 {

// Vertex: position, then the smooth vector (x: 0 transparent to 1 opaque;
// y: 1 for an edge midpoint).
class EdgeListBackend : public GLAppearanceBackend
{
public:
    static constexpr std::uint64_t kStride = 16;

    EdgeListBackend(GeoObject* geometry, int typeId) : GLAppearanceBackend(geometry, typeId) {}

    bool usesPolygonReduction() const override { return true; }
    VertexLayout vertexLayout() const override { return {0, kStride, m_vertexCount}; }
    void updateVertexRange(int first, int last) override;
    // Entries of the edge list: twice the outline samples.
    int edgeCount() const { return m_edgeCount; }

protected:
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;
    // Vertices per edge-list entry copy and the triangles over M entries.
    virtual int rings() const = 0;
    virtual std::vector<std::uint32_t> triangles(int edges) const = 0;
    // Writes edge-list entries [first, last) (wrapping) into the CPU copy.
    virtual void fillRange(int first, int last) = 0;
    // After a range upload (context current, buffer bound).
    virtual void uploadExtra(QOpenGLFunctions_3_3_Core*) {}

    void readEdgeList();
    std::vector<Coordinates> m_samples;
    std::vector<Coordinates> m_edges;
    int m_edgeCount = 0;
};

class InsideAppearanceBackend : public EdgeListBackend
{
    Q_OBJECT

public:
    explicit InsideAppearanceBackend(GeoObject* geometry) : EdgeListBackend(geometry, Inside) {}

signals:
    void verticesCountChanged();

protected:
    int rings() const override { return 1; }
    std::vector<std::uint32_t> triangles(int edges) const override;
    void fillRange(int first, int last) override;
    void uploadExtra(QOpenGLFunctions_3_3_Core* f) override;
    void initializeBuffers(QOpenGLFunctions_3_3_Core* f) override;
};

class OutsideAppearanceBackend : public EdgeListBackend
{
public:
    explicit OutsideAppearanceBackend(GeoObject* geometry) : EdgeListBackend(geometry, Outside) {}

protected:
    int rings() const override { return 2; }
    std::vector<std::uint32_t> triangles(int edges) const override;
    void fillRange(int first, int last) override;
};

class InsideAppearance : public NamedLook
{
public:
    InsideAppearance();

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
    void updateGeometryUniforms() override;
};

class OutsideAppearance : public NamedLook
{
public:
    OutsideAppearance();

protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override;
};

} // namespace OV2
