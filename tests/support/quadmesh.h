/*
 * One list of points serves as outline and handle positions, while the mesh vertices are a copy of
 * it. The transform hooks here change only the points; a vertex follows when
 * retessellateAroundHandle runs for its handle. Handle ids are the point's index plus one.
 */
#pragma once

// A four-handle shape for tests whose outline and mesh are its handle
// positions; it records the moves and retessellations its hooks receive.

#include "src/geometry/geoobject.h"
#include "support/testmesh.h"

#include <utility>
#include <vector>

namespace OV2 {

class Quad4 : public TestMesh
{
public:
    // Needs four points in order around the outline: the triangles index 0 to 3 and split the
    // shape along the diagonal from point 0 to point 2.
    explicit Quad4(std::vector<Coordinates> points) : m_points(std::move(points))
    {
        registerHandles();
        m_vertices = m_points;
        m_triangles = {0, 1, 2, 0, 2, 3};
        m_centroid = polygonCentroid(m_points);
    }

    const std::vector<Coordinates>& outline() const override { return m_points; }
    const std::vector<Coordinates>& points() const { return m_points; }

    std::vector<std::pair<quint32, Coordinates>> moves;
    std::vector<quint32> retessellated;
    std::vector<Coordinates> extra;

    using GeoObject::addHandle;

protected:
    void translateShape(const Coordinates& d) override
    {
        for (Coordinates& p : m_points)
            p += d;
    }
    void rotateShape(const Coordinates& c, float a) override
    {
        for (Coordinates& p : m_points)
            p = rotatePoint(p, c, a);
    }
    void scaleShape(const Coordinates& c, float sx, float sy, float a) override
    {
        for (Coordinates& p : m_points)
            p = scalePoint(p, c, sx, sy, a);
    }
    void onHandleMoved(const HandleID& h, const Coordinates& d) override { moves.emplace_back(h.value(), d); }
    void retessellateAroundHandle(const HandleID& h) override
    {
        retessellated.push_back(h.value());
        // Ids start at 1, so handle 3 refreshes vertex 2. The id must be one that registerHandles
        // gave out.
        m_vertices[h.value() - 1] = m_points[h.value() - 1];
    }
    void registerHandles() override
    {
        // The getter looks the point up by index at each call and returns a reference, so writing
        // through it moves the outline itself. It captures `this`, and so stays bound to this very
        // object.
        for (std::size_t i = 0; i < m_points.size(); ++i)
            addHandle(HandleID(quint32(i + 1)), [this, i]() -> Coordinates& { return m_points[i]; });
    }
    std::vector<Coordinates> extraBoundingPoints() const override { return extra; }

private:
    std::vector<Coordinates> m_points;
};

} // namespace OV2
