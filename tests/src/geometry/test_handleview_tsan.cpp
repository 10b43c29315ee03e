// Handle views told from another thread: the report reaches the view on
// its own thread, with the position as it was when sent.

#include "src/geometry/geoobject.h"
#include "src/geometry/handleview.h"
#include "support/handleviewfixture.h"
#include "support/testsupport.h"

#include <QThread>

#include <gtest/gtest.h>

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
