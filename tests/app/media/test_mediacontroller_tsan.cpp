// Local restarts whose completions end on the render thread while the GUI
// thread starts more and adds sources: the local thread is set once per
// run of overlapping restarts and cleared by the last completion.

#include "support_mediacontrollerfixture.h"

#include <gtest/gtest.h>

using namespace OV2;
using namespace OV2::test;

namespace {
class MediaControllerThreads : public MediaControllerTest
{
};
} // namespace

TEST_P(MediaControllerThreads, OverlappingLocalRestartsSetAndClearTheLocalThreadInPairs)
{
    for (int i = 0; i < 4; ++i)
        addText();
    for (int round = 0; round < 50; ++round) {
        controller->restartAllSourcesLocally();
        if (round % 5 == 0)
            addText();
    }
    ASSERT_TRUE(spinUntil([&] { return controller->localRestartsUnderWay() == 0; }));
    const std::vector<QThread*> record = localThreadRecord();
    ASSERT_FALSE(record.empty());
    ASSERT_EQ(record.size() % 2, 0u);
    for (std::size_t i = 0; i < record.size(); ++i)
        EXPECT_EQ(record[i], i % 2 == 0 ? manager->renderThread() : nullptr) << i;
}

INSTANTIATE_TEST_SUITE_P(RenderThread, MediaControllerThreads, ::testing::Values(false));
