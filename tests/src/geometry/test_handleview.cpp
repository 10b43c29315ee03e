// Handle views: what the geometric object tells them, and on which thread
// they hear it.

#include "src/geometry/geoobject.h"
#include "src/geometry/handleview.h"
#include "support/handleviewfixture.h"
#include "support/testsupport.h"
#include "support/testmesh.h"

#include <QThread>

#include <utility>
#include <vector>

#include <gtest/gtest.h>


using namespace OV2;

namespace {

using test::RecordingView;
using test::TwoHandles;

} // namespace

TEST(HandleView, AddedOnItsOwnThreadItHearsThePositionAtOnceAndOnlyOnce)
{
    TwoHandles geo;
    RecordingView view;
    geo.addHandleView(HandleID(1), &view);
    ASSERT_EQ(view.received.size(), 1u);
    EXPECT_EQ(view.received[0], Coordinates(0.5f, 0.25f));

    // Registered twice: reported, no second entry, no second synchronisation.
    test::MessageCapture capture;
    geo.addHandleView(HandleID(1), &view);
    EXPECT_TRUE(capture.contains(QStringLiteral("HandleView already registered for HandleID 1")));
    EXPECT_EQ(geo.viewsMap().at(HandleID(1)).size(), 1u);
    EXPECT_EQ(view.received.size(), 1u);

    geo.points[0] = {3, 4};
    geo.syncAllHandleViews();
    ASSERT_EQ(view.received.size(), 2u);
    EXPECT_EQ(view.received[1], Coordinates(3, 4));
}

TEST(HandleView, MistakesAreReportedNeverFatal)
{
    TwoHandles geo;
    RecordingView view, stranger;
    test::MessageCapture capture;
    geo.addHandleView(HandleID(9), &view);
    EXPECT_TRUE(capture.contains(QStringLiteral("HandleID 9 does not exist in geoObject viewsMap")));
    EXPECT_TRUE(view.received.empty());

    // Removing a view that is not there is reported and changes nothing.
    geo.addHandleView(HandleID(2), &view);
    geo.addHandleView(HandleID(2), &stranger);
    geo.addHandleView(HandleID(1), &stranger);
    geo.removeHandleView(HandleID(1), &view);
    EXPECT_EQ(capture.count(QStringLiteral("HandleView not registered for HandleID 1")), 1);
    geo.removeHandleView(HandleID(9), &view);
    EXPECT_TRUE(capture.contains(QStringLiteral("HandleView not registered for HandleID 9")));
    EXPECT_EQ(geo.viewsMap().at(HandleID(2)), (std::vector<HandleView*>{&view, &stranger}));
    // The first occurrence goes; the others keep their order.
    geo.removeHandleView(HandleID(2), &view);
    EXPECT_EQ(geo.viewsMap().at(HandleID(2)), (std::vector<HandleView*>{&stranger}));
    EXPECT_EQ(geo.viewsMap().at(HandleID(1)), (std::vector<HandleView*>{&stranger}));

    geo.syncHandleViews(HandleID(9));
    EXPECT_TRUE(capture.contains(QStringLiteral("No such HandleID in views map")));
}

// A map holds thousands of views: the delivery is theirs without a
// connection, so a fresh view holds none; once it has taken a position it
// announces it.
TEST(HandleView, AViewHearsItsPositionWithoutAConnectionOfItsOwn)
{
    TwoHandles geo;
    RecordingView view;
    EXPECT_FALSE(QObject::disconnect(&view, nullptr, nullptr, nullptr)) << "a fresh view holds a connection";
    // Each announcement with how many positions the view had taken by then.
    std::vector<std::pair<Coordinates, std::size_t>> announced;
    QObject::connect(&view, &HandleView::syncWithCoordinates,
                     [&](Coordinates c) { announced.emplace_back(c, view.received.size()); });
    geo.addHandleView(HandleID(2), &view);
    ASSERT_EQ(view.received, (std::vector<Coordinates>{{-1.0f, 2.0f}}));
    geo.points[1] = {5, 6};
    geo.syncHandleViews(HandleID(2));
    ASSERT_EQ(view.received.size(), 2u);
    EXPECT_EQ(view.received[1], Coordinates(5, 6));
    EXPECT_EQ(view.threads[1], QThread::currentThread());
    EXPECT_EQ(announced, (std::vector<std::pair<Coordinates, std::size_t>>{{{-1.0f, 2.0f}, 1u}, {{5, 6}, 2u}}));
}
