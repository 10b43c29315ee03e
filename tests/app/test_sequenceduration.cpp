/*
 * Checks how typed text becomes a time in milliseconds or a fraction of beats, and how long a step
 * of either kind lasts at a given tempo.
 */
#include "app/sequences/timeorbeatduration.h"

#include <gtest/gtest.h>

using namespace OV2;

TEST(TimeOrBeatDuration, TimesUnder100MsAreRefused)
{
    const struct
    {
        const char* text;
        // No value means the text is refused: 100 is accepted and 99 is not, nor is a fraction
        // such as 12.5.
        std::optional<int> ms;
    } cases[] = {{"2500", 2500}, {" 100 ms", 100}, {"99", std::nullopt}, {"0", std::nullopt},
                 {"-500", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"12.5", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(TimeOrBeatDuration::timeFromText(QString::fromLatin1(c.text)), c.ms) << c.text;
}

TEST(TimeOrBeatDuration, BeatFractionsNeedAPositiveDenominator)
{
    const struct
    {
        const char* text;
        bool valid;
        Beats beats;
    } cases[] = {{"4", true, {4, 1}},      {"8 beats", true, {8, 1}}, {"1/2 beat", true, {1, 2}},
                 {"3 / 4", true, {3, 4}},  {"1/0", false, {}},        {"1/-2", false, {}},
                 {"0", false, {}},         {"-1", false, {}},         {"x/2", false, {}}};
    for (const auto& c : cases) {
        const auto beats = TimeOrBeatDuration::beatsFromText(QString::fromLatin1(c.text));
        ASSERT_EQ(beats.has_value(), c.valid) << c.text;
        // Refused text has no value to compare; the assertion above has already checked that.
        if (beats) {
            EXPECT_EQ(*beats, c.beats) << c.text;
        }
    }
}

TEST(TimeOrBeatDuration, StepLengthAtTheTempo)
{
    const struct
    {
        TimeOrBeatDuration d;
        int bpm;
        // Three beats at 140 BPM are 3 × 60000 / 140 = 1285.7 ms, cut to 1285. A true first field
        // selects the 3000 ms over the beats, and a zero denominator gives 0.
        std::int64_t ms;
    } cases[] = {{{false, 5000, {4, 1}}, 120, 2000}, {{false, 5000, {3, 1}}, 140, 1285},
                 {{true, 3000, {4, 1}}, 120, 3000},  {{false, 5000, {1, 0}}, 120, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.d.durationMs(c.bpm), c.ms) << c.d.beatDuration.numerator << " at " << c.bpm;
}
