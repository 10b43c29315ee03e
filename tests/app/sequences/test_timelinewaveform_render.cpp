// The timeline's waveform strip in a Qt Quick window: the window's clear
// colour, the time scale's division lines, the decoded waveform drawn under
// the items, and nothing drawn by a hidden strip. The audio texture's
// smaller levels, made on the processor, against the GL's own mipmaps of
// the same texels; a set of texels the texture already holds is not
// uploaded again. Without sound the scale is drawn with no program, pixel
// for pixel as the waveform program draws it; the program is built by the
// frame that first sees a sound, and the frame that draws its texels
// compiles nothing.

#include "app/sequences/playbackengine.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelineshadereffect.h"
#include "app/sequences/timelineshadereffectrenderer.h"

#include "support_waveformstrip.h"
#include "support/testsupport.h"

#include "src/core/base/glutils.h"

#include <gtest/gtest.h>

#include <functional>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QUrl>

using namespace OV2;

namespace {

TEST(TimelineWaveformScale, DivisionsFollowTheViewedDurationAndTheWidth)
{
    struct Case
    {
        float viewed, width, division;
    };
    const std::vector<Case> cases = {
        {10000, 1000, 1000},          // 16 ideal divisions of 625 ms
        {10000, 100, 60000},          // below 125 pixels: one ideal division
        {1000, 1000, 250},
        {72000000, 1000, 4 * 3600000}, // beyond the table: four hours
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TimelineShaderEffectRenderer::divisionDuration(c.viewed, c.width), c.division)
            << c.viewed << " " << c.width;
}

TEST(WaveformTextureLevels, TheLevelsAreTheOnesTheGLMakesOfTheSameTexels)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QOpenGLContext context;
    context.setFormat(format);
    ASSERT_TRUE(context.create());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(context.makeCurrent(&surface));
    auto* gl = context.versionFunctions<QOpenGLFunctions_3_3_Core>();
    ASSERT_TRUE(gl && gl->initializeOpenGLFunctions());

    using Texels = TimelineWaveformData::Texels;
    constexpr int count = TimelineWaveformData::texelCount;
    struct Case
    {
        const char* name;
        std::function<std::uint8_t(int)> texel;
    };
    const std::vector<Case> cases = {
        // Every pair an odd sum: the rounding of each half.
        {"alternating 0 and 255", [](int i) { return std::uint8_t(i % 2 ? 255 : 0); }},
        {"pairs one apart", [](int i) { return std::uint8_t((i / 2) % 255 + i % 2); }},
        {"a ramp", [](int i) { return std::uint8_t(i * 255 / (count - 1)); }},
        {"noise", [](int i) { return std::uint8_t((i * 2654435761u) >> 13); }},
        {"a burst in silence", [](int i) { return std::uint8_t(i > 1000 && i < 1100 ? 97 + i % 7 : 0); }},
    };
    for (const Case& c : cases) {
        Texels texels;
        for (int i = 0; i < count; ++i)
            texels[std::size_t(i)] = c.texel(i);
        TimelineShaderEffectRenderer::Levels levels;
        TimelineShaderEffectRenderer::makeLevels(texels, levels);

        GLuint texture = 0;
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_1D, texture);
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glTexImage1D(GL_TEXTURE_1D, 0, GL_R8, count, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
        gl->glGenerateMipmap(GL_TEXTURE_1D);
        const std::uint8_t* mine = levels.data();
        for (int level = 1, size = count / 2; size >= 1; ++level, size /= 2) {
            std::vector<std::uint8_t> theirs(std::size_t(size), 0);
            gl->glGetTexImage(GL_TEXTURE_1D, level, GL_RED, GL_UNSIGNED_BYTE, theirs.data());
            int differing = 0;
            for (int i = 0; i < size; ++i)
                differing += theirs[std::size_t(i)] != mine[i];
            EXPECT_EQ(differing, 0) << c.name << ", level " << level << ": first texels " << int(theirs[0]) << " "
                                    << int(mine[0]);
            mine += size;
        }
        gl->glDeleteTextures(1, &texture);
        EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR)) << c.name;
    }
    context.doneCurrent();
}

class WaveformView : public test::WaveformStripTest
{
protected:
    void open(float width, float start = 0, float end = 10000)
    {
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        showStrip(width, start, end, format);
    }

    // The first frame that shows the strip: its background over the
    // window's clear colour, at a column left of the first big division.
    QImage shownStrip(int width)
    {
        QImage image;
        EXPECT_TRUE(test::spinUntil([&] {
            image = shot();
            return image.width() == width && std::abs(grey(image, 0, 199) - 0x23) > 2;
        }));
        return image;
    }
};

TEST_F(WaveformView, TheScaleAndTheWaveformAreDrawnUnderTheItems)
{
    timeline->setAudioFilePath(QUrl::fromLocalFile(wav));
    ASSERT_TRUE(test::spinUntil([&] { return !timeline->audioFilePath().isEmpty(); }));
    open(1000);
    EXPECT_EQ(window->color(), QColor(TimelineShaderEffect::clearColor));
    // The centre of the waveform section: 125 pixels above the bottom.
    const int centre = 200 - 125 / 2;
    QImage image;
    ASSERT_TRUE(test::spinUntil([&] {
        image = shot();
        return image.width() == 1000 && bright(image, centre) > 200;
    }));
    // Above the strip: the window's clear colour.
    EXPECT_NEAR(grey(image, 10, 10), 0x23, 2);
    // The top band of the strip: a big division at each second (every 100
    // pixels), the background between.
    EXPECT_NEAR(grey(image, 100, 60), 43, 3);
    EXPECT_NEAR(grey(image, 110, 60), 51, 3);
    // The second half of the strip views 5..10 s of a ten-second sound: it
    // is drawn too, and nothing bright lies above the waveform section.
    EXPECT_GT(bright(image, centre), 200);
    EXPECT_EQ(bright(image, 60), 0);
    // For a look by eye: ORVANE_TEST_SCREENSHOTS names a folder to keep it in.
    const QByteArray keep = qgetenv("ORVANE_TEST_SCREENSHOTS");
    if (!keep.isEmpty())
        image.save(QString::fromLocal8Bit(keep) + QStringLiteral("/timeline-waveform.png"));
}

TEST_F(WaveformView, ANarrowStripDrawsTheWaveformFromTheSmallerLevelsOfItsTexture)
{
    // The audio texture spans twice the strip: the narrower the strip, the
    // smaller the level of its texture the waveform is read from (about
    // level 3 at 250 pixels, 4 at 120). A level missing or left empty
    // leaves the waveform section without its bars.
    timeline->setAudioFilePath(QUrl::fromLocalFile(wav));
    ASSERT_TRUE(test::spinUntil([&] { return !timeline->audioFilePath().isEmpty(); }));
    for (const int width : {250, 120}) {
        open(float(width));
        const int centre = 200 - 125 / 2;
        QImage image;
        EXPECT_TRUE(test::spinUntil([&] {
            image = shot();
            return image.width() == width && bright(image, centre) > width / 5;
        })) << width << " pixels: " << bright(image, centre) << " bright";
        EXPECT_EQ(bright(image, 60), 0) << width;
        window.reset();
    }
}

TEST_F(WaveformView, TheTexelsTheTextureHoldsAreNotUploadedAgainAndNewOnesAre)
{
    timeline->setAudioFilePath(QUrl::fromLocalFile(wav));
    ASSERT_TRUE(test::spinUntil([&] { return !timeline->audioFilePath().isEmpty(); }));
    open(1000);
    const int centre = 200 - 125 / 2;
    QImage image;
    ASSERT_TRUE(test::spinUntil([&] {
        image = shot();
        return image.width() == 1000 && bright(image, centre) > 200 && strip->renderer()
               && !strip->renderer()->data().isBusy();
    }));
    TimelineShaderEffectRenderer* renderer = strip->renderer();
    // Frames until three in a row find the workers idle before and after
    // them and upload nothing: the end of a decoding recomputes the window
    // once more, queued after its worker stopped, and a busy machine may
    // deliver it behind a frame.
    const auto settledFrame = [&] {
        int quiet = 0;
        EXPECT_TRUE(test::spinUntil([&] {
            if (renderer->data().isBusy()) {
                quiet = 0;
                return false;
            }
            const int before = renderer->textureUploads();
            QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
            window->update();
            const bool idle = swapped.wait() && !renderer->data().isBusy() && renderer->textureUploads() == before;
            quiet = idle ? quiet + 1 : 0;
            return quiet == 3;
        }));
    };
    settledFrame();
    const int uploads = renderer->textureUploads();
    const int redraws = renderer->imageRedraws();
    EXPECT_GE(uploads, 2) << "the texture made at init, then the decoded texels";

    // A new zoom computes the window again: the same texels, a new image.
    strip->setZoom(2);
    ASSERT_TRUE(test::spinUntil([&] { return renderer->imageRedraws() > redraws; }));
    settledFrame();
    EXPECT_EQ(renderer->textureUploads(), uploads);
    image = shot();
    EXPECT_GT(bright(image, centre), 200);

    // A view past the end of the sound: new, silent texels, drawn.
    strip->setStartTimestamp(40000);
    strip->setEndTimestamp(50000);
    EXPECT_TRUE(test::spinUntil([&] {
        image = shot();
        return renderer->textureUploads() == uploads + 1 && bright(image, centre) == 0;
    })) << renderer->textureUploads() - uploads << " uploads, " << bright(image, centre) << " bright";
}

TEST_F(WaveformView, AHiddenStripDrawsNothing)
{
    open(400);
    QImage image;
    // Shown, the strip's background covers the window's clear colour.
    ASSERT_TRUE(test::spinUntil([&] {
        image = shot();
        return image.width() == 400 && std::abs(grey(image, 100, 120) - 51) <= 3;
    }));
    strip->setVisible(false);
    ASSERT_TRUE(test::spinUntil([&] {
        image = shot();
        return std::abs(grey(image, 100, 120) - 0x23) <= 2;
    }));
    for (int x : {10, 300})
        EXPECT_NEAR(grey(image, x, 120), 0x23, 2) << x;
}

// A strip hidden while its sound is decoded asks its window for no frame
// when the texels are ready; the frame that shows it again draws them.
TEST_F(WaveformView, TexelsMadeWhileHiddenAreDrawnOnceShownAgain)
{
    open(1000);
    strip->setVisible(false);
    const int centre = 200 - 125 / 2;
    QImage image;
    ASSERT_TRUE(test::spinUntil([&] {
        image = shot();
        return image.width() == 1000 && std::abs(grey(image, 100, centre) - 0x23) <= 2;
    }));
    timeline->setAudioFilePath(QUrl::fromLocalFile(wav));
    ASSERT_TRUE(test::spinUntil([&] {
        return strip->renderer() && strip->renderer()->data().amplitudeCount() > 0
               && !strip->renderer()->data().isBusy() && strip->renderer()->data().window().isValid();
    }));
    EXPECT_EQ(bright(shot(), centre), 0) << "hidden";
    strip->setVisible(true);
    EXPECT_TRUE(test::spinUntil([&] {
        image = shot();
        return bright(image, centre) > 200;
    })) << bright(image, centre) << " bright";
}

// The scale drawn by clears while there is no sound, against the same scale
// drawn by the waveform program over a sound that starts after the view
// (every texel zero), in strips of several widths and views: every pixel
// equal. No frame without sound builds a program.
TEST_F(WaveformView, WithoutSoundTheScaleIsDrawnWithNoProgramAsTheWaveformProgramDrawsIt)
{
    // Later than every view below.
    const int audioStart = 4000000;
    timeline->setAudioStartTimestamp(audioStart);
    ASSERT_TRUE(test::spinUntil([&] { return timeline->audioStartTimestamp() == audioStart; }));
    struct Case
    {
        float width, start, end;
    };
    const std::vector<Case> cases = {
        {1000, 0, 10000},
        {777, 1234.5f, 8765.25f},
        {333, 59000, 61000},
        {1500, 0, 3600000},
        {120, 500, 700},
        {640, 100000, 1900000},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("%1 pixels, %2..%3 ms").arg(c.width).arg(c.start).arg(c.end);
        timeline->setAudioFilePath(QUrl());
        ASSERT_TRUE(test::spinUntil([&] { return timeline->audioFilePath().isEmpty(); })) << qPrintable(name);
        const std::size_t builds = shaderProgramBuilds();
        open(c.width, c.start, c.end);
        const QImage cleared = shownStrip(int(c.width));
        // More frames, the image drawn again: still no program.
        const int redraws = strip->renderer()->imageRedraws();
        strip->setZoom(3);
        ASSERT_TRUE(test::spinUntil([&] {
            window->update();
            return strip->renderer()->imageRedraws() > redraws;
        })) << qPrintable(name);
        EXPECT_EQ(shot(), cleared) << qPrintable(name);
        EXPECT_FALSE(strip->renderer()->hasWaveformProgram()) << qPrintable(name);
        EXPECT_EQ(shaderProgramBuilds(), builds) << qPrintable(name);

        timeline->setAudioFilePath(QUrl::fromLocalFile(wav));
        ASSERT_TRUE(test::spinUntil([&] {
            window->update();
            return strip->renderer()->hasWaveformProgram() && strip->renderer()->data().amplitudeCount() > 0
                   && !strip->renderer()->data().isBusy();
        })) << qPrintable(name);
        EXPECT_EQ(shaderProgramBuilds(), builds + 1) << qPrintable(name);
        const QImage drawn = shot();
        ASSERT_EQ(drawn.size(), cleared.size()) << qPrintable(name);
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) != cleared.pixel(x, y)) {
                    if (!differing)
                        first = QPoint(x, y);
                    ++differing;
                }
        EXPECT_EQ(differing, 0) << qPrintable(name) << ": first at " << first.x() << "," << first.y();
        const QByteArray keep = qgetenv("ORVANE_TEST_SCREENSHOTS");
        if (differing && !keep.isEmpty()) {
            const QString stem = QString::fromLocal8Bit(keep) + QStringLiteral("/timeline-scale-%1").arg(c.width);
            cleared.save(stem + QStringLiteral("-cleared.png"));
            drawn.save(stem + QStringLiteral("-drawn.png"));
        }
        // The scale has its lines: both greys show in the top band.
        int lines = 0;
        for (int x = 0; x < drawn.width(); ++x)
            lines += std::abs(grey(drawn, x, 60) - 43) <= 1;
        EXPECT_GT(lines, 0) << qPrintable(name);
        EXPECT_LT(lines, drawn.width()) << qPrintable(name);
        window.reset();
    }
}

// The program is built by the frame that first synchronises a sound, even
// with the strip hidden; the frame that then shows the strip draws the
// decoded waveform at once and compiles nothing.
TEST_F(WaveformView, AFirstSoundBuildsTheProgramBeforeTheFrameThatDrawsItsWaveform)
{
    const std::size_t builds = shaderProgramBuilds();
    open(1000);
    shownStrip(1000);
    EXPECT_FALSE(strip->renderer()->hasWaveformProgram());
    strip->setVisible(false);
    const int centre = 200 - 125 / 2;
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(grey(shot(), 100, centre) - 0x23) <= 2; }));
    EXPECT_FALSE(strip->renderer()->hasWaveformProgram());
    EXPECT_EQ(shaderProgramBuilds(), builds);

    timeline->setAudioFilePath(QUrl::fromLocalFile(wav));
    TimelineShaderEffectRenderer* renderer = strip->renderer();
    ASSERT_TRUE(test::spinUntil([&] {
        window->update();
        return renderer->hasWaveformProgram() && renderer->data().amplitudeCount() > 0 && !renderer->data().isBusy()
               && renderer->data().window().isValid();
    }));
    EXPECT_EQ(shaderProgramBuilds(), builds + 1);
    strip->setVisible(true);
    const QImage image = shot();
    EXPECT_GT(bright(image, centre), 200) << "the first frame that shows the strip";
    EXPECT_EQ(bright(image, 60), 0);
    EXPECT_EQ(shaderProgramBuilds(), builds + 1);
}

} // namespace

namespace {

// The picture the processor draws for the software adaptation against the
// waveform program's, for the same texels, offset and view: pixel for pixel
// within a grey level or two (the rasteriser's own rounding), the bars, the
// glow and the scale where the program puts them.
TEST_F(WaveformView, TheProcessorsPictureIsTheWaveformProgramsPicture)
{
    timeline->setAudioFilePath(QUrl::fromLocalFile(wav));
    ASSERT_TRUE(test::spinUntil([&] { return !timeline->audioFilePath().isEmpty(); }));
    struct Case
    {
        float width, start, end;
    };
    // The texture spans twice the strip: its 4096 texels over 2 x width.
    const std::vector<Case> cases = {
        {2200, 0, 10000}, // magnified
        {1800, 500, 9500}, // minified, from the first level
        {1000, 0, 10000}, // the second level
        {777, 1234.5f, 8765.25f},
        {250, 0, 10000}, // the smaller levels
        {120, 2000, 9000},
    };
    const int centre = 200 - 125 / 2;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("%1 pixels, %2..%3 ms").arg(c.width).arg(c.start).arg(c.end);
        open(c.width, c.start, c.end);
        TimelineShaderEffectRenderer* renderer = nullptr;
        QImage shown;
        // Settled: the workers idle, their last texels in the texture, and
        // two frames in a row alike.
        ASSERT_TRUE(test::spinUntil([&] {
            renderer = strip->renderer();
            if (!renderer || renderer->data().isBusy() || !renderer->data().window().isValid())
                return false;
            window->update();
            const QImage first = shot();
            const QImage second = shot();
            shown = second;
            return first == second && !renderer->data().isBusy() && bright(second, centre) > int(c.width) / 5;
        })) << qPrintable(name);
        const QImage strip = shown.copy(0, 50, int(c.width), 150).convertToFormat(QImage::Format_RGB32);
        TimelineShaderEffectRenderer::Levels levels;
        TimelineShaderEffectRenderer::makeLevels(renderer->texels(), levels);
        QImage drawn(strip.size(), QImage::Format_RGB32);
        TimelineShaderEffectRenderer::drawPicture(drawn, QSizeF(c.width, 150), c.start, c.end,
                                                  renderer->textureOffset(), &renderer->texels(), &levels);
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                if (std::abs(grey(strip, x, y) - grey(drawn, x, y)) > 2) {
                    if (!differing)
                        first = QPoint(x, y);
                    ++differing;
                }
        // A pixel on the edge of a bar may round the other way.
        EXPECT_LE(differing, strip.width() * strip.height() / 1000)
            << qPrintable(name) << ": " << differing << " differ, first at " << first.x() << "," << first.y() << ": "
            << grey(strip, std::max(first.x(), 0), std::max(first.y(), 0)) << " drawn "
            << grey(drawn, std::max(first.x(), 0), std::max(first.y(), 0));
        EXPECT_GT(bright(drawn, centre - 50), int(c.width) / 5) << qPrintable(name);
        const QByteArray keep = qgetenv("ORVANE_TEST_SCREENSHOTS");
        if (differing && !keep.isEmpty()) {
            const QString stem = QString::fromLocal8Bit(keep) + QStringLiteral("/timeline-picture-%1").arg(c.width);
            strip.save(stem + QStringLiteral("-program.png"));
            drawn.save(stem + QStringLiteral("-processor.png"));
        }
        window.reset();
    }
}

} // namespace
