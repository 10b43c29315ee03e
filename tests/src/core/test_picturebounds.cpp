// The size a picture file is shown at: reduced to the smallest size of its
// aspect that still covers the canvas, never enlarged, and within the GL's
// largest texture.
#include "src/core/glcoordinates.h"
#include "src/core/picturebounds.h"

#include <gtest/gtest.h>

namespace {

// One row: a picture file, the canvas and texture limit in force, and the size expected back. The
// fields are filled by position, so their order must match the table.
struct Case
{
    const char* what;
    QSize canvas;
    int textureLimit; // 0: none known yet
    QSize file;
    QSize shown;
};

// With the canvas 1920x1080, a 2000x8000 file scales by 0.96 to 1920x7680. Under a limit of 4096
// the height decides instead, giving 1024x4096. Fractions are cut: 1500x1000 limited to 1024 gives
// a height of 682.67, shown as 682.
const Case kCases[] = {
    {"smaller than the canvas: kept", {1920, 1080}, 16384, {800, 600}, {800, 600}},
    {"larger, the canvas's aspect: the canvas", {1920, 1080}, 16384, {3840, 2160}, {1920, 1080}},
    {"larger and square: covers the canvas's width", {1280, 720}, 16384, {20000, 20000}, {1280, 1280}},
    {"tall: covers the width, the height follows", {1920, 1080}, 16384, {2000, 8000}, {1920, 7680}},
    {"wide: covers the height, the width follows", {1920, 1080}, 16384, {20000, 2000}, {10800, 1080}},
    {"landscape on a portrait canvas", {1080, 1920}, 16384, {4000, 3000}, {2560, 1920}},
    {"larger in one side only: covering would enlarge it", {1920, 1080}, 16384, {2500, 900}, {2500, 900}},
    {"tall and over the texture limit once covering", {1920, 1080}, 4096, {2000, 8000}, {1024, 4096}},
    {"wide and over the texture limit once covering", {1920, 1080}, 8192, {20000, 2000}, {8192, 819}},
    {"smaller than the canvas, larger than the limit", {1920, 1080}, 1024, {1500, 1000}, {1024, 682}},
    {"no limit known: the canvas alone bounds it", {1920, 1080}, 0, {20000, 2000}, {10800, 1080}},
    {"a row of pixels keeps one row", {1920, 1080}, 4096, {10000, 1}, {4096, 1}},
    {"an empty size stays empty", {1920, 1080}, 4096, {0, 0}, {0, 0}},
};

// Canvas size and texture limit are process-wide settings, so the fixture saves them before a test
// and puts them back afterwards. Otherwise the last row's values would leak into other tests.
class PictureBounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_canvas = OV2::renderingResolution();
        m_limit = OV2::pictureTextureLimit();
    }
    void TearDown() override
    {
        OV2::setRenderingResolution(m_canvas);
        OV2::setPictureTextureLimit(m_limit);
    }

private:
    QSize m_canvas;
    int m_limit = 0;
};

TEST_F(PictureBounds, ShownSizeCoversTheCanvasWithinTheTextureLimit)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        OV2::setRenderingResolution(c.canvas);
        OV2::setPictureTextureLimit(c.textureLimit);
        const QSize shown = OV2::shownPictureSize(c.file);
        EXPECT_EQ(shown, c.shown) << shown.width() << "x" << shown.height();
        // A limit of 0 means unknown, so comparing against it would fail for each non-empty
        // picture.
        if (c.textureLimit > 0) {
            EXPECT_LE(shown.width(), c.textureLimit);
            EXPECT_LE(shown.height(), c.textureLimit);
        }
        // This holds on both sides separately, and for the empty file it demands exactly 0x0.
        EXPECT_LE(shown.width(), c.file.width()) << "never enlarged";
        EXPECT_LE(shown.height(), c.file.height()) << "never enlarged";
    }
}

} // namespace
