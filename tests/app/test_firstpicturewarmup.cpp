// The first picture's warm-up on the test display: it draws, on a thread of
// its own, each kind of drawing the window's first frames make, with the
// look they have there (a warm-up that drew nothing, or other states, would
// leave the window's frames to compile them), and it can go at any time.
#include "app/firstpicturewarmup.h"

#include "src/core/base/glutils.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class FirstPictureWarmUpTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { QSurfaceFormat::setDefaultFormat(OV2::defaultSurfaceFormat()); }
};

struct Probe
{
    const char* what;
    bool quick;
    QPoint at;
    QColor expected;
};

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

TEST_F(FirstPictureWarmUpTest, DrawsEachKindOfTheFirstFramesOnItsOwnThread)
{
    OV2::FirstPictureWarmUp warmUp;
    const OV2::FirstPictureWarmUp::Result& result = warmUp.finish();
    ASSERT_TRUE(result.drawn) << result.failure.toStdString();
    EXPECT_TRUE(result.failure.isEmpty());
    EXPECT_TRUE(result.drawnOffGuiThread);
    ASSERT_EQ(result.quickPicture.size(), QSize(256, 160));
    ASSERT_EQ(result.painterPicture.size(), QSize(64, 48));

    // Blended: the accent at half opacity over what is under it.
    const auto over = [](QColor top, double alpha, QColor under) {
        return QColor(int(top.red() * alpha + under.red() * (1 - alpha) + 0.5),
                      int(top.green() * alpha + under.green() * (1 - alpha) + 0.5),
                      int(top.blue() * alpha + under.blue() * (1 - alpha) + 0.5));
    };
    const QColor accent(0xff, 0xb1, 0x1b), view(0x2c, 0x2c, 0x2c), cell(0x25, 0x25, 0x25);
    const std::vector<Probe> probes = {
        {"the view's background", true, {250, 150}, view},
        {"the header gradient, near its top", true, {50, 5}, QColor(50, 50, 50)},
        {"the header gradient, near its bottom", true, {50, 35}, QColor(31, 31, 31)},
        {"an opaque rectangle", true, {50, 50}, cell},
        {"a translucent rectangle", true, {50, 74}, over(accent, 128 / 255.0, view)},
        {"inside a rounded, framed cell", true, {50, 103}, QColor(0x3a, 0x3a, 0x3a)},
        {"a rounded cell's frame", true, {4, 103}, QColor(0x11, 0x11, 0x11)},
        {"a clipped opaque rectangle", true, {160, 50}, cell},
        {"a clipped translucent rectangle", true, {160, 74}, over(accent, 128 / 255.0, view)},
        {"a clipped cell's accent frame", true, {111, 103}, accent},
        {"the canvas's background", false, {2, 40}, QColor(0x1e, 0x1e, 0x1e)},
        {"a canvas rectangle", false, {30, 28}, Qt::black},
        {"the selection box over it", false, {15, 15}, over(QColor(63, 63, 63), 153 / 255.0, Qt::black)},
    };
    for (const Probe& p : probes) {
        const QImage& picture = p.quick ? result.quickPicture : result.painterPicture;
        const QColor drawn = picture.pixelColor(p.at);
        EXPECT_TRUE(near(drawn, p.expected))
            << p.what << ": drawn " << drawn.name().toStdString() << ", expected " << p.expected.name().toStdString();
    }
    // Text: the panels' light text leaves light pixels on the dark header.
    bool lit = false;
    for (int x = 110; x < 256 && !lit; ++x)
        for (int y = 4; y < 22 && !lit; ++y)
            lit = qGray(result.quickPicture.pixel(x, y)) > 160;
    EXPECT_TRUE(lit) << "no text drawn";
    // The top edge's shadow darkens the canvas's background; the right
    // edge's darkens it more toward the edge.
    EXPECT_LT(qGray(result.painterPicture.pixel(2, 1)), qGray(result.painterPicture.pixel(2, 40)));
    EXPECT_LT(qGray(result.painterPicture.pixel(63, 40)), qGray(result.painterPicture.pixel(59, 40)));
}

// Made and gone at once, several times: each waits for its own thread,
// which ends by itself, and the next draws as the first did.
TEST_F(FirstPictureWarmUpTest, GoesAtOnceAndAgain)
{
    for (int i = 0; i < 3; ++i) {
        auto warmUp = std::make_unique<OV2::FirstPictureWarmUp>();
        warmUp.reset();
    }
    OV2::FirstPictureWarmUp last;
    EXPECT_TRUE(last.finish().drawn) << last.finish().failure.toStdString();
    EXPECT_EQ(last.finish().quickPicture.pixelColor(50, 50), QColor(0x25, 0x25, 0x25));
}

} // namespace
