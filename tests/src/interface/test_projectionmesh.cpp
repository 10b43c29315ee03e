// The output's mesh on its own: the segments it cuts the soft-edge bands
// into keep the fade, as a cubic in each, within a fraction of a level of
// its formula; no triangle in a band spans a line, and each carries its
// segments' cubics; and the pieces meet vertex to vertex.
#include "src/interface/projectionmesh.h"

#include "src/geometry/bilinearpatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace OV2::test {
namespace {

// The segments an axis is cut into: they cover 0..1 end to end, on float
// values, and each cubic stays within a level of the fade between dense
// samples, for curves and gammas across the range and beyond it; few of
// them where the ramp is smooth.
TEST(ProjectionMeshFade, EachSegmentsCubicFollowsTheFadeForEveryCurveAndGamma)
{
    struct Case
    {
        float low, high;
    };
    // Two bands apart, one alone, and two that overlap.
    const Case bands[] = {{0.2f, 0.3f}, {0.0f, 0.15f}, {0.7f, 0.6f}};
    double worst = 0.0;
    std::size_t most = 0;
    for (const Case& band : bands) {
        for (float k : {1.0f, 1.1f, 2.37f, 4.0f, 5.9f, 7.0f, 10.0f}) {
            for (float g : {1.0f, 1.13f, 1.67f, 2.2f, 3.0f, 4.0f}) {
                const ProjectionMesh::AxisFade fade{band.low, band.high, k, std::max(1.0f, k - 1.0f), g};
                std::vector<ProjectionMesh::Segment> segments;
                ASSERT_TRUE(ProjectionMesh::fit(fade, segments)) << k << ", " << g;
                ASSERT_FALSE(segments.empty());
                EXPECT_EQ(segments.front().from, 0.0f);
                EXPECT_EQ(segments.back().to, 1.0f);
                for (std::size_t s = 0; s < segments.size(); ++s) {
                    const ProjectionMesh::Segment& seg = segments[s];
                    ASSERT_LT(seg.from, seg.to);
                    if (s > 0) {
                        ASSERT_EQ(seg.from, segments[s - 1].to) << "segments meet";
                    }
                    if (double(seg.to) - double(seg.from) <= ProjectionMesh::MinWidth)
                        continue;
                    // Between the fit's own samples too.
                    for (int q = 0; q <= 331; ++q) {
                        const double x = double(seg.from) + (double(seg.to) - double(seg.from)) * q / 331.0;
                        worst = std::max(worst, std::abs(seg.at(x) - fade.at(x)));
                    }
                }
                if (k <= 7.0f && g <= 3.0f)
                    most = std::max(most, segments.size());
            }
        }
    }
    // Within one 8-bit level, so that both round to neighbouring levels.
    EXPECT_LT(worst, 1.0 / 255.0);
    // A handful a band in the range the controls give; the fixed lines
    // this replaces were 31 a band.
    EXPECT_LE(most, 24u);
    RecordProperty("most segments of an axis", int(most));
    // Without a band the axis is one flat segment; a shape that is not a
    // number leaves the bands whole and says so.
    std::vector<ProjectionMesh::Segment> segments;
    EXPECT_TRUE(ProjectionMesh::fit(ProjectionMesh::AxisFade{}, segments));
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].at(0.0), 1.0);
    EXPECT_FALSE(ProjectionMesh::fit(ProjectionMesh::AxisFade{0.2f, 0.0f, 1.0f, 1.0f, NAN}, segments));
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].to, 0.2f);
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
        mesh.build(patch, glm::vec4(0.0f, Left, Top, Right), glm::vec2(300.0f, 200.0f), glm::vec4(1.0f, 4.0f, 2.0f, 7.0f),
                   2.0f);
    }
    glm::vec2 uv(std::uint32_t vertex) const
    {
        return {mesh.vertices()[std::size_t(vertex) * 4 + 2], mesh.vertices()[std::size_t(vertex) * 4 + 3]};
    }

    BilinearPatch patch{Coordinates(-1.0f, 1.0f), Coordinates(1.0f, 1.0f), Coordinates(-1.0f, -1.0f),
                        Coordinates(1.0f, -1.0f), 5, 5, 32};
    ProjectionMesh mesh;
};

// Every triangle that reaches into a band lies within one segment of each
// axis, and carries that segment's cubic and span in the fade stream; the
// others lie outside every band.
TEST_F(ProjectionMeshTest, PiecesInTheBandsLieWithinOneSegmentAndCarryItsCubic)
{
    ASSERT_GT(mesh.bentCells(), 0);
    ASSERT_LT(mesh.bentCells(), mesh.cells());
    ASSERT_TRUE(mesh.fitted());
    const std::vector<std::uint32_t>& index = mesh.indices();
    const std::size_t interior = mesh.interiorIndexCount();
    ASSERT_GT(interior, 0u);
    ASSERT_GT(mesh.rampIndexCount(), 0u);
    ASSERT_EQ(interior + mesh.rampIndexCount(), index.size());
    const std::vector<float>& stream = mesh.fadeVertices();
    ASSERT_EQ(stream.size(), mesh.rampIndexCount() * ProjectionMesh::FadeVertexFloats);
    const auto within = [](const std::vector<ProjectionMesh::Segment>& segments, float lo, float hi) {
        return std::find_if(segments.begin(), segments.end(),
                            [&](const ProjectionMesh::Segment& s) { return lo >= s.from && hi <= s.to; });
    };
    int corners = 0;
    for (std::size_t k = 0; k < index.size(); k += 3) {
        glm::vec2 lo(1.0f), hi(0.0f);
        for (std::size_t c = 0; c < 3; ++c) {
            lo = glm::min(lo, uv(index[k + c]));
            hi = glm::max(hi, uv(index[k + c]));
        }
        const int bands = int(lo.x < Left) + int(hi.x > 1.0f - Right) + int(hi.y > 1.0f - Top);
        if (k < interior) {
            ASSERT_EQ(bands, 0) << "triangle " << k / 3;
            continue;
        }
        // (Or the part of a quad reaching into a band that lies past its
        // inner edge, where the fade is 1.)
        corners += bands > 1 ? 1 : 0;
        const auto su = within(mesh.segments(0), lo.x, hi.x);
        const auto sv = within(mesh.segments(1), lo.y, hi.y);
        ASSERT_NE(su, mesh.segments(0).end()) << "triangle " << k / 3 << " spans a line of u";
        ASSERT_NE(sv, mesh.segments(1).end()) << "triangle " << k / 3 << " spans a line of v";
        for (std::size_t c = 0; c < 3; ++c) {
            const float* v = stream.data() + (k - interior + c) * ProjectionMesh::FadeVertexFloats;
            ASSERT_EQ(glm::vec2(v[2], v[3]), uv(index[k + c]));
            for (int q = 0; q < 4; ++q) {
                ASSERT_EQ(v[4 + q], su->c[q]);
                ASSERT_EQ(v[8 + q], sv->c[q]);
            }
            ASSERT_EQ(v[12], su->from);
            ASSERT_FLOAT_EQ(v[13] * (su->to - su->from), 1.0f);
        }
    }
    EXPECT_GT(corners, 0) << "the corners too";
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
