// The waveform's amplitudes: a sound file decoded to 32768 amplitudes a
// second, reduced to 4096 texel maxima over a window twice the view, the
// audio start, scrolling inside and out of the window, and the two worker
// threads (decoding interrupted by a new file, the window recomputed when
// decoding ends).

#include "app/sequences/timelinewaveformdata.h"

#include "support_audiosignals.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

using namespace OV2;

namespace {

using Data = TimelineWaveformData;

class WaveformData : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        tenSeconds = dir->filePath(QStringLiteral("ten.wav"));
        ASSERT_TRUE(test::writeWav(tenSeconds, 441000, 50.0));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    // The view set and its window computed, with no worker left running.
    void view(Data& data, float start, float end)
    {
        data.setView(start, end);
        ASSERT_TRUE(test::spinUntil([&] { return !data.isBusy(); }));
    }
    // The largest amplitude of the buffer indexes [from, to).
    static std::uint8_t peak(const std::vector<std::uint8_t>& a, std::int64_t from, std::int64_t to)
    {
        std::uint8_t p = 0;
        for (std::int64_t i = std::max<std::int64_t>(0, from); i < std::min<std::int64_t>(to, std::int64_t(a.size())); ++i)
            p = std::max(p, a[std::size_t(i)]);
        return p;
    }
    static QTemporaryDir* dir;
    static QString tenSeconds;
};

QTemporaryDir* WaveformData::dir = nullptr;
QString WaveformData::tenSeconds;

TEST(WaveformAmplitude, UnsignedSamplesFoldAroundTheMiddle)
{
    const std::vector<std::pair<int, int>> cases = {{128, 1}, {127, 1}, {0, 255}, {255, 255}, {192, 129}, {64, 127}};
    for (const auto& [sample, amplitude] : cases)
        EXPECT_EQ(Data::amplitudeOf(std::uint8_t(sample)), amplitude) << sample;
}

TEST_F(WaveformData, TenSecondsDecodeTo32768AmplitudesASecondAndTexelsHoldTheirSpansMaxima)
{
    Data data;
    data.setTimelineDuration(600000);
    view(data, 0, 10000);
    const Data::Window w = data.window();
    EXPECT_EQ(w.startSample, 0);
    EXPECT_EQ(w.endSample, 655360);
    EXPECT_FLOAT_EQ(w.startMs, 0);
    EXPECT_FLOAT_EQ(w.endMs, 20000);

    data.decode(tenSeconds, {});
    const std::vector<std::uint8_t> a = data.amplitudes();
    EXPECT_NEAR(double(a.size()), 327680.0, 1.0);
    // A 50 Hz sine at half scale: loud and quiet samples both occur.
    EXPECT_GT(*std::max_element(a.begin(), a.end()), 100);
    EXPECT_LT(*std::min_element(a.begin(), a.end()), 10);

    data.updateTexels(0, 0, Data::texelCount - 1);
    const Data::Texels t = data.texels();
    // 160 samples a texel; the second half of the window is after the audio.
    // The span is long enough to be shared by threads: every texel is checked,
    // those at the parts' borders included.
    ASSERT_GT(Data::texelThreads(655360, Data::texelCount), 1);
    for (int i = 0; i < Data::texelCount; ++i)
        ASSERT_EQ(t[std::size_t(i)], peak(a, std::int64_t(i) * 160, std::int64_t(i + 1) * 160)) << i;
    for (int i : {2049, 3000, 4095})
        EXPECT_EQ(t[std::size_t(i)], 0) << i;
    // A part of the texels only: the others keep their values.
    data.updateTexels(160 * 100, 100, 1100);
    const Data::Texels part = data.texels();
    EXPECT_EQ(part, t);
}

TEST(WaveformThreads, ShortSpansStayOnOneThreadLongOnesShareButNeverPastTheTexels)
{
    const std::int64_t perThread = std::int64_t(1) << 18;
    const struct
    {
        std::int64_t samples;
        int texels;
        int atMost;
        int atLeast;
    } cases[] = {
        {0, 4096, 1, 1}, {perThread - 1, 4096, 1, 1}, {100 * perThread, 4096, 8, 1}, {100 * perThread, 3, 3, 1},
        {100 * perThread, 1, 1, 1},
    };
    for (const auto& c : cases) {
        const int n = Data::texelThreads(c.samples, c.texels);
        EXPECT_LE(n, c.atMost) << c.samples << " " << c.texels;
        EXPECT_GE(n, c.atLeast) << c.samples << " " << c.texels;
    }
}

TEST_F(WaveformData, TheAudioStartShiftsTheWaveformRight)
{
    Data data;
    data.setTimelineDuration(600000);
    view(data, 0, 10000);
    data.decode(tenSeconds, {});
    data.setAudioStart(5000);
    ASSERT_TRUE(test::spinUntil([&] { return !data.isBusy() && data.window().isValid(); }));
    const std::vector<std::uint8_t> a = data.amplitudes();
    const Data::Texels t = data.texels();
    EXPECT_TRUE(std::all_of(t.begin(), t.begin() + 1024, [](std::uint8_t v) { return v == 0; }));
    EXPECT_EQ(t[1024], peak(a, 0, 160));
    EXPECT_GT(t[1024], 0);
}

TEST_F(WaveformData, ScrollingInsideTheWindowComputesNothingAndOutsideANewWindow)
{
    Data data;
    view(data, 0, 10000);
    struct Case
    {
        float start, end;
        float windowStart, windowEnd;
    };
    const std::vector<Case> cases = {
        {3000, 13000, 0, 20000},
        {15000, 25000, 15000, 35000},
        {14000, 24000, 14000, 34000},
        // An empty or reversed view leaves the window as it was.
        {20000, 20000, 14000, 34000},
        {30000, 25000, 14000, 34000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        view(data, c.start, c.end);
        EXPECT_FLOAT_EQ(data.window().startMs, c.windowStart);
        EXPECT_FLOAT_EQ(data.window().endMs, c.windowEnd);
    }
    // The offset of the view's left edge in the window.
    view(data, 19000, 29000);
    EXPECT_FLOAT_EQ(data.window().startMs, 14000);
    EXPECT_FLOAT_EQ(data.textureOffset(), 0.25f);
}

TEST_F(WaveformData, AnInterruptedDecodingStopsBetweenChunks)
{
    Data data;
    data.decode(tenSeconds, [&] { return data.amplitudeCount() >= 1000; });
    EXPECT_EQ(data.amplitudeCount(), std::size_t(2 * Data::chunkFrames));
}

// The amplitude buffer is sized for the timeline's duration only once a
// file gives sound: a timeline with no file, or a missing one, holds none,
// and a file's buffer goes with it.
TEST_F(WaveformData, OnlyATimelineWithSoundHoldsAnAmplitudeBuffer)
{
    Data data;
    data.setTimelineDuration(600000);
    const QString missing = dir->filePath(QStringLiteral("missing.wav"));
    struct Step
    {
        const char* name;
        QString path;
        bool holds;
    };
    const Step steps[] = {
        {"no file", QString(), false},
        {"a missing file", missing, false},
        {"a ten-second file", tenSeconds, true},
        {"no file after it", QString(), false},
        {"the file again", tenSeconds, true},
        {"a missing file after it", missing, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        data.decode(step.path, nullptr);
        if (step.holds) {
            EXPECT_GE(data.amplitudeCount(), 327679u);
            EXPECT_GE(data.amplitudeBytesHeld(), std::size_t(600) * Data::sampleRate) << "room for the duration";
        } else {
            EXPECT_EQ(data.amplitudeCount(), 0u);
            EXPECT_EQ(data.amplitudeBytesHeld(), 0u);
        }
    }
}

TEST_F(WaveformData, TheWorkersDecodeThenRecomputeAndANewFileRestarts)
{
    Data data;
    data.setTimelineDuration(600000);
    std::atomic<int> changes {0};
    data.setTexelsChanged([&] { ++changes; });
    view(data, 0, 10000);
    data.setAudioFile(tenSeconds);
    // A second file at once interrupts the first decoding.
    const QString missing = dir->filePath(QStringLiteral("missing.wav"));
    data.setAudioFile(missing);
    ASSERT_TRUE(test::spinUntil([&] { return !data.isBusy() && data.window().isValid(); }));
    EXPECT_EQ(data.amplitudeCount(), 0u);
    Data::Texels t = data.texels();
    EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](std::uint8_t v) { return v == 0; }));

    data.setAudioFile(tenSeconds);
    ASSERT_TRUE(test::spinUntil([&] {
        return !data.isBusy() && data.window().isValid() && data.amplitudeCount() >= 327679 && data.texels()[10] > 0;
    }));
    EXPECT_GT(changes.load(), 0);
    Data::Texels taken {};
    EXPECT_TRUE(data.takeTexels(taken));
    EXPECT_EQ(taken, data.texels());
    EXPECT_FALSE(data.takeTexels(taken));
}

} // namespace
