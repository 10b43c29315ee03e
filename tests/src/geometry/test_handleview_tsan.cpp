// Handle views told from another thread: the report reaches the view on
// its own thread, with the position as it was when sent.

#include "src/geometry/geoobject.h"
#include "src/geometry/handleview.h"
#include "support/testsupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace OV2;

namespace {

class RecordingView : public HandleView
{
public:
    std::vector<Coordinates> received;
    std::vector<QThread*> threads;

private:
    void onSyncWithCoordinates(OV2::Coordinates coord) override
    {
        received.push_back(coord);
        threads.push_back(QThread::currentThread());
    }
};

class TwoHandles : public GeoObject
{
public:
    TwoHandles() { registerHandles(); }
    const std::vector<Coordinates>& outline() const override { return points; }
    const std::vector<Coordinates>& outlineNormals() const override { return none; }
    const std::vector<Coordinates>& textureCoordinates() const override { return none; }
    std::vector<Coordinates> points{{0.5f, 0.25f}, {-1.0f, 2.0f}};
    std::vector<Coordinates> none;

protected:
    void registerHandles() override
    {
        for (quint32 i = 0; i < 2; ++i)
            addHandle(HandleID(i + 1), [this, i]() -> Coordinates& { return points[i]; });
    }
};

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
