#include "src/interface/projectionmesh.h"

#include "src/geometry/bilinearpatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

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

// Where x lies along an axis of n lattice lines whose coordinates c(k) run
// one way: the line at or before it and how far on towards the next (0 on
// a line itself, exactly).
template<class Coordinate>
std::pair<unsigned, float> locate(float x, unsigned n, Coordinate c)
{
    const bool up = c(n - 1) >= c(0);
    unsigned lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const unsigned mid = (lo + hi) / 2;
        if (up ? x < c(mid) : x > c(mid))
            hi = mid;
        else
            lo = mid;
    }
    if (x == c(lo))
        return {lo, 0.0f};
    if (x == c(hi))
        return {hi, 0.0f};
    const float f = (x - c(lo)) / (c(hi) - c(lo));
    return {lo, std::clamp(f, 0.0f, 1.0f)};
}

} // namespace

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
                             const bool stitch[4])
{
    std::vector<std::uint32_t>& out = m_interior;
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

double ProjectionMesh::ramp(double t, double k, double gamma)
{
    t = std::clamp(t, 0.0, 1.0);
    const double a = 0.5 * std::pow(2.0 * std::min(t, 1.0 - t), k);
    return std::pow(t < 0.5 ? a : 1.0 - a, 1.0 / gamma);
}

const std::vector<float>& ProjectionMesh::fadeSteps()
{
    // From the edge in, each line as far from the one before as the family
    // allows (exponents and gammas in quarter steps, the chord sampled 16
    // times a segment). Dense at the edge, where a low exponent and a strong
    // gamma rise like a cube root, and around the middle, where a high
    // exponent turns.
    static const std::vector<float> steps{
        7.71273164e-07f, 1.61466705e-05f, 0.00011355125f, 0.00048715013f, 0.00156008615f, 0.00412034569f,
        0.00948955212f,  0.0197236165f,   0.0378461592f,  0.068114832f,   0.116320282f,   0.181763411f,
        0.242356166f,    0.296076149f,    0.342364669f,   0.381406516f,   0.413867503f,   0.440980077f,
        0.464468449f,    0.485314369f,    0.513685465f,   0.534415901f,   0.557750583f,   0.584646404f,
        0.616773784f,    0.657518566f,    0.710281551f,   0.776490808f,   0.855294883f,   0.939311683f,
        1.0f};
    return steps;
}

std::uint32_t ProjectionMesh::vertexAt(const Lattice& l, float u, float v)
{
    const auto [j, fx] = locate(u, l.columns, [&](unsigned k) { return l.u(k); });
    const auto [i, fy] = locate(v, l.rows, [&](unsigned k) { return l.v(k); });
    if (fx == 0.0f && fy == 0.0f)
        return l.at(i, j);
    const auto row = [&, j = j, fx = fx](unsigned r) {
        const Coordinates& a = l.positions[l.at(r, j)];
        return fx == 0.0f ? a : a + (l.positions[l.at(r, j + 1)] - a) * fx;
    };
    // One vertex for each point, whichever pieces it borders.
    std::uint32_t bu, bv;
    std::memcpy(&bu, &u, sizeof bu);
    std::memcpy(&bv, &v, sizeof bv);
    const auto [it, added] = m_added.emplace((std::uint64_t(bu) << 32) | bv, std::uint32_t(m_vertices.size() / 4));
    if (!added)
        return it->second;
    const Coordinates top = row(i);
    const Coordinates p = fy == 0.0f ? top : top + (row(i + 1) - top) * fy;
    m_vertices.insert(m_vertices.end(), {p.x, p.y, u, v});
    return it->second;
}

void ProjectionMesh::addFan(const Lattice& l, const std::vector<std::pair<float, float>>& outline,
                            std::vector<std::uint32_t>& out)
{
    std::vector<std::uint32_t> loop;
    loop.reserve(outline.size());
    float umin = outline.front().first, umax = umin, vmin = outline.front().second, vmax = vmin;
    for (const auto& [u, v] : outline) {
        loop.push_back(vertexAt(l, u, v));
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    }
    if (loop.size() == 4) {
        out.insert(out.end(), {loop[0], loop[1], loop[2], loop[0], loop[2], loop[3]});
        return;
    }
    const std::uint32_t centre = vertexAt(l, 0.5f * (umin + umax), 0.5f * (vmin + vmax));
    for (std::size_t k = 0; k < loop.size(); ++k)
        out.insert(out.end(), {centre, loop[k], loop[(k + 1) % loop.size()]});
}

void ProjectionMesh::addBandQuad(const Lattice& l, unsigned ia, unsigned ib, unsigned ja, unsigned jb,
                                 const bool stitch[4], int bandsReached)
{
    const float ua = l.u(ja), ub = l.u(jb), va = l.v(ia), vb = l.v(ib);
    // The points of an edge from `from` to `to`: its lattice vertices when
    // stitched, and the band lines crossing it.
    const auto edge = [](float from, float to, bool stitched, unsigned k0, unsigned k1, auto lattice,
                         const std::vector<float>& fades) {
        std::vector<float> pts{from, to};
        if (stitched)
            for (unsigned k = k0 + 1; k < k1; ++k)
                pts.push_back(lattice(k));
        const float lo = std::min(from, to), hi = std::max(from, to);
        for (auto it = std::upper_bound(fades.begin(), fades.end(), lo); it != fades.end() && *it < hi; ++it)
            pts.push_back(*it);
        std::sort(pts.begin(), pts.end());
        pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
        if (from > to)
            std::reverse(pts.begin(), pts.end());
        return pts;
    };
    const auto u = [&](unsigned k) { return l.u(k); };
    const auto v = [&](unsigned k) { return l.v(k); };
    // Clockwise from the top-left corner, each edge without its last point.
    const std::vector<float> top = edge(ua, ub, stitch[0], ja, jb, u, m_fadeU);
    const std::vector<float> right = edge(va, vb, stitch[1], ia, ib, v, m_fadeV);
    const std::vector<float> bottom = edge(ub, ua, stitch[2], ja, jb, u, m_fadeU);
    const std::vector<float> left = edge(vb, va, stitch[3], ia, ib, v, m_fadeV);
    // The outline of the part of the quad within [u0, u1] x [v0, v1].
    const auto outline = [&](float u0, float u1, float v0, float v1) {
        std::vector<std::pair<float, float>> out;
        const auto inside = [&](float pu, float pv) {
            return pu >= std::min(u0, u1) && pu <= std::max(u0, u1) && pv >= std::min(v0, v1) &&
                   pv <= std::max(v0, v1);
        };
        const auto add = [&](float pu, float pv) {
            if (inside(pu, pv))
                out.emplace_back(pu, pv);
        };
        for (std::size_t k = 0; k + 1 < top.size(); ++k)
            add(top[k], va);
        for (std::size_t k = 0; k + 1 < right.size(); ++k)
            add(ub, right[k]);
        for (std::size_t k = 0; k + 1 < bottom.size(); ++k)
            add(bottom[k], vb);
        for (std::size_t k = 0; k + 1 < left.size(); ++k)
            add(ua, left[k]);
        return out;
    };
    const auto inner = [](const std::vector<float>& fades, float a, float b) {
        std::vector<float> out;
        const float lo = std::min(a, b), hi = std::max(a, b);
        for (auto it = std::upper_bound(fades.begin(), fades.end(), lo); it != fades.end() && *it < hi; ++it)
            out.push_back(*it);
        return out;
    };
    const std::vector<float> acrossU = inner(m_fadeU, ua, ub), acrossV = inner(m_fadeV, va, vb);
    if (bandsReached != 1 || (!acrossU.empty() && !acrossV.empty())) {
        addFan(l, outline(ua, ub, va, vb), m_band);
        return;
    }
    // One band: strips between its lines, so that no triangle spans one.
    if (!acrossV.empty()) {
        std::vector<float> bounds{va};
        bounds.insert(bounds.end(), acrossV.begin(), acrossV.end());
        if (va > vb)
            std::sort(bounds.begin() + 1, bounds.end(), std::greater<float>());
        bounds.push_back(vb);
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
            addFan(l, outline(ua, ub, bounds[k], bounds[k + 1]), m_ramp);
        return;
    }
    std::vector<float> bounds{ua};
    bounds.insert(bounds.end(), acrossU.begin(), acrossU.end());
    if (ua > ub)
        std::sort(bounds.begin() + 1, bounds.end(), std::greater<float>());
    bounds.push_back(ub);
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
        addFan(l, outline(bounds[k], bounds[k + 1], va, vb), m_ramp);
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
    m_ramp.clear();
    m_band.clear();
    m_fadeU.clear();
    m_fadeV.clear();
    m_added.clear();
    m_bentCells = 0;
    m_cells = 0;
    const std::size_t count = std::size_t(l.columns) * l.rows;
    if (l.positions.size() != count || l.uv.size() != count || l.columns < 2 || l.rows < 2) {
        m_indices.clear();
        m_interiorIndexCount = 0;
        m_rampIndexCount = 0;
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
    // How many of the four bands a quad reaches into.
    const auto bandsReached = [&](unsigned ia, unsigned ib, unsigned ja, unsigned jb) {
        const float u0 = std::min(l.u(ja), l.u(jb)), u1 = std::max(l.u(ja), l.u(jb));
        const float v0 = std::min(l.v(ia), l.v(ib)), v1 = std::max(l.v(ia), l.v(ib));
        return int(u0 < lowU) + int(u1 > highU) + int(v0 < lowV) + int(v1 > highV);
    };
    // The lines across each band, from its outer edge in.
    for (float t : fadeSteps()) {
        if (bands.y > 0.0f)
            m_fadeU.push_back(bands.y * t);
        if (bands.w > 0.0f)
            m_fadeU.push_back(1.0f - bands.w * t);
        if (bands.x > 0.0f)
            m_fadeV.push_back(bands.x * t);
        if (bands.z > 0.0f)
            m_fadeV.push_back(1.0f - bands.z * t);
    }
    for (std::vector<float>* fades : {&m_fadeU, &m_fadeV}) {
        std::sort(fades->begin(), fades->end());
        fades->erase(std::unique(fades->begin(), fades->end()), fades->end());
    }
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
                    const int reached = bandsReached(ia, ib, ja, jb);
                    if (reached == 0)
                        addQuad(l, ia, ib, ja, jb, stitch);
                    else
                        addBandQuad(l, ia, ib, ja, jb, stitch, reached);
                }
            }
        }
    }
    m_indices = m_interior;
    m_interiorIndexCount = m_indices.size();
    m_indices.insert(m_indices.end(), m_ramp.begin(), m_ramp.end());
    m_rampIndexCount = m_ramp.size();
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
