/*
 * Checks which point of a quad's outline is nearest to a query, and how its corners move under a
 * function or an offset. The expected values pin the order of the edges as well as the distances,
 * because a tie goes to the edge that comes first.
 */
#include "src/geometry/boundingbox.h"
#include "src/geometry/quad.h"

#include <gtest/gtest.h>

#include <stdexcept>

using OV2::Coordinates;
using OV2::Quad;

namespace {

Quad unitSquare()
{
    Quad q;
    // Counter-clockwise with y up, so the first edge is the bottom one, from (0, 0) to (1, 0).
    q.points = {Coordinates(0, 0), Coordinates(1, 0), Coordinates(1, 1), Coordinates(0, 1)};
    return q;
}

TEST(Quad, ClosestOutlinePoint)
{
    struct Case
    {
        Coordinates query;
        Coordinates expected;
    };
    const Quad square = unitSquare();
    const Case cases[] = {
        {{0.5f, 0.25f}, {0.5f, 0.0f}},  // inside: nearest edge, never the query
        {{2.0f, 2.0f}, {1.0f, 1.0f}},   // beyond a corner
        {{-1.0f, 0.5f}, {0.0f, 0.5f}},  // outside the last edge
        {{0.5f, 0.5f}, {0.5f, 0.0f}},   // equidistant: the first edge wins
        {{1.0f, 0.3f}, {1.0f, 0.3f}},   // on the outline
    };
    for (const Case& c : cases) {
        EXPECT_EQ(square.closestOutlinePoint(c.query), c.expected) << c.query.x << ", " << c.query.y;
    }
}

TEST(Quad, BoxCornersTieGoesToTheTopEdge)
{
    // The query (1, 0.5) is 0.5 from top and bottom but 1 from the sides, so the answer depends on
    // the box listing its top edge before its bottom one.
    const OV2::BoundingBox box = OV2::BoundingBox::fromCoordinates({{0, 0}, {2, 1}});
    EXPECT_EQ(box.corners.closestOutlinePoint({1.0f, 0.5f}), Coordinates(1.0f, 1.0f));
}

TEST(Quad, CollapsedQuadAnswersItsCorner)
{
    Quad q;
    // Each edge has length zero: a projection dividing by the squared length would give NaN, which
    // EXPECT_NEAR rejects.
    q.points = {Coordinates(0.3f, 0.3f), Coordinates(0.3f, 0.3f), Coordinates(0.3f, 0.3f), Coordinates(0.3f, 0.3f)};
    for (const Coordinates query : {Coordinates(5, -2), Coordinates(0.3f, 0.3f), Coordinates(-1, 0.2f)}) {
        const Coordinates found = q.closestOutlinePoint(query);
        EXPECT_NEAR(found.x, 0.3f, 1e-6f);
        EXPECT_NEAR(found.y, 0.3f, 1e-6f);
    }
}

TEST(Quad, TransformAndTranslate)
{
    Quad q = unitSquare();
    q.transform([](const Coordinates& c) { return c * 2.0f; });
    EXPECT_EQ(q[0], Coordinates(0, 0));
    EXPECT_EQ(q[1], Coordinates(2, 0));
    EXPECT_EQ(q[2], Coordinates(2, 2));
    EXPECT_EQ(q[3], Coordinates(0, 2));

    Quad t = unitSquare();
    t.translate({0.5f, -1.0f});
    EXPECT_EQ(t[0], Coordinates(0.5f, -1.0f));
    EXPECT_EQ(t[1], Coordinates(1.5f, -1.0f));
    EXPECT_EQ(t[2], Coordinates(1.5f, 0.0f));
    EXPECT_EQ(t[3], Coordinates(0.5f, 0.0f));

    // An empty function throws when called, and the corner checked must keep its old value.
    Quad untouched = unitSquare();
    EXPECT_THROW(untouched.transform({}), std::bad_function_call);
    EXPECT_EQ(untouched[2], Coordinates(1, 1));
}

} // namespace
