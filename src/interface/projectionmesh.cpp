#include "src/interface/projectionmesh.h"

#include "src/geometry/bilinearpatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>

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

double ProjectionMesh::AxisFade::at(double x) const
{
    // As the shaders have it: a side without a band stays at 1.
    const auto side = [](double d, float band, float k) {
        return band > 0.0f ? ProjectionMesh::ramp(d / double(band), double(k), 1.0) : 1.0;
    };
    const double s = std::min(side(x, lowBand, lowExponent), side(1.0 - x, highBand, highExponent));
    return std::pow(s, 1.0 / double(gamma));
}

double ProjectionMesh::Segment::at(double x) const
{
    const double s = to > from ? (x - double(from)) / (double(to) - double(from)) : 0.0;
    return double(c[0]) + s * (double(c[1]) + s * (double(c[2]) + s * double(c[3])));
}

namespace {

// The cubic through the fade at the four Lobatto points of [from, to]
// (both ends among them, so that neighbouring segments meet), and how far
// it strays from the fade, sampled finely.
struct Cubic
{
    double c[4];
    double error;
};

Cubic fitCubic(const ProjectionMesh::AxisFade& fade, double from, double to)
{
    static const double nodes[4] = {0.0, 0.5 - 0.5 / std::sqrt(5.0), 0.5 + 0.5 / std::sqrt(5.0), 1.0};
    // The Vandermonde system of the nodes, solved by elimination.
    double m[4][5];
    for (int r = 0; r < 4; ++r) {
        double p = 1.0;
        for (int k = 0; k < 4; ++k, p *= nodes[r])
            m[r][k] = p;
        m[r][4] = fade.at(from + (to - from) * nodes[r]);
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col]))
                pivot = r;
        std::swap(m[col], m[pivot]);
        for (int r = 0; r < 4; ++r) {
            if (r == col)
                continue;
            const double f = m[r][col] / m[col][col];
            for (int k = col; k < 5; ++k)
                m[r][k] -= f * m[col][k];
        }
    }
    Cubic out{};
    for (int k = 0; k < 4; ++k)
        out.c[k] = m[k][4] / m[k][k];
    constexpr int Samples = 64;
    for (int q = 0; q <= Samples; ++q) {
        const double s = double(q) / Samples;
        const double p = out.c[0] + s * (out.c[1] + s * (out.c[2] + s * out.c[3]));
        const double e = std::abs(p - fade.at(from + (to - from) * s));
        out.error = std::max(out.error, std::isfinite(e) ? e : 1.0);
    }
    return out;
}

} // namespace

bool ProjectionMesh::fit(const AxisFade& fade, std::vector<Segment>& out)
{
    out.clear();
    const float low = std::clamp(fade.lowBand, 0.0f, 1.0f), high = std::clamp(fade.highBand, 0.0f, 1.0f);
    const auto flat = [&](float from, float to) {
        if (to > from)
            out.push_back(Segment{from, to, {1.0f, 0.0f, 0.0f, 0.0f}});
    };
    // Where the fade lies below 1: one stretch, or one at each end.
    std::vector<std::pair<float, float>> stretches;
    if (low > 0.0f && high > 0.0f && low + high >= 1.0f)
        stretches.emplace_back(0.0f, 1.0f);
    else {
        if (low > 0.0f)
            stretches.emplace_back(0.0f, low);
        if (high > 0.0f)
            stretches.emplace_back(1.0f - high, 1.0f);
    }
    const auto usable = [](float band, float k) { return band <= 0.0f || (std::isfinite(k) && k > 0.0f); };
    const bool finite = usable(low, fade.lowExponent) && usable(high, fade.highExponent) &&
                        std::isfinite(fade.gamma) && fade.gamma > 0.0f;
    // Each stretch alone, should the fit fail: the fade then goes per pixel.
    const auto bandsOnly = [&] {
        out.clear();
        float at = 0.0f;
        for (const auto& [from, to] : stretches) {
            flat(at, from);
            out.push_back(Segment{from, to, {1.0f, 0.0f, 0.0f, 0.0f}});
            at = to;
        }
        flat(at, 1.0f);
        return stretches.empty();
    };
    if (!finite)
        return bandsOnly();
    float at = 0.0f;
    for (const auto& [from, to] : stretches) {
        flat(at, from);
        // From the stretch's start, each segment as long as the fade allows:
        // halved until it fits, then grown back by bisection. Its end is a
        // float, as the vertices have it. A segment need not be narrower
        // than MinWidth: no pixel centre falls within one but on a warp that
        // squeezes a million pixels into the output's width.
        float a = from;
        int count = 0;
        while (a < to) {
            if (++count > MaxSegments)
                return bandsOnly();
            double h = double(to) - double(a);
            Cubic cubic = fitCubic(fade, a, to);
            float b = to;
            if (cubic.error > FadeTolerance) {
                while (h > MinWidth && fitCubic(fade, a, double(a) + h).error > FadeTolerance)
                    h *= 0.5;
                const bool forced = h <= MinWidth;
                if (forced) {
                    b = std::min(to, float(double(a) + MinWidth));
                } else {
                    double lo = h, hi = std::min(2.0 * h, double(to) - double(a));
                    for (int q = 0; q < 14; ++q) {
                        const double mid = 0.5 * (lo + hi);
                        if (fitCubic(fade, a, double(a) + mid).error <= FadeTolerance)
                            lo = mid;
                        else
                            hi = mid;
                    }
                    b = std::min(to, float(double(a) + lo));
                }
                if (b <= a)
                    b = std::nextafter(a, to);
                cubic = fitCubic(fade, a, b);
                // Rounded to a float, the end may have moved out past what
                // fitted: back it off a step at a time.
                for (int q = 0; !forced && cubic.error > FadeTolerance && q < 256; ++q) {
                    const float back = std::nextafter(b, a);
                    if (back <= a)
                        break;
                    b = back;
                    cubic = fitCubic(fade, a, b);
                }
            }
            Segment seg{a, b, {}};
            for (int k = 0; k < 4; ++k)
                seg.c[k] = float(cubic.c[k]);
            out.push_back(seg);
            a = b;
        }
        at = to;
    }
    flat(at, 1.0f);
    return true;
}

std::uint32_t ProjectionMesh::vertexAt(const Lattice& l, float u, float v)
{
    const auto [j, fx] = locate(u, l.columns, [&](unsigned k) { return l.u(k); });
    const auto [i, fy] = locate(v, l.rows, [&](unsigned k) { return l.v(k); });
    if (fx == 0.0f && fy == 0.0f)
        return l.at(i, j);
    // The bindings go in by copy: C++17 lets no lambda name a structured
    // binding of its enclosing function (clang refuses it).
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
                                 const bool stitch[4])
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
    // Clockwise from the top-left corner.
    const std::vector<float> top = edge(ua, ub, stitch[0], ja, jb, u, m_fadeU);
    const std::vector<float> right = edge(va, vb, stitch[1], ia, ib, v, m_fadeV);
    const std::vector<float> bottom = edge(ub, ua, stitch[2], ja, jb, u, m_fadeU);
    const std::vector<float> left = edge(vb, va, stitch[3], ia, ib, v, m_fadeV);
    // The lines across the quad, from its start to its end along each axis.
    const auto bounds = [](const std::vector<float>& fades, float a, float b) {
        std::vector<float> out{a};
        const float lo = std::min(a, b), hi = std::max(a, b);
        for (auto it = std::upper_bound(fades.begin(), fades.end(), lo); it != fades.end() && *it < hi; ++it)
            out.push_back(*it);
        if (a > b)
            std::sort(out.begin() + 1, out.end(), std::greater<float>());
        out.push_back(b);
        return out;
    };
    const std::vector<float> acrossU = bounds(m_fadeU, ua, ub), acrossV = bounds(m_fadeV, va, vb);
    // The points of `side` (running from `from` to `to`) between them, ends
    // included, or the ends alone for a side inside the quad.
    const auto run = [](const std::vector<float>& side, bool onOutline, float from, float to) {
        std::vector<float> out;
        if (!onOutline)
            return std::vector<float>{from, to};
        const float lo = std::min(from, to), hi = std::max(from, to);
        for (float p : side)
            if (p >= lo && p <= hi)
                out.push_back(p);
        return out;
    };
    const auto segmentOf = [](const std::vector<Segment>& segments, float a, float b) {
        const float mid = 0.5f * (a + b);
        const auto it = std::upper_bound(segments.begin(), segments.end(), mid,
                                         [](float x, const Segment& seg) { return x < seg.to; });
        return std::uint32_t(std::min<std::size_t>(std::size_t(it - segments.begin()), segments.size() - 1));
    };
    // A piece between two lines of each axis: its outline clockwise, each
    // side without its last point, through every point the quad's outline
    // has along it.
    for (std::size_t y = 0; y + 1 < acrossV.size(); ++y) {
        for (std::size_t x = 0; x + 1 < acrossU.size(); ++x) {
            const float u0 = acrossU[x], u1 = acrossU[x + 1], v0 = acrossV[y], v1 = acrossV[y + 1];
            std::vector<std::pair<float, float>> outline;
            const auto addRun = [&](const std::vector<float>& pts, bool alongU, float fixed) {
                for (std::size_t k = 0; k + 1 < pts.size(); ++k)
                    outline.emplace_back(alongU ? pts[k] : fixed, alongU ? fixed : pts[k]);
            };
            addRun(run(top, y == 0, u0, u1), true, v0);
            addRun(run(right, x + 2 == acrossU.size(), v0, v1), false, u1);
            addRun(run(bottom, y + 2 == acrossV.size(), u1, u0), true, v1);
            addRun(run(left, x == 0, v1, v0), false, u0);
            const std::size_t before = m_ramp.size();
            addFan(l, outline, m_ramp);
            const std::pair<std::uint32_t, std::uint32_t> seg{segmentOf(m_segmentsU, u0, u1),
                                                              segmentOf(m_segmentsV, v0, v1)};
            m_rampSegments.insert(m_rampSegments.end(), (m_ramp.size() - before) / 3, seg);
        }
    }
}

namespace {

// The curve exponents and gamma as far as they shape the fade: those of
// sides without a band, and the gamma without any band, play no part.
std::pair<glm::vec4, float> fadeShape(const glm::vec4& bands, const glm::vec4& exponents, float gamma)
{
    glm::vec4 k(0.0f);
    bool any = false;
    for (int s = 0; s < 4; ++s) {
        k[s] = bands[s] > 0.0f ? exponents[s] : 0.0f;
        any = any || bands[s] > 0.0f;
    }
    return {k, any ? gamma : 0.0f};
}

} // namespace

void ProjectionMesh::build(const BilinearPatch& patch, const glm::vec4& bands, glm::vec2 pixelsPerUnit,
                           const glm::vec4& exponents, float gamma)
{
    const Lattice l{patch.vertices(), patch.textureCoordinates(), patch.vertexColumns(), patch.vertexRows(),
                    std::max({pixelsPerUnit.x, pixelsPerUnit.y, 1.0f})};
    m_bands = bands;
    std::tie(m_exponents, m_gamma) = fadeShape(bands, exponents, gamma);
    m_pixelsPerUnit = pixelsPerUnit;
    m_latticeColumns = l.columns;
    m_vertices.clear();
    m_interior.clear();
    m_ramp.clear();
    m_rampSegments.clear();
    m_fadeVertices.clear();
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
        m_segmentsU.clear();
        m_segmentsV.clear();
        m_fitted = false;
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
    // The segments of each axis, and the lines between them.
    const float g = m_gamma > 0.0f ? m_gamma : 1.0f;
    const bool fittedU = fit(AxisFade{bands.y, bands.w, m_exponents.y, m_exponents.w, g}, m_segmentsU);
    const bool fittedV = fit(AxisFade{bands.x, bands.z, m_exponents.x, m_exponents.z, g}, m_segmentsV);
    m_fitted = fittedU && fittedV;
    for (const auto& [segments, fades] : {std::pair{&m_segmentsU, &m_fadeU}, std::pair{&m_segmentsV, &m_fadeV}})
        for (const Segment& seg : *segments)
            if (seg.to < 1.0f)
                fades->push_back(seg.to);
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
                        addBandQuad(l, ia, ib, ja, jb, stitch);
                }
            }
        }
    }
    m_indices = m_interior;
    m_interiorIndexCount = m_indices.size();
    m_indices.insert(m_indices.end(), m_ramp.begin(), m_ramp.end());
    m_rampIndexCount = m_ramp.size();
    // The bands' triangles with their pieces' cubics.
    m_fadeVertices.reserve(m_ramp.size() * FadeVertexFloats);
    for (std::size_t t = 0; t < m_rampSegments.size(); ++t) {
        const Segment& su = m_segmentsU[m_rampSegments[t].first];
        const Segment& sv = m_segmentsV[m_rampSegments[t].second];
        const auto inverse = [](const Segment& seg) { return seg.to > seg.from ? 1.0f / (seg.to - seg.from) : 0.0f; };
        for (std::size_t c = 0; c < 3; ++c) {
            const float* p = m_vertices.data() + std::size_t(m_ramp[t * 3 + c]) * 4;
            m_fadeVertices.insert(m_fadeVertices.end(),
                                  {p[0], p[1], p[2], p[3], su.c[0], su.c[1], su.c[2], su.c[3], sv.c[0], sv.c[1],
                                   sv.c[2], sv.c[3], su.from, inverse(su), sv.from, inverse(sv)});
        }
    }
}

bool ProjectionMesh::isStale(const BilinearPatch& patch, const glm::vec4& bands, glm::vec2 pixelsPerUnit,
                             const glm::vec4& exponents, float gamma) const
{
    if (bands != m_bands || pixelsPerUnit != m_pixelsPerUnit || patch.vertexColumns() != m_latticeColumns)
        return true;
    if (fadeShape(bands, exponents, gamma) != std::pair{m_exponents, m_gamma})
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
