#pragma once

// A timeline waveform strip in a Qt Quick window of its own, for the tests
// of its picture: a sine's WAV file to give it sound, the timeline it reads,
// and the window's frame read back.

#include "app/sequences/playbackengine.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelineshadereffect.h"

#include "support_audiosignals.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace OV2::test {

class WaveformStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        wav = dir.filePath(QStringLiteral("sine.wav"));
        ASSERT_TRUE(writeWav(wav, 441000, 50.0));
        engine = std::make_unique<SequenceDisplayerPrivate>();
        timeline = std::make_unique<TimelineBackend>(engine.get());
        TimelineShaderEffect::setTimeline(timeline.get());
    }
    void TearDown() override
    {
        window.reset();
        TimelineShaderEffect::setTimeline(nullptr);
        timeline.reset();
        engine.reset();
    }
    // A 200-pixel-high window of the given width, the strip in its lower
    // 150 pixels showing start to end of a ten-minute timeline, shown.
    void showStrip(float width, float start, float end, const std::optional<QSurfaceFormat>& format = {})
    {
        window = std::make_unique<QQuickWindow>();
        if (format)
            window->setFormat(*format);
        window->resize(int(width), 200);
        strip = new TimelineShaderEffect(window->contentItem());
        strip->setY(50);
        strip->setSize(QSizeF(width, 150));
        strip->setStartTimestamp(start);
        strip->setEndTimestamp(end);
        strip->setTimelineDuration(600000);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
    }
    // The window's own frame, read back from its scene: another test's window
    // on the same display may cover it on the screen.
    QImage shot() const { return window->grabWindow(); }
    static int grey(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)); }
    // Pixels of one row brighter than the background.
    static int bright(const QImage& image, int y)
    {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += grey(image, x, y) > 150;
        return n;
    }

    QTemporaryDir dir;
    QString wav;
    std::unique_ptr<SequenceDisplayerPrivate> engine;
    std::unique_ptr<TimelineBackend> timeline;
    std::unique_ptr<QQuickWindow> window;
    TimelineShaderEffect* strip = nullptr;
};

} // namespace OV2::test
