// The warp grid: its layout, the perspective corners, local bends of the
// control grid, the fold state, resolution changes with their cached
// resampling, and the view-covering test.

#include "src/core/sceneglobject.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/boundingbox.h"
#include "src/geometry/handleview.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

const Coordinates TL(-1, 1), TR(1, 1), BL(-1, -1), BR(1, -1);

HandleID record(const BilinearPatch& p, unsigned r, unsigned c) { return HandleID(r * p.columns() + c + 1); }

std::size_t vertexIndex(const BilinearPatch& p, unsigned i, unsigned j) { return std::size_t(i) * p.vertexColumns() + j; }

Coordinates controlPosition(const BilinearPatch& p, unsigned r, unsigned c)
{
    return p.controlPoints()[r * p.columns() + c].position;
}

void expectNear(const Coordinates& a, const Coordinates& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

float cross(const Coordinates& a, const Coordinates& b, const Coordinates& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

class CountingView : public HandleView
{
public:
    int count = 0;
    Coordinates last{0, 0};

private:
    void onSyncWithCoordinates(OV2::Coordinates coord) override
    {
        ++count;
        last = coord;
    }
};

} // namespace

TEST(BilinearPatchLayout, CountsGridSizesTopologyAndTextureCoordinates)
{
    struct Case {
        unsigned columns, rows, resolution;
        unsigned expColumns, expRows, stepsX, stepsY, vertexColumns, vertexRows;
    };
    const Case cases[] = {
        {0, 1, 64, 2, 2, 32, 32, 33, 33}, {3, 2, 1, 3, 2, 1, 1, 3, 2},   {5, 5, 64, 5, 5, 13, 13, 53, 53},
        {4, 5, 64, 4, 5, 16, 13, 49, 53}, {2, 2, 1, 2, 2, 1, 1, 2, 2},   {30, 16, 64, 16, 16, 4, 4, 61, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " res " << c.resolution);
        BilinearPatch p(TL, TR, BL, BR, c.columns, c.rows, c.resolution);
        EXPECT_EQ(p.columns(), c.expColumns);
        EXPECT_EQ(p.rows(), c.expRows);
        EXPECT_EQ(p.stepsX(), c.stepsX);
        EXPECT_EQ(p.stepsY(), c.stepsY);
        EXPECT_EQ(p.vertexColumns(), c.vertexColumns);
        EXPECT_EQ(p.vertexRows(), c.vertexRows);
        EXPECT_EQ(p.vertices().size(), std::size_t(c.vertexColumns) * c.vertexRows);
        EXPECT_EQ(p.triangles().size(), std::size_t(c.vertexColumns - 1) * (c.vertexRows - 1) * 6);
        EXPECT_EQ(p.textureCoordinates().size(), p.vertices().size());
    }

    BilinearPatch quad(TL, TR, BL, BR, 2, 2, 1);
    EXPECT_EQ(quad.triangles(), (GeoObject::Triangles{0, 1, 3, 0, 3, 2}));
    const std::vector<Coordinates> uv{{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    EXPECT_EQ(quad.textureCoordinates(), uv);
    EXPECT_EQ(quad.vertices(), (std::vector<Coordinates>{TL, TR, BL, BR}));
    EXPECT_EQ(quad.outline(), (std::vector<Coordinates>{TL, TR, BR, BL}));
    EXPECT_TRUE(quad.contains({0, 0}));
    EXPECT_FALSE(quad.contains({1.5f, 0}));

    quad.setTextureRect(QRectF(0.5, 0, 0.5, 1));
    expectNear(quad.textureCoordinates()[0], {0.5f, 1});
    expectNear(quad.textureCoordinates()[1], {1, 1});
    expectNear(quad.textureCoordinates()[3], {1, 0});
}

// A show's players are warp grids of a few sizes: every grid of one vertex
// size reads one triangle list, two triangles per cell, and a grid whose
// counts change takes the list of its new size.
TEST(BilinearPatchLayout, GridsOfOneSizeShareOneTriangleList)
{
    const auto cells = [](unsigned columns, unsigned rows) {
        GeoObject::Triangles expected;
        for (unsigned i = 0; i + 1 < rows; ++i)
            for (unsigned j = 0; j + 1 < columns; ++j) {
                const std::uint32_t a = i * columns + j, c = (i + 1) * columns + j + 1;
                expected.insert(expected.end(), {a, a + 1, c, a, c, (i + 1) * columns + j});
            }
        return expected;
    };
    std::vector<std::unique_ptr<BilinearPatch>> grids;
    for (int k = 0; k < 40; ++k)
        grids.push_back(std::make_unique<BilinearPatch>(TL + Coordinates(0.01f * float(k), 0.0f), TR, BL, BR, 5, 5, 64));
    const GeoObject::Triangles& first = grids.front()->triangles();
    EXPECT_EQ(first, cells(53, 53));
    for (const auto& g : grids)
        EXPECT_EQ(&g->triangles(), &first) << "a grid of the same size holds a list of its own";

    // Other counts, another list; a changed grid takes the list of its size.
    BilinearPatch other(TL, TR, BL, BR, 16, 2, 64);
    EXPECT_NE(&other.triangles(), &first);
    EXPECT_EQ(other.triangles(), cells(61, 33));
    grids.back()->setWarpingResolutionAlongAxis(0, 16);
    grids.back()->setWarpingResolutionAlongAxis(1, 2);
    EXPECT_EQ(&grids.back()->triangles(), &other.triangles());
    EXPECT_EQ(&grids.front()->triangles(), &first) << "the others keep theirs";
    EXPECT_EQ(first, cells(53, 53));

    // Once no grid holds a size's list, the next grid of that size gets a
    // whole one again.
    grids.clear();
    BilinearPatch again(TL, TR, BL, BR, 5, 5, 64);
    EXPECT_EQ(again.triangles(), cells(53, 53));
    // A plain tessellation replaces a shared list.
    again.setTessellation({TL, TR, BR}, {0, 1, 2});
    EXPECT_EQ(again.triangles(), (GeoObject::Triangles{0, 1, 2}));
}

// Players of one vertex grid showing one part of their texture read one
// list of texture coordinates; a grid whose crop or counts change takes the
// list of its new grid and crop, and the values are those of its own.
TEST(BilinearPatchLayout, GridsOfOneSizeAndCropShareOneTextureCoordinateList)
{
    const auto expected = [](unsigned columns, unsigned rows, const QRectF& rect) {
        std::vector<Coordinates> uv;
        const double bottom = rect.top() + rect.height();
        for (unsigned i = 0; i < rows; ++i) {
            const double v = (1.0 - bottom) + rect.height() * (1.0 - double(i) / double(rows - 1));
            for (unsigned j = 0; j < columns; ++j)
                uv.emplace_back(float(rect.left() + rect.width() * double(j) / double(columns - 1)), float(v));
        }
        return uv;
    };
    const QRectF whole(0, 0, 1, 1);
    const QRectF crop(0.25, 0.1, 0.5, 0.6);
    std::vector<std::unique_ptr<BilinearPatch>> grids;
    for (int k = 0; k < 8; ++k)
        grids.push_back(std::make_unique<BilinearPatch>(TL + Coordinates(0.01f * float(k), 0.0f), TR, BL, BR, 5, 5, 64));
    const std::vector<Coordinates>& first = grids.front()->textureCoordinates();
    EXPECT_EQ(first, expected(53, 53, whole));
    for (const auto& g : grids)
        EXPECT_EQ(&g->textureCoordinates(), &first) << "a grid of the same size and crop holds a list of its own";

    // A crop of its own: another list, with the crop's values; the others keep theirs.
    grids[1]->setTextureRect(crop);
    EXPECT_NE(&grids[1]->textureCoordinates(), &first);
    EXPECT_EQ(grids[1]->textureCoordinates(), expected(53, 53, crop));
    grids[2]->setTextureRect(crop);
    EXPECT_EQ(&grids[2]->textureCoordinates(), &grids[1]->textureCoordinates());
    EXPECT_EQ(&grids[0]->textureCoordinates(), &first);
    EXPECT_EQ(first, expected(53, 53, whole));

    // New counts take the list of the new vertex grid, crop kept.
    grids[2]->setWarpingResolutionAlongAxis(0, 16);
    EXPECT_EQ(grids[2]->textureCoordinates(), expected(61, 53, crop));
    EXPECT_EQ(grids[2]->textureCoordinates().size(), grids[2]->vertices().size());
    EXPECT_EQ(grids[1]->textureCoordinates(), expected(53, 53, crop));

    // Back to the whole texture: the shared list again.
    grids[1]->setTextureRect(whole);
    EXPECT_EQ(&grids[1]->textureCoordinates(), &first);
}

TEST(BilinearPatchLayout, OutlineNormalsPointOutwardAndFollowACornerDrag)
{
    BilinearPatch p(TL, TR, BL, BR, 2, 2, 1);
    const std::vector<Coordinates> square{{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    ASSERT_EQ(p.outlineNormals().size(), p.outline().size());
    for (std::size_t i = 0; i < square.size(); ++i)
        expectNear(p.outlineNormals()[i], square[i]);

    // The top edge tilts with the top-right corner; its normal stays a unit
    // vector pointing away from the inside.
    p.setHandleCoordinates(HandleID(BilinearPatch::topRightHandle), Coordinates(1, 3));
    const Coordinates top = p.outlineNormals()[0];
    expectNear(top, glm::normalize(Coordinates(-2, 2)));
    EXPECT_FALSE(p.contains(p.outline()[0] + 0.5f * (p.outline()[1] - p.outline()[0]) + 0.01f * top));
    EXPECT_TRUE(p.contains(p.outline()[0] + 0.5f * (p.outline()[1] - p.outline()[0]) - 0.01f * top));
}

TEST(BilinearPatchLayout, RecordsHandlesAndPerspectivePlacement)
{
    // A trapezoid: its perspective mapping is not affine.
    const Coordinates tl(-0.5f, 1), tr(0.5f, 1), bl(-1.5f, -1), br(1.5f, -1);
    BilinearPatch p(tl, tr, bl, br, 5, 4, 64);
    ASSERT_EQ(p.controlPoints().size(), 256u);
    for (unsigned k = 0; k < 256; ++k) {
        ASSERT_EQ(p.controlPoints()[k].id, HandleID(k + 1));
    }
    for (unsigned k = 20; k < 256; ++k) {
        ASSERT_EQ(p.controlPoints()[k].position, Coordinates(0, 0)) << k;
    }
    EXPECT_EQ(p.handleOrder().size(), 260u);
    EXPECT_EQ(p.handleOrder()[256], HandleID(257));
    EXPECT_EQ(p.handleCoordinates(HandleID(259)), bl);
    EXPECT_FALSE(p.warped());
    EXPECT_TRUE(p.foldFree());

    EXPECT_TRUE(p.isControlPointActive(HandleID(1)));
    EXPECT_TRUE(p.isControlPointActive(HandleID(20)));
    EXPECT_FALSE(p.isControlPointActive(HandleID(21)));
    for (quint32 corner = 257; corner <= 260; ++corner) {
        EXPECT_FALSE(p.isControlPointActive(HandleID(corner)));
    }

    // Corners map exactly; the outer control points sit on the corners.
    EXPECT_EQ(p.perspectivePosition(0, 1), tl);
    EXPECT_EQ(p.perspectivePosition(1, 0), br);
    expectNear(controlPosition(p, 0, 0), tl);
    expectNear(controlPosition(p, 3, 4), br);
    expectNear(p.vertices().front(), tl);
    expectNear(p.vertices().back(), br);

    // A projective map keeps the diagonal straight (a bilinear one bends it)
    // and squeezes the far half: the centre lies above the mid-height.
    const unsigned n = p.vertexColumns() - 1;
    const Coordinates mid = p.perspectivePosition(0.5f, 0.5f);
    EXPECT_NEAR(cross(bl, tr, mid), 0.0f, 1e-5f);
    EXPECT_NEAR(cross(bl, tr, p.perspectivePosition(0.25f, 0.25f)), 0.0f, 1e-5f);
    EXPECT_GT(mid.y, 0.05f);
    // Every active control point and vertex on the perspective grid.
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 5; ++c)
            expectNear(controlPosition(p, r, c), p.perspectivePosition(c / 4.0f, 1 - r / 3.0f));
    for (unsigned i = 0; i < p.vertexRows(); i += 7)
        for (unsigned j = 0; j <= n; j += 5)
            expectNear(p.vertices()[vertexIndex(p, i, j)],
                       p.perspectivePosition(float(j) / n, 1 - float(i) / (p.vertexRows() - 1)));
}

TEST(BilinearPatchMoves, ControlPointBendsOnlyItsFourCellsWithLinearFalloff)
{
    struct Case {
        const char* name;
        unsigned r, c;
    };
    const Case cases[] = {{"interior", 2, 2}, {"top-left corner point", 0, 0}, {"last row", 4, 1},
                          {"last column", 1, 4}, {"bottom-right", 4, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BilinearPatch p(TL, TR, BL, BR, 5, 5, 20);
        const unsigned sx = p.stepsX();
        const unsigned sy = p.stepsY();
        const std::vector<Coordinates> before = p.vertices();
        const HandleID h = record(p, k.r, k.c);
        const Coordinates delta(0.1f, -0.05f);
        p.setHandleCoordinates(h, p.handleCoordinates(h) + delta);

        for (unsigned i = 0; i < p.vertexRows(); ++i) {
            for (unsigned j = 0; j < p.vertexColumns(); ++j) {
                const int di = std::abs(int(i) - int(k.r * sy));
                const int dj = std::abs(int(j) - int(k.c * sx));
                const Coordinates moved = p.vertices()[vertexIndex(p, i, j)] - before[vertexIndex(p, i, j)];
                if (di >= int(sy) || dj >= int(sx)) {
                    ASSERT_EQ(moved, Coordinates(0, 0)) << i << "," << j;
                    continue;
                }
                const float w = (1.0f - float(di) / sy) * (1.0f - float(dj) / sx);
                ASSERT_NEAR(moved.x, w * delta.x, 1e-6f) << i << "," << j;
                ASSERT_NEAR(moved.y, w * delta.y, 1e-6f) << i << "," << j;
            }
        }
        EXPECT_TRUE(p.warped());
    }
}

TEST(BilinearPatchMoves, WarpedMeansAwayFromThePerspectivePlaceHoweverItGotThere)
{
    BilinearPatch p(TL, TR, BL, BR, 5, 5, 16);
    const HandleID h = record(p, 2, 2);
    const Coordinates home = p.handleCoordinates(h);
    p.setHandleCoordinates(h, home + Coordinates(0.005f, 0));
    EXPECT_FALSE(p.warped());
    // Small steps that add up.
    for (int i = 2; i <= 6; ++i)
        p.setHandleCoordinates(h, home + Coordinates(0.005f * i, 0));
    EXPECT_TRUE(p.warped());
    // Back home: no bend left.
    p.setHandleCoordinates(h, home + Coordinates(0.002f, 0));
    EXPECT_FALSE(p.warped());
    p.setHandleCoordinates(h, home + Coordinates(0, 0.02f));
    EXPECT_TRUE(p.warped());

    // A record outside the active grid moves alone.
    const std::vector<Coordinates> before = p.vertices();
    p.setHandleCoordinates(HandleID(200), {3, 3});
    EXPECT_EQ(p.vertices(), before);
    EXPECT_EQ(p.controlPoints()[199].position, Coordinates(3, 3));
}

TEST(BilinearPatchMoves, CornerDragKeepsBendsAndSyncsControlPointViews)
{
    BilinearPatch p(TL, TR, BL, BR, 4, 4, 12);
    const HandleID bent = record(p, 1, 2);
    const Coordinates offset(0.1f, 0.05f);
    p.setHandleCoordinates(bent, p.handleCoordinates(bent) + offset);
    const std::vector<Coordinates> bentVertices = p.vertices();

    CountingView view;
    p.addHandleView(record(p, 3, 1), &view);
    view.count = 0;

    const Coordinates newTR(1.4f, 1.3f);
    p.setHandleCoordinates(HandleID(BilinearPatch::topRightHandle), newTR);
    EXPECT_EQ(p.corners()[1], newTR);
    EXPECT_EQ(p.outline()[1], newTR);
    expectNear(controlPosition(p, 1, 2), p.perspectivePosition(2 / 3.0f, 2 / 3.0f) + offset);
    expectNear(controlPosition(p, 0, 3), newTR);
    expectNear(controlPosition(p, 3, 1), p.perspectivePosition(1 / 3.0f, 0));
    EXPECT_EQ(view.count, 1);
    expectNear(view.last, controlPosition(p, 3, 1));
    EXPECT_TRUE(p.warped());

    // The mesh equals the perspective grid plus the same local bend.
    BilinearPatch reference(TL, newTR, BL, BR, 4, 4, 12);
    reference.setHandleCoordinates(bent, reference.handleCoordinates(bent) + offset);
    for (std::size_t i = 0; i < p.vertices().size(); ++i) {
        ASSERT_NEAR(glm::length(p.vertices()[i] - reference.vertices()[i]), 0.0f, 1e-5f) << i;
    }
    EXPECT_NE(p.vertices(), bentVertices);
    expectNear(p.boundingBox()->max, glm::max(newTR, controlPosition(p, 1, 2)));
}

TEST(BilinearPatchFold, CrossedCornersHideTheSceneObjectsUntilUncrossed)
{
    BilinearPatch p(TL, TR, BL, BR, 2, 2, 4);
    SceneGLObject a(&p);
    EXPECT_FALSE(a.hidden());
    const HandleID tl(BilinearPatch::topLeftHandle);
    p.setHandleCoordinates(tl, {1.5f, 1});
    EXPECT_FALSE(p.foldFree());
    EXPECT_FALSE(p.isDisplayable());
    EXPECT_TRUE(a.hidden());
    // Showing it is refused while it is folded; a new object starts hidden.
    a.setHidden(false);
    EXPECT_TRUE(a.hidden());
    SceneGLObject b(&p);
    EXPECT_TRUE(b.hidden());

    p.setHandleCoordinates(tl, TL);
    EXPECT_TRUE(p.foldFree());
    EXPECT_FALSE(a.hidden());
    EXPECT_FALSE(b.hidden());

    // A mirroring scale turns the ring the other way round.
    p.scale({0, 0}, -1, 1, 0);
    EXPECT_FALSE(p.foldFree());
    EXPECT_TRUE(a.hidden());
}

TEST(BilinearPatchResolution, CountsAreClampedAndSmallGridsReset)
{
    BilinearPatch p(TL, TR, BL, BR, 5, 5, 64);
    p.setWarpingResolutionAlongAxis(0, 20);
    EXPECT_EQ(p.columns(), 16u);
    EXPECT_EQ(p.stepsX(), 4u);
    EXPECT_EQ(p.vertexColumns(), 61u);
    EXPECT_EQ(p.vertices().size(), 61u * 53u);
    p.setWarpingResolutionAlongAxis(1, 1);
    EXPECT_EQ(p.rows(), 2u);
    EXPECT_EQ(p.vertexRows(), 33u);
    EXPECT_EQ(p.triangles().size(), 60u * 32u * 6u);
    EXPECT_EQ(p.textureCoordinates().size(), p.vertices().size());
    expectNear(p.vertices().back(), BR);
    // Every active control point on the grid of the new layout.
    expectNear(controlPosition(p, 1, 15), BR);
    expectNear(controlPosition(p, 0, 5), p.perspectivePosition(5 / 15.0f, 1));

    // Three columns cannot carry a spline: the bends are lost.
    BilinearPatch small(TL, TR, BL, BR, 3, 3, 12);
    const HandleID h = record(small, 1, 1);
    small.setHandleCoordinates(h, small.handleCoordinates(h) + Coordinates(0.2f, 0));
    ASSERT_TRUE(small.warped());
    small.setWarpingResolutionAlongAxis(0, 6);
    EXPECT_EQ(small.columns(), 6u);
    EXPECT_FALSE(small.warped());
    for (unsigned c = 0; c < 6; ++c)
        expectNear(controlPosition(small, 1, c), small.perspectivePosition(c / 5.0f, 0.5f));
}

TEST(BilinearPatchResolution, BendsSurviveAndRepeatedStepsResampleFromTheCache)
{
    BilinearPatch p(TL, TR, BL, BR, 5, 5, 40);
    // Uneven bends along row 2: resampling resampled points would drift.
    const Coordinates bends[] = {{0.05f, 0.3f}, {0.12f, -0.25f}, {-0.04f, 0.2f}};
    for (unsigned c = 1; c <= 3; ++c) {
        const HandleID h = record(p, 2, c);
        p.setHandleCoordinates(h, p.handleCoordinates(h) + bends[c - 1]);
    }
    CountingView view;
    p.addHandleView(HandleID(7), &view);
    view.count = 0;

    p.setWarpingResolutionAlongAxis(0, 9);
    EXPECT_TRUE(p.hasCachedSplines(0));
    EXPECT_EQ(p.columns(), 9u);
    EXPECT_TRUE(p.warped());
    // The middle of row 2 is still pulled down; the row's ends are not.
    EXPECT_LT(controlPosition(p, 2, 4).y, -0.15f);
    EXPECT_GT(controlPosition(p, 2, 2).y, 0.15f);
    expectNear(controlPosition(p, 2, 0), {-1, 0}, 1e-4f);
    expectNear(controlPosition(p, 2, 8), {1, 0}, 1e-4f);
    EXPECT_EQ(view.count, 1);
    // The mesh follows the resampled points.
    const std::size_t centre = vertexIndex(p, 2 * p.stepsY(), 4 * p.stepsX());
    expectNear(p.vertices()[centre], controlPosition(p, 2, 4), 1e-5f);

    p.setWarpingResolutionAlongAxis(0, 5);
    std::vector<BilinearPatch::ControlPoint> once(p.controlPoints().begin(), p.controlPoints().begin() + 25);
    const std::vector<Coordinates> meshOnce = p.vertices();
    for (int i = 0; i < 4; ++i) {
        p.setWarpingResolutionAlongAxis(0, 9);
        p.setWarpingResolutionAlongAxis(0, 5);
    }
    for (unsigned k = 0; k < 25; ++k) {
        ASSERT_EQ(p.controlPoints()[k].position, once[k].position) << k;
    }
    EXPECT_EQ(p.vertices(), meshOnce);

    // Changing the other axis drops this axis's cache; any move drops both.
    p.setWarpingResolutionAlongAxis(1, 6);
    EXPECT_FALSE(p.hasCachedSplines(0));
    EXPECT_TRUE(p.hasCachedSplines(1));
    p.setHandleCoordinates(HandleID(1), p.handleCoordinates(HandleID(1)));
    EXPECT_FALSE(p.hasCachedSplines(1));

    // Nothing to do for the current count.
    p.setWarpingResolutionAlongAxis(1, 6);
    EXPECT_FALSE(p.hasCachedSplines(1));
}

TEST(BilinearPatchReset, ResetRestoresGridBoxesAndCentroid)
{
    BilinearPatch p(TL, TR, BL, BR, 4, 4, 12);
    const std::vector<Coordinates> flat = p.vertices();
    const HandleID h = record(p, 1, 1);
    p.setHandleCoordinates(h, {-3, 2.5f});
    EXPECT_TRUE(p.warped());
    expectNear(p.handleBox()->min, {-3, -1});
    p.resetWarping();
    EXPECT_FALSE(p.warped());
    EXPECT_EQ(p.vertices(), flat);
    // Inactive records still count in the handle box.
    expectNear(p.handleBox()->min, {-1, -1});
    expectNear(p.handleBox()->max, {1, 1});
    expectNear(p.centroid(), {0, 0});

    p.translate({0.5f, 0.25f});
    EXPECT_EQ(p.corners()[0], TL + Coordinates(0.5f, 0.25f));
    EXPECT_EQ(p.controlPoints()[100].position, Coordinates(0.5f, 0.25f));
    expectNear(p.vertices()[0], TL + Coordinates(0.5f, 0.25f));
    p.rotate({0.5f, 0.25f}, 3.14159265f / 2);
    expectNear(p.corners()[0], Coordinates(1.5f, 1.25f));
    expectNear(p.vertices()[0], Coordinates(1.5f, 1.25f));
    EXPECT_TRUE(p.foldFree());
    EXPECT_FALSE(p.warped());
}

TEST(BilinearPatchView, CoversWholeViewOnlyWhenUnchangedAndOnTheViewCorners)
{
    struct Case {
        const char* name;
        float ex, ey;
        int w, h;
        bool expected;
    };
    const Case cases[] = {
        {"square view", 1, 1, 800, 800, true},
        {"wide view, corners at the aspect", 1.7778f, 1, 1920, 1080, true},
        {"wide view, square corners", 1, 1, 1920, 1080, false},
        {"tall view", 1, 1.7778f, 1080, 1920, true},
        {"three pixels off", 1.0f + 3.0f / 400.0f, 1, 800, 800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BilinearPatch p({-c.ex, c.ey}, {c.ex, c.ey}, {-c.ex, -c.ey}, {c.ex, -c.ey}, 2, 2, 1);
        EXPECT_EQ(p.coversWholeView(QSize(c.w, c.h)), c.expected);
    }
    BilinearPatch p(TL, TR, BL, BR, 3, 3, 6);
    ASSERT_TRUE(p.coversWholeView(QSize(600, 600)));
    p.setTextureRect(QRectF(0, 0, 0.5, 1));
    EXPECT_FALSE(p.coversWholeView(QSize(600, 600)));
    p.setTextureRect(QRectF(0, 0, 1, 1));
    p.setHandleCoordinates(HandleID(5), p.handleCoordinates(HandleID(5)) + Coordinates(0.05f, 0));
    EXPECT_FALSE(p.coversWholeView(QSize(600, 600)));
}
