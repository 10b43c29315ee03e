#include "src/interface/projectionmesh.h"

#include "src/geometry/bilinearpatch.h"

#include <algorithm>
#include <cmath>

namespace OV2 {

struct ProjectionMesh::Lattice
{
    const std::vector<Coordinates>& positions;
    const std::vector<Coordinates>& uv;
    unsigned columns; // lattice vertices along a row
    unsigned rows;
    float pixels;     // device pixels per unit, the larger axis

    std::uint32_t at(unsigned i, unsigned j) const { return std::uint32_t(i * columns + j); }
    float u(unsigned j) const { return uv[j].x; }
    float v(unsigned i) const { return uv[std::size_t(i) * columns].y; }
};

namespace {

// Whether the lattice interval [a, b] of one axis reaches into the bands
// at its start (below `low`) or at its end (above `high`).
bool inBand(float a, float b, float low, float high)
{
    return std::min(a, b) < low || std::max(a, b) > high;
}

// The lattice lines of [k0, k1] where the quads switch between inside and
// outside the bands, with both ends.
template<class Coordinate>
std::vector<unsigned> cuts(unsigned k0, unsigned k1, Coordinate c, float low, float high)
{
    std::vector<unsigned> lines{k0};
    for (unsigned k = k0 + 1; k < k1; ++k)
        if (inBand(c(k - 1), c(k), low, high) != inBand(c(k), c(k + 1), low, high))
            lines.push_back(k);
    lines.push_back(k1);
    return lines;
}

// k0 .. k1 in `parts` nearly equal steps, merged with the lines of `with`.
std::vector<unsigned> lines(unsigned k0, unsigned k1, unsigned parts, const std::vector<unsigned>& with)
{
    std::vector<unsigned> out = with;
    for (unsigned q = 0; q <= parts; ++q)
        out.push_back(k0 + unsigned(std::lround(double(q) * double(k1 - k0) / double(parts))));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

bool ProjectionMesh::approximates(const Lattice& l, const std::vector<unsigned>& down,
                                  const std::vector<unsigned>& across) const
{
    const float tolerance = TolerancePixels / l.pixels;
    for (std::size_t y = 0; y + 1 < down.size(); ++y) {
        for (std::size_t x = 0; x + 1 < across.size(); ++x) {
            const unsigned ia = down[y], ib = down[y + 1], ja = across[x], jb = across[x + 1];
            const Coordinates& a = l.positions[l.at(ia, ja)];
            const Coordinates& b = l.positions[l.at(ia, jb)];
            const Coordinates& c = l.positions[l.at(ib, jb)];
            const Coordinates& d = l.positions[l.at(ib, ja)];
            // Where the quad's two triangles (a, b, c) and (a, c, d) put each
            // lattice vertex it covers, beside where the lattice has it.
            for (unsigned i = ia; i <= ib; ++i) {
                const float t = float(i - ia) / float(ib - ia);
                for (unsigned j = ja; j <= jb; ++j) {
                    const float s = float(j - ja) / float(jb - ja);
                    const Coordinates drawn =
                        s >= t ? a + (b - a) * (s - t) + (c - a) * t : a + (d - a) * (t - s) + (c - a) * s;
                    const Coordinates off = l.positions[l.at(i, j)] - drawn;
                    if (std::abs(off.x) > tolerance || std::abs(off.y) > tolerance)
                        return false;
                }
            }
        }
    }
    return true;
}

void ProjectionMesh::addQuad(const Lattice& l, unsigned ia, unsigned ib, unsigned ja, unsigned jb,
                             const bool stitch[4], bool band)
{
    std::vector<std::uint32_t>& out = band ? m_band : m_interior;
    const std::uint32_t a = l.at(ia, ja), b = l.at(ia, jb), c = l.at(ib, jb), d = l.at(ib, ja);
    if (!stitch[0] && !stitch[1] && !stitch[2] && !stitch[3]) {
        out.insert(out.end(), {a, b, c, a, c, d});
        return;
    }
    // The outline clockwise from the top-left corner, every lattice vertex
    // of a stitched edge on it, then a fan from the centre.
    std::vector<std::uint32_t> loop;
    for (unsigned j = ja; j < jb; j += stitch[0] ? 1 : jb - ja)
        loop.push_back(l.at(ia, j));
    for (unsigned i = ia; i < ib; i += stitch[1] ? 1 : ib - ia)
        loop.push_back(l.at(i, jb));
    for (unsigned j = jb; j > ja; j -= stitch[2] ? 1 : jb - ja)
        loop.push_back(l.at(ib, j));
    for (unsigned i = ib; i > ia; i -= stitch[3] ? 1 : ib - ia)
        loop.push_back(l.at(i, ja));
    const auto centre = std::uint32_t(m_vertices.size() / 4);
    for (int k = 0; k < 4; ++k) {
        float sum = 0.0f;
        for (std::uint32_t corner : {a, b, c, d})
            sum += m_vertices[std::size_t(corner) * 4 + std::size_t(k)];
        m_vertices.push_back(sum * 0.25f);
    }
    for (std::size_t k = 0; k < loop.size(); ++k)
        out.insert(out.end(), {centre, loop[k], loop[(k + 1) % loop.size()]});
}

void ProjectionMesh::build(const BilinearPatch& patch, const glm::vec4& bands, glm::vec2 pixelsPerUnit)
{
    const Lattice l{patch.vertices(), patch.textureCoordinates(), patch.vertexColumns(), patch.vertexRows(),
                    std::max({pixelsPerUnit.x, pixelsPerUnit.y, 1.0f})};
    m_bands = bands;
    m_pixelsPerUnit = pixelsPerUnit;
    m_latticeColumns = l.columns;
    m_vertices.clear();
    m_interior.clear();
    m_band.clear();
    m_bentCells = 0;
    m_cells = 0;
    const std::size_t count = std::size_t(l.columns) * l.rows;
    if (l.positions.size() != count || l.uv.size() != count || l.columns < 2 || l.rows < 2) {
        m_indices.clear();
        m_interiorIndexCount = 0;
        m_source.clear();
        return;
    }
    m_vertices.reserve(count * 4);
    for (std::size_t k = 0; k < count; ++k)
        m_vertices.insert(m_vertices.end(), {l.positions[k].x, l.positions[k].y, l.uv[k].x, l.uv[k].y});
    m_source = m_vertices;

    const unsigned stepsX = std::max(1u, patch.stepsX());
    const unsigned stepsY = std::max(1u, patch.stepsY());
    const unsigned cellColumns = (l.columns - 1) / stepsX;
    const unsigned cellRows = (l.rows - 1) / stepsY;
    m_cells = int(cellColumns * cellRows);
    // Inside [lowU, highU] x [lowV, highV] no band reaches.
    const float lowU = bands.y, highU = 1.0f - bands.w, lowV = bands.x, highV = 1.0f - bands.z;
    const auto quadInBand = [&](unsigned ia, unsigned ib, unsigned ja, unsigned jb) {
        return inBand(l.u(ja), l.u(jb), lowU, highU) || inBand(l.v(ia), l.v(ib), lowV, highV);
    };
    // Each cell's lattice lines: the band cuts, then as many even steps as
    // it takes for its quads to draw the lattice within the tolerance.
    struct Cell
    {
        std::vector<unsigned> down;
        std::vector<unsigned> across;
        bool bent = false;
    };
    std::vector<Cell> grid(std::size_t(cellColumns) * cellRows);
    for (unsigned r = 0; r < cellRows; ++r) {
        for (unsigned c = 0; c < cellColumns; ++c) {
            const unsigned i0 = r * stepsY, i1 = i0 + stepsY, j0 = c * stepsX, j1 = j0 + stepsX;
            const std::vector<unsigned> acrossBands = cuts(j0, j1, [&](unsigned j) { return l.u(j); }, lowU, highU);
            const std::vector<unsigned> downBands = cuts(i0, i1, [&](unsigned i) { return l.v(i); }, lowV, highV);
            Cell& cell = grid[std::size_t(r) * cellColumns + c];
            for (unsigned parts = 1;; ++parts) {
                cell.across = lines(j0, j1, std::min(parts, stepsX), acrossBands);
                cell.down = lines(i0, i1, std::min(parts, stepsY), downBands);
                if (parts >= std::max(stepsX, stepsY) || approximates(l, cell.down, cell.across))
                    break;
                cell.bent = true;
            }
            m_bentCells += cell.bent ? 1 : 0;
        }
    }
    const auto isBent = [&](int r, int c) {
        return r >= 0 && c >= 0 && r < int(cellRows) && c < int(cellColumns) &&
               grid[std::size_t(r) * cellColumns + std::size_t(c)].bent;
    };
    const auto exists = [&](int r, int c) { return r >= 0 && c >= 0 && r < int(cellRows) && c < int(cellColumns); };
    for (unsigned r = 0; r < cellRows; ++r) {
        for (unsigned c = 0; c < cellColumns; ++c) {
            const Cell& cell = grid[std::size_t(r) * cellColumns + c];
            const unsigned i0 = r * stepsY, i1 = i0 + stepsY, j0 = c * stepsX, j1 = j0 + stepsX;
            // An edge shared with a neighbour, where either cell is bent,
            // runs through every lattice vertex on it, on both sides.
            const auto stitched = [&](int nr, int nc) {
                return exists(nr, nc) && (cell.bent || isBent(nr, nc));
            };
            const bool top = stitched(int(r) - 1, int(c)), right = stitched(int(r), int(c) + 1),
                       bottom = stitched(int(r) + 1, int(c)), left = stitched(int(r), int(c) - 1);
            for (std::size_t y = 0; y + 1 < cell.down.size(); ++y) {
                for (std::size_t x = 0; x + 1 < cell.across.size(); ++x) {
                    const unsigned ia = cell.down[y], ib = cell.down[y + 1], ja = cell.across[x],
                                   jb = cell.across[x + 1];
                    const bool stitch[4] = {ia == i0 && top, jb == j1 && right, ib == i1 && bottom, ja == j0 && left};
                    addQuad(l, ia, ib, ja, jb, stitch, quadInBand(ia, ib, ja, jb));
                }
            }
        }
    }
    m_indices = m_interior;
    m_interiorIndexCount = m_indices.size();
    m_indices.insert(m_indices.end(), m_band.begin(), m_band.end());
}

bool ProjectionMesh::isStale(const BilinearPatch& patch, const glm::vec4& bands, glm::vec2 pixelsPerUnit) const
{
    if (bands != m_bands || pixelsPerUnit != m_pixelsPerUnit || patch.vertexColumns() != m_latticeColumns)
        return true;
    const std::vector<Coordinates>& positions = patch.vertices();
    const std::vector<Coordinates>& uv = patch.textureCoordinates();
    if (positions.size() * 4 != m_source.size() || uv.size() != positions.size())
        return true;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const float* s = m_source.data() + k * 4;
        if (s[0] != positions[k].x || s[1] != positions[k].y || s[2] != uv[k].x || s[3] != uv[k].y)
            return true;
    }
    return false;
}

} // namespace OV2
