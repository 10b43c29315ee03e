/*
 * Checks a box that is built from a list of points or from handle accessors and then moved or
 * rotated. Building keeps the smallest and largest finite coordinates and derives four corners
 * from them, so the tests compare the extremes and the corners separately. Translating changes the
 * box in place, while rotating returns a new one. Expected values are exact except after a
 * rotation, where trigonometric rounding needs a tolerance.
 */
#include "src/geometry/boundingbox.h"
#include "src/geometry/geoobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using OV2::BoundingBox;
using OV2::Coordinates;

namespace {

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();
const float big = std::numeric_limits<float>::max();

// Corners run clockwise from the top left, with y pointing up.
void expectCorners(const BoundingBox& box, Coordinates tl, Coordinates tr, Coordinates br, Coordinates bl)
{
    EXPECT_EQ(box.corners[0], tl);
    EXPECT_EQ(box.corners[1], tr);
    EXPECT_EQ(box.corners[2], br);
    EXPECT_EQ(box.corners[3], bl);
}

struct BoxCase
{
    const char* name;
    std::vector<Coordinates> points;
    Coordinates min;
    Coordinates max;
};

TEST(BoundingBox, BuiltFromCoordinates)
{
    // An empty list gives a zero box. A point with one non-finite coordinate is dropped whole: {3,
    // -inf} doesn't raise max.x to 3, nor {nan, 7} max.y to 7.
    const std::vector<BoxCase> cases = {
        {"empty", {}, {0, 0}, {0, 0}},
        {"two points", {{0, 0}, {2, 1}}, {0, 0}, {2, 1}},
        {"unordered", {{1, -3}, {-2, 5}, {0.5f, 0}}, {-2, -3}, {1, 5}},
        {"one point", {{0.25f, -0.5f}}, {0.25f, -0.5f}, {0.25f, -0.5f}},
        {"non-finite skipped", {{inf, 0}, {1, 1}, {nan, 7}, {-1, 2}, {3, -inf}}, {-1, 1}, {1, 2}},
    };
    for (const BoxCase& c : cases) {
        const BoundingBox box = BoundingBox::fromCoordinates(c.points);
        EXPECT_EQ(box.min, c.min) << c.name;
        EXPECT_EQ(box.max, c.max) << c.name;
        expectCorners(box, {c.min.x, c.max.y}, c.max, {c.max.x, c.min.y}, c.min);
    }
}

TEST(BoundingBox, OnlyNonFinitePointsKeepTheStartValuesWithOrderedCorners)
{
    const BoundingBox box = BoundingBox::fromCoordinates({{inf, 1}, {nan, nan}, {0, -inf}});
    // With no finite point to narrow them, min stays above max, so the box is inverted.
    EXPECT_EQ(box.min, Coordinates(big, big));
    EXPECT_EQ(box.max, Coordinates(-big, -big));
    // The corners are still in order: the left side is at -big, which here comes from max and not
    // from min.
    expectCorners(box, {-big, big}, {big, big}, {big, -big}, {-big, -big});
}

TEST(BoundingBox, TranslateMovesAndNonFiniteDisplacementResets)
{
    BoundingBox box = BoundingBox::fromCoordinates({{0, 0}, {2, 1}});
    box.translate({0.5f, -1.0f});
    EXPECT_EQ(box.min, Coordinates(0.5f, -1.0f));
    EXPECT_EQ(box.max, Coordinates(2.5f, 0.0f));
    expectCorners(box, {0.5f, 0}, {2.5f, 0}, {2.5f, -1}, {0.5f, -1});
    // The result is the square from -1 to 1, wherever the box was before.
    box.translate({inf, 0});
    EXPECT_EQ(box.min, Coordinates(-1, -1));
    EXPECT_EQ(box.max, Coordinates(1, 1));
}

TEST(BoundingBox, FromHandlesReadsEveryAccessorAndRefusesAnEmptyOne)
{
    std::vector<Coordinates> store = {{1, 2}, {-3, 0}, {nan, 4}};
    OV2::HandleCoordsMap handles;
    // Each accessor refers to store but holds its own copy of the index, so store must outlive the
    // map and keep its size. The third point has a NaN, so its 4 doesn't reach max.y.
    for (std::size_t i = 0; i < store.size(); ++i)
        handles[OV2::HandleID(quint32(i + 1))] = [&store, i]() -> Coordinates& { return store[i]; };
    const BoundingBox box = BoundingBox::fromHandles(handles);
    EXPECT_EQ(box.min, Coordinates(-3, 0));
    EXPECT_EQ(box.max, Coordinates(1, 2));
    // A default-made accessor holds no function, and calling it throws.
    handles[OV2::HandleID(9)] = OV2::HandleAccessor();
    EXPECT_THROW(BoundingBox::fromHandles(handles), std::bad_function_call);
    EXPECT_EQ(BoundingBox::fromHandles(OV2::HandleCoordsMap()).max, Coordinates(0, 0));
}

TEST(BoundingBox, RotatedBoxTurnsTheCornersAboutTheCentre)
{
    const BoundingBox box = BoundingBox::fromCoordinates({{1, 0}, {3, 1}});
    OV2::RotationEffectSettings settings;
    // 0.25 turns per second over 1000 ms make a quarter turn.
    settings.frequency = 0.25f;
    settings.aroundZ = true;
    // A quarter turn about (1, 0): x extent 2, y extent 1 swap.
    const BoundingBox turned = box.rotatedBox(settings, {1, 0}, 1000.0);
    // The turn is counter-clockwise: corner (3, 1) lies (2, 1) from the centre, which becomes (-1,
    // 2) and lands on (0, 2).
    EXPECT_NEAR(turned.min.x, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.max.x, 1.0f, 1e-5f);
    EXPECT_NEAR(turned.min.y, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.max.y, 2.0f, 1e-5f);

    // About X a quarter turn flattens the box onto the centre's height.
    settings.aroundZ = false;
    settings.aroundX = true;
    const BoundingBox flat = box.rotatedBox(settings, {2, 0.5f}, 1000.0);
    // Both edges lie 0.5 from the centre's height, and the cosine of a quarter turn takes that to
    // 0; x keeps its range.
    EXPECT_NEAR(flat.min.y, 0.5f, 1e-5f);
    EXPECT_NEAR(flat.max.y, 0.5f, 1e-5f);
    EXPECT_NEAR(flat.min.x, 1.0f, 1e-5f);
    EXPECT_NEAR(flat.max.x, 3.0f, 1e-5f);
}

} // namespace
