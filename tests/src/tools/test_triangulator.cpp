#include "src/geometry/geoobject.h"
#include "src/tools/triangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using OV2::Coordinates;
using OV2::Triangulator;

namespace {

double cross(const Coordinates& a, const Coordinates& b, const Coordinates& c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

double ringArea2(const std::vector<Coordinates>& ring)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Coordinates& p = ring[i];
        const Coordinates& q = ring[(i + 1) % ring.size()];
        sum += double(p.x) * q.y - double(q.x) * p.y;
    }
    return sum;
}

// Answers what OV2::polygonContains answers, for many points of one ring: the
// same crossing test, run only over the edges whose height range can hold
// the point's height (edges kept in horizontal bands), so that checking a
// ring of many thousand points stays linear.
class RingLookup
{
public:
    explicit RingLookup(const std::vector<Coordinates>& ring) : m_ring(ring)
    {
        const std::size_t n = ring.size();
        if (n == 0)
            return;
        m_minY = m_maxY = ring[0].y;
        for (const Coordinates& p : ring) {
            m_minY = std::min(m_minY, p.y);
            m_maxY = std::max(m_maxY, p.y);
        }
        m_bands.resize(std::clamp<std::size_t>(n / 64, 1, 256));
        m_scale = m_maxY > m_minY ? double(m_bands.size()) / (double(m_maxY) - double(m_minY)) : 0.0;
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const float lo = std::min(ring[i].y, ring[j].y);
            const float hi = std::max(ring[i].y, ring[j].y);
            // Level edges never count; others count for lo <= y < hi.
            if (!(lo < hi))
                continue;
            for (std::size_t b = band(lo), last = band(hi); b <= last; ++b)
                m_bands[b].emplace_back(i, j);
        }
    }

    bool contains(const Coordinates& point) const
    {
        if (m_bands.empty() || !(point.y >= m_minY && point.y < m_maxY))
            return false;
        bool inside = false;
        for (const auto& [i, j] : m_bands[band(point.y)]) {
            const Coordinates& pi = m_ring[i];
            const Coordinates& pj = m_ring[j];
            if ((point.y < pi.y) != (point.y < pj.y) && pi.y != pj.y
                && point.x < (pj.x - pi.x) * (point.y - pi.y) / (pj.y - pi.y) + pi.x)
                inside = !inside;
        }
        return inside;
    }

private:
    // Rises with y, so an edge from lo to hi is in every band a height
    // between them falls in.
    std::size_t band(float y) const
    {
        const double t = (double(y) - double(m_minY)) * m_scale;
        return std::size_t(std::clamp(t, 0.0, double(m_bands.size() - 1)));
    }

    const std::vector<Coordinates>& m_ring;
    float m_minY = 0.0f;
    float m_maxY = 0.0f;
    double m_scale = 0.0;
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> m_bands;
};

// Checks that the triangles tile the ring: every triangle wound like the
// ring and inside it, their areas adding up to the ring's, and no point of
// a test grid covered twice or (well inside the ring) not at all.
void expectExactCover(const std::vector<Coordinates>& ring, const std::string& name)
{
    const std::vector<std::uint32_t> indices = Triangulator::triangulate(ring);
    ASSERT_FALSE(indices.empty()) << name;
    ASSERT_EQ(indices.size() % 3, 0u) << name;
    const double area2 = ringArea2(ring);
    const double sign = area2 > 0 ? 1.0 : -1.0;
    const RingLookup lookup(ring);
    double sum = 0.0;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        ASSERT_LT(indices[t], ring.size());
        ASSERT_LT(indices[t + 1], ring.size());
        ASSERT_LT(indices[t + 2], ring.size());
        const Coordinates& a = ring[indices[t]];
        const Coordinates& b = ring[indices[t + 1]];
        const Coordinates& c = ring[indices[t + 2]];
        const double t2 = cross(a, b, c);
        EXPECT_GE(sign * t2, -1e-12 * std::fabs(area2)) << name << ": triangle " << t / 3 << " is turned over";
        sum += t2;
        if (std::fabs(t2) > 1e-9 * std::fabs(area2)) {
            const Coordinates centre = (a + b + c) / 3.0f;
            EXPECT_TRUE(lookup.contains(centre)) << name << ": triangle " << t / 3 << " lies outside";
        }
    }
    EXPECT_NEAR(sum, area2, 1e-6 * std::fabs(area2)) << name;

    // Coverage on a grid over the ring's box.
    float minX = ring[0].x, maxX = ring[0].x, minY = ring[0].y, maxY = ring[0].y;
    for (const Coordinates& p : ring) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const int steps = 41;
    std::vector<float> xs(steps), ys(steps);
    for (int i = 1; i < steps; ++i) {
        xs[std::size_t(i)] = minX + (maxX - minX) * (float(i) + 0.37f) / float(steps);
        ys[std::size_t(i)] = minY + (maxY - minY) * (float(i) + 0.61f) / float(steps);
    }
    // Each triangle filed under the grid points of its box and one point
    // around it (a point strictly inside a triangle is inside its box). The
    // points along one axis rise with their index: a box from lo to hi
    // covers those between, or none but its two neighbours.
    auto span = [&](const std::vector<float>& at, float lo, float hi) {
        int below = 0;
        int last = 0;
        for (int i = 1; i < steps; ++i) {
            if (at[std::size_t(i)] < lo)
                below = i;
            if (at[std::size_t(i)] <= hi)
                last = i;
        }
        return std::make_pair(std::max(1, below), std::min(steps - 1, std::max(last, below) + 1));
    };
    std::vector<std::vector<std::size_t>> near(std::size_t(steps * steps));
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const Coordinates& a = ring[indices[t]];
        const Coordinates& b = ring[indices[t + 1]];
        const Coordinates& c = ring[indices[t + 2]];
        const auto [i0, i1] = span(xs, std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}));
        const auto [j0, j1] = span(ys, std::min({a.y, b.y, c.y}), std::max({a.y, b.y, c.y}));
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j)
                near[std::size_t(i * steps + j)].push_back(t);
    }
    const double eps = 1e-9 * std::fabs(area2);
    auto count = [&](const Coordinates& p, std::size_t t, int& strictly, int& loosely) {
        const Coordinates& a = ring[indices[t]];
        const Coordinates& b = ring[indices[t + 1]];
        const Coordinates& c = ring[indices[t + 2]];
        const double w0 = sign * cross(a, b, p), w1 = sign * cross(b, c, p), w2 = sign * cross(c, a, p);
        if (w0 > eps && w1 > eps && w2 > eps)
            ++strictly;
        if (w0 >= -eps && w1 >= -eps && w2 >= -eps)
            ++loosely;
    };
    for (int i = 1; i < steps; ++i) {
        for (int j = 1; j < steps; ++j) {
            const Coordinates p(xs[std::size_t(i)], ys[std::size_t(j)]);
            int strictly = 0;
            int loosely = 0;
            for (std::size_t t : near[std::size_t(i * steps + j)])
                count(p, t, strictly, loosely);
            EXPECT_LE(strictly, 1) << name << ": overlapping triangles at " << p.x << ", " << p.y;
            if (lookup.contains(p)) {
                // A sliver far from the point may still touch it within
                // the tolerance: look at every triangle before calling
                // it a hole.
                if (loosely == 0) {
                    int ignored = 0;
                    for (std::size_t t = 0; t < indices.size(); t += 3)
                        count(p, t, ignored, loosely);
                }
                EXPECT_GE(loosely, 1) << name << ": hole at " << p.x << ", " << p.y;
            }
        }
    }
}

std::vector<Coordinates> reversed(std::vector<Coordinates> ring)
{
    std::reverse(ring.begin(), ring.end());
    return ring;
}

std::vector<Coordinates> regular(int n, float radius)
{
    std::vector<Coordinates> ring;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        ring.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return ring;
}

// Anchors and edge middles, as the polygon sample set of a curve makes them.
std::vector<Coordinates> withMiddles(const std::vector<Coordinates>& anchors)
{
    std::vector<Coordinates> ring;
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        const Coordinates& a = anchors[k];
        const Coordinates& b = anchors[(k + 1) % anchors.size()];
        ring.push_back(a);
        ring.push_back(0.5f * a + 0.5f * b);
    }
    return ring;
}

TEST(Triangulator, ConvexRingsOfBothWindings)
{
    const std::vector<Coordinates> triangle = {{0, 0}, {1, 0}, {0, 1}};
    const std::vector<Coordinates> square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& ring : {triangle, square, regular(7, 1.0f), regular(500, 0.3f)}) {
        expectExactCover(ring, "convex " + std::to_string(ring.size()));
        expectExactCover(reversed(ring), "reversed convex " + std::to_string(ring.size()));
    }
    EXPECT_EQ(Triangulator::triangulate(square).size(), 6u);
}

TEST(Triangulator, ConcaveRings)
{
    std::vector<Coordinates> star;
    for (int i = 0; i < 10; ++i) {
        const float a = 6.2831853f * float(i) / 10.0f;
        const float r = i % 2 ? 0.35f : 1.0f;
        star.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    // A comb: deep notches whose reflex corners sit inside candidate ears.
    std::vector<Coordinates> comb = {{0, 0}, {10, 0}, {10, 3}};
    for (int tooth = 9; tooth >= 0; --tooth) {
        comb.emplace_back(float(tooth) + 0.8f, 3.0f);
        comb.emplace_back(float(tooth) + 0.8f, 1.0f);
        comb.emplace_back(float(tooth) + 0.2f, 1.0f);
        comb.emplace_back(float(tooth) + 0.2f, 3.0f);
    }
    comb.emplace_back(0.0f, 3.0f);
    // A crescent sampled finely, and an L with a notch.
    std::vector<Coordinates> crescent;
    for (int i = 0; i <= 60; ++i) {
        const float a = 3.14159265f * float(i) / 60.0f;
        crescent.emplace_back(std::cos(a), std::sin(a));
    }
    for (int i = 59; i >= 1; --i) {
        const float a = 3.14159265f * float(i) / 60.0f;
        crescent.emplace_back(0.8f * std::cos(a), 0.5f * std::sin(a));
    }
    const std::vector<Coordinates> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    // A spiral corridor.
    std::vector<Coordinates> spiral;
    for (int i = 0; i <= 80; ++i) {
        const float a = 0.25f * float(i);
        const float r = 0.2f + 0.05f * a;
        spiral.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    for (int i = 80; i >= 0; --i) {
        const float a = 0.25f * float(i);
        const float r = 0.2f + 0.05f * a + 0.12f;
        spiral.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    const std::pair<const char*, std::vector<Coordinates>> cases[] = {
        {"star", star}, {"comb", comb}, {"crescent", crescent}, {"ell", ell}, {"spiral", spiral}};
    for (const auto& c : cases) {
        expectExactCover(c.second, c.first);
        expectExactCover(reversed(c.second), std::string("reversed ") + c.first);
    }
}

TEST(Triangulator, RandomStarShapedRings)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> radius(0.05f, 1.0f);
    for (int round = 0; round < 30; ++round) {
        const int n = 5 + round * 7;
        std::vector<Coordinates> ring;
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * float(i) / float(n);
            const float r = radius(random);
            ring.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        expectExactCover(round % 2 ? reversed(ring) : ring, "random " + std::to_string(round));
    }
}

TEST(Triangulator, NearlyDegenerateRings)
{
    // Straight edges split at their middles (float rounding leaves the
    // middles a hair off the line, on either side).
    expectExactCover(withMiddles({{0.1f, 0.7f}, {0.1f, 0.9f}, {0.93f, 0.9f}, {0.93f, 0.7f}}), "square with middles");
    expectExactCover(withMiddles(regular(300, 0.77f)), "polygon with middles");
    expectExactCover(reversed(withMiddles({{0, 0}, {3, 0.001f}, {1.7f, 2.3f}})), "triangle with middles");
    // A sliver a millionth as tall as it is wide.
    expectExactCover({{0, 0}, {1, 0}, {0.5f, 1e-6f}}, "sliver");
    expectExactCover({{0, 0}, {0.25f, -1e-6f}, {1, 0}, {0.5f, 1e-5f}}, "thin concave sliver");
    // Repeated points and collinear runs.
    expectExactCover({{0, 0}, {0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 0.5f}}, "repeats");
    // A zero-width spike sticking out of a square.
    expectExactCover({{0, 0}, {1, 0}, {1, 0.5f}, {2, 0.5f}, {1, 0.5f}, {1, 1}, {0, 1}}, "spike");
}

TEST(Triangulator, RingsWithoutAreaOrTooLargeGiveNothing)
{
    EXPECT_TRUE(Triangulator::triangulate({}).empty());
    EXPECT_TRUE(Triangulator::triangulate({{0, 0}, {1, 1}}).empty());
    EXPECT_TRUE(Triangulator::triangulate({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {1.5f, 1.5f}}).empty());
    EXPECT_TRUE(Triangulator::triangulate({{1, 1}, {1, 1}, {1, 1}}).empty());
    EXPECT_TRUE(Triangulator::triangulate(std::vector<Coordinates>(70000, Coordinates(0, 0))).empty());
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(Triangulator::triangulate({{0, 0}, {1, 0}, {nan, 1}}).empty());
    EXPECT_TRUE(Triangulator::triangulate({{0, 0}, {inf, 0}, {0, 1}}).empty());
    EXPECT_TRUE(Triangulator::triangulate({{0, 0}, {1, 0}, {0, -inf}}).empty());
}

TEST(Triangulator, RingsPastSixteenBitIndices)
{
    // A star with reflex corners everywhere, more points than 16-bit indices reach.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> radius(0.5f, 1.0f);
    const int n = 70000;
    std::vector<Coordinates> ring;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        const float r = radius(random);
        ring.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    expectExactCover(ring, "70000-point star");
}

// Finite rings the fuzzer found: scales far apart, reaching far outside the
// box of their reflex corners. Each must end with indices inside the ring.
TEST(Triangulator, FiniteRingsOfAnyScale)
{
    const float fmax = std::numeric_limits<float>::max();
    const std::vector<std::vector<Coordinates>> rings = {
        {{0, 0.75f}, {0.75f, 1e-9f}, {0, 1e-20f}, {1e-9f, 0}, {0, 1e-9f}},
        withMiddles({{7.39316224e+28f, 1.76504539e+28f}, {1.45050422e+19f, -5.9029581e+20f},
                     {3.16693453e-43f, -5.90311714e+20f}}),
        {{fmax, fmax}, {-fmax, fmax}, {0, 1e-30f}, {-fmax, -fmax}, {fmax, -fmax}, {1e-30f, 0}},
        {{0, 0}, {1e30f, 1}, {1e-30f, 1e-30f}, {1, 1e30f}},
    };
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const std::vector<std::uint32_t> indices = Triangulator::triangulate(rings[r]);
        EXPECT_EQ(indices.size() % 3, 0u) << r;
        for (std::uint32_t i : indices)
            EXPECT_LT(i, rings[r].size()) << r;
    }
    // The first is an ordinary ring at small scale: it is tiled exactly.
    expectExactCover(rings[0], "tiny reflex corners");
}

TEST(Triangulator, SelfCrossingRingStillEnds)
{
    // A bow tie: no area to match, but the triangulator must return.
    const std::vector<std::uint32_t> indices = Triangulator::triangulate({{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0.2f, 0.7f}});
    EXPECT_EQ(indices.size() % 3, 0u);
}

} // namespace
