/*
 * Converts between pixels and GL coordinates in both directions, first with the size passed in and
 * then with the program's current resolution. That resolution is global, so the tests that change
 * it save it first and put it back at the end.
 */
#include "src/core/glcoordinates.h"

#include "support/testsupport.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

struct Case
{
    int w, h;
    glm::vec2 pixel, gl;
};

// The half extent of the longer side at 16:9, since the shorter side runs from -1 to 1.
constexpr float k169 = 16.f / 9.f;

// Pixels count from the top left with y down, GL from the centre with y up, and both axes are
// divided by half the shorter side. At 1920 x 1080, x = 1500 gives (1500 - 960) / 540 = 1; at 500
// x 500, y = 375 gives (250 - 375) / 250 = -0.5.
const Case kCases[] = {
    {1920, 1080, {960, 540}, {0, 0}},
    {1920, 1080, {0, 0}, {-k169, 1}},
    {1920, 1080, {1500, 1080}, {1, -1}},
    {1920, 1080, {1920, 1080}, {k169, -1}},
    {1080, 1920, {0, 0}, {-1, k169}},
    {1080, 1920, {1080, 1920}, {1, -k169}},
    {1080, 1920, {540, 960}, {0, 0}},
    {500, 500, {0, 0}, {-1, 1}},
    {500, 500, {500, 500}, {1, -1}},
    {500, 500, {125, 375}, {-0.5f, -0.5f}},
};

TEST(GlCoordinates, ExplicitSizeBothWays)
{
    for (const Case& c : kCases) {
        const glm::vec2 g = OV2::pixelToGl(c.pixel, c.w, c.h);
        EXPECT_NEAR(g.x, c.gl.x, 1e-5f) << c.w << "x" << c.h << " " << c.pixel.x;
        EXPECT_NEAR(g.y, c.gl.y, 1e-5f) << c.w << "x" << c.h << " " << c.pixel.y;
        const glm::vec2 p = OV2::glToPixel(c.gl, c.w, c.h);
        // The tolerance is wider than for GL values because a pixel is a far smaller step: 1e-3
        // pixels of 540 is about 2e-6.
        EXPECT_NEAR(p.x, c.pixel.x, 1e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR(p.y, c.pixel.y, 1e-3f) << c.w << "x" << c.h;
    }
}

TEST(GlCoordinates, CurrentResolutionIsReadAtEveryCall)
{
    const QSize saved = OV2::renderingResolution();
    for (const Case& c : kCases) {
        OV2::setRenderingResolution(QSize(c.w, c.h));
        EXPECT_NEAR(OV2::pixelToGl(c.pixel.x, false), c.gl.x, 1e-5f);
        EXPECT_NEAR(OV2::pixelToGl(c.pixel.y, true), c.gl.y, 1e-5f);
        EXPECT_NEAR(OV2::glToPixel(c.gl.x, false), c.pixel.x, 1e-3f);
        EXPECT_NEAR(OV2::glToPixel(c.gl.y, true), c.pixel.y, 1e-3f);
        // There and back must use the same resolution, so the point returns whatever size is set.
        const glm::vec2 back = OV2::pixelToGl(OV2::glToPixel(glm::vec2(0.37f, -0.81f)));
        EXPECT_NEAR(back.x, 0.37f, 1e-5f);
        EXPECT_NEAR(back.y, -0.81f, 1e-5f);
    }
    OV2::setRenderingResolution(saved);
}

TEST(GlCoordinates, UnusableSizesGiveTheOriginAndKeepTheResolution)
{
    const QSize saved = OV2::renderingResolution();
    OV2::setRenderingResolution(QSize(1920, 1080));
    OV2::test::MessageCapture capture;
    OV2::setRenderingResolution(QSize(0, 1080));
    EXPECT_EQ(OV2::renderingResolution(), QSize(1920, 1080));
    const glm::vec2 g = OV2::pixelToGl(glm::vec2(10, 10), 0, 0);
    const glm::vec2 p = OV2::glToPixel(glm::vec2(0.5f, 0.5f), 1920, -1);
    EXPECT_EQ(g, glm::vec2(0, 0));
    EXPECT_EQ(p, glm::vec2(0, 0));
    // One message each for the refused resolution, the 0 x 0 size and the height of -1.
    EXPECT_EQ(capture.count(QStringLiteral("Invalid")), 3);
    // The current resolution still converts as before.
    EXPECT_NEAR(OV2::glToPixel(glm::vec2(1, -1)).x, 1500.0f, 1e-3f);
    OV2::setRenderingResolution(saved);
}

} // namespace
