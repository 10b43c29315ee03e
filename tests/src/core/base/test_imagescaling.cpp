#include "src/core/base/imagescaling.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cstdlib>

using OV2::smoothlyScaled;

namespace {

// Four quadrants: opaque red, opaque blue, half-transparent green, clear.
QImage quadrants(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, QColor(255, 0, 0));
    p.fillRect(w, 0, size.width() - w, h, QColor(0, 0, 255));
    p.fillRect(0, h, w, size.height() - h, QColor(0, 255, 0, 128));
    p.end();
    return image.convertToFormat(format);
}

int largestDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

// Against the image library's own smooth scale of the same picture, away
// from the quadrants' edges (where the two filters blur differently).
TEST(SmoothlyScaled, MatchesTheLibrarysSmoothScaleForEachFormat)
{
    const QImage::Format formats[] = {
        QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,   QImage::Format_ARGB32,
        QImage::Format_RGBA8888,             QImage::Format_RGBX8888, QImage::Format_RGBA8888_Premultiplied,
        QImage::Format_RGB888,               QImage::Format_Indexed8,
    };
    const QSize target(128, 72);
    for (QImage::Format format : formats) {
        const QImage source = quadrants(QSize(1920, 1080), format);
        const QImage ours = smoothlyScaled(source, target, Qt::IgnoreAspectRatio);
        ASSERT_EQ(ours.size(), target) << format;
        const QImage theirs = source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage mine = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int worst = 0;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                if (std::abs(x - target.width() / 2) < 3 || std::abs(y - target.height() / 2) < 3)
                    continue;
                worst = std::max(worst, largestDifference(mine.pixel(x, y), theirs.pixel(x, y)));
            }
        EXPECT_LE(worst, 2) << "format " << format;
    }
}

TEST(SmoothlyScaled, FitsTheSizeAsTheLibraryDoesAndRefusesNothingToFit)
{
    const QImage wide = quadrants(QSize(1920, 1080), QImage::Format_RGBA8888);
    EXPECT_EQ(smoothlyScaled(wide, QSize(128, 128), Qt::KeepAspectRatio).size(), QSize(128, 72));
    EXPECT_EQ(smoothlyScaled(wide, QSize(128, 128), Qt::KeepAspectRatioByExpanding).size(), QSize(227, 128));
    // Not much larger than the target: the library's scale as it is.
    const QImage near = quadrants(QSize(150, 90), QImage::Format_ARGB32);
    EXPECT_EQ(smoothlyScaled(near, QSize(100, 60), Qt::IgnoreAspectRatio),
              near.scaled(QSize(100, 60), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    EXPECT_TRUE(smoothlyScaled(QImage(), QSize(10, 10), Qt::KeepAspectRatio).isNull());
    EXPECT_TRUE(smoothlyScaled(wide, QSize(0, 10), Qt::KeepAspectRatio).isNull());
    // A sliver whose fitted height rounds to nothing: no picture, no fault.
    EXPECT_TRUE(smoothlyScaled(QImage(4000, 1, QImage::Format_RGB32), QSize(10, 10), Qt::KeepAspectRatio).isNull());
}

// Rows read where they lie, from the top or from the bottom up, give the
// picture smoothlyScaled gives of the upright image, pixel for pixel, both
// where the picture is reduced first and where it is not.
TEST(SmoothlyScaled, RgbaRowsReadInPlaceGiveTheUprightImagesPicture)
{
    struct Case
    {
        QSize source;
        QSize target;
        Qt::AspectRatioMode mode;
    };
    const Case cases[] = {
        {{1920, 1080}, {128, 72}, Qt::IgnoreAspectRatio},
        {{1920, 1080}, {128, 128}, Qt::KeepAspectRatio},
        {{1080, 1920}, {64, 64}, Qt::KeepAspectRatio},
        {{150, 90}, {100, 60}, Qt::IgnoreAspectRatio},
        {{33, 17}, {128, 72}, Qt::IgnoreAspectRatio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height());
        QImage upright = quadrants(c.source, QImage::Format_RGBA8888);
        // Rows of differing colour, so that a picture read upside down shows.
        for (int y = 0; y < upright.height(); y += 3)
            std::fill_n(upright.scanLine(y), std::size_t(upright.bytesPerLine()) / 2, uchar(y * 7));
        const QImage expected = smoothlyScaled(upright, c.target, c.mode);
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(OV2::smoothlyScaledRgba(upright.constBits(), upright.width(), upright.height(),
                                          int(upright.bytesPerLine()), false, c.target, c.mode),
                  expected);
        const QImage turned = upright.mirrored(false, true);
        EXPECT_EQ(OV2::smoothlyScaledRgba(turned.constBits(), turned.width(), turned.height(),
                                          int(turned.bytesPerLine()), true, c.target, c.mode),
                  expected);
    }
    EXPECT_TRUE(OV2::smoothlyScaledRgba(nullptr, 10, 10, 40, false, QSize(4, 4), Qt::KeepAspectRatio).isNull());
    const uchar pixel[4] = {1, 2, 3, 4};
    EXPECT_TRUE(OV2::smoothlyScaledRgba(pixel, 1, 1, 2, false, QSize(4, 4), Qt::KeepAspectRatio).isNull());
    EXPECT_TRUE(OV2::smoothlyScaledRgba(pixel, 1, 1, 4, false, QSize(0, 4), Qt::KeepAspectRatio).isNull());
}
