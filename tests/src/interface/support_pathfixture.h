#pragma once

// The map the path tests draw over: curves A and B side by side, C over a
// corner of A, on a real render side; and a shape view as the painter meets
// one.

#include "src/geometry/maps/mappinggeoobjectview.h"
#include "src/geometry/maps/support_blueprints.h"
#include "src/geometry/maps/support_mapfixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace OV2::test {

// A shape's view as the painter meets it (a group object of the shape).
class ShapeView : public MappingGeoObjectView
{
public:
    ShapeView(MappingGeoObject* shape, MappingID mapping) : MappingGeoObjectView(shape, mapping) {}
    void onMaskChanged(std::function<void()> completion) override { completion(); }
    void onLockedChanged() override {}
    void onSelectedChanged() override {}
    void onNameChanged() override {}
    void onClippedChanged() override {}
    void onMappingGeoObjectAboutToBeDeleted() override {}
};

// Inside A only, inside nothing, inside B only, inside A and its overlap C.
inline const Coordinates InA{-0.5f, 0.0f};
inline const Coordinates Between{0.0f, 0.0f};
inline const Coordinates InB{0.4f, 0.0f};
inline const Coordinates InAandC{-0.25f, 0.15f};

class MappingPathTest : public MapFixture
{
protected:
    void SetUp() override
    {
        MapFixture::SetUp();
        auto a = polygon(square(-0.6f, 0.2f, 0.4f), QStringLiteral("A"));
        auto b = polygon(square(0.2f, 0.2f, 0.4f), QStringLiteral("B"));
        auto c = polygon(square(-0.3f, 0.3f, 0.2f), QStringLiteral("C"));
        const auto ids = create({a.get(), b.get(), c.get()});
        ASSERT_EQ(ids.size(), 3u);
        A = ids[0];
        B = ids[1];
        C = ids[2];
        // Wait for the render side to have the outlines the hit test reads.
        manager->waitForPendingTasks();
    }

    MappingGeoObjectID A, B, C;
};

} // namespace OV2::test
