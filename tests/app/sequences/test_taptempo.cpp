// Tap tempo from tables of tap moments: the estimate from the third tap,
// the one-third deviation rule in single precision, the 3 s reset, whole
// milliseconds, and taps too close to give a rhythm.
#include "app/sequences/taptempo.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

using namespace OV2;

namespace {

struct TapCase
{
    const char* name;
    std::vector<double> tapsMs;
    std::vector<int> emitted;
};

class TapTable : public ::testing::TestWithParam<TapCase>
{};

} // namespace

TEST_P(TapTable, EmitsTheExpectedEstimates)
{
    TapTempo tempo;
    std::vector<int> got;
    QObject::connect(&tempo, &TapTempo::tempoEstimationChanged, [&](int bpm) { got.push_back(bpm); });
    for (double ms : GetParam().tapsMs)
        tempo.tapAt(qint64(ms * 1e6));
    EXPECT_EQ(got, GetParam().emitted);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, TapTable,
    ::testing::Values(
        TapCase{"Steady", {0, 500, 1000, 1500}, {120, 120}},
        TapCase{"AcceptedDeviation", {0, 500, 1000, 1400}, {120, 128}},
        // 100 / 300 in single precision lies just above the double third.
        TapCase{"ExactlyAThirdBreaks", {0, 300, 600, 1000}, {200}},
        TapCase{"TwoTapsNever", {0, 500}, {}},
        TapCase{"PauseStartsANewSeries", {0, 500, 4000, 4500, 5000}, {120}},
        TapCase{"TruncatedToWholeMs", {0, 500.9, 1001.8, 1502.7}, {120, 120}},
        TapCase{"BrokenSeriesRestarts", {0, 500, 1000, 2500, 3000, 3500, 4000}, {120, 120}},
        // Taps under a millisecond apart: no average to divide by.
        TapCase{"ZeroAverageRefused", {0, 0.2, 0.4, 0.6}, {}}),
    [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

TEST(TapTempo, AverageAndTheResetTimer)
{
    TapTempo tempo;
    EXPECT_EQ(tempo.averageTapIntervalMs(), 0);
    tempo.tapAt(0);
    tempo.tapAt(qint64(500.9e6));
    tempo.tapAt(qint64(1001.8e6));
    EXPECT_EQ(tempo.averageTapIntervalMs(), 500);
    tempo.tap(); // real time: far from the table's moments, a new series
    EXPECT_EQ(tempo.tapCount(), 1u);
}
