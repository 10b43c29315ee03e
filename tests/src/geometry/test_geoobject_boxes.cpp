// The boxes kept up to date move by move: after any sequence of moves they
// must equal a box built afresh over every handle (exactly: a box is a min
// and a max, no rounding is involved), for the base, a curve whose tangents
// follow their anchors, and a warp grid whose corners carry the grid.

#include "src/geometry/bilinearpatch.h"
#include "src/geometry/boundingbox.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "support/testmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace OV2;

namespace {

// Handles at free positions; the hook moves the next handle along by the
// same delta when asked (like a tangent following its anchor), and the
// outline is the handle ring.
class Ring : public TestMesh
{
public:
    explicit Ring(std::vector<Coordinates> points) : m_points(std::move(points))
    {
        for (std::size_t i = 0; i < m_points.size(); ++i)
            addHandle(HandleID(quint32(i + 1)), [this, i]() -> Coordinates& { return m_points[i]; });
    }

    const std::vector<Coordinates>& outline() const override { return m_points; }
    bool dragNeighbour = false;

protected:
    void onHandleMoved(const HandleID& h, const Coordinates& d) override
    {
        if (!dragNeighbour)
            return;
        Coordinates& next = m_points[h.value() % m_points.size()];
        noteHandleMoved(next, next + d);
        next += d;
    }

private:
    std::vector<Coordinates> m_points;
};

void expectFreshBoxes(const GeoObject& geo, const std::vector<Coordinates>& extra = {})
{
    const BoundingBox fresh = BoundingBox::fromHandles(geo.coordsMap());
    ASSERT_NE(geo.handleBox(), nullptr);
    EXPECT_EQ(geo.handleBox()->min, fresh.min);
    EXPECT_EQ(geo.handleBox()->max, fresh.max);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(geo.handleBox()->corners[c], fresh.corners[c]);
    }
    BoundingBox all = fresh;
    if (!extra.empty())
        all.extend(extra);
    EXPECT_EQ(geo.boundingBox()->min, all.min);
    EXPECT_EQ(geo.boundingBox()->max, all.max);
}

// Positions on a coarse lattice, so that several handles often share an
// edge value and moves often land exactly on an edge.
Coordinates latticePoint(std::mt19937& random)
{
    std::uniform_int_distribution<int> step(-6, 6);
    return Coordinates(0.25f * float(step(random)), 0.25f * float(step(random)));
}

} // namespace

TEST(GeoObjectBoxes, IncrementalBoxesEqualAFreshBoxAfterEveryMove)
{
    std::mt19937 random(7);
    std::vector<Coordinates> points;
    for (int i = 0; i < 12; ++i)
        points.push_back(latticePoint(random));
    Ring ring(points);
    expectFreshBoxes(ring);
    std::uniform_int_distribution<quint32> pick(1, 12);
    for (int move = 0; move < 400; ++move) {
        SCOPED_TRACE(move);
        ring.dragNeighbour = move % 3 == 0;
        ring.setHandleCoordinates(HandleID(pick(random)), latticePoint(random));
        expectFreshBoxes(ring);
        if (HasFailure())
            return;
    }
}

TEST(GeoObjectBoxes, OnlyAnEdgeHandleMovingInwardsRebuildsTheBox)
{
    Ring ring({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, 0}});
    struct Case {
        const char* name;
        quint32 handle;
        Coordinates to;
        bool rebuilds;
    };
    const Case cases[] = {
        {"inner handle stays inside", 5, {0.5f, 0.5f}, false},
        {"inner handle grows the box", 5, {3, 0}, false},
        {"edge handle moves outwards", 5, {4, 0}, false},
        {"edge handle moves along its edge", 2, {0.5f, -1}, false},
        {"edge handle moves inwards", 5, {0, 0}, true},
        {"corner handle moves inwards", 3, {0.5f, 0.5f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ring.resetWork();
        ring.setHandleCoordinates(HandleID(c.handle), c.to);
        EXPECT_EQ(ring.work().handlesVisited, c.rebuilds ? 5u : 0u);
        expectFreshBoxes(ring);
    }
    // The base sums the outline for the centroid of each move.
    EXPECT_EQ(ring.work().outlinePointsVisited, 5u);
}

TEST(GeoObjectBoxes, AddingAndRemovingHandlesKeepsTheBoxesWithoutRebuildingForEachHandle)
{
    std::vector<Coordinates> points;
    for (int i = 0; i < 2000; ++i)
        points.emplace_back(std::cos(0.01f * float(i)) * float(i % 7), std::sin(0.02f * float(i)));
    Ring ring(points);
    // Registering handles one by one grows the box: no pass over the others.
    EXPECT_EQ(ring.work().handlesVisited, 0u);
    expectFreshBoxes(ring);

    Coordinates far(50, -60);
    ring.addHandle(HandleID(5000), [&far]() -> Coordinates& { return far; });
    expectFreshBoxes(ring);
    ring.resetWork();
    ring.removeHandle(HandleID(3)); // not on an edge
    EXPECT_EQ(ring.work().handlesVisited, 0u);
    ring.removeHandle(HandleID(5000)); // the only one on two edges
    EXPECT_GT(ring.work().handlesVisited, 0u);
    expectFreshBoxes(ring);
}

TEST(GeoObjectBoxes, CurveBoxesFollowTangentsCentreAndSymmetryEdits)
{
    std::mt19937 random(11);
    std::vector<Coordinates> raw;
    for (int i = 0; i < 8 * 3; ++i)
        raw.push_back(latticePoint(random));
    std::unique_ptr<Curve> curve = Curve::fromRawBezierPoints(raw);
    ASSERT_TRUE(curve);
    expectFreshBoxes(*curve);
    std::vector<HandleID> ids;
    for (const Curve::CubicBezierPoint& p : curve->cubicBezierPoints())
        ids.push_back(p.handleId);
    // Mixed modes: mirrored and colinear tangents move their partner.
    for (std::size_t k = 0; k < ids.size(); k += 3)
        curve->setTangentsSymmetry(ids[k], int(k / 3 % 3));
    expectFreshBoxes(*curve);
    ids.push_back(curve->centerHandle());
    std::uniform_int_distribution<std::size_t> pick(0, ids.size() - 1);
    for (int move = 0; move < 300; ++move) {
        SCOPED_TRACE(move);
        const HandleID h = ids[pick(random)];
        switch (move % 5) {
        case 0: curve->setCustomCenter(latticePoint(random)); break;
        case 1:
            if (h != curve->centerHandle() && !curve->isTangent(h))
                curve->makeDefaultTangents(h);
            break;
        default: curve->setHandleCoordinates(h, latticePoint(random)); break;
        }
        expectFreshBoxes(*curve);
        if (HasFailure())
            return;
    }
}

TEST(GeoObjectBoxes, WarpGridBoxesFollowControlPointsAndCorners)
{
    BilinearPatch patch({-1, 1}, {1, 1}, {-1, -1}, {1, -1}, 4, 4, 16);
    expectFreshBoxes(patch);
    std::mt19937 random(3);
    std::uniform_int_distribution<quint32> pick(1, 16);
    for (int move = 0; move < 60; ++move) {
        SCOPED_TRACE(move);
        // Every fourth move drags a corner, which carries the whole grid.
        const HandleID h = move % 4 == 3 ? HandleID(257 + quint32(move / 4 % 4)) : HandleID(pick(random));
        patch.setHandleCoordinates(h, patch.handleCoordinates(h) + 0.5f * latticePoint(random));
        expectFreshBoxes(patch);
        if (HasFailure())
            return;
    }
}
