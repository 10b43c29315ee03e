// A warp resolution change made on another thread holds the geometry lock
// against readers.

#include "src/geometry/bilinearpatch.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace test_bilinearpatch_tsan {

using namespace OV2;

namespace {

const Coordinates TL(-1, 1), TR(1, 1), BL(-1, -1), BR(1, -1);

} // namespace

TEST(BilinearPatchResolution, TheChangeHoldsTheGeometryLockAgainstReaders)
{
    BilinearPatch p(TL, TR, BL, BR, 5, 5, 64);
    std::atomic<bool> done{false};
    auto guard = p.lock();
    std::thread render([&] {
        p.setWarpingResolutionAlongAxis(0, 9);
        done = true;
    });
    EXPECT_FALSE(test::waitFor([&] { return done.load(); }, 100));
    EXPECT_EQ(p.columns(), 5u);
    EXPECT_EQ(p.vertices().size(), 53u * 53u);
    guard.release();
    render.join();
    EXPECT_EQ(p.columns(), 9u);
}

} // namespace test_bilinearpatch_tsan
