// The power spectrum: which part of its ring each block analyses, where a
// tone peaks and how the bins fall once it stops.

#include "app/sequences/audioanalysispowerspectrum.h"

#include "support_audiosignals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>

using namespace OV2;

namespace {
int peakBin(const AudioAnalysisPowerSpectrum& s)
{
    int best = 0;
    for (int k = 1; k < AudioAnalysisPowerSpectrum::BinCount; ++k)
        if (s.getPowerForBin(uint(k)) > s.getPowerForBin(uint(best)))
            best = k;
    return best;
}
} // namespace

TEST(AudioPowerSpectrum, StartsSilentAndAnswersZeroOutsideItsBins)
{
    AudioAnalysisPowerSpectrum s;
    for (uint k = 0; k < 513; ++k)
        ASSERT_EQ(s.getPowerForBin(k), 0.0f);
    const auto tone = test::sine(11025.0, 2048);
    s.process(tone.data(), 2048);
    EXPECT_GT(s.getPowerForBin(256), 0.0f);
    EXPECT_EQ(s.getPowerForBin(513), 0.0f);
    EXPECT_EQ(s.getPowerForBin(100000), 0.0f);
}

TEST(AudioPowerSpectrum, EachBlockAnalysesTheWindowItsPositionGives)
{
    struct Row
    {
        std::vector<int> blocks;
        int window; // of the last block; -1 none, -2 wrapped
    };
    const std::vector<Row> rows = {
        {{1024}, 1024},             // ends at 1024: the half before the ring's end
        {{1024, 1024}, 0},          // ends exactly at the ring's end
        {{1024, 512}, 512},         // ends at 1536
        {{256}, -1},                // too little before 1536: no transform
        {{1536, 1024}, -2},         // wraps
    };
    for (const Row& row : rows) {
        AudioAnalysisPowerSpectrum s;
        const auto samples = test::sine(1000.0, 4096);
        int transforms = 0;
        for (int n : row.blocks) {
            transforms = s.transformCount();
            s.process(samples.data(), n);
        }
        if (row.window == -1)
            EXPECT_EQ(s.transformCount(), transforms);
        else
            EXPECT_EQ(s.lastWindowStart(), row.window) << row.blocks.size();
    }
}

TEST(AudioPowerSpectrum, AThousandHertzPeaksAtBin23AndFallsBySevenTenthsPerTransform)
{
    AudioAnalysisPowerSpectrum s;
    QSignalSpy changed(&s, &AudioAnalysisPowerSpectrum::powerSpectrumChanged);
    const auto silence = std::vector<float>(1024, 0.0f);
    s.process(silence.data(), 1024);
    long long offset = 1024;
    for (int i = 0; i < 4; ++i, offset += 1024) {
        const auto tone = test::sine(1000.0, 1024, 1.0f, 44100, offset);
        s.process(tone.data(), 1024);
    }
    EXPECT_EQ(peakBin(s), 23);
    const float peak = s.getPowerForBin(23);
    EXPECT_GT(peak, 0.1f);
    // Two silent blocks flush the tone out of the window; after that each
    // transform keeps 0.7 of the bin.
    s.process(silence.data(), 1024);
    s.process(silence.data(), 1024);
    const float before = s.getPowerForBin(23);
    s.process(silence.data(), 1024);
    EXPECT_FLOAT_EQ(s.getPowerForBin(23), before * 0.7f);
    s.process(silence.data(), 1024);
    EXPECT_FLOAT_EQ(s.getPowerForBin(23), before * 0.7f * 0.7f);
    // 8192 samples: at most one publication per 1764 samples.
    EXPECT_GE(changed.count(), 2);
    EXPECT_LE(changed.count(), 8192 / 1764 + 2);
}
