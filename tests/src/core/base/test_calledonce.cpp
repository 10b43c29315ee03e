/*
 * Checks that a wrapped function runs at most once however many copies of the wrapper exist, and
 * that what it captured is let go with that run.
 */
#include "src/core/base/calledonce.h"

#include <gtest/gtest.h>

using OV2::calledOnce;

TEST(CalledOnce, RunsOnTheFirstCallOfAnyCopyOnly)
{
    int runs = 0;
    const std::function<void()> once = calledOnce([&runs] { ++runs; });
    const std::function<void()> copy = once;
    EXPECT_EQ(runs, 0) << "made, not run";
    copy();
    EXPECT_EQ(runs, 1);
    once();
    copy();
    EXPECT_EQ(runs, 1) << "every copy shares the one run";
}

TEST(CalledOnce, ACallFromInsideTheFunctionDoesNotRunItAgain)
{
    int runs = 0;
    std::function<void()> once;
    once = calledOnce([&] {
        ++runs;
        // This call arrives before the first has returned, so the run must be marked as used
        // before the function starts, or it would recurse without end.
        once();
    });
    once();
    EXPECT_EQ(runs, 1);
}

TEST(CalledOnce, WhatTheFunctionHeldIsReleasedWhenItRuns)
{
    auto held = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = held;
    const std::function<void()> once = calledOnce([held] {});
    // Now the lambda's copy is the only owner, so the weak pointer shows when the wrapper drops
    // it.
    held.reset();
    EXPECT_FALSE(watch.expired()) << "held until the run";
    once();
    EXPECT_TRUE(watch.expired()) << "let go once it has run, though a copy of the caller remains";
}

TEST(CalledOnce, AnEmptyFunctionGivesOneThatDoesNothing)
{
    const std::function<void()> once = calledOnce(std::function<void()>());
    ASSERT_TRUE(bool(once));
    EXPECT_NO_THROW(once());
    EXPECT_NO_THROW(once());
}
