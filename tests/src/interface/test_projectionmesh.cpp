// The output's mesh on its own: the lines it cuts across the soft-edge
// bands keep the fade, interpolated between them, within a fraction of a
// level of its formula; no triangle faded at its vertices spans a line or
// reaches two bands; and the pieces meet vertex to vertex.
#include "src/interface/projectionmesh.h"

#include "src/geometry/bilinearpatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace OV2::test {
namespace {

TEST(ProjectionMeshFade, TheRampBetweenTwoLinesStaysNearItsChordForEveryCurveAndGamma)
{
    const std::vector<float>& steps = ProjectionMesh::fadeSteps();
    ASSERT_FALSE(steps.empty());
    EXPECT_GT(steps.front(), 0.0f);
    EXPECT_EQ(steps.back(), 1.0f) << "the band's inner edge is a line";
    ASSERT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    // Exponents and gammas between those the lines were chosen for, and
    // the ends of the range.
    double worst = 0.0;
    for (double k : {1.0, 1.1, 2.37, 4.05, 5.9, 7.0}) {
        for (double g : {1.0, 1.13, 1.6, 2.2, 2.95, 3.0}) {
            double a = 0.0;
            for (float step : steps) {
                const double b = step;
                const double fa = ProjectionMesh::ramp(a, k, g), fb = ProjectionMesh::ramp(b, k, g);
                for (int q = 1; q < 64; ++q) {
                    const double s = q / 64.0;
                    worst = std::max(worst, std::abs(ProjectionMesh::ramp(a + (b - a) * s, k, g) - (fa + (fb - fa) * s)));
                }
                a = b;
            }
        }
    }
    // Within one 8-bit level, so that both round to neighbouring levels.
    EXPECT_LT(worst, 1.0 / 255.0);
    // The ramp itself: linear for exponent 1, half way at the middle.
    EXPECT_DOUBLE_EQ(ProjectionMesh::ramp(0.25, 1.0, 1.0), 0.25);
    EXPECT_DOUBLE_EQ(ProjectionMesh::ramp(0.5, 4.0, 2.0), std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(ProjectionMesh::ramp(1.5, 4.0, 2.0), 1.0);
}

class ProjectionMeshTest : public ::testing::Test
{
protected:
    // Soft edges on the left, top and right; the bottom has none.
    static constexpr float Left = 0.2f, Top = 0.15f, Right = 0.3f;

    void SetUp() override
    {
        // Two inner points pulled: some cells bent, others left affine.
        patch.setHandleCoordinates(HandleID(7), Coordinates(-0.4f, 0.6f));
        patch.setHandleCoordinates(HandleID(19), Coordinates(0.35f, -0.4f));
        ThreadAwareLocker guard = patch.lock();
        mesh.build(patch, glm::vec4(0.0f, Left, Top, Right), glm::vec2(300.0f, 200.0f));
    }
    glm::vec2 uv(std::uint32_t vertex) const
    {
        return {mesh.vertices()[std::size_t(vertex) * 4 + 2], mesh.vertices()[std::size_t(vertex) * 4 + 3]};
    }

    BilinearPatch patch{Coordinates(-1.0f, 1.0f), Coordinates(1.0f, 1.0f), Coordinates(-1.0f, -1.0f),
                        Coordinates(1.0f, -1.0f), 5, 5, 32};
    ProjectionMesh mesh;
};

TEST_F(ProjectionMeshTest, PiecesFadedAtTheirVerticesLieInOneBandBetweenTwoOfItsLines)
{
    ASSERT_GT(mesh.bentCells(), 0);
    ASSERT_LT(mesh.bentCells(), mesh.cells());
    const std::vector<std::uint32_t>& index = mesh.indices();
    const std::size_t interior = mesh.interiorIndexCount(), ramps = interior + mesh.rampIndexCount();
    ASSERT_GT(interior, 0u);
    ASSERT_GT(mesh.rampIndexCount(), 0u);
    ASSERT_GT(index.size(), ramps) << "corners are faded per pixel";
    std::vector<float> acrossU, acrossV;
    for (float t : ProjectionMesh::fadeSteps()) {
        acrossU.insert(acrossU.end(), {Left * t, 1.0f - Right * t});
        acrossV.push_back(1.0f - Top * t);
    }
    const auto spans = [](const std::vector<float>& lines, float lo, float hi) {
        return std::any_of(lines.begin(), lines.end(), [&](float x) { return x > lo && x < hi; });
    };
    for (std::size_t k = 0; k < index.size(); k += 3) {
        glm::vec2 lo(1.0f), hi(0.0f);
        for (std::size_t c = 0; c < 3; ++c) {
            lo = glm::min(lo, uv(index[k + c]));
            hi = glm::max(hi, uv(index[k + c]));
        }
        const int bands = int(lo.x < Left) + int(hi.x > 1.0f - Right) + int(hi.y > 1.0f - Top);
        if (k < interior) {
            ASSERT_EQ(bands, 0) << "triangle " << k / 3;
        } else if (k < ramps) {
            ASSERT_LE(bands, 1) << "triangle " << k / 3;
            ASSERT_FALSE(spans(acrossU, lo.x, hi.x) || spans(acrossV, lo.y, hi.y)) << "triangle " << k / 3;
        } else {
            ASSERT_GE(bands, 1) << "triangle " << k / 3;
        }
    }
}

// Every edge inside the grid is drawn by two triangles, once each way: no
// vertex lies in the middle of another triangle's edge, where the
// rasteriser could leave a pixel uncovered.
TEST_F(ProjectionMeshTest, PiecesMeetVertexToVertex)
{
    const std::vector<std::uint32_t>& index = mesh.indices();
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (std::size_t k = 0; k < index.size(); k += 3)
        for (std::size_t c = 0; c < 3; ++c)
            ++edges[{index[k + c], index[k + (c + 1) % 3]}];
    // Whether both ends lie on one side of the grid's outline.
    const auto onOutline = [&](std::uint32_t a, std::uint32_t b) {
        const glm::vec2 p = uv(a), q = uv(b);
        return (p.x == 0.0f && q.x == 0.0f) || (p.x == 1.0f && q.x == 1.0f) || (p.y == 0.0f && q.y == 0.0f) ||
               (p.y == 1.0f && q.y == 1.0f);
    };
    int inner = 0;
    for (const auto& [edge, count] : edges) {
        ASSERT_EQ(count, 1) << edge.first << " - " << edge.second;
        if (onOutline(edge.first, edge.second) && !edges.count({edge.second, edge.first}))
            continue;
        ASSERT_EQ(edges.count({edge.second, edge.first}), 1u)
            << "edge (" << uv(edge.first).x << ", " << uv(edge.first).y << ") - (" << uv(edge.second).x << ", "
            << uv(edge.second).y << ") has no twin";
        ++inner;
    }
    EXPECT_GT(inner, 0);
}

TEST_F(ProjectionMeshTest, WithoutBandsNoLinesAreCut)
{
    const std::size_t withBands = mesh.triangleCount();
    {
        ThreadAwareLocker guard = patch.lock();
        mesh.build(patch, glm::vec4(0.0f), glm::vec2(300.0f, 200.0f));
    }
    EXPECT_EQ(mesh.rampIndexCount(), 0u);
    EXPECT_EQ(mesh.interiorIndexCount(), mesh.indices().size());
    EXPECT_LT(mesh.triangleCount(), withBands);
}

} // namespace
} // namespace OV2::test
