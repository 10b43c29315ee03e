/*
 * Checks that a frame's byte count is width times height times the bytes per pixel of its format,
 * and that an unknown format gives 0 with a logged message.
 */
#include "src/core/pixelformat.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

TEST(FrameByteSize, Formats)
{
    using OV2::PixelFormat;
    EXPECT_EQ(OV2::frameByteSize(PixelFormat::BGRA, 1920, 1080), 1920u * 1080u * 4u);
    EXPECT_EQ(OV2::frameByteSize(PixelFormat::RGBA, 3, 5), 60u);
    EXPECT_EQ(OV2::frameByteSize(PixelFormat::ABGR, 2, 2), 16u);
    EXPECT_EQ(OV2::frameByteSize(PixelFormat::UYVY, 1920, 1080), 1920u * 1080u * 2u);
    EXPECT_EQ(OV2::frameByteSize(PixelFormat::YUYV, 4, 1), 8u);
    OV2::test::MessageCapture capture;
    // NV12 averages one and a half bytes per pixel: 100 luma bytes plus 50 of chroma.
    EXPECT_EQ(OV2::frameByteSize(PixelFormat::NV12, 10, 10), 150u);
    EXPECT_EQ(OV2::frameByteSize(static_cast<PixelFormat>(12), 10, 10), 0u);
    EXPECT_TRUE(capture.contains(QStringLiteral("Unhandled frame format")));
}
