// Handle drags on the render thread against hit tests on the GUI thread:
// the reader takes the geometry lock through the GL manager, the edits take
// it inside their tasks. Meant to run under ThreadSanitizer too (a build
// with ORVANE_TSAN on), where any unguarded access shows up as a race.

#include "src/core/glmanager.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/boundingbox.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <atomic>
#include <cmath>
#include <memory>

using namespace OV2;

namespace {

class GLManagerGeometryRace : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        QSettings().setValue(QStringLiteral("singleThreaded"), GetParam());
        manager = std::make_unique<GLManager>();
    }
    void TearDown() override
    {
        manager.reset();
        QSettings().remove(QStringLiteral("singleThreaded"));
    }

    GeoObjectID add(GeoObject* object)
    {
        std::atomic<quint32> id{0};
        manager->addGeoObject([&](GeoObjectID given) { id = given.value(); }, object);
        EXPECT_TRUE(test::spinUntil([&] { return id.load() != 0; }));
        return GeoObjectID(id.load());
    }

    // Drags one handle along a path in many small moves, each posted without
    // waiting, while the GUI thread hit-tests the shape between the posts.
    // Returns the number of hit tests whose answer was wrong for every
    // state the shape passes through.
    int dragWhileHitTesting(GeoObjectID id, HandleID handle, Coordinates from, Coordinates to, int steps,
                            Coordinates alwaysInside, Coordinates neverInside, std::atomic<int>& completions)
    {
        int wrong = 0;
        for (int i = 1; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            manager->setHandleCoordinates(id, handle, from + (to - from) * t, [&] { ++completions; });
            ThreadAwareLocker guard;
            GeoObject* object = manager->geoObject(id, guard);
            if (!object)
                return -1;
            if (!object->contains(alwaysInside) || object->contains(neverInside))
                ++wrong;
            // The box and the mesh are read as a consistent whole.
            const BoundingBox* box = object->boundingBox();
            if (!box || !std::isfinite(box->min.x) || object->vertices().empty())
                ++wrong;
        }
        return wrong;
    }

    std::unique_ptr<GLManager> manager;
};

} // namespace

TEST_P(GLManagerGeometryRace, WarpGridCornerDragAgainstHitTests)
{
    auto* patch = new BilinearPatch({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, 4, 4, 16);
    const GeoObjectID id = add(patch);
    std::atomic<int> completions{0};
    const int steps = 300;
    // The top-right corner moves outwards and back; the centre stays inside
    // and a far point outside all along.
    const HandleID corner(BilinearPatch::topRightHandle);
    EXPECT_EQ(dragWhileHitTesting(id, corner, {1, 1}, {1.8f, 1.6f}, steps, {0, 0}, {5, 5}, completions), 0);
    EXPECT_EQ(dragWhileHitTesting(id, corner, {1.8f, 1.6f}, {1, 1}, steps, {0, 0}, {5, 5}, completions), 0);
    ASSERT_TRUE(test::spinUntil([&] { return completions.load() == 2 * steps; }));
    ThreadAwareLocker guard;
    ASSERT_EQ(manager->geoObject(id, guard), patch);
    EXPECT_NEAR(patch->corners()[1].x, 1.0f, 1e-5f);
    EXPECT_NEAR(patch->corners()[1].y, 1.0f, 1e-5f);
}

TEST_P(GLManagerGeometryRace, CurvePointDragAgainstHitTests)
{
    // A square; anchors are handles 1, 4, 7, 10. The drag re-tessellates the
    // two segments around the moved corner while the GUI reads the outline.
    auto* curve = new Curve({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    const GeoObjectID id = add(curve);
    std::atomic<int> completions{0};
    const int steps = 200;
    EXPECT_EQ(dragWhileHitTesting(id, HandleID(7), {1, 1}, {2, 1.5f}, steps, {0, 0}, {5, 5}, completions), 0);
    EXPECT_EQ(dragWhileHitTesting(id, HandleID(7), {2, 1.5f}, {1, 1}, steps, {0, 0}, {5, 5}, completions), 0);
    ASSERT_TRUE(test::spinUntil([&] { return completions.load() == 2 * steps; }));
    ThreadAwareLocker guard;
    ASSERT_EQ(manager->geoObject(id, guard), curve);
    EXPECT_EQ(curve->handleCoordinates(HandleID(7)), Coordinates(1, 1));
    EXPECT_TRUE(curve->contains({0.9f, 0.9f}));
    EXPECT_FALSE(curve->contains({1.1f, 1.1f}));
}

INSTANTIATE_TEST_SUITE_P(Modes, GLManagerGeometryRace, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });
