// The lock-order check: a thread taking a lock that does not rank above
// every lock it holds is reported at once with both names; legal nesting,
// re-entry and other threads' locks are not.
#include "src/core/base/lockorder.h"
#include "src/core/base/rankedmutex.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/threadawaremutex.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using OV2::LockOrder;
using OV2::LockRank;
using OV2::RankedMutex;
using OV2::ThreadAwareLocker;
using OV2::ThreadAwareMutex;

// Catches the reports of the test's own thread (and of the threads it
// starts) instead of the program's hook.
class LockOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_wasEnabled = LockOrder::enabled();
        LockOrder::setEnabled(true);
        m_previous = LockOrder::setReportHook([this](const LockOrder::Inversion& inversion) {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_reports.push_back(inversion);
        });
    }
    void TearDown() override
    {
        LockOrder::setReportHook(std::move(m_previous));
        LockOrder::setEnabled(m_wasEnabled);
    }
    std::vector<LockOrder::Inversion> reports()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_reports;
    }

private:
    bool m_wasEnabled = false;
    LockOrder::ReportHook m_previous;
    std::mutex m_mutex;
    std::vector<LockOrder::Inversion> m_reports;
};

TEST_F(LockOrderTest, AnInversionIsReportedWithBothNamesBeforeTheLockIsTaken)
{
    ThreadAwareMutex scenes{LockRank::SceneManager};
    ThreadAwareMutex texture{LockRank::RenderTexture};
    {
        ThreadAwareLocker inner(texture);
        ThreadAwareLocker outer(scenes);
        // Reported while taking it, not at its release.
        ASSERT_EQ(reports().size(), 1u);
    }
    const LockOrder::Inversion report = reports().front();
    EXPECT_EQ(report.taken, LockRank::SceneManager);
    EXPECT_EQ(report.held, LockRank::RenderTexture);
    const std::string message = report.message().toStdString();
    EXPECT_NE(message.find("\"scene manager\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"render texture\""), std::string::npos) << message;
    EXPECT_EQ(LockOrder::heldCount(), 0);
}

// Steps on four locks: two ThreadAwareMutex of increasing rank, a second
// one of the first's rank, and a plain ranked mutex ranked above them all.
struct Step
{
    enum Kind { Take, Release } kind;
    int lock;
};
struct Case
{
    const char* name;
    std::vector<Step> steps;
    // The (taken, held) lock of the one report expected, if any.
    std::optional<std::pair<int, int>> report;
};

TEST_F(LockOrderTest, NestingReEntryAndReleaseOrderFollowTheRanks)
{
    constexpr Step::Kind T = Step::Take;
    constexpr Step::Kind R = Step::Release;
    const std::vector<Case> cases = {
        {"rank order", {{T, 0}, {T, 1}, {T, 3}, {R, 3}, {R, 1}, {R, 0}}, std::nullopt},
        {"re-entry below the highest held", {{T, 0}, {T, 1}, {T, 0}, {T, 1}, {R, 0}, {R, 1}, {R, 0}, {R, 1}},
         std::nullopt},
        {"released out of order, then taken again", {{T, 0}, {T, 1}, {R, 0}, {R, 1}, {T, 0}, {T, 1}, {R, 1}, {R, 0}},
         std::nullopt},
        {"the outer one released first leaves the inner one held", {{T, 0}, {T, 1}, {R, 0}, {T, 0}, {R, 0}, {R, 1}},
         std::make_pair(0, 1)},
        {"inverted", {{T, 1}, {T, 0}, {R, 0}, {R, 1}}, std::make_pair(0, 1)},
        {"two of one rank", {{T, 0}, {T, 2}, {R, 2}, {R, 0}}, std::make_pair(2, 0)},
        {"a plain mutex before a re-entrant one", {{T, 3}, {T, 1}, {R, 1}, {R, 3}}, std::make_pair(1, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadAwareMutex scenes{LockRank::SceneManager};
        ThreadAwareMutex texture{LockRank::RenderTexture};
        ThreadAwareMutex otherScenes{LockRank::SceneManager};
        RankedMutex state{LockRank::GLManagerState};
        const LockRank ranks[] = {scenes.rank(), texture.rank(), otherScenes.rank(), state.rank()};
        ThreadAwareMutex* reentrant[] = {&scenes, &texture, &otherScenes, nullptr};
        std::vector<ThreadAwareLocker> guards[3];
        const std::size_t before = reports().size();
        for (const Step& s : c.steps) {
            if (s.lock == 3) {
                if (s.kind == T)
                    state.lock();
                else
                    state.unlock();
            } else if (s.kind == T) {
                guards[s.lock].emplace_back(*reentrant[s.lock]);
            } else {
                guards[s.lock].pop_back();
            }
        }
        const std::vector<LockOrder::Inversion> all = reports();
        const std::vector<LockOrder::Inversion> now(all.begin() + long(before), all.end());
        if (c.report) {
            ASSERT_EQ(now.size(), 1u);
            EXPECT_EQ(now.front().taken, ranks[c.report->first]);
            EXPECT_EQ(now.front().held, ranks[c.report->second]);
        } else {
            EXPECT_TRUE(now.empty()) << now.front().message().toStdString();
        }
        EXPECT_EQ(LockOrder::heldCount(), 0);
    }
}

TEST_F(LockOrderTest, EachThreadKeepsItsOwnListAndTheCheckCanBeTurnedOff)
{
    ThreadAwareMutex scenes{LockRank::SceneManager};
    ThreadAwareMutex texture{LockRank::RenderTexture};
    {
        ThreadAwareLocker high(texture);
        // Another thread holds nothing: its lower lock is in order.
        std::thread other([&] { ThreadAwareLocker low(scenes); });
        other.join();
    }
    EXPECT_TRUE(reports().empty());

    LockOrder::setEnabled(false);
    {
        ThreadAwareLocker inner(texture);
        ThreadAwareLocker outer(scenes);
    }
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(LockOrder::heldCount(), 0);
}

} // namespace

// A try: refused while another thread holds the lock (nothing reported,
// nothing recorded), an ordinary acquisition when it succeeds (recorded,
// checked), and a re-entry on the holding thread.
TEST_F(LockOrderTest, ATryThatFailsReportsNothingAndOneThatSucceedsCountsAsAnAcquisition)
{
    ThreadAwareMutex scenes{LockRank::SceneManager};
    ThreadAwareMutex texture{LockRank::RenderTexture};
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, letGo = false;
    std::thread holder([&] {
        ThreadAwareLocker held(scenes);
        std::unique_lock<std::mutex> lock(mutex);
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return letGo; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
    {
        ThreadAwareLocker inner(texture);
        // Out of order, but refused: no report, no record.
        ThreadAwareLocker tried(scenes, std::try_to_lock);
        EXPECT_FALSE(tried.holds());
        EXPECT_EQ(LockOrder::heldCount(), 1);
        EXPECT_TRUE(reports().empty());
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        letGo = true;
    }
    changed.notify_all();
    holder.join();
    {
        ThreadAwareLocker tried(scenes, std::try_to_lock);
        ASSERT_TRUE(tried.holds());
        EXPECT_TRUE(scenes.isHeldByCurrentThread());
        EXPECT_EQ(LockOrder::heldCount(), 1);
        ThreadAwareLocker again(scenes, std::try_to_lock);
        EXPECT_TRUE(again.holds());
        EXPECT_EQ(scenes.depth(), 2);
        ThreadAwareLocker inner(texture, std::try_to_lock);
        EXPECT_TRUE(inner.holds());
        EXPECT_EQ(LockOrder::heldCount(), 2);
        EXPECT_TRUE(reports().empty());
    }
    {
        // Taken against the order, a successful try is reported like a lock.
        ThreadAwareLocker inner(texture);
        ThreadAwareLocker tried(scenes, std::try_to_lock);
        EXPECT_TRUE(tried.holds());
        EXPECT_EQ(reports().size(), 1u);
    }
    EXPECT_EQ(LockOrder::heldCount(), 0);
    EXPECT_FALSE(scenes.isHeldByCurrentThread());
}
