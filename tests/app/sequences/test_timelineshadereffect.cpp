// The timeline's waveform strip under Qt Quick's software adaptation, as
// the start-up chooses it on a software rasteriser: the window draws with
// no OpenGL, and the strip shows its picture through a paint node: the
// time scale's lines where the waveform program puts them, the decoded
// waveform once its texels arrive, nothing while hidden, and texels made
// while hidden once shown again.

#include "app/graphicscheck.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelineshadereffect.h"
#include "app/sequences/timelineshadereffectrenderer.h"

#include "support_waveformstrip.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace OV2;

namespace {

class SoftwareWaveformView : public test::WaveformStripTest
{
protected:
    static void SetUpTestSuite()
    {
        // What the start-up does on llvmpipe, before any window of the run.
        qunsetenv("QT_QUICK_BACKEND");
        chooseQuickBackend(QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"));
    }
    void open(float width, float start = 0, float end = 10000)
    {
        showStrip(width, start, end);
        ASSERT_TRUE(test::spinUntil([&] { return strip->renderer() != nullptr; }));
        const QSGRendererInterface* graphics = window->rendererInterface();
        ASSERT_TRUE(graphics);
        ASSERT_EQ(graphics->graphicsApi(), QSGRendererInterface::Software);
        EXPECT_TRUE(strip->renderer()->drawsInSoftware());
    }
    void openWithSound(float width)
    {
        timeline->setAudioFilePath(QUrl::fromLocalFile(wav));
        ASSERT_TRUE(test::spinUntil([&] { return !timeline->audioFilePath().isEmpty(); }));
        open(width);
    }
    static constexpr int centre = 200 - 125 / 2;
};

TEST_F(SoftwareWaveformView, TheScaleAndTheDecodedWaveformAreDrawnWithoutOpenGL)
{
    openWithSound(1000);
    QImage image;
    // The texels come from the workers after the first frame: their
    // arrival alone draws them.
    ASSERT_TRUE(test::spinUntil([&] {
        image = shot();
        return image.width() == 1000 && bright(image, centre) > 200;
    })) << bright(image, centre) << " bright";
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_NEAR(grey(image, 10, 10), 0x23, 2);
    EXPECT_NEAR(grey(image, 100, 60), 43, 1);
    EXPECT_NEAR(grey(image, 110, 60), 51, 1);
    EXPECT_EQ(bright(image, 60), 0);
    const QByteArray keep = qgetenv("ORVANE_TEST_SCREENSHOTS");
    if (!keep.isEmpty())
        image.save(QString::fromLocal8Bit(keep) + QStringLiteral("/timeline-waveform-software.png"));
}

// Without sound: every column of the strip's top band is a line or the
// background as scaleLines says, for several widths and views.
TEST_F(SoftwareWaveformView, WithoutSoundTheScaleLinesAreWhereTheProgramDrawsThem)
{
    struct Case
    {
        float width, start, end;
    };
    const std::vector<Case> cases = {
        {1000, 0, 10000},
        {777, 1234.5f, 8765.25f},
        {333, 59000, 61000},
        {120, 500, 700},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("%1 pixels, %2..%3 ms").arg(c.width).arg(c.start).arg(c.end);
        open(c.width, c.start, c.end);
        const TimelineShaderEffectRenderer::ScaleLines lines =
            TimelineShaderEffectRenderer::scaleLines(QSize(int(c.width), 150), QSizeF(c.width, 150), c.start, c.end);
        const auto expected = [&](int x, int row) {
            return lines.columns[std::size_t(x)] || lines.rows[std::size_t(149 - row)] ? 43 : 51;
        };
        QImage image;
        int wrong = 0;
        EXPECT_TRUE(test::spinUntil([&] {
            image = shot();
            if (image.width() != int(c.width))
                return false;
            wrong = 0;
            for (int row : {10, 126, 140})
                for (int x = 0; x < image.width(); ++x)
                    wrong += std::abs(grey(image, x, 50 + row) - expected(x, row)) > 1;
            return wrong == 0;
        })) << qPrintable(name) << ": " << wrong << " pixels";
        window.reset();
    }
}

TEST_F(SoftwareWaveformView, AHiddenStripDrawsNothing)
{
    open(400);
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(grey(shot(), 110, 120) - 51) <= 1; }));
    strip->setVisible(false);
    QImage image;
    ASSERT_TRUE(test::spinUntil([&] {
        image = shot();
        return std::abs(grey(image, 110, 120) - 0x23) <= 2;
    }));
    for (int x : {10, 300})
        EXPECT_NEAR(grey(image, x, 120), 0x23, 2) << x;
}

TEST_F(SoftwareWaveformView, TexelsMadeWhileHiddenAreDrawnOnceShownAgain)
{
    open(1000);
    strip->setVisible(false);
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(grey(shot(), 100, centre) - 0x23) <= 2; }));
    timeline->setAudioFilePath(QUrl::fromLocalFile(wav));
    ASSERT_TRUE(test::spinUntil([&] {
        return strip->renderer()->data().amplitudeCount() > 0 && !strip->renderer()->data().isBusy()
               && strip->renderer()->data().window().isValid();
    }));
    EXPECT_EQ(bright(shot(), centre), 0) << "hidden";
    strip->setVisible(true);
    QImage image;
    EXPECT_TRUE(test::spinUntil([&] {
        image = shot();
        return bright(image, centre) > 200;
    })) << bright(image, centre) << " bright";
}

} // namespace
