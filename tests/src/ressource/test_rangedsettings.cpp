/*
 * Checks the mapping between a position from 0 to 1 and a value between two bounds, in both
 * directions. Denormalizing scales a position onto the range and rounds it; normalizing goes back,
 * and neither direction clamps. Bounds may be constants or callables, and the tests change a
 * captured variable between calls to show which kind is in force.
 */
#include "src/ressource/rangedsettings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace OV2;

TEST(RangedSettings, DenormalizeRoundsToItsDecimalsAndNeverClamps)
{
    struct Case
    {
        float min, max;
        int decimals;
        float x, expected;
    };
    // With -1..1 and two decimals, 0.3333 gives -1 + 2 * 0.3333 = -0.3334, rounded to -0.33. A
    // position of 1.5 on 0..10 gives 15, past the maximum.
    const Case cases[] = {
        {0, 100, 0, 0.5f, 50.0f},   {-1, 1, 2, 0.3333f, -0.33f}, {5, 5, 0, 0.7f, 5.0f},
        {0, 10, 0, 1.5f, 15.0f},    {0, 200, 0, 0.25f, 50.0f},   {0, 1, 1, 0.25f, 0.3f}, // half away from zero
        {0, 1, 1, -0.25f, -0.3f},   {0, 3, 0, 1.0f / 3.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const RangedSettings range(c.min, c.max, c.decimals);
        EXPECT_FLOAT_EQ(range.denormalize(c.x), c.expected) << c.min << ".." << c.max << " at " << c.x;
    }
}

TEST(RangedSettings, NormalizeOfAnEmptyOrBrokenRangeIsZero)
{
    EXPECT_FLOAT_EQ(RangedSettings(0, 100, 0).normalize(25), 0.25f);
    EXPECT_FLOAT_EQ(RangedSettings(0, 10, 0).normalize(20), 2.0f);
    // Equal bounds leave a span of 0 to divide by, so the result is 0 for a value far outside too.
    EXPECT_FLOAT_EQ(RangedSettings(5, 5, 0).normalize(123), 0.0f);
    const float nan = std::nanf("");
    EXPECT_FLOAT_EQ(RangedSettings([nan] { return nan; }, [] { return 1.0f; }).normalize(0.5f), 0.0f);
}

TEST(RangedSettings, BoundsAreReadOnEveryUseAndCloneKeepsTheKind)
{
    float top = 10;
    RangedSettings following([] { return 0.0f; }, [&top] { return top; }, 0);
    EXPECT_FLOAT_EQ(following.denormalize(0.5f), 5.0f);
    top = 40;
    EXPECT_FLOAT_EQ(following.denormalize(0.5f), 20.0f);

    // Positions round to whole steps: 0.74 * 2 = 1.48 gives 1 and 0.76 * 2 = 1.52 gives 2.
    // Normalizing rounds first, so 1.4 counts as 1 and gives 1 / 2.
    const CountedRangedSettings counted(0, 2);
    EXPECT_FLOAT_EQ(counted.denormalize(0.74f), 1.0f);
    EXPECT_FLOAT_EQ(counted.denormalize(0.76f), 2.0f);
    EXPECT_FLOAT_EQ(counted.normalize(1.4f), 0.5f);
    const std::unique_ptr<RangedSettings> copy = counted.clone();
    EXPECT_FLOAT_EQ(copy->denormalize(0.74f), 1.0f) << "a counted range's clone is counted";
    EXPECT_FLOAT_EQ(CountedRangedSettings(0, 4).denormalize(0.6f), 2.0f);

    RangedSettings fixed = following;
    fixed.setMaximum(2.0f);
    top = 1000;
    EXPECT_FLOAT_EQ(fixed.denormalize(1.0f), 2.0f) << "a constant bound no longer follows";
}

TEST(RangedSettings, VariantMapHasTheThreeEntries)
{
    const QVariantMap map = RangedSettings(-2, 3, 1).toVariantMap();
    ASSERT_EQ(map.size(), 3);
    EXPECT_FLOAT_EQ(map.value("min").toFloat(), -2.0f);
    EXPECT_FLOAT_EQ(map.value("max").toFloat(), 3.0f);
    EXPECT_EQ(map.value("decimals").toInt(), 1);
}
