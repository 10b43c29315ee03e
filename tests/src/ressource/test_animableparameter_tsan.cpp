// The swept range of an animable parameter as another thread reads it (the
// render side bounds an animated curve centre with it while the GUI thread
// edits the range).
#include "src/ressource/animableparameterclientwrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using OV2::AnimableParameterClientWrapper;
using OV2::AnyValue;

namespace {

struct Parameter : AnimableParameterClientWrapper
{
    Parameter(AnyValue min, AnyValue max)
        : AnimableParameterClientWrapper("x", 0, [](const AnyValue&) {}, [](OV2::RessourceID) {}, AnyValue(0.0f),
                                         std::move(min), std::move(max))
    {
    }
};

} // namespace

TEST(AnimableParameter, AnimatedFloatRangeOnlyForAnimatedFloats)
{
    struct Case
    {
        const char* what;
        AnyValue min;
        AnyValue max;
        int mode;
        bool expected;
    };
    const Case cases[] = {
        {"fixed", AnyValue(10.0f), AnyValue(20.0f), 0, false},
        {"animated", AnyValue(10.0f), AnyValue(20.0f), 2, true},
        {"animated, not floats (a damaged record)", AnyValue(10), AnyValue(20), 2, false},
    };
    for (const Case& c : cases) {
        Parameter parameter(c.min, c.max);
        parameter.setAnimationMode(c.mode, {});
        float left = -1.0f;
        float right = -1.0f;
        EXPECT_EQ(parameter.animatedFloatRange(left, right), c.expected) << c.what;
        if (c.expected) {
            EXPECT_FLOAT_EQ(left, 10.0f) << c.what;
            EXPECT_FLOAT_EQ(right, 20.0f) << c.what;
        }
    }
}

TEST(AnimableParameter, AnotherThreadReadsWholeValuesWhileTheOwnerChangesThem)
{
    Parameter parameter(AnyValue(0.0f), AnyValue(1.0f));
    parameter.setAnimationMode(2, {});
    constexpr int steps = 20000;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop.load()) {
            float left = 0.0f;
            float right = 0.0f;
            if (!parameter.animatedFloatRange(left, right)) {
                ++bad;
                continue;
            }
            ++reads;
            // Every value ever written is a whole number in [1, steps]: a
            // read of a value being replaced would show something else.
            if (left != 0.0f || right < 1.0f || right > float(steps) || std::floor(right) != right)
                ++bad;
        }
    });
    // Until the reader has really read alongside the writes.
    for (int i = 0; i < steps || reads.load() < 100; ++i)
        parameter.setMaxValue(AnyValue(float(1 + i % steps)));
    stop = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(bad.load(), 0);
}

// A drag writes its parameters quietly: a fixed one's range without the
// lock, an animated one's under it. The reader reads ranges only of animated
// parameters, and always a whole pair.
TEST(AnimableParameter, QuietWritesAndModeChangesLeaveTheReaderWholeRanges)
{
    Parameter parameter(AnyValue(-1.0f), AnyValue(1.0f));
    constexpr int rounds = 400;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop.load()) {
            float left = 0.0f;
            float right = 0.0f;
            if (!parameter.animatedFloatRange(left, right))
                continue;
            ++reads;
            // Every pair written is (-k, k) for a whole k.
            if (left != -right || std::floor(right) != right)
                ++bad;
        }
    });
    int k = 1;
    for (int round = 0; round < rounds || reads.load() < 100; ++round) {
        parameter.setAnimationMode(round % 2 == 0 ? 2 : 0, {});
        for (int i = 0; i < 50; ++i, ++k)
            ASSERT_TRUE(parameter.writeFloatQuietly(0.0f, -float(k), float(k)));
        OV2::AnimableParameterBase::announceQuietWrites();
    }
    stop = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(bad.load(), 0);
}
