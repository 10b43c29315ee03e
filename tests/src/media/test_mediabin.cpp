#include "src/media/mediabin.h"
#include "src/ressource/sampleclock.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MediaBin, UpdatesAndFixedStepsReachEveryMedia)
{
    OV2::MediaBin bin;
    std::vector<double> steps;
    bin.addUpdater([&](double ms) { steps.push_back(ms); });
    bin.updateFrame();
    bin.advanceFixedStep(1000.0 / 30.0);
    bin.advanceFixedStep(1000.0 / 30.0);
    EXPECT_EQ(bin.frameCount(), 1u);
    EXPECT_DOUBLE_EQ(bin.fixedTimeMs(), 2000.0 / 30.0);
    EXPECT_EQ(steps, (std::vector<double>{0.0, 1000.0 / 30.0, 1000.0 / 30.0}));
    EXPECT_FALSE(bin.isGLInitialized());
    bin.releaseAllGL(); // not initialised: nothing to do
    bin.setExportMode(true);
    EXPECT_TRUE(bin.exportMode());
}

TEST(SampleClock, TickAdvancesEverySamplerAndSurvivesChangesDuringTheTick)
{
    OV2::SampleClock clock;
    std::vector<int> order;
    std::uint64_t second = 0;
    clock.add([&] {
        order.push_back(1);
        // Removing a later sampler and adding one mid-tick.
        clock.remove(second);
        clock.add([&] { order.push_back(3); });
    });
    second = clock.add([&] { order.push_back(2); });
    clock.tick();
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_EQ(clock.size(), 2u);
    order.clear();
    clock.tick();
    // The first sampler adds another one on every tick; it joins afterwards.
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(clock.tickCount(), 2u);
    EXPECT_FALSE(clock.remove(second));
    EXPECT_FALSE(clock.remove(9999));
}
