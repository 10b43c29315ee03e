// The output blitter, drawn into an offscreen target: soft edges and gamma
// by their formulas, rotation, flip, crop, placement, a known warp, the test
// card, and what the shader receives.
#include "src/interface/projectionblitter.h"

#include "src/appearance/textureappearance.h"
#include "src/geometry/bilinearpatch.h"
#include "support_glframe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace OV2::test {
namespace {

// The soft-edge ramp as the output should draw it.
double reference(double x, double ratio, double curve, double gamma)
{
    const double k = curve * 6.0 + 1.0;
    double s;
    if (x <= 0.0)
        s = 0.0;
    else if (x >= ratio)
        s = 1.0;
    else {
        const double t = x / ratio;
        const double a = 0.5 * std::pow(2.0 * (t < 0.5 ? t : 1.0 - t), k);
        s = t < 0.5 ? a : 1.0 - a;
    }
    return std::pow(s, 1.0 / (gamma * 2.0 / 3.0 + 1.0));
}

class ProjectionBlitterTest : public ::testing::Test
{
protected:
    static constexpr int W = 205;
    static constexpr int H = 101;

    void SetUp() override
    {
        ASSERT_TRUE(frame.make(W, H));
        blitter = std::make_unique<ProjectionBlitter>();
    }
    void TearDown() override
    {
        if (blitter) {
            frame.context().makeCurrent(&frame.surface());
            blitter->freeGL();
            blitter.reset();
        }
    }
    void init()
    {
        blitter->initializeGL(&frame.context(), &frame.surface());
        ASSERT_TRUE(blitter->isGLInitialized());
        blitter->setGeometry(0.0f, 0.0f, 1.0f, 1.0f, W, H);
        blitter->setTextureSize(64, 64);
    }
    Pixels drawn(GLuint texture)
    {
        frame.bind();
        blitter->draw(texture, true, false);
        return frame.read();
    }

    GLFrame frame;
    std::unique_ptr<ProjectionBlitter> blitter;
};

TEST_F(ProjectionBlitterTest, SoftEdgesFollowTheirRampCurveAndGamma)
{
    init();
    const GLuint white = frame.white(16, 16);
    struct Case
    {
        const char* name;
        EdgeSide side;
        float ratio;
        float curve;
        float gamma;
    };
    const Case cases[] = {
        {"left, linear", EdgeSide::Left, 0.2f, 0.0f, 0.0f},
        {"left, curve 0.5 is exponent 4", EdgeSide::Left, 0.2f, 0.5f, 0.0f},
        {"left, gamma 1.5 is the square root", EdgeSide::Left, 0.2f, 0.0f, 1.5f},
        {"right, curve 0.25", EdgeSide::Right, 0.3f, 0.25f, 0.0f},
        {"bottom", EdgeSide::Bottom, 0.25f, 0.0f, 3.0f},
        {"top", EdgeSide::Top, 0.4f, 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (EdgeSide side : allEdgeSides)
            blitter->setOverlappingRatio(side, side == c.side ? c.ratio : 0.0f);
        blitter->setEdgeBlendingCurve(c.side, c.curve);
        blitter->setGammaCorrection(c.gamma);
        blitter->setEdgeBlendingEnabled(true);
        const Pixels p = drawn(white);
        const bool horizontal = c.side == EdgeSide::Left || c.side == EdgeSide::Right;
        const int extent = horizontal ? W : H;
        for (int i = 0; i < extent; i += 3) {
            const double centre = (i + 0.5) / extent;
            const bool fromStart = c.side == EdgeSide::Left || c.side == EdgeSide::Bottom;
            const double alpha = reference(fromStart ? centre : 1.0 - centre, c.ratio, c.curve, c.gamma);
            const QColor got = horizontal ? p.at(i, H / 2) : p.at(W / 2, i);
            const int v = int(std::lround(alpha * 255.0));
            ASSERT_TRUE(near(got, QColor(v, v, v, 255), 3)) << "at " << i;
        }
        blitter->setEdgeBlendingCurve(c.side, 0.0f);
    }
}

// The fade at every pixel beside the soft-edge formula: the smallest of the
// four ramps, raised to the gamma's power. The pieces of the grid drawn
// with the fade off must hold only pixels the formula leaves at 1.
TEST_F(ProjectionBlitterTest, TheFadeFollowsTheFormulaAtEveryPixel)
{
    init();
    const GLuint white = frame.white(16, 16);
    struct Edge
    {
        float ratio;
        float curve;
        bool on;
    };
    struct Case
    {
        const char* name;
        Edge bottom, left, top, right;
        float gamma;
        float rotation;
        // Destination x and width as fractions of the viewport.
        float x0, w;
    };
    const Case cases[] = {
        {"four edges, mixed curves, gamma", {0.25f, 1.0f, true}, {0.2f, 0.5f, true}, {0.15f, 0.25f, true},
         {0.3f, 0.0f, true}, 1.5f, 0.0f, 0.0f, 1.0f},
        {"left and right ramps overlapping", {0.0f, 0.0f, true}, {0.7f, 0.3f, true}, {0.0f, 0.0f, true},
         {0.6f, 0.3f, true}, 0.0f, 0.0f, 0.0f, 1.0f},
        {"steepest curve, strongest gamma, two directions off", {0.3f, 0.0f, true}, {0.1f, 1.0f, true},
         {0.3f, 0.6f, false}, {0.1f, 0.0f, false}, 3.0f, 0.0f, 0.0f, 1.0f},
        {"quarter turn: the width runs up the screen", {0.2f, 0.0f, true}, {0.3f, 0.5f, true}, {0.0f, 0.0f, true},
         {0.1f, 1.0f, true}, 1.0f, float(M_PI / 2), 0.0f, 1.0f},
        {"placed over the middle of the viewport", {0.1f, 0.2f, true}, {0.25f, 0.0f, true}, {0.1f, 0.0f, true},
         {0.25f, 0.5f, true}, 0.5f, 0.0f, 0.2f, 0.6f},
        {"a curve beyond the controls' range", {0.0f, 0.0f, true}, {0.3f, 1.5f, true},
         {0.0f, 0.0f, true}, {0.2f, 0.4f, true}, 2.0f, 0.0f, 0.0f, 1.0f},
        {"a gamma beyond it", {0.2f, 0.1f, true}, {0.0f, 0.0f, true}, {0.0f, 0.0f, true}, {0.0f, 0.0f, true}, 4.5f,
         0.0f, 0.0f, 1.0f},
        {"a ratio beyond the output: per pixel", {0.0f, 0.0f, true}, {1.3f, 0.2f, true}, {0.2f, 0.0f, true},
         {0.0f, 0.0f, true}, 1.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::pair<EdgeSide, Edge> edges[] = {
            {EdgeSide::Bottom, c.bottom}, {EdgeSide::Left, c.left}, {EdgeSide::Top, c.top}, {EdgeSide::Right, c.right}};
        for (const auto& [side, e] : edges) {
            blitter->setOverlappingRatio(side, e.ratio);
            blitter->setEdgeBlendingCurve(side, e.curve);
            blitter->setEdgeBlendingDirectionEnabled(side, e.on);
        }
        blitter->setGammaCorrection(c.gamma);
        blitter->setRotationRad(c.rotation);
        blitter->setGeometry(c.x0, 0.0f, c.w, 1.0f, W, H);
        blitter->setEdgeBlendingEnabled(true);
        const Pixels p = drawn(white);
        // The bands' pieces, corners included, are faded by their cubics,
        // whatever the curves and gamma; a ratio outside 0..1 goes per pixel.
        const bool inRange = std::max({c.bottom.ratio, c.left.ratio, c.top.ratio, c.right.ratio}) <= 1.0f;
        EXPECT_EQ(blitter->fadesPerVertex(), inRange);
        EXPECT_GT(blitter->mesh().rampIndexCount(), 0u);
        const double cs = std::cos(double(c.rotation)), sn = std::sin(double(c.rotation));
        int checked = 0;
        for (int j = 0; j < H; ++j) {
            for (int i = 0; i < W; ++i) {
                // The pixel centre in the destination's -1..1, turned back.
                const double qx = ((i + 0.5) / W - c.x0) / c.w * 2.0 - 1.0;
                const double qy = (j + 0.5) / H * 2.0 - 1.0;
                const double u = (cs * qx - sn * qy + 1.0) / 2.0;
                const double v = (sn * qx + cs * qy + 1.0) / 2.0;
                if (qx <= -1.0 || qx >= 1.0)
                    continue;
                const auto fade = [&](const Edge& e, double x) {
                    return e.on ? reference(x, e.ratio, e.curve, c.gamma) : 1.0;
                };
                const double alpha = std::min(std::min(fade(c.left, u), fade(c.right, 1.0 - u)),
                                              std::min(fade(c.bottom, v), fade(c.top, 1.0 - v)));
                const int expected = int(std::lround(alpha * 255.0));
                const QColor got = p.at(i, j);
                const int diff = std::max({std::abs(got.red() - expected), std::abs(got.green() - expected),
                                           std::abs(got.blue() - expected)});
                ASSERT_LE(diff, 1) << "at (" << i << ", " << j << "): " << got.red() << " against " << expected;
                ++checked;
            }
        }
        EXPECT_GT(checked, W * H / 2);
    }
}

TEST_F(ProjectionBlitterTest, TheMeshIsRebuiltOnlyWhenTheGridTheBandsOrTheirShapeChange)
{
    init();
    const GLuint white = frame.white(4, 4);
    drawn(white);
    ASSERT_EQ(blitter->meshBuilds(), 1);
    // Soft edges off: a ratio changes nothing drawn, and no band is cut.
    blitter->setOverlappingRatio(EdgeSide::Left, 0.2f);
    drawn(white);
    EXPECT_EQ(blitter->meshBuilds(), 1);
    EXPECT_EQ(blitter->mesh().interiorIndexCount(), blitter->mesh().indices().size());
    struct Change
    {
        const char* what;
        std::function<void()> apply;
        bool rebuilds;
    };
    const Change changes[] = {
        {"soft edges on", [&] { blitter->setEdgeBlendingEnabled(true); }, true},
        {"the same values again", [&] {
             blitter->setOverlappingRatio(EdgeSide::Left, 0.2f);
             blitter->setEdgeBlendingEnabled(true);
         }, false},
        {"curve: the lines follow it", [&] { blitter->setEdgeBlendingCurve(EdgeSide::Left, 0.5f); }, true},
        {"the curve of a side without a band", [&] { blitter->setEdgeBlendingCurve(EdgeSide::Right, 0.5f); }, false},
        {"gamma", [&] { blitter->setGammaCorrection(1.0f); }, true},
        {"rotation", [&] { blitter->setRotationRad(0.3f); }, false},
        {"ratio", [&] { blitter->setOverlappingRatio(EdgeSide::Top, 0.1f); }, true},
        {"direction", [&] { blitter->setEdgeBlendingDirectionEnabled(EdgeSide::Top, false); }, true},
        {"a control point", [&] { blitter->moveHandle(HandleID(13), glm::vec2(0.1f, 0.0f)); }, true},
        {"placement", [&] { blitter->setGeometry(0.0f, 0.0f, 0.5f, 1.0f, W, H); }, true},
        {"warp columns", [&] { blitter->setWarpingResolutionAxis0(3); }, true},
    };
    int builds = 1;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        drawn(white);
        builds += c.rebuilds ? 1 : 0;
        EXPECT_EQ(blitter->meshBuilds(), builds);
    }
    // Released with the rest of the blitter's objects.
    const GLuint arrays[2] = {blitter->meshVertexArray(), blitter->fadeVertexArray()};
    const GLuint buffers[3] = {blitter->meshBuffer(0), blitter->meshBuffer(1), blitter->meshBuffer(2)};
    ASSERT_TRUE(frame.context().makeCurrent(&frame.surface()));
    for (GLuint array : arrays)
        ASSERT_TRUE(frame.f()->glIsVertexArray(array));
    blitter->freeGL();
    ASSERT_TRUE(frame.context().makeCurrent(&frame.surface()));
    for (GLuint array : arrays)
        EXPECT_FALSE(frame.f()->glIsVertexArray(array));
    for (GLuint buffer : buffers)
        EXPECT_FALSE(frame.f()->glIsBuffer(buffer));
    EXPECT_EQ(blitter->meshVertexArray(), 0u);
    // A new initialisation builds a new mesh on the first draw.
    init();
    drawn(white);
    EXPECT_EQ(blitter->meshBuilds(), builds + 1);
}

// Draws with the grid's own mesh, every small quad of every cell, through
// the look's vertex data: what the output's mesh must look like.
class FullMeshBlitter : public ProjectionBlitter
{
protected:
    void drawLook(QOpenGLFunctions_3_3_Core* f, TextureAppearance* look) override { GLBlitter::drawLook(f, look); }
};

TEST_F(ProjectionBlitterTest, OnlyTheCellsAWarpBendsAreSubdivided)
{
    init();
    const GLuint white = frame.white(4, 4);
    drawn(white);
    // 4 x 4 cells, none bent: a quad each.
    EXPECT_EQ(blitter->mesh().cells(), 16);
    EXPECT_EQ(blitter->mesh().bentCells(), 0);
    EXPECT_EQ(blitter->mesh().triangleCount(), 32u);
    // The centre control point bends the four cells around it; the others
    // stay quads, fanned where they border a bent one.
    blitter->moveHandle(HandleID(13), glm::vec2(0.2f, 0.1f));
    drawn(white);
    EXPECT_EQ(blitter->mesh().bentCells(), 4);
    const std::size_t steps = blitter->warpGeometry()->stepsX();
    EXPECT_GT(blitter->mesh().triangleCount(), 32u + 4 * 2 * 3);
    EXPECT_LT(blitter->mesh().triangleCount(), 4 * steps * steps * 2) << "fewer than the lattice's own";
    // Back on the grid: quads again.
    blitter->moveHandle(HandleID(13), glm::vec2(0.0f, 0.0f));
    drawn(white);
    EXPECT_EQ(blitter->mesh().bentCells(), 0);
    // A corner pulled in: the perspective bends every cell.
    blitter->moveHandle(blitter->warpGeometry()->cornerHandles()[1], glm::vec2(0.6f, 0.8f));
    drawn(white);
    EXPECT_EQ(blitter->mesh().bentCells(), 16);
    // A shift or a scale of the whole grid keeps it affine.
    blitter->moveHandle(blitter->warpGeometry()->cornerHandles()[1], glm::vec2(1.0f, 1.0f));
    blitter->setGeometry(0.1f, 0.2f, 0.5f, 0.7f, W, H);
    drawn(white);
    EXPECT_EQ(blitter->mesh().bentCells(), 0);
}

// The output's mesh beside the grid's full one, over a warp that bends some
// cells and leaves others, with soft edges cutting bands through both: the
// same picture, and no pixel left uncovered where the pieces meet. The full
// mesh fades every pixel by the formula; the output's fades most of its
// bands at the vertices of the lines it cuts across them.
TEST_F(ProjectionBlitterTest, TheReducedMeshDrawsTheSameImageAsTheFullOne)
{
    init();
    struct Case
    {
        const char* name;
        bool gradient;
        std::pair<EdgeSide, float> ratios[2];
        float curve;
        float gamma;
    };
    const Case cases[] = {
        {"gradient, left and top", true, {{EdgeSide::Left, 0.3f}, {EdgeSide::Top, 0.15f}}, 0.3f, 1.0f},
        {"white, steep curves and gamma, right and bottom", false,
         {{EdgeSide::Right, 0.35f}, {EdgeSide::Bottom, 0.3f}}, 0.8f, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FullMeshBlitter full;
        full.initializeGL(&frame.context(), &frame.surface());
        ASSERT_TRUE(full.isGLInitialized());
        full.setGeometry(0.0f, 0.0f, 1.0f, 1.0f, W, H);
        full.setTextureSize(64, 64);
        const GLuint image = c.gradient ? frame.gradient(256, 256) : frame.white(16, 16);
        for (ProjectionBlitter* b :
             {static_cast<ProjectionBlitter*>(blitter.get()), static_cast<ProjectionBlitter*>(&full)}) {
            // Records 6 and 18 (handles 7 and 19): inner points of the
            // second row from the top and of the fourth.
            b->moveHandle(HandleID(7), glm::vec2(-0.4f, 0.6f));
            b->moveHandle(HandleID(19), glm::vec2(0.35f, -0.4f));
            for (EdgeSide side : allEdgeSides) {
                b->setOverlappingRatio(side, 0.0f);
                b->setEdgeBlendingCurve(side, c.curve);
            }
            for (const auto& [side, ratio] : c.ratios)
                b->setOverlappingRatio(side, ratio);
            b->setGammaCorrection(c.gamma);
            b->setEdgeBlendingEnabled(true);
        }
        const Pixels reduced = drawn(image);
        ASSERT_GT(blitter->mesh().bentCells(), 0);
        ASSERT_LT(blitter->mesh().bentCells(), blitter->mesh().cells());
        ASSERT_GT(blitter->mesh().interiorIndexCount(), 0u);
        ASSERT_GT(blitter->mesh().rampIndexCount(), 0u);
        ASSERT_TRUE(blitter->fadesPerVertex());
        frame.bind();
        full.draw(image, true, false);
        const Pixels expected = frame.read();
        ASSERT_TRUE(frame.context().makeCurrent(&frame.surface()));
        full.freeGL();
        if (c.gradient) {
            // Both show the image: red grows to the right, green upwards.
            EXPECT_GT(expected.at(W * 3 / 4, H / 3).red(), 120);
            EXPECT_GT(reduced.at(W * 3 / 4, H / 3).red(), 120);
            EXPECT_LT(expected.at(2, H / 2).red(), 10) << "the left band fades to black";
        } else {
            EXPECT_LT(expected.at(W - 2, H / 3).red(), 10) << "the right band fades to black";
            EXPECT_EQ(expected.at(W / 3, H / 3).red(), 255);
        }
        int worst = 0, faded = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const QColor a = reduced.at(x, y), b = expected.at(x, y);
                const int diff = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                           std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
                worst = std::max(worst, diff);
                faded += !c.gradient && b.red() > 10 && b.red() < 245 ? 1 : 0;
                ASSERT_LE(diff, 2) << "at (" << x << ", " << y << ")";
            }
        }
        if (!c.gradient) {
            EXPECT_GT(faded, W * H / 10) << "the bands show their ramps";
        }
        RecordProperty(c.gradient ? "worst on the gradient" : "worst on white", worst);
    }
}

TEST_F(ProjectionBlitterTest, TheTestCardIsAProgramOfItsOwnChosenWhileItShows)
{
    init();
    const GLuint white = frame.white(4, 4);
    // The image's program knows nothing of the card.
    EXPECT_FALSE(blitter->appearance()->clients().hasClient("testGridColor"));
    blitter->setTestGridColor(QColor(255, 0, 0));
    blitter->setTestCardEnabled(true);
    EXPECT_TRUE(near(drawn(white).at(W / 4, 0), QColor(255, 0, 0), 8)) << "the card's bottom grid line";
    blitter->setTestCardEnabled(false);
    EXPECT_TRUE(near(drawn(white).at(W / 4, 0), QColor(255, 255, 255)));
    // Soft edges fade the card too.
    blitter->setOverlappingRatio(EdgeSide::Bottom, 0.5f);
    blitter->setEdgeBlendingEnabled(true);
    blitter->setTestCardEnabled(true);
    EXPECT_LT(drawn(white).at(W / 4, 0).red(), 40);
}

TEST_F(ProjectionBlitterTest, HalfWayThroughALinearRampIsHalfBright)
{
    init();
    blitter->setOverlappingRatio(EdgeSide::Left, 0.2f);
    blitter->setEdgeBlendingEnabled(true);
    // Pixel 20 of 205 has its centre at u = 0.1.
    const Pixels p = drawn(frame.white(16, 16));
    EXPECT_TRUE(near(p.at(20, H / 2), QColor(128, 128, 128), 2));
    // Past the ramp, and on the other edges (ratio 0), the image is untouched.
    EXPECT_TRUE(near(p.at(60, H / 2), QColor(255, 255, 255)));
    EXPECT_TRUE(near(p.at(W - 1, H - 1), QColor(255, 255, 255)));
}

TEST_F(ProjectionBlitterTest, SoftEdgesOffOrDirectionDisabledLeaveTheImage)
{
    init();
    const GLuint white = frame.white(16, 16);
    blitter->setOverlappingRatio(EdgeSide::Left, 0.5f);
    // Blending off: the ratio does nothing.
    Pixels p = drawn(white);
    EXPECT_TRUE(near(p.at(5, H / 2), QColor(255, 255, 255)));
    // On, but that edge's direction off.
    blitter->setEdgeBlendingEnabled(true);
    blitter->setEdgeBlendingDirectionEnabled(EdgeSide::Left, false);
    p = drawn(white);
    EXPECT_TRUE(near(p.at(5, H / 2), QColor(255, 255, 255)));
    blitter->setEdgeBlendingDirectionEnabled(EdgeSide::Left, true);
    p = drawn(white);
    EXPECT_LT(p.at(5, H / 2).red(), 40);
}

TEST_F(ProjectionBlitterTest, RotationFlipAndCropMoveTheImage)
{
    init();
    const GLuint image = frame.quadrants(64, 64);
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), white(255, 255, 255);
    struct Case
    {
        const char* name;
        float rotation;
        bool flip;
        QRectF area;
        // Output corners: top-left, top-right, bottom-left, bottom-right.
        QColor tl, tr, bl, br;
    };
    const Case cases[] = {
        {"as is", 0.0f, false, QRectF(0, 0, 1, 1), blue, white, red, green},
        // A positive angle turns clockwise: the top-left corner goes right.
        {"quarter turn", float(M_PI / 2), false, QRectF(0, 0, 1, 1), red, blue, green, white},
        {"half turn", float(M_PI), false, QRectF(0, 0, 1, 1), green, red, white, blue},
        {"flipped", 0.0f, true, QRectF(0, 0, 1, 1), red, green, blue, white},
        // Drawn area in fractions from the top left: the right half only.
        {"right half", 0.0f, false, QRectF(0.5, 0, 0.5, 1), white, white, green, green},
        {"bottom half", 0.0f, false, QRectF(0, 0.5, 1, 0.5), red, green, red, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blitter->setRotationRad(c.rotation);
        blitter->setFlipY(c.flip);
        blitter->setDrawnArea(c.area);
        const Pixels p = drawn(image);
        EXPECT_TRUE(near(p.atFraction(0.1, 0.9), c.tl));
        EXPECT_TRUE(near(p.atFraction(0.9, 0.9), c.tr));
        EXPECT_TRUE(near(p.atFraction(0.1, 0.1), c.bl));
        EXPECT_TRUE(near(p.atFraction(0.9, 0.1), c.br));
    }
}

TEST_F(ProjectionBlitterTest, PlacementKeepsTheGridInsideItsRectangle)
{
    init();
    const GLuint image = frame.quadrants(64, 64);
    // The middle half of the width, the whole height.
    blitter->setGeometry(0.25f, 0.0f, 0.5f, 1.0f, W, H);
    Pixels p = drawn(image);
    EXPECT_TRUE(near(p.atFraction(0.1, 0.5), QColor(0, 0, 0, 255)));
    EXPECT_TRUE(near(p.atFraction(0.9, 0.5), QColor(0, 0, 0, 255)));
    EXPECT_TRUE(near(p.atFraction(0.3, 0.9), QColor(0, 0, 255)));
    EXPECT_TRUE(near(p.atFraction(0.7, 0.1), QColor(0, 255, 0)));
    // Local coordinates run -1..1 across the rectangle.
    EXPECT_NEAR(blitter->toLocalCoordinates(glm::vec2(-0.5f, 0.0f)).x, -1.0f, 1e-6f);
    EXPECT_NEAR(blitter->toLocalCoordinates(glm::vec2(0.5f, 1.0f)).x, 1.0f, 1e-6f);
    EXPECT_NEAR(blitter->toLocalCoordinates(glm::vec2(0.5f, 1.0f)).y, 1.0f, 1e-6f);
    // Back to the whole viewport: the grid follows.
    blitter->setGeometry(0.0f, 0.0f, 1.0f, 1.0f, W, H);
    p = drawn(image);
    EXPECT_TRUE(near(p.atFraction(0.05, 0.95), QColor(0, 0, 255)));
}

TEST_F(ProjectionBlitterTest, MovingTheCentreControlPointWarpsTheImage)
{
    init();
    const GLuint image = frame.gradient(256, 256);
    // 5 x 5 control points, row by row from the top: the centre is record
    // 12, handle 13.
    const HandleID centre(13);
    // Half a cell (cells are 0.5 wide) to the right.
    blitter->moveHandle(centre, glm::vec2(0.25f, 0.0f));
    const Pixels p = drawn(image);
    // The middle of the image (red 128) now lies at x = 0.25 in device
    // coordinates; the edges stay where they were.
    EXPECT_NEAR(p.at(int(0.625 * W), H / 2).red(), 128, 6);
    // Between the unmoved point at -0.5 (a quarter of the image) and the
    // moved one, x = 0 shows 0.25 + 0.25 * (0.5 / 0.75) of the image.
    EXPECT_NEAR(p.at(W / 2, H / 2).red(), 106, 6);
    EXPECT_LT(p.at(1, H / 2).red(), 8);
    EXPECT_GT(p.at(W - 2, H / 2).red(), 247);
    // The top row is not moved.
    EXPECT_NEAR(p.at(int(0.75 * W), H - 1).red(), 191, 6);
}

TEST_F(ProjectionBlitterTest, AFoldedGridShowsOnlyTheClearedColour)
{
    init();
    BilinearPatch* patch = blitter->warpGeometry();
    // Swap the two top corners: the outline crosses itself.
    blitter->moveHandle(patch->cornerHandles()[0], glm::vec2(1.0f, 1.0f));
    blitter->moveHandle(patch->cornerHandles()[1], glm::vec2(-1.0f, 1.0f));
    ASSERT_FALSE(patch->isDisplayable());
    const Pixels p = drawn(frame.white(8, 8));
    for (double fx : {0.1, 0.5, 0.9})
        EXPECT_TRUE(near(p.atFraction(fx, 0.5), QColor(0, 0, 0, 255)));
}

TEST(ProjectionBlitterTestCard, PrintsItsSizeOverABackgroundWithTheGridColour)
{
    constexpr int w = 1920, h = 1080;
    GLFrame frame;
    ASSERT_TRUE(frame.make(w, h));
    ProjectionBlitter card;
    card.initializeGL(&frame.context(), &frame.surface());
    ASSERT_TRUE(card.isGLInitialized());
    card.setGeometry(0.0f, 0.0f, 1.0f, 1.0f, w, h);
    card.setTextureSize(w, h);
    card.setTestGridColor(QColor(255, 0, 0));
    card.setTestCardEnabled(true);
    frame.bind();
    card.draw(0, true, false);
    const Pixels p = frame.read();
    card.freeGL();
    const double aspect = double(w) / h;
    // uv: -1..1 vertically, aspect-corrected horizontally, y up.
    auto at = [&](double ux, double uy) {
        const double tx = (ux / aspect + 1.0) / 2.0;
        const double ty = (uy + 1.0) / 2.0;
        return p.at(int(tx * w), int(ty * h));
    };
    // The bottom and top edges are thick grid lines.
    EXPECT_TRUE(near(p.at(w / 4, 0), QColor(255, 0, 0), 8));
    EXPECT_TRUE(near(p.at(w / 4, h - 1), QColor(255, 0, 0), 8));
    // Light grey background in an empty spot.
    const QColor background = at(-0.6, 0.3);
    EXPECT_GT(background.red(), 190);
    EXPECT_NEAR(background.red(), background.blue(), 2);
    // "1920" left of the centre line, a quarter of the height up: the
    // thousands digit's bar is dark, the space beside it light.
    EXPECT_LT(at(-0.28, 0.525).red(), 40);
    EXPECT_GT(at(-0.262, 0.525).red(), 150);
    // "1080" right of it: its thousands digit at 0.1..0.15, then a zero
    // whose ring is dark and whose hole is light.
    EXPECT_LT(at(0.12, 0.525).red(), 40);
    EXPECT_LT(at(0.1525, 0.525).red(), 40);
    EXPECT_GT(at(0.171, 0.525).red(), 150);
}

TEST_F(ProjectionBlitterTest, UniformValuesAreAsTheShaderExpects)
{
    EdgeSideMap<float> ratios = makeEdgeSideMap(0.0f);
    ratios[EdgeSide::Bottom] = 1.0f;
    ratios[EdgeSide::Left] = 2.0f;
    ratios[EdgeSide::Top] = 3.0f;
    ratios[EdgeSide::Right] = 4.0f;
    EXPECT_EQ(ProjectionBlitter::packed(ratios), glm::vec4(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(ProjectionBlitter::curveExponent(0.5f), 4.0f);
    EXPECT_FLOAT_EQ(ProjectionBlitter::curveExponent(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ProjectionBlitter::gammaUniform(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ProjectionBlitter::gammaUniform(1.5f), 2.0f);
    EXPECT_FLOAT_EQ(ProjectionBlitter::gammaUniform(3.0f), 3.0f);
    EXPECT_EQ(ProjectionBlitter::drawnAreaUniform(QRectF(0.25, 0, 0.5, 1)), glm::vec4(0.25f, 0.0f, 0.75f, 1.0f));
    // What the soft-edge formula receives, before and after initialisation.
    blitter->setOverlappingRatio(EdgeSide::Left, 0.2f);
    blitter->setEdgeBlendingCurve(EdgeSide::Top, 0.5f);
    blitter->setEdgeBlendingDirectionEnabled(EdgeSide::Right, false);
    blitter->setGammaCorrection(1.5f);
    init();
    blitter->setOverlappingRatio(EdgeSide::Bottom, 0.1f);
    const TextureAppearance* look = blitter->appearance();
    EXPECT_EQ(std::any_cast<glm::vec4>(look->clientCurrentValue("overlappingRatio")), glm::vec4(0.1f, 0.2f, 0, 0));
    EXPECT_EQ(std::any_cast<glm::vec4>(look->clientCurrentValue("edgeBlendingCurve")), glm::vec4(1, 1, 4, 1));
    EXPECT_EQ(std::any_cast<glm::bvec4>(look->clientCurrentValue("edgeBlendingDirectionEnabled")),
              glm::bvec4(true, true, true, false));
    EXPECT_FLOAT_EQ(std::any_cast<float>(look->clientCurrentValue("gammaCorrection")), 2.0f);
    // An edge outside the four is refused.
    EXPECT_THROW(blitter->setOverlappingRatio(EdgeSide(7), 0.1f), std::out_of_range);
    EXPECT_THROW(blitter->setEdgeBlendingCurve(EdgeSide(-1), 0.1f), std::out_of_range);
}

TEST_F(ProjectionBlitterTest, DrawBeforeInitialisationDoesNothing)
{
    frame.bind();
    frame.f()->glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    frame.f()->glClear(GL_COLOR_BUFFER_BIT);
    blitter->draw(frame.white(4, 4), true, false);
    EXPECT_TRUE(near(frame.read().at(W / 2, H / 2), QColor(0, 255, 0)));
}

TEST_F(ProjectionBlitterTest, AContextThatCannotBeMadeCurrentLeavesItUninitialisedUntilOneCan)
{
    // Never created: it cannot be made current.
    QOpenGLContext broken;
    MessageCapture capture;
    blitter->initializeGL(&broken, &frame.surface());
    EXPECT_FALSE(blitter->isGLInitialized());
    EXPECT_TRUE(capture.contains(QStringLiteral("Could not make OpenGL context current")));
    // Nothing is drawn with objects that do not exist...
    frame.bind();
    frame.f()->glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    frame.f()->glClear(GL_COLOR_BUFFER_BIT);
    blitter->draw(frame.white(4, 4), true, false);
    EXPECT_TRUE(near(frame.read().at(W / 2, H / 2), QColor(0, 0, 255)));
    // ...and the next try with a usable context builds them.
    init();
    EXPECT_TRUE(near(drawn(frame.white(4, 4)).at(W / 2, H / 2), QColor(255, 255, 255)));
}

} // namespace
} // namespace OV2::test
