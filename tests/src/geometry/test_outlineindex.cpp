#include "src/geometry/geoobject.h"
#include "src/geometry/outlineindex.h"
#include "support/heapcount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using OV2::Coordinates;
using OV2::OutlineIndex;

namespace {

// A random point. The two coordinates are drawn one after the other, y first:
// in one call's argument list the order is the compiler's choice, and the
// outlines would differ between compilers.
Coordinates randomPoint(std::uniform_real_distribution<float>& u, std::mt19937& random)
{
    const float y = u(random);
    const float x = u(random);
    return Coordinates(x, y);
}

// Queries that hit the awkward places: vertices, heights of vertices,
// random points, points beyond the outline's box.
std::vector<Coordinates> queriesFor(const std::vector<Coordinates>& outline, std::mt19937& random)
{
    std::uniform_real_distribution<float> u(-1.5f, 1.5f);
    std::vector<Coordinates> queries;
    for (const Coordinates& p : outline) {
        queries.push_back(p);
        queries.emplace_back(u(random), p.y);
    }
    for (int i = 0; i < 300; ++i)
        queries.push_back(randomPoint(u, random));
    queries.emplace_back(0.0f, 100.0f);
    queries.emplace_back(0.0f, -100.0f);
    return queries;
}

void expectSameAsFullScan(const OutlineIndex& index, const std::vector<Coordinates>& outline, std::mt19937& random)
{
    for (const Coordinates& q : queriesFor(outline, random)) {
        ASSERT_EQ(index.contains(q), OV2::polygonContains(outline, q)) << q.x << ", " << q.y;
    }
    const Coordinates expected = OV2::polygonCentroid(outline);
    const Coordinates actual = index.centroid();
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST(OutlineIndex, AnswersLikeAFullScanOnRandomAndGridOutlines)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int round = 0; round < 20; ++round) {
        std::vector<Coordinates> outline;
        const int n = 3 + round * 13;
        for (int i = 0; i < n; ++i) {
            // Half the rounds snap to a coarse grid: many shared heights and
            // horizontal edges.
            Coordinates p = randomPoint(u, random);
            if (round % 2)
                p = Coordinates(std::round(p.x * 4.0f), std::round(p.y * 4.0f)) / 4.0f;
            outline.push_back(p);
        }
        OutlineIndex index;
        index.rebuild(outline);
        expectSameAsFullScan(index, outline, random);
    }
}

TEST(OutlineIndex, LocalUpdatesStayExact)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<Coordinates> outline;
    for (int i = 0; i < 200; ++i) {
        const float a = 6.2831853f * float(i) / 200.0f;
        outline.emplace_back(0.8f * std::cos(a), 0.6f * std::sin(a));
    }
    OutlineIndex index;
    index.rebuild(outline);
    std::uniform_int_distribution<int> start(0, 199);
    for (int step = 0; step < 60; ++step) {
        const int first = start(random);
        const int count = 1 + step % 40;
        for (int i = 0; i < count; ++i) {
            Coordinates& p = outline[std::size_t((first + i) % 200)];
            // Some moves leave the box the bands were made for.
            p += randomPoint(u, random) * (step % 7 == 0 ? 3.0f : 0.2f);
        }
        index.update(outline, first, count);
        expectSameAsFullScan(index, outline, random);
    }
}

// A moved index answers like one built from the moved outline, also where
// rounding makes distinct heights meet (tiny steps far from the origin)
// and with points that are not finite.
TEST(OutlineIndex, TranslationsAnswerLikeARebuildOfTheMovedOutline)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::vector<Coordinates>> outlines;
    for (int round = 0; round < 6; ++round) {
        std::vector<Coordinates> outline;
        for (int i = 0; i < 40 + 30 * round; ++i) {
            Coordinates p = randomPoint(u, random);
            if (round % 2)
                p = Coordinates(std::round(p.x * 4.0f), std::round(p.y * 4.0f)) / 4.0f;
            outline.push_back(p);
        }
        outlines.push_back(outline);
    }
    outlines.push_back({{0, 0}, {1, 1e-7f}, {1, 2e-7f}, {0, 3e-7f}, {0.5f, 4e-7f}});
    outlines.push_back({{0, 0}, {1, 0}, {1, inf}, {0.5f, nan}, {0, 1}});
    const Coordinates steps[] = {{0.01f, -0.02f}, {0.3f, 0.7f}, {0.0f, 4096.0f}, {-0.25f, -4096.0f}};
    for (std::size_t o = 0; o < outlines.size(); ++o) {
        SCOPED_TRACE(o);
        std::vector<Coordinates> outline = outlines[o];
        OutlineIndex moved;
        moved.rebuild(outline);
        for (const Coordinates& d : steps) {
            for (Coordinates& p : outline)
                p += d;
            moved.translate(d);
            OutlineIndex rebuilt;
            rebuilt.rebuild(outline);
            for (const Coordinates& q : queriesFor(outline, random)) {
                ASSERT_EQ(moved.contains(q), rebuilt.contains(q)) << q.x << ", " << q.y;
                // The full scan is the reference where every point is finite.
                if (o + 1 < outlines.size())
                    ASSERT_EQ(moved.contains(q), OV2::polygonContains(outline, q)) << q.x << ", " << q.y;
            }
            // Equal, or both not a number (an outline with an infinite point).
            const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
            EXPECT_TRUE(same(moved.centroid().x, rebuilt.centroid().x));
            EXPECT_TRUE(same(moved.centroid().y, rebuilt.centroid().y));
            EXPECT_TRUE(same(moved.signedArea(), rebuilt.signedArea()));
        }
    }
}

// A shape that dropped its index still answers its centroid: the one its
// index would give, to the last bit, with no allocation.
TEST(OutlineIndex, TheCentroidOfAnOutlineWithoutAnIndexIsTheIndexsOwn)
{
    std::mt19937 random(21);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::vector<Coordinates>> outlines = {
        {},
        {{0.5f, -0.25f}},
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
        {{0, 0}, {1, 1e-7f}, {1, 2e-7f}, {0, 3e-7f}, {0.5f, 4e-7f}},
        {{0, 0}, {1, 0}, {1, inf}, {0.5f, nan}, {0, 1}},
    };
    for (int round = 0; round < 6; ++round) {
        std::vector<Coordinates> outline;
        for (int i = 0; i < 3 + 41 * round; ++i)
            outline.push_back(randomPoint(u, random) + Coordinates(100.0f * float(round), 0.0f));
        outlines.push_back(outline);
    }
    const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    for (std::size_t o = 0; o < outlines.size(); ++o) {
        SCOPED_TRACE(o);
        OutlineIndex index;
        index.rebuild(outlines[o]);
        OV2::test::HeapCount count;
        const Coordinates alone = OutlineIndex::centroidOf(outlines[o]);
        EXPECT_EQ(count.stop(), 0);
        EXPECT_TRUE(same(alone.x, index.centroid().x)) << alone.x << " " << index.centroid().x;
        EXPECT_TRUE(same(alone.y, index.centroid().y)) << alone.y << " " << index.centroid().y;
    }
}

// A map holds one index per shape: building one takes a fixed number of
// heap blocks whatever the length of the outline, not one per band.
TEST(OutlineIndex, ABuildTakesAFixedNumberOfHeapBlocks)
{
    std::mt19937 random(11);
    struct Case
    {
        int points;
        float wobble; // radial noise: outlines with many bands and few
    };
    const Case cases[] = {{4, 0.0f}, {32, 0.0f}, {128, 0.0f}, {436, 0.05f}, {5000, 0.2f}};
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        std::vector<Coordinates> outline;
        for (int i = 0; i < c.points; ++i) {
            const float a = 6.2831853f * float(i) / float(c.points);
            const float r = 0.5f * (1.0f + c.wobble * noise(random));
            outline.emplace_back(0.1f + r * std::cos(a), -0.2f + r * std::sin(a));
        }
        OutlineIndex index;
        OV2::test::HeapCount count;
        index.rebuild(outline);
        const long blocks = count.stop();
        // The points, the band limits, the bands, the pool of their edges,
        // each edge's bands, and the sorted heights while it builds.
        EXPECT_LE(blocks, 6);
        expectSameAsFullScan(index, outline, random);
    }
}

TEST(OutlineIndex, DegenerateOutlines)
{
    std::mt19937 random(1);
    OutlineIndex index;
    index.rebuild({});
    EXPECT_FALSE(index.contains({0, 0}));
    EXPECT_EQ(index.centroid(), Coordinates(0, 0));

    // Collinear: no area, the mean of the points.
    const std::vector<Coordinates> flat = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    index.rebuild(flat);
    EXPECT_FALSE(index.contains({1.5f, 1.5f}));
    EXPECT_NEAR(index.centroid().x, 1.5f, 1e-6f);
    EXPECT_NEAR(index.centroid().y, 1.5f, 1e-6f);

    // All at one height: one band.
    const std::vector<Coordinates> level = {{0, 1}, {2, 1}, {1, 1}};
    index.rebuild(level);
    expectSameAsFullScan(index, level, random);

    // Non-finite points never count as crossings, like in the full scan.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Coordinates> broken = {{0, 0}, {1, 0}, {1, inf}, {0.5f, nan}, {0, 1}};
    index.rebuild(broken);
    for (const Coordinates& q : {Coordinates(0.5f, 0.5f), Coordinates(0.9f, 0.2f), Coordinates(-1, 0.5f),
                                 Coordinates(0.5f, nan)})
        EXPECT_EQ(index.contains(q), OV2::polygonContains(broken, q)) << q.x << ", " << q.y;
}

} // namespace
