// The geometry lock between threads: an edit from one thread waits for a
// reader that holds the lock on another.

#include "src/geometry/geoobject.h"
#include "support/quadmesh.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace test_geoobject_tsan {

using namespace OV2;

namespace {

std::vector<Coordinates> square() { return {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}; }

void expectNear(const Coordinates& a, const Coordinates& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

} // namespace

TEST(GeoObjectLocking, AnEditWaitsForAReaderOnAnotherThread)
{
    Quad4 geo(square());
    std::atomic<bool> readerHolds{false};
    std::atomic<bool> releaseReader{false};
    std::atomic<bool> editDone{false};
    Coordinates seenFirst, seenLast;

    std::thread reader([&] {
        auto guard = geo.lock();
        seenFirst = geo.points()[2];
        readerHolds = true;
        test::waitFor([&] { return releaseReader.load(); });
        seenLast = geo.points()[2];
    });
    ASSERT_TRUE(test::waitFor([&] { return readerHolds.load(); }));
    std::thread editor([&] {
        geo.setHandleCoordinates(HandleID(3), {4, 4});
        editDone = true;
    });
    // The editor is parked on the geometry lock while the reader holds it.
    EXPECT_FALSE(test::waitFor([&] { return editDone.load(); }, 100));
    releaseReader = true;
    reader.join();
    editor.join();
    EXPECT_EQ(seenFirst, seenLast);
    EXPECT_TRUE(editDone);
    expectNear(geo.points()[2], {4, 4});
}

} // namespace test_geoobject_tsan
