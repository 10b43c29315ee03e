// The painter's reads of a stroke from its own thread while the GUI thread
// draws it (also run under ThreadSanitizer).
#include "src/interface/mappingpath.h"

#include "src/interface/support_pathfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace OV2::test::test_mappingpath_tsan {
namespace {

// A suite of its own: the same fixture and modes as the plain path tests,
// whose program this file joins, without instantiating theirs again.
using MappingPathThreadTest = MappingPathTest;

// The painter reads under the path's lock while the GUI thread draws: every
// read sees a prefix of the stroke, never a torn vector.
TEST_P(MappingPathThreadTest, PainterReadsUnderTheLockWhileTheStrokeGrows)
{
    constexpr int Steps = 1500;
    auto positionAt = [](int i) { return Coordinates(-0.9f + 1.8f * float(i) / Steps, 0.0f); };

    MappingPath path;
    path.activate(map.get());
    path.startPath(positionAt(0));
    // The painter also asks, per group object it draws, whether the stroke
    // crossed its shape.
    const ShapeView viewB(shape(B), map->mappingID());

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<bool> consistent{true};
    std::thread painter([&] {
        size_t last = 0;
        bool crossedB = false;
        while (!stop.load()) {
            // Once crossed, always crossed while the path stays active.
            const bool containsB = path.containsMappingGeoObject(viewB);
            if (crossedB && !containsB)
                consistent = false;
            crossedB = containsB;
            const ThreadAwareLocker guard = path.lock();
            const std::vector<Coordinates>& seen = path.positions();
            if (seen.size() < last)
                consistent = false;
            for (size_t i = last; i < seen.size(); ++i)
                if (seen[i] != positionAt(int(i)))
                    consistent = false;
            last = seen.size();
            // The shape list only grows, without repeats, in first-hit order.
            const std::vector<MappingGeoObjectID>& ids = path.mappingGeoObjectIDs();
            const std::vector<MappingGeoObjectID> crossed = {A, B};
            if (ids.size() > crossed.size() || !std::equal(ids.begin(), ids.end(), crossed.begin()))
                consistent = false;
            ++reads;
        }
    });
    EXPECT_TRUE(waitFor([&] { return reads.load() > 0; }));
    // On a loaded machine the painter's thread may not run at all while the
    // stroke is drawn: at a few points along it the drawing waits for the
    // painter's next read, so that reads fall between the additions.
    for (int i = 1; i <= Steps; ++i) {
        path.addPosition(positionAt(i));
        if (i % (Steps / 4) == 0 && i < Steps) {
            const int before = reads.load();
            EXPECT_TRUE(waitFor([&] { return reads.load() > before; })) << i;
        }
    }
    const int readsWhileDrawing = reads.load();
    stop = true;
    painter.join();

    EXPECT_TRUE(consistent);
    EXPECT_GT(readsWhileDrawing, 1);
    EXPECT_EQ(path.positions().size(), size_t(Steps + 1));
    EXPECT_EQ(path.mappingGeoObjectIDs(), (std::vector<MappingGeoObjectID>{A, B}));
    EXPECT_TRUE(path.containsMappingGeoObject(viewB));
}

INSTANTIATE_TEST_SUITE_P(Modes, MappingPathThreadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });

} // namespace
} // namespace OV2::test::test_mappingpath_tsan
