// Handle views told from another thread: the report reaches the view on
// its own thread, with the position as it was when sent.

#include "src/geometry/geoobject.h"
#include "src/geometry/handleview.h"
#include "support/handleviewfixture.h"
#include "support/testsupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace OV2;

namespace {

using test::RecordingView;
using test::TwoHandles;

} // namespace

TEST(HandleView, AnotherThreadsSyncArrivesQueuedOnTheViewsThread)
{
    TwoHandles geo;
    RecordingView first, second;
    geo.addHandleView(HandleID(2), &first);
    geo.addHandleView(HandleID(2), &second);
    first.received.clear();
    second.received.clear();

    std::thread render([&] {
        geo.points[1] = {7, 8};
        geo.syncHandleViews(HandleID(2));
        geo.points[1] = {0, 0};
    });
    render.join();
    // Nothing yet: the delivery waits for the view's event loop, and carries
    // the position as it was at the emission.
    EXPECT_TRUE(first.received.empty());
    ASSERT_TRUE(test::spinUntil([&] { return first.received.size() == 1 && second.received.size() == 1; }));
    EXPECT_EQ(first.received[0], Coordinates(7, 8));
    EXPECT_EQ(second.received[0], Coordinates(7, 8));
    EXPECT_EQ(first.threads[0], QThread::currentThread());
}

// Queued deliveries belong to the view: one deleted before its event loop
// runs takes them along, and the next view at hand hears only its own.
TEST(HandleView, AViewDeletedBeforeItsQueuedSyncNeverHearsIt)
{
    TwoHandles geo;
    auto doomed = std::make_unique<RecordingView>();
    RecordingView survivor;
    geo.addHandleView(HandleID(1), doomed.get());
    geo.addHandleView(HandleID(2), &survivor);
    survivor.received.clear();

    std::thread render([&] {
        geo.points[0] = {1, 1};
        geo.syncHandleViews(HandleID(1));
        geo.points[1] = {2, 2};
        geo.syncHandleViews(HandleID(2));
    });
    render.join();
    geo.removeHandleView(HandleID(1), doomed.get());
    doomed.reset();
    // The survivor's delivery was posted after the doomed one: once it has
    // arrived, the other would have too.
    ASSERT_TRUE(test::spinUntil([&] { return !survivor.received.empty(); }));
    EXPECT_EQ(survivor.received, (std::vector<Coordinates>{{2, 2}}));
}
