/*
 * Keeps a four-cornered patch as a grid of vertices whose flat shape is the perspective mapping of
 * the corners and whose bends are control-point offsets, blended bilinearly over the neighbouring
 * cells. A corner move shifts control points and vertices by the change of the mapping; a
 * control-point move adds to the vertices around it; a resolution change samples new points from
 * splines and rebuilds the vertices. Grid sizes must be known before the topology is built, and
 * the topology before vertices are placed. Cached splines are dropped when points move, but a
 * resampling keeps those of its own axis.
 */
#include "src/geometry/bilinearpatch.h"

#include "src/core/glcoordinates.h"
#include "src/core/base/ovcheck.h"
#include "src/core/sceneglobject.h"

#include <boost/math/interpolators/catmull_rom.hpp>

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <map>
#include <utility>

namespace OV2 {

namespace {

constexpr const char* unit = "src/geometry/bilinearpatch";
// Below this many vertices a loop is done before a thread team would even
// have started (and on a busy machine a team can take milliseconds to
// gather): warp grids run serially unless they are very fine.
constexpr int parallelVertices = 1 << 15;
// A control point farther than this from its perspective place bends the
// patch (squared distance).
constexpr double warpedThreshold2 = 0.0001;
// After a resampling, offsets below this (squared) are noise and snap back.
constexpr double snapThreshold2 = 0.002;

// Inverts ov_assert, so that it returns true when the check failed and the caller can leave in the
// same if. The line number goes into the message because several checks share one text.
bool outOfBounds(bool inside, int line)
{
    return !ov_assert(inside, QStringLiteral("%1 %2 Out of bounds").arg(QLatin1String(unit)).arg(line));
}

// Coordinates are stored as float, but the mapping is evaluated in double and rounded once at the
// end by toF, so differences of two nearby mappings lose less precision.
glm::dvec2 toD(const Coordinates& c)
{
    return {double(c.x), double(c.y)};
}

Coordinates toF(const glm::dvec2& d)
{
    return {float(d.x), float(d.y)};
}

} // namespace

// The square-to-quadrilateral projective mapping of the corners. A
// degenerate quad (three corners on a line) has none; it falls back to the
// bilinear blend of the corners, which is finite and still maps the corners
// exactly.
struct BilinearPatch::Perspective
{
    glm::dvec2 p0, p1, p2, p3; // bottom-left, bottom-right, top-right, top-left
    // Weights of the bottom-right (g) and top-left (h) corners in the denominator of at(). Both
    // are 1 for any parallelogram: the denominator is then 1 everywhere and the mapping is affine,
    // with evenly spaced grid lines.
    double g = 1.0;
    double h = 1.0;
    bool projective = true;

    glm::dvec2 at(float u, float v) const
    {
        const double du = u;
        const double dv = v;
        if (!projective)
            return (1.0 - du) * (1.0 - dv) * p0 + du * (1.0 - dv) * p1 + du * dv * p2 + (1.0 - du) * dv * p3;
        // At (1, 0) numerator and denominator both carry the factor g, which cancels and leaves
        // p1; at (0, 1) the same happens with h and p3. v grows from the bottom edge to the top,
        // so loops over rows, which start at the top, pass 1 - row / (rows - 1).
        return p0 + ((p1 - p0) * g * du + (p3 - p0) * h * dv) / ((g - 1.0) * du + (h - 1.0) * dv + 1.0);
    }
};

// Solves for the g and h that carry (1, 1) to the top-right corner. It reads m_corners afresh on
// each call, so moveCorner can compare two states by changing a corner between calls, and loops
// should fetch the result once beforehand.
BilinearPatch::Perspective BilinearPatch::perspective() const
{
    Perspective p;
    // m_corners is stored top-left, top-right, bottom-left, bottom-right, while Perspective goes
    // round the quad from the bottom-left; the indices 2, 3, 1, 0 translate between the two.
    p.p0 = toD(m_corners[2]);
    p.p1 = toD(m_corners[3]);
    p.p2 = toD(m_corners[1]);
    p.p3 = toD(m_corners[0]);
    // For the unit square den is 0 * 0 - 1 * 1 = -1 and both numerators are -1, giving g = h = 1.
    // A den of 0 makes the divisions yield infinity or NaN; the test for projective below then
    // selects the bilinear blend.
    const double den = (p.p2.y - p.p3.y) * (p.p2.x - p.p1.x) - (p.p2.y - p.p1.y) * (p.p2.x - p.p3.x);
    p.g = ((p.p2.x - p.p0.x) * (p.p2.y - p.p3.y) - (p.p2.y - p.p0.y) * (p.p2.x - p.p3.x)) / den;
    p.h = ((p.p2.y - p.p0.y) * (p.p2.x - p.p1.x) - (p.p2.x - p.p0.x) * (p.p2.y - p.p1.y)) / den;
    // A vanishing denominator inside the unit square would fold the grid
    // through infinity as well.
    const double w11 = p.g + p.h - 1.0;
    // The denominator of at() is linear in u and v and has the values 1, g, h and w11 at the four
    // corners. If these are all positive, it is positive over the whole unit square, so no grid
    // point needs a further check.
    p.projective = den != 0.0 && std::isfinite(p.g) && std::isfinite(p.h) && p.g > 0.0 && p.h > 0.0 && w11 > 0.0;
    return p;
}

Coordinates BilinearPatch::perspectivePosition(float u, float v) const
{
    return toF(perspective().at(u, v));
}

// Counts are clamped to at least 2 because grid positions are divided by count - 1, and the vertex
// resolution to at least 1 so that a cell has at least one step. The calls in the body depend on
// each other: sizes, then topology, then handles, whose records resetWarping fills with positions.
BilinearPatch::BilinearPatch(const Coordinates& topLeft, const Coordinates& topRight, const Coordinates& bottomLeft,
                             const Coordinates& bottomRight, unsigned columns, unsigned rows, unsigned vertexResolution)
    : m_vertexResolution(std::max(vertexResolution, 1u)),
      m_columns(std::clamp(columns, 2u, maxCount)),
      m_rows(std::clamp(rows, 2u, maxCount)),
      m_corners{topLeft, topRight, bottomLeft, bottomRight}
{
    computeGridSizes();
    buildTopology();
    registerHandles();
    updateTextureCoordinates();
    resetWarping();
    // resetWarping has already taken a centroid, but from the outline as it was before this call
    // fills it from the corners; hence box and centroid are computed again afterwards.
    refreshOutline();
    recomputeBoundingBox();
    m_centroid = polygonCentroid(m_outlinePoints);
    updateFoldState();
}

BilinearPatch::~BilinearPatch() = default;

bool BilinearPatch::contains(const Coordinates& point) const
{
    // The stored order would give a ring that crosses itself, so the last two corners are swapped
    // to walk round the quad. The hit test follows the straight corner edges and ignores bends
    // made by control points.
    const std::vector<Coordinates> ring{m_corners[0], m_corners[1], m_corners[3], m_corners[2]};
    return polygonContains(ring, point);
}

// --- grid -------------------------------------------------------------------------

void BilinearPatch::computeGridSizes()
{
    // Rounding up keeps at least one step per cell. With a resolution of 10 and 4 columns, 10 / 4
    // = 2.5 becomes 3 steps, and 3 cells give 3 * 3 + 1 = 10 vertex columns. Control point (r, c)
    // therefore sits on vertex (r * m_stepsY, c * m_stepsX), which moveControlPoint relies on.
    m_stepsX = static_cast<unsigned>(std::ceil(float(m_vertexResolution) / float(m_columns)));
    m_stepsY = static_cast<unsigned>(std::ceil(float(m_vertexResolution) / float(m_rows)));
    m_vertexColumns = m_stepsX * (m_columns - 1) + 1;
    m_vertexRows = m_stepsY * (m_rows - 1) + 1;
}

void BilinearPatch::buildTopology()
{
    // resize keeps old values at indices that may now belong to other grid places, so the vertices
    // mean nothing until placeVerticesOn has written them all.
    m_vertices.resize(std::size_t(m_vertexRows) * m_vertexColumns, Coordinates(0.0f, 0.0f));
    m_triangles.clear();
    m_sharedTriangles = gridTriangles(m_vertexColumns, m_vertexRows);
}

// Lists depend on the two counts alone, so patches of equal grid size share one. The map holds
// weak pointers: the caller must keep the returned pointer, or the list dies with it. Both counts
// must be at least 1, since 1 is subtracted from each as an unsigned number.
std::shared_ptr<const GeoObject::Triangles> BilinearPatch::gridTriangles(unsigned columns, unsigned rows)
{
    // Per thread, so no lock: the GUI thread builds the grids of a loaded
    // show, the render thread those whose counts change. A list no grid
    // holds any more is dropped at the next look-up.
    thread_local std::map<std::pair<unsigned, unsigned>, std::weak_ptr<const Triangles>> made;
    for (auto it = made.begin(); it != made.end();)
        it = it->second.expired() ? made.erase(it) : std::next(it);
    // A reference into the map, so assigning to slot at the end also fills the entry; a look-up of
    // new counts has already inserted an empty one here.
    std::weak_ptr<const Triangles>& slot = made[{columns, rows}];
    if (std::shared_ptr<const Triangles> shared = slot.lock())
        return shared;
    auto triangles = std::make_shared<Triangles>();
    triangles->reserve(std::size_t(rows - 1) * (columns - 1) * 6);
    for (unsigned i = 0; i + 1 < rows; ++i) {
        for (unsigned j = 0; j + 1 < columns; ++j) {
            // a, b, c, d go round the cell from its top-left vertex. A grid of 2 by 2 gives 0, 1,
            // 3 and 0, 3, 2: both triangles share the diagonal from a to c and have the same
            // winding.
            const std::uint32_t a = i * columns + j;
            const std::uint32_t b = a + 1;
            const std::uint32_t c = (i + 1) * columns + j + 1;
            const std::uint32_t d = (i + 1) * columns + j;
            triangles->insert(triangles->end(), {a, b, c, a, c, d});
        }
    }
    std::shared_ptr<const Triangles> shared = std::move(triangles);
    slot = shared;
    return shared;
}

// Registers a handle for each of the recordCount records, not just those of the current grid, so a
// change of resolution adds or removes none; isControlPointActive tells which are in use. The
// accessors capture an index and this, which makes them independent of where the vector keeps its
// storage but ties them to this object.
void BilinearPatch::registerHandles()
{
    HandleBatch batch(*this);
    m_controlPoints.assign(recordCount, ControlPoint());
    for (unsigned k = 0; k < recordCount; ++k) {
        m_controlPoints[k].id = HandleID(k + 1);
        addHandle(HandleID(k + 1), [this, k]() -> Coordinates& { return m_controlPoints[k].position; });
    }
    m_cornerHandles = {HandleID(topLeftHandle), HandleID(topRightHandle), HandleID(bottomLeftHandle),
                       HandleID(bottomRightHandle)};
    for (int c = 0; c < 4; ++c)
        addHandle(m_cornerHandles[c], [this, c]() -> Coordinates& { return m_corners[c]; });
}

void BilinearPatch::updateTextureCoordinates()
{
    m_textureCoords = gridTextureCoordinates(m_vertexColumns, m_vertexRows, m_textureRect);
}

std::shared_ptr<const std::vector<Coordinates>> BilinearPatch::gridTextureCoordinates(unsigned columns, unsigned rows,
                                                                                       const QRectF& rect)
{
    // Per thread, as the triangle lists: players of one vertex grid showing
    // one part of their texture read the same texture coordinates.
    using Key = std::tuple<unsigned, unsigned, double, double, double, double>;
    thread_local std::map<Key, std::weak_ptr<const std::vector<Coordinates>>> made;
    for (auto it = made.begin(); it != made.end();)
        it = it->second.expired() ? made.erase(it) : std::next(it);
    // The rectangle's numbers are compared exactly, so two patches share a list only if their
    // rectangles are identical, not merely close.
    std::weak_ptr<const std::vector<Coordinates>>& slot
        = made[Key{columns, rows, rect.left(), rect.top(), rect.width(), rect.height()}];
    if (std::shared_ptr<const std::vector<Coordinates>> shared = slot.lock())
        return shared;
    auto coordinates = std::make_shared<std::vector<Coordinates>>(std::size_t(rows) * columns);
    const double left = rect.left();
    const double width = rect.width();
    const double height = rect.height();
    const double bottom = rect.top() + height;
    const int r = int(rows);
    const int cols = int(columns);
    Coordinates* out = coordinates->data();
#pragma omp parallel for schedule(static) if (r * cols > parallelVertices)
    for (int i = 0; i < r; ++i) {
        // The rectangle is measured from the top of the texture, the coordinates from the bottom.
        // With top 0.25 and height 0.5, bottom is 0.75: the first row gets 0.25 + 0.5 = 0.75 and
        // the last row 0.25. The division needs at least two rows, which computeGridSizes
        // provides.
        const double v = (1.0 - bottom) + height * (1.0 - double(i) / double(r - 1));
        for (int j = 0; j < cols; ++j)
            out[std::size_t(i) * cols + j] = Coordinates(float(left + width * double(j) / double(cols - 1)), float(v));
    }
    std::shared_ptr<const std::vector<Coordinates>> shared = std::move(coordinates);
    slot = shared;
    return shared;
}

// Overwrites every vertex with its flat position, so bends are lost unless the caller adds them
// again, as rebuildFromControlPoints does.
void BilinearPatch::placeVerticesOn(const Perspective& p)
{
    const int vrows = int(m_vertexRows);
    const int vcols = int(m_vertexColumns);
    Coordinates* vertices = m_vertices.data();
#pragma omp parallel for schedule(static) if (vrows * vcols > parallelVertices)
    for (int i = 0; i < vrows; ++i) {
        const float v = 1.0f - float(i) / float(vrows - 1);
        for (int j = 0; j < vcols; ++j)
            vertices[std::size_t(i) * vcols + j] = toF(p.at(float(j) / float(vcols - 1), v));
    }
}

// Puts the control points of the current grid and all vertices on the same mapping, which leaves
// each offset at zero apart from rounding. Records beyond m_rows * m_columns keep their old
// positions.
void BilinearPatch::placeOnPerspectiveGrid()
{
    const Perspective p = perspective();
    const int rows = int(m_rows);
    const int cols = int(m_columns);
    for (int r = 0; r < rows; ++r) {
        const float v = 1.0f - float(r) / float(rows - 1);
        for (int c = 0; c < cols; ++c)
            m_controlPoints[std::size_t(r) * cols + c].position = toF(p.at(float(c) / float(cols - 1), v));
    }
    placeVerticesOn(p);
}

void BilinearPatch::resetWarping()
{
    // setWarpingResolutionAlongAxis calls this while it already holds the geometry lock, so the
    // locker has to allow the same thread to lock again.
    ThreadAwareLocker guard(geometryMutex());
    m_warped = false;
    dropSplineCaches();
    placeOnPerspectiveGrid();
    // The control points are handles: their boxes moved with them.
    recomputeBoundingBox();
    m_centroid = polygonCentroid(m_outlinePoints);
    notifySceneObjects();
    reinitializeBackends();
    syncAllHandleViews();
}

// --- moves --------------------------------------------------------------------------

int BilinearPatch::cornerIndex(HandleID handle) const
{
    for (int c = 0; c < 4; ++c) {
        if (m_cornerHandles[c] == handle)
            return c;
    }
    return -1;
}

// Control-point ids start at 1 and run row by row, so in a grid of 4 by 4 the ids 1 to 16 are
// active. The others stay registered, and moves of them are ignored.
bool BilinearPatch::isControlPointActive(HandleID handle) const
{
    return handle.value() >= 1 && handle.value() <= m_rows * m_columns;
}

// By the time this runs, the handle's own coordinate already includes delta: moveCorner subtracts
// it to recover the old mapping, and moveControlPoint changes vertices but not the point.
void BilinearPatch::onHandleMoved(const HandleID& handle, const Coordinates& delta)
{
    if (cornerIndex(handle) >= 0) {
        // Every control point follows a corner: the boxes are rebuilt.
        invalidateHandleBox();
        // moveCorner keeps each point's offset from its perspective place, so the warped state
        // needs no new test here, unlike after the move of a single control point.
        moveCorner(handle, delta);
        dropSplineCaches();
        refreshOutline();
        updateFoldState();
        return;
    }
    if (!isControlPointActive(handle))
        return;
    const unsigned k = handle.value() - 1;
    moveControlPoint(k, glm::dvec2(double(delta.x), double(delta.y)));
    dropSplineCaches();
    // However the point got where it is (one jump or many small steps), what
    // counts is its distance from its perspective place.
    updateWarpedState();
}

// Adds delta to the vertices of the cells that touch the point, weighted bilinearly from 1 at the
// point to 0 at the far sides of those cells. The point's stored position is left alone, so
// callers must have set it themselves. An inner point has four such cells, one on an edge two and
// one in a grid corner one.
void BilinearPatch::moveControlPoint(unsigned index, const glm::dvec2& delta)
{
    const unsigned r = index / m_columns;
    const unsigned c = index % m_columns;
    const bool lastRow = r + 1 == m_rows;
    const bool lastColumn = c + 1 == m_columns;

    // Cells that have the point as a corner, with the point's place in each.
    struct Cell
    {
        unsigned top, left;
        bool pointIsRight, pointIsBottom;
    };
    Cell cells[4];
    int count = 0;
    if (!lastRow) {
        if (c > 0)
            cells[count++] = {r, c - 1, true, false};
        if (!lastColumn)
            cells[count++] = {r, c, false, false};
    }
    if (r > 0) {
        if (c > 0)
            cells[count++] = {r - 1, c - 1, true, true};
        if (!lastColumn)
            cells[count++] = {r - 1, c, false, true};
    }

    const std::size_t vertexCount = m_vertices.size();
    const std::size_t recordLimit = std::size_t(m_rows) * m_columns;
    // Cells are half open: the row and column they share with the next cell belong to that cell,
    // or vertices there would move twice. With 4 steps the cell left of the point applies 0, 0.25,
    // 0.5, 0.75 and the cell right of it 1, 0.75, 0.5, 0.25. On the last row or column no further
    // cell follows, so one more line is included.
    const int rowsInCell = int(m_stepsY) + (lastRow ? 1 : 0);
    const int columnsInCell = int(m_stepsX) + (lastColumn ? 1 : 0);
    for (int n = 0; n < count; ++n) {
        const Cell& cell = cells[n];
        const std::size_t br = std::size_t(cell.top + 1) * m_columns + cell.left + 1;
        if (outOfBounds(br < recordLimit, __LINE__))
            return;
        const std::size_t first = std::size_t(cell.top) * m_stepsY * m_vertexColumns + std::size_t(cell.left) * m_stepsX;
        if (outOfBounds(first < vertexCount, __LINE__))
            return;
        // This is the cell's far corner vertex, the highest index the loops below can write even
        // with the extra row and column, so no check is needed inside them.
        if (outOfBounds(first + std::size_t(m_stepsY) * m_vertexColumns + m_stepsX < vertexCount, __LINE__))
            return;
        Coordinates* vertices = m_vertices.data();
        const unsigned vcols = m_vertexColumns;
        const double stepsX = m_stepsX;
        const double stepsY = m_stepsY;
        // The blend of the moved corner is its weight times its move; the
        // three other corners did not change.
#pragma omp parallel for schedule(static) if (rowsInCell * columnsInCell > parallelVertices)
        for (int a = 0; a < rowsInCell; ++a) {
            const double t = double(a) / stepsY;
            const double wy = cell.pointIsBottom ? t : 1.0 - t;
            for (int b = 0; b < columnsInCell; ++b) {
                const double s = double(b) / stepsX;
                // A vertex in the middle of a cell has s = t = 0.5 and so w = 0.25: a move of 0.4
                // shifts it by 0.1.
                const double w = (cell.pointIsRight ? s : 1.0 - s) * wy;
                Coordinates& vertex = vertices[first + std::size_t(a) * vcols + b];
                vertex = Coordinates(float(double(vertex.x) + w * delta.x), float(double(vertex.y) + w * delta.y));
            }
        }
    }
}

// Adds to each point and vertex the difference between the new and the old mapping at its grid
// place. That difference equals delta at the moved corner and zero at the other three, while bends
// keep their size and direction.
void BilinearPatch::moveCorner(HandleID handle, const Coordinates& delta)
{
    const Perspective now = perspective();
    const int moved = cornerIndex(handle);
    const Coordinates kept = m_corners[moved];
    // The old corner is put in place just long enough to derive the old mapping and must be
    // restored before anything else reads m_corners.
    m_corners[moved] = kept - delta;
    const Perspective before = perspective();
    m_corners[moved] = kept;

    const int rows = int(m_rows);
    const int cols = int(m_columns);
    for (int r = 0; r < rows; ++r) {
        const float v = 1.0f - float(r) / float(rows - 1);
        for (int c = 0; c < cols; ++c) {
            const float u = float(c) / float(cols - 1);
            Coordinates& p = m_controlPoints[std::size_t(r) * cols + c].position;
            p = toF(toD(p) + now.at(u, v) - before.at(u, v));
        }
    }
    const int vrows = int(m_vertexRows);
    const int vcols = int(m_vertexColumns);
    Coordinates* vertices = m_vertices.data();
#pragma omp parallel for schedule(static) if (vrows * vcols > parallelVertices)
    for (int i = 0; i < vrows; ++i) {
        const float v = 1.0f - float(i) / float(vrows - 1);
        for (int j = 0; j < vcols; ++j) {
            const float u = float(j) / float(vcols - 1);
            Coordinates& p = vertices[std::size_t(i) * vcols + j];
            p = toF(toD(p) + now.at(u, v) - before.at(u, v));
        }
    }
    ThreadAwareLocker handles(handleMutex());
    for (unsigned k = 0; k < m_rows * m_columns; ++k)
        syncHandleViews(HandleID(k + 1));
}

// Compares squared distances with the threshold, so the limit is 0.01: a point 0.02 away gives
// 0.0004 and counts as warped, one 0.005 away gives 0.000025 and does not. One such point is
// enough to end the search.
void BilinearPatch::updateWarpedState()
{
    const Perspective p = perspective();
    bool warped = false;
    for (unsigned r = 0; r < m_rows && !warped; ++r) {
        const float v = 1.0f - float(r) / float(m_rows - 1);
        for (unsigned c = 0; c < m_columns; ++c) {
            const glm::dvec2 d = toD(m_controlPoints[std::size_t(r) * m_columns + c].position)
                                 - p.at(float(c) / float(m_columns - 1), v);
            if (d.x * d.x + d.y * d.y > warpedThreshold2) {
                warped = true;
                break;
            }
        }
    }
    m_warped = warped;
}

void BilinearPatch::refreshOutline()
{
    m_outlinePoints = {m_corners[0], m_corners[1], m_corners[3], m_corners[2]};
    // Outward is to the left of a clockwise edge (y up), to the right of a
    // counter-clockwise one; a degenerate edge keeps the normal (1, 0).
    const float side = polygonSignedArea(m_outlinePoints) < 0.0f ? 1.0f : -1.0f;
    const std::size_t n = m_outlinePoints.size();
    m_outlineNormals.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinates edge = m_outlinePoints[(i + 1) % n] - m_outlinePoints[i];
        const float length = std::sqrt(edge.x * edge.x + edge.y * edge.y);
        // For a clockwise outline the top edge might be (2, 0): turned it is (0, 2), and side /
        // length = 1 / 2 makes it (0, 1), pointing up and out. Very short edges are excluded to
        // avoid dividing by almost zero.
        m_outlineNormals[i] = length > 1e-6f ? Coordinates(-edge.y, edge.x) * (side / length) : Coordinates(1.0f, 0.0f);
    }
}

// Hides the scene objects when the corners stop forming a clockwise convex quad and shows them
// again when they do. It reads m_outlinePoints, so refreshOutline must come first.
void BilinearPatch::updateFoldState()
{
    const bool foldFree = isClockwiseConvexPolygon(m_outlinePoints);
    if (foldFree == m_foldFree)
        return;
    m_foldFree = foldFree;
    for (SceneGLObject* object : sceneObjects())
        object->setHidden(!foldFree);
}

void BilinearPatch::onSceneObjectAttached(SceneGLObject* object)
{
    // updateFoldState speaks to the objects only when the state changes, so one attached while the
    // patch is folded must be told here.
    if (!m_foldFree)
        object->setHidden(true);
}

// --- whole-shape transforms -----------------------------------------------------------

void BilinearPatch::translateShape(const Coordinates& delta)
{
    // A translation changes neither winding, convexity nor the offsets from the perspective
    // places, so fold and warped state are not examined again.
    for (Coordinates& corner : m_corners)
        corner += delta;
    for (ControlPoint& point : m_controlPoints)
        point.position += delta;
    dropSplineCaches();
    refreshOutline();
}

void BilinearPatch::rotateShape(const Coordinates& centre, float angle)
{
    // Turning corners and points together turns the perspective places with them; the offsets keep
    // their length, and the warped state stands.
    for (Coordinates& corner : m_corners)
        corner = rotatePoint(corner, centre, angle);
    for (ControlPoint& point : m_controlPoints)
        point.position = rotatePoint(point.position, centre, angle);
    dropSplineCaches();
    refreshOutline();
    updateFoldState();
}

void BilinearPatch::scaleShape(const Coordinates& centre, float sx, float sy, float angle)
{
    // Offsets scale with the shape: a bend of 0.02 scaled by 0.25 in both directions becomes
    // 0.005, which is under the warped limit of 0.01.
    for (Coordinates& corner : m_corners)
        corner = scalePoint(corner, centre, sx, sy, angle);
    for (ControlPoint& point : m_controlPoints)
        point.position = scalePoint(point.position, centre, sx, sy, angle);
    dropSplineCaches();
    refreshOutline();
    // A mirroring scale turns the ring counter-clockwise; shrinking can
    // bring bends under the threshold.
    updateFoldState();
    updateWarpedState();
}

// --- resolution ------------------------------------------------------------------------

void BilinearPatch::dropSplineCaches()
{
    m_rowSplines.reset();
    m_columnSplines.reset();
}

bool BilinearPatch::hasCachedSplines(int axis) const
{
    return axis == 0 ? m_rowSplines != nullptr : m_columnSplines != nullptr;
}

// Changes the number of control points along one axis (0: columns, otherwise rows) by drawing a
// spline through each line of points and sampling it at the new count. The splines stay cached, so
// further changes along the same axis sample the curve first fitted instead of fitting the already
// sampled points again.
void BilinearPatch::setWarpingResolutionAlongAxis(int axis, unsigned count)
{
    std::lock_guard<std::mutex> resolution(m_resolutionMutex);
    // Readers on other threads (hit tests, shape records) must never see the
    // grid half rewritten: hold the geometry lock, then the handle lock, for
    // the whole change.
    ThreadAwareLocker geometry(geometryMutex());
    ThreadAwareLocker handles(handleMutex());

    // along is a reference, so assigning to it changes m_columns or m_rows itself; across is a
    // copy of the other count, which stays as it is.
    unsigned& along = axis == 0 ? m_columns : m_rows;
    const unsigned across = axis == 0 ? m_rows : m_columns;
    if (along == count)
        return;
    count = std::clamp(count, 2u, maxCount);

    // An open Catmull-Rom curve needs at least four points. With fewer, the new grid is laid flat
    // on the perspective mapping and existing bends are given up.
    if (along < 4) {
        along = count;
        computeGridSizes();
        buildTopology();
        updateTextureCoordinates();
        resetWarping();
        return;
    }

    // The other axis' splines run through points that are about to be replaced, so they are
    // dropped even when this axis' cache can be reused.
    std::unique_ptr<SplineList>& cache = axis == 0 ? m_rowSplines : m_columnSplines;
    (axis == 0 ? m_columnSplines : m_rowSplines).reset();
    if (!cache || cache->size() != across) {
        cache = std::make_unique<SplineList>();
        cache->reserve(across);
        for (unsigned l = 0; l < across; ++l) {
            std::vector<Point> points;
            points.reserve(along);
            for (unsigned m = 0; m < along; ++m) {
                const std::size_t k = axis == 0 ? std::size_t(l) * m_columns + m : std::size_t(m) * m_columns + l;
                const Coordinates& p = m_controlPoints[k].position;
                points.push_back({double(p.x), double(p.y)});
            }
            try {
                // The last argument selects chordal spacing: the curve's parameter grows with the
                // distance between neighbouring points, so t * smax below stands for a share of
                // the line's length rather than of its point count.
                cache->push_back(std::make_unique<Spline>(std::move(points), false, 1.0));
            } catch (const std::exception& e) {
                qWarning().noquote() << "CatmullRomSpline ctor : " + QString::fromUtf8(e.what()).trimmed();
                // An empty entry keeps the list as long as across, so index l still means line l
                // and the size test of the next call finds the cache complete.
                cache->push_back(nullptr);
            } catch (...) {
                qWarning().noquote() << "CatmullRomSpline ctor : Unknown exception";
                cache->push_back(nullptr);
            }
        }
    }

    along = count;
    const Perspective p = perspective();
    for (unsigned l = 0; l < across; ++l) {
        const Spline* spline = (*cache)[l].get();
        if (!spline)
            continue;
        const double smax = spline->max_parameter();
        const Point a = (*spline)(0.0);
        const Point b = (*spline)(smax);
        const glm::dvec2 A(a[0], a[1]);
        const glm::dvec2 AB = glm::dvec2(b[0], b[1]) - A;
        const double length2 = AB.x * AB.x + AB.y * AB.y;
        for (unsigned m = 0; m < count; ++m) {
            const float u = axis == 0 ? float(m) / float(count - 1) : float(l) / float(m_columns - 1);
            const float v = axis == 0 ? 1.0f - float(l) / float(m_rows - 1) : 1.0f - float(m) / float(count - 1);
            const glm::dvec2 q = p.at(u, v) - A;
            // Projects the point's perspective place onto the straight line between the spline's
            // ends, so the samples follow the perspective spacing. From A = (-1, 0) to B = (1, 0),
            // a place at x = 0 gives 2 / 4 = 0.5, half way along the curve. If both ends coincide,
            // t is 0.
            double t = length2 > 0.0 ? std::abs(q.x * AB.x + q.y * AB.y) / length2 : 0.0;
            t = std::min(t, 1.0);
            const Point s = (*spline)(t * smax);
            const std::size_t k = axis == 0 ? std::size_t(l) * count + m : std::size_t(m) * m_columns + l;
            m_controlPoints[k].position = Coordinates(float(s[0]), float(s[1]));
        }
    }

    // The new counts determine the vertex grid, which must have its new size before the vertices
    // are rebuilt; the warped state follows last because the rebuild may snap points back.
    computeGridSizes();
    buildTopology();
    rebuildFromControlPoints();
    updateTextureCoordinates();
    updateWarpedState();
    recomputeBoundingBox();
    syncAllHandleViews();
    reinitializeBackends();
}

// Lays all vertices flat, then adds each point's offset through moveControlPoint, so a vertex ends
// up at its perspective place plus the blend of the offsets of its cell's corners.
void BilinearPatch::rebuildFromControlPoints()
{
    const Perspective p = perspective();
    placeVerticesOn(p);
    for (unsigned r = 0; r < m_rows; ++r) {
        const float v = 1.0f - float(r) / float(m_rows - 1);
        for (unsigned c = 0; c < m_columns; ++c) {
            const unsigned k = r * m_columns + c;
            const glm::dvec2 d = p.at(float(c) / float(m_columns - 1), v);
            const glm::dvec2 offset = toD(m_controlPoints[k].position) - d;
            // The limit is about 0.045: an offset of 0.05 gives 0.0025 and is kept, one of 0.03
            // gives 0.0009 and is removed by writing the perspective place back to the handle. The
            // vertices already lie there and need no move.
            if (offset.x * offset.x + offset.y * offset.y > snapThreshold2)
                moveControlPoint(k, offset);
            else
                writeHandleCoordinates(HandleID(k + 1), toF(d));
        }
    }
}

// --- texture and view ------------------------------------------------------------------

void BilinearPatch::setTextureRect(const QRectF& rect)
{
    {
        // The lock covers the rectangle and the coordinates made from it together, and is released
        // before the backends are updated.
        ThreadAwareLocker guard(geometryMutex());
        m_textureRect = rect;
        updateTextureCoordinates();
    }
    updateBackends(HandleID());
}

// True when the patch shows the whole texture, unbent, with its corners on those of the view. An
// empty view gives false before its size is used as a divisor.
bool BilinearPatch::coversWholeView(const QSize& viewSize) const
{
    if (!(m_textureRect == QRectF(0.0, 0.0, 1.0, 1.0)) || m_warped)
        return false;
    const int w = viewSize.width();
    const int h = viewSize.height();
    if (w <= 0 || h <= 0)
        return false;
    // The shorter side of the view spans -1 to 1 and the longer one is extended by the aspect
    // ratio: 1920 by 1080 gives ex = 1.78 and ey = 1, 1080 by 1920 the reverse. The expected
    // corners are listed in the order of m_corners.
    const float ex = w > h ? float(w) / float(h) : 1.0f;
    const float ey = h >= w ? float(h) / float(w) : 1.0f;
    const Coordinates expected[4] = {{-ex, ey}, {ex, ey}, {-ex, -ey}, {ex, -ey}};
    for (int c = 0; c < 4; ++c) {
        const glm::vec2 a = glToPixel(m_corners[c], w, h);
        const glm::vec2 b = glToPixel(expected[c], w, h);
        // The horizontal and vertical differences are added up per corner: 1 pixel in each
        // direction still passes, 1.5 in each makes 3 and fails.
        if (std::abs(a.x - b.x) + std::abs(a.y - b.y) > 2.0f)
            return false;
    }
    return true;
}

} // namespace OV2
