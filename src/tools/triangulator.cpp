/*
 * Cuts one closed outline into triangles by ear clipping and returns them as triples of indices
 * into the given points. The entry point turns away rings it cannot handle and gives the rest to a
 * clipper made for that one call. The clipper links the points into a circular list, drops flat
 * corners, files the inward corners in a grid and then clips ears until three corners are left.
 * That order matters: the grid is built once, from the corners that survive the first cleaning,
 * and is not updated afterwards. Clipping uses up the list, so a clipper serves for one run.
 */
#include "src/tools/triangulator.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

struct Point
{
    double x = 0.0;
    double y = 0.0;
};

// Twice the signed area of the triangle a, b, c (positive counter-clockwise).
double cross(const Point& a, const Point& b, const Point& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

class EarClipper
{
public:
    explicit EarClipper(const std::vector<Coordinates>& ring)
    {
        const std::size_t n = ring.size();
        m_points.resize(n);
        m_prev.resize(n);
        m_next.resize(n);
        m_removed.assign(n, false);
        double area2 = 0.0;
        double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            m_points[i] = Point{double(ring[i].x), double(ring[i].y)};
            // Adding n before subtracting keeps the unsigned index from wrapping at i = 0, where
            // the result is n - 1.
            m_prev[i] = int((i + n - 1) % n);
            m_next[i] = int((i + 1) % n);
            if (i == 0) {
                minX = maxX = m_points[i].x;
                minY = maxY = m_points[i].y;
            } else {
                minX = std::min(minX, m_points[i].x);
                maxX = std::max(maxX, m_points[i].x);
                minY = std::min(minY, m_points[i].y);
                maxY = std::max(maxY, m_points[i].y);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Point& p = m_points[i];
            const Point& q = m_points[(i + 1) % n];
            // Shoelace sum, twice the signed area and positive counter-clockwise: the unit square
            // (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2.
            area2 += p.x * q.y - q.x * p.y;
        }
        m_count = int(n);
        m_sign = area2 >= 0.0 ? 1.0 : -1.0;
        const double extent = std::max(maxX - minX, maxY - minY);
        // Grows with the square of the extent, as areas do, so a shape is judged alike at any
        // scale: an extent of 1000 gives 1e-8.
        m_areaTolerance = extent * extent * 1e-14;
        // A sum that overflowed counts as no area, and so does a ring whose opposite loops cancel
        // out; run() then returns an empty list.
        m_hasArea = std::isfinite(area2) && std::fabs(area2) > m_areaTolerance * double(n);
    }

    std::vector<std::uint32_t> run()
    {
        std::vector<std::uint32_t> out;
        if (!m_hasArea)
            return out;
        // Each triangle uses up one corner and the last one takes three, so n corners give at most
        // n - 2 triangles: 5 corners, 9 indices.
        out.reserve(std::size_t(std::max(0, m_count - 2)) * 3);

        dropAllFlatCorners();
        buildReflexGrid();
        // Point 0 may have been dropped as flat, so the walk has to start from a corner still
        // linked.
        int current = firstLiving();
        int sinceLastEar = 0;
        while (m_count > 3) {
            const int prev = m_prev[current];
            const int next = m_next[current];
            if (isEar(prev, current, next)) {
                addTriangle(out, prev, current, next);
                remove(current);
                current = next;
                dropFlatCorners(current);
                sinceLastEar = 0;
                continue;
            }
            current = next;
            if (++sinceLastEar > m_count) {
                // No clean ear in a whole turn: only a ring that crosses
                // itself (or rounding on one) gets here. Clip the most convex
                // corner so the loop always ends.
                current = bestConvexCorner(current);
                addTriangle(out, m_prev[current], current, m_next[current]);
                const int after = m_next[current];
                remove(current);
                current = after;
                dropFlatCorners(current);
                sinceLastEar = 0;
            }
        }
        // A ring of three points skips the loop and is emitted here, unless its area is within the
        // tolerance.
        if (m_count == 3) {
            const int prev = m_prev[current];
            const int next = m_next[current];
            if (turn(prev, current, next) > m_areaTolerance)
                addTriangle(out, prev, current, next);
        }
        return out;
    }

private:
    // Signed turn of the corner, positive when it bends like the ring.
    double turn(int a, int b, int c) const
    {
        // For a clockwise ring both factors are negative at an outward corner, so callers can test
        // for a positive turn whatever the winding.
        return m_sign * cross(m_points[a], m_points[b], m_points[c]);
    }

    bool isFlat(int v) const
    {
        const Point& a = m_points[m_prev[v]];
        const Point& b = m_points[v];
        const Point& c = m_points[m_next[v]];
        // The cross product is la * lc times the sine of the angle, so the limit of 1e-9 bounds
        // the sine and does not depend on edge lengths. A spike that folds straight back on itself
        // has sine 0 and counts as flat too.
        const double c2 = cross(a, b, c);
        const double la = std::hypot(a.x - b.x, a.y - b.y);
        const double lc = std::hypot(c.x - b.x, c.y - b.y);
        // Repeated points and corners straight to within rounding bound no
        // area; dropping them changes nothing but the work left.
        return la == 0.0 || lc == 0.0 || std::fabs(c2) <= 1e-9 * la * lc;
    }

    // current is passed by reference because the corner it names may be removed; on return it
    // names a living one. Every round either removes a corner or leaves the loop.
    void dropFlatCorners(int& current)
    {
        // Walk forward and back from current while corners are flat; a drop
        // only changes the corners of its two neighbours, which are looked at
        // next.
        int guard = m_count;
        while (m_count > 3 && guard-- > 0) {
            if (isFlat(current)) {
                const int prev = m_prev[current];
                remove(current);
                current = prev;
                guard = m_count;
                continue;
            }
            if (isFlat(m_next[current])) {
                remove(m_next[current]);
                guard = m_count;
                continue;
            }
            break;
        }
    }

    void dropAllFlatCorners()
    {
        std::vector<int> pending;
        pending.reserve(m_removed.size());
        for (int v = int(m_removed.size()) - 1; v >= 0; --v)
            pending.push_back(v);
        while (!pending.empty() && m_count > 3) {
            const int v = pending.back();
            pending.pop_back();
            if (m_removed[std::size_t(v)] || !isFlat(v))
                continue;
            // Removing v changes the angle at both neighbours, so they are tested again. A corner
            // can therefore be pending more than once, which is why removed ones are skipped
            // above.
            pending.push_back(m_prev[v]);
            pending.push_back(m_next[v]);
            remove(v);
        }
    }

    int firstLiving() const
    {
        for (std::size_t v = 0; v < m_removed.size(); ++v) {
            if (!m_removed[v])
                return int(v);
        }
        return 0;
    }

    // Only corners that bend against the ring can lie inside an ear, and a
    // corner never starts bending against it later: file those of the start
    // in a grid, so an ear test looks at the few near the ear.
    void buildReflexGrid()
    {
        std::vector<int> reflex;
        double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
        for (std::size_t v = 0; v < m_removed.size(); ++v) {
            if (m_removed[v] || turn(m_prev[v], int(v), m_next[v]) > 0.0)
                continue;
            const Point& p = m_points[v];
            if (reflex.empty()) {
                minX = maxX = p.x;
                minY = maxY = p.y;
            } else {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            reflex.push_back(int(v));
        }
        // A side of the square root gives about one corner per cell: 100 reflex corners make a 10
        // by 10 grid. With none, a single empty cell remains.
        m_gridSize = std::max(1, int(std::sqrt(double(reflex.size()))));
        m_gridMinX = minX;
        m_gridMinY = minY;
        // A box without width gets scale 0, which puts everything in column 0 and avoids a
        // division by zero.
        m_gridScaleX = maxX > minX ? double(m_gridSize) / (maxX - minX) : 0.0;
        m_gridScaleY = maxY > minY ? double(m_gridSize) / (maxY - minY) : 0.0;
        m_grid.assign(std::size_t(m_gridSize) * std::size_t(m_gridSize), {});
        for (int v : reflex) {
            const Point& p = m_points[std::size_t(v)];
            m_grid[std::size_t(cell(p.y, m_gridMinY, m_gridScaleY) * m_gridSize + cell(p.x, m_gridMinX, m_gridScaleX))]
                .push_back(v);
        }
    }

    int cell(double value, double origin, double scale) const
    {
        // An ear may reach far past the box of the reflex corners: clamp in
        // double, before the cast, so any finite value gives a cell.
        const double t = (value - origin) * scale;
        // Written as a negation so that NaN also ends in cell 0 and never reaches the cast.
        if (!(t > 0.0))
            return 0;
        // With 10 cells over 0 to 100 the scale is 0.1: 25 falls in cell 2, while 100 would give
        // 10 and is held at 9.
        if (t >= double(m_gridSize - 1))
            return m_gridSize - 1;
        return int(t);
    }

    bool isEar(int a, int b, int c) const
    {
        if (turn(a, b, c) <= 0.0)
            return false;
        const Point& pa = m_points[a];
        const Point& pb = m_points[b];
        const Point& pc = m_points[c];
        // Filing and lookup share cell(), which never decreases as the value grows, so any filed
        // corner within the triangle's bounding box lies in the scanned cells.
        const int x0 = cell(std::min({pa.x, pb.x, pc.x}), m_gridMinX, m_gridScaleX);
        const int x1 = cell(std::max({pa.x, pb.x, pc.x}), m_gridMinX, m_gridScaleX);
        const int y0 = cell(std::min({pa.y, pb.y, pc.y}), m_gridMinY, m_gridScaleY);
        const int y1 = cell(std::max({pa.y, pb.y, pc.y}), m_gridMinY, m_gridScaleY);
        for (int gy = y0; gy <= y1; ++gy) {
            for (int gx = x0; gx <= x1; ++gx) {
                for (int v : m_grid[std::size_t(gy * m_gridSize + gx)]) {
                    if (v == a || v == b || v == c || m_removed[std::size_t(v)])
                        continue;
                    // Clipping a neighbour can turn an inward corner outward, so the turn is taken
                    // again with the present links.
                    if (turn(m_prev[v], v, m_next[v]) > 0.0)
                        continue;
                    const Point& p = m_points[v];
                    // A ring may visit one place twice; a point equal to an ear's corner would
                    // otherwise count as on its edge and block it.
                    if ((p.x == pa.x && p.y == pa.y) || (p.x == pb.x && p.y == pb.y) || (p.x == pc.x && p.y == pc.y))
                        continue;
                    // Points on an edge block the ear as well. For (0,0), (4,0), (0,4) the point
                    // (1,1) gives 4, 8 and 4, so it is inside.
                    if (m_sign * cross(pa, pb, p) >= 0.0 && m_sign * cross(pb, pc, p) >= 0.0
                        && m_sign * cross(pc, pa, p) >= 0.0)
                        return false;
                }
            }
        }
        return true;
    }

    int bestConvexCorner(int start) const
    {
        int best = start;
        double bestTurn = -1.0e300;
        int v = start;
        do {
            const double t = turn(m_prev[v], v, m_next[v]);
            if (t > bestTurn) {
                bestTurn = t;
                best = v;
            }
            v = m_next[v];
        } while (v != start);
        return best;
    }

    void addTriangle(std::vector<std::uint32_t>& out, int a, int b, int c) const
    {
        out.push_back(std::uint32_t(a));
        out.push_back(std::uint32_t(b));
        out.push_back(std::uint32_t(c));
    }

    // v must still be linked, or m_count goes wrong. Its own links and its grid entry stay behind,
    // so readers check m_removed first.
    void remove(int v)
    {
        const int p = m_prev[v];
        const int n = m_next[v];
        m_next[p] = n;
        m_prev[n] = p;
        m_removed[std::size_t(v)] = true;
        --m_count;
    }

    std::vector<Point> m_points;
    std::vector<int> m_prev;
    std::vector<int> m_next;
    std::vector<bool> m_removed;
    int m_count = 0;
    double m_sign = 1.0;
    double m_areaTolerance = 0.0;
    bool m_hasArea = false;
    std::vector<std::vector<int>> m_grid;
    int m_gridSize = 1;
    double m_gridMinX = 0.0;
    double m_gridMinY = 0.0;
    double m_gridScaleX = 0.0;
    double m_gridScaleY = 0.0;
};

} // namespace

std::vector<std::uint32_t> Triangulator::triangulate(const std::vector<Coordinates>& ring)
{
    if (ring.size() < 3)
        return {};
    if (ring.size() > maxRingPoints) {
        qWarning().noquote() << "Triangulator: a ring of" << ring.size() << "points is past the limit of" << maxRingPoints;
        return {};
    }
    // One NaN or infinite coordinate rejects the whole ring, since it would spoil the area sum and
    // the comparisons built on it.
    for (const Coordinates& p : ring) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return {};
    }
    return EarClipper(ring).run();
}

} // namespace OV2
