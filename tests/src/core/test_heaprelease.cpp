#include "src/core/heaprelease.h"

#include "src/core/glmanager.h"
#include "src/core/glworker.h"

#include "support/testsupport.h"
#include "support_countedframes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using OV2::GLManager;
using OV2::GLWorker;
using namespace OV2::test;

namespace {

// The process's resident anonymous memory, in bytes.
long long residentAnonymous()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

constexpr long long mebibyte = 1024 * 1024;
constexpr long long transientBytes = 48 * mebibyte;
// The test's own rest window, short enough for a quick test and long
// beside the frame period.
constexpr int restMs = 400;

// The longest stretch without a frame from `fromMs` (steady clock) to now.
std::int64_t longestFrameGapSince(std::int64_t fromMs)
{
    std::lock_guard<std::mutex> guard(g_frameTimesLock);
    std::int64_t longest = 0;
    std::int64_t last = fromMs;
    for (const std::int64_t t : g_frameTimes) {
        if (t < fromMs)
            continue;
        longest = std::max(longest, t - last);
        last = t;
    }
    return std::max(longest, steadyMs() - last);
}

class HeapRelease : public CountedFramesTest
{
protected:
    void TearDown() override
    {
        CountedFramesTest::TearDown();
        std::free(m_kept);
    }

    // On the render thread, as a project's build does: blocks written to,
    // then freed but for the last one, which holds the free run in the
    // middle of the arena, where the allocator does not trim by itself.
    void allocateAndFreeOnTheRenderThread()
    {
        constexpr std::size_t blockBytes = 2048;
        std::vector<void*> blocks(std::size_t(transientBytes) / blockBytes);
        manager->post(
            [&] {
                for (void*& block : blocks) {
                    block = std::malloc(blockBytes);
                    std::memset(block, 0x5a, blockBytes);
                }
                m_kept = blocks.back();
                blocks.pop_back();
                for (void* block : blocks)
                    std::free(block);
            },
            true);
    }

    // Frames coming all along, as under an animation or a playing video,
    // and then the heap of a build freed on the render thread: the anonymous
    // resident bytes before the build and once it is freed.
    struct Resident
    {
        long long before = 0;
        long long freed = 0;
    };
    Resident freeHeapWhileFramesCome()
    {
        g_moving = true;
        manager->setRenderingEnabled(true);
        EXPECT_TRUE(OV2::test::spinUntil([] { return g_frames.load() > 0; }));
        Resident resident;
        resident.before = residentAnonymous();
        EXPECT_GT(resident.before, 0);
        allocateAndFreeOnTheRenderThread();
        // Freed, yet still resident: the allocator keeps it.
        resident.freed = residentAnonymous();
        EXPECT_GT(resident.freed, resident.before + transientBytes * 3 / 4);
        return resident;
    }

    void* m_kept = nullptr;
};

} // namespace

TEST_P(HeapRelease, TheRenderThreadsFreedHeapGoesBackOnceItsFramesStop)
{
    const Resident heap = freeHeapWhileFramesCome();
    if (HasFailure())
        return;
    const long long before = heap.before, freed = heap.freed;

    // While the frames come, the pages serve them and stay.
    const std::int64_t asked = steadyMs();
    OV2::releaseFreedHeapAtRest(*manager, restMs);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return steadyMs() - asked > 3 * restMs; }));
    const long long resident = residentAnonymous();
    // A machine that held the render thread back longer than the window
    // made a rest of it: then there is nothing to tell.
    if (longestFrameGapSince(asked) < restMs)
        EXPECT_GT(resident, freed - transientBytes / 4) << "given back while frames were rendered";

    // The frames stop: the pages go back, and the watch draws no frame.
    g_moving = false;
    manager->waitForPendingTasks();
    const int stopped = g_frames.load();
    EXPECT_TRUE(OV2::test::spinUntil([&] { return residentAnonymous() < freed - transientBytes * 3 / 4; }))
        << "still resident: " << (residentAnonymous() - before) / mebibyte << " MiB above the start";
    EXPECT_LE(g_frames.load(), stopped + 2) << "frames were drawn for the watch";
}

// A show that never rests (a playing video): at the end of the watch's
// wait the freed pages go back all the same, while the frames go on.
TEST_P(HeapRelease, TheRenderThreadsFreedHeapGoesBackAtTheEndOfTheWaitWhileFramesGoOn)
{
    const Resident heap = freeHeapWhileFramesCome();
    if (HasFailure())
        return;
    const long long before = heap.before, freed = heap.freed;

    constexpr int waitMs = 6 * restMs;
    const std::int64_t asked = steadyMs();
    const int framesAtAsk = g_frames.load();
    OV2::releaseFreedHeapAtRest(*manager, restMs, waitMs);
    EXPECT_TRUE(OV2::test::spinUntil([&] { return residentAnonymous() < freed - transientBytes * 3 / 4; }))
        << "still resident: " << (residentAnonymous() - before) / mebibyte << " MiB above the start";
    // Given back while the frames went on, not at a rest.
    if (longestFrameGapSince(asked) < restMs) {
        EXPECT_GE(steadyMs() - asked, waitMs) << "given back before the end of the wait";
        EXPECT_GT(g_frames.load(), framesAtAsk) << "the frames stopped";
    }
    g_moving = false;
}

INSTANTIATE_TEST_SUITE_P(RenderThreadOrNot, HeapRelease, ::testing::Values(false, true));
