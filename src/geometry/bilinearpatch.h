#pragma once

// The geometric object of a warp grid: the quad a media player or an output
// is drawn on. Four corner handles set a perspective mapping of the unit
// square onto their quad; a grid of control points (2 to 16 along each axis)
// bends it locally. The mesh is a finer vertex grid: the perspective
// mapping of a regular grid plus, cell by cell, the bilinear blend of the
// offsets of the four control points around the cell.
//
// The control points are 256 fixed records (16 x 16), laid out row by row
// with the current column count as stride; handle k + 1 is record k, so an
// identifier names a slot, not a grid position. Corners are handles 257 to
// 260 (top-left, top-right, bottom-left, bottom-right). Changing the count
// along one axis resamples every line of control points along a
// Catmull-Rom spline through the old points; the splines stay cached until
// anything moves, so stepping a count up and down does not drift.
//
// Runs on the "Graphics Thread" (GL manager tasks, output blitters).

#include "src/geometry/geoobject.h"

#include <QRectF>
#include <QSize>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace boost {
namespace math {
template<class Point, class RandomAccessContainer>
class catmull_rom;
}
} // namespace boost

namespace OV2 {

class BilinearPatch : public GeoObject
{
public:
    struct ControlPoint
    {
        HandleID id;
        Coordinates position{0.0f, 0.0f};
    };

    static constexpr unsigned maxCount = 16;
    static constexpr unsigned recordCount = maxCount * maxCount;
    static constexpr quint32 topLeftHandle = 257;
    static constexpr quint32 topRightHandle = 258;
    static constexpr quint32 bottomLeftHandle = 259;
    static constexpr quint32 bottomRightHandle = 260;

    // Corners in canvas coordinates (y up). Counts below 2 become 2.
    BilinearPatch(const Coordinates& topLeft, const Coordinates& topRight, const Coordinates& bottomLeft,
                  const Coordinates& bottomRight, unsigned columns, unsigned rows, unsigned vertexResolution);
    ~BilinearPatch() override;

    const std::vector<Coordinates>& outline() const override { return m_outlinePoints; }
    // At each corner of the outline, the outward unit normal of the edge that
    // leaves it.
    const std::vector<Coordinates>& outlineNormals() const override { return m_outlineNormals; }
    bool contains(const Coordinates& point) const override;
    const std::vector<Coordinates>& textureCoordinates() const override { return *m_textureCoords; }
    bool isWarpGrid() const override { return true; }
    bool isDisplayable() const override { return m_foldFree; }

    // Puts every active control point and every vertex back on the
    // perspective grid of the corners.
    void resetWarping();
    // axis 0: columns, otherwise rows; count is clamped to [2, 16].
    void setWarpingResolutionAlongAxis(int axis, unsigned count);
    // The displayed part of the texture (unit coordinates, y down).
    void setTextureRect(const QRectF& rect);
    bool isControlPointActive(HandleID handle) const;
    // Whether the whole texture is shown undistorted over a whole view of
    // that size in pixels (corners within 2 pixels of the view's corners).
    bool coversWholeView(const QSize& viewSize) const;

    unsigned vertexResolution() const { return m_vertexResolution; }
    unsigned columns() const { return m_columns; }
    unsigned rows() const { return m_rows; }
    unsigned stepsX() const { return m_stepsX; }
    unsigned stepsY() const { return m_stepsY; }
    unsigned vertexColumns() const { return m_vertexColumns; }
    unsigned vertexRows() const { return m_vertexRows; }
    const std::array<HandleID, 4>& cornerHandles() const { return m_cornerHandles; }
    // Top-left, top-right, bottom-left, bottom-right.
    const std::array<Coordinates, 4>& corners() const { return m_corners; }
    const QRectF& textureRect() const { return m_textureRect; }
    bool foldFree() const { return m_foldFree; }
    // Whether some active control point lies more than 0.01 away from its
    // perspective position.
    bool warped() const { return m_warped; }
    const std::vector<ControlPoint>& controlPoints() const { return m_controlPoints; }
    // Where the perspective mapping of the corners puts grid parameters
    // (u, v); (0, 1) is the top-left corner, (1, 0) the bottom-right.
    Coordinates perspectivePosition(float u, float v) const;
    // Whether resampling splines are cached for that axis.
    bool hasCachedSplines(int axis) const;
    // The triangles of a vertex grid of that size, two per cell: one list
    // for every grid of the size that this thread has made and still held.
    static std::shared_ptr<const Triangles> gridTriangles(unsigned columns, unsigned rows);
    // The texture coordinates of a vertex grid of that size showing that
    // part of the texture (unit coordinates, y down): one list for every
    // such grid this thread has made and still held.
    static std::shared_ptr<const std::vector<Coordinates>> gridTextureCoordinates(unsigned columns, unsigned rows,
                                                                                const QRectF& rect);

protected:
    void translateShape(const Coordinates& delta) override;
    void rotateShape(const Coordinates& centre, float angle) override;
    void scaleShape(const Coordinates& centre, float sx, float sy, float angle) override;
    void onHandleMoved(const HandleID& handle, const Coordinates& delta) override;
    void retessellateAroundHandle(const HandleID&) override {}
    void registerHandles() override;
    void onSceneObjectAttached(SceneGLObject* object) override;

private:
    using Point = std::array<double, 2>;
    using Spline = boost::math::catmull_rom<Point, std::vector<Point>>;
    using SplineList = std::vector<std::unique_ptr<Spline>>;
    struct Perspective;

    Perspective perspective() const;
    void computeGridSizes();
    void buildTopology();
    void updateTextureCoordinates();
    void placeOnPerspectiveGrid();
    // Every vertex of the tessellation on the plain perspective grid.
    void placeVerticesOn(const Perspective& p);
    void moveControlPoint(unsigned index, const glm::dvec2& delta);
    void moveCorner(HandleID handle, const Coordinates& delta);
    void updateFoldState();
    void refreshOutline();
    void rebuildFromControlPoints();
    void updateWarpedState();
    void dropSplineCaches();
    int cornerIndex(HandleID handle) const;

    unsigned m_vertexResolution = 0;
    unsigned m_columns = 2;
    unsigned m_rows = 2;
    unsigned m_stepsX = 1;
    unsigned m_stepsY = 1;
    unsigned m_vertexColumns = 2;
    unsigned m_vertexRows = 2;
    std::array<HandleID, 4> m_cornerHandles{};
    std::array<Coordinates, 4> m_corners{};
    QRectF m_textureRect{0.0, 0.0, 1.0, 1.0};
    std::shared_ptr<const std::vector<Coordinates>> m_textureCoords;
    bool m_foldFree = true;
    std::vector<ControlPoint> m_controlPoints;
    bool m_warped = false;
    std::vector<Coordinates> m_outlinePoints;
    std::vector<Coordinates> m_outlineNormals;
    std::unique_ptr<SplineList> m_rowSplines;
    std::unique_ptr<SplineList> m_columnSplines;
    std::mutex m_resolutionMutex;
};

} // namespace OV2
