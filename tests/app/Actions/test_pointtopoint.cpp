// The point-to-point path tool: corners and curve points from the press
// time and the drag, closing on the first point, the undo of an added point,
// what can be grabbed, and the saved paths.

#include "app/Actions/abstractpointtopoint.h"
#include "app/Actions/undoredostack.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace OV2;

namespace {

// Canvas units times 100 are the pixels grab distances are measured in.
class Tool : public AbstractPointToPoint
{
public:
    Tool()
        : AbstractPointToPoint([](const Coordinates& c) { return c * 100.0f; }, 10.0f)
    {
        // The tool reads the time from now, so a test sets how long a press lasts by changing that
        // member, without sleeping.
        setClock([this] { return now; });
    }
    std::vector<std::vector<Coordinates>> finished;
    Clock::time_point now {};

protected:
    // Collects each path the tool hands over, so the size of finished tells how many times a path
    // was closed.
    void doAction(const std::vector<Coordinates>& path) override { finished.push_back(path); }
};

// Plays mouse input into the tool and reads its path back. A point takes three entries: an open
// path lists the first point, its out-tangent, then for each further point its in-tangent, itself
// and its out-tangent, and ends with the in-tangent of the first point. click moves the tool's
// clock between press and release, run passes returned actions to the undo stack, and at and all
// turn coordinates into text for comparison.
class PointToPoint : public ::testing::Test
{
protected:
    void SetUp() override { tool.setActive(true); }

    // A press, a move held for ms, and a release at the end of the drag;
    // each returned action is pushed as the canvas does.
    void click(Coordinates at, Coordinates dragTo, int ms)
    {
        run(tool.mousePressedAt(at));
        // The clock moves on after the press and before the move, so both the move and the release
        // see a press that is ms old.
        tool.now += std::chrono::milliseconds(ms);
        tool.mouseMovedTo(dragTo);
        run(tool.mouseReleasedAt(dragTo));
    }
    void run(std::unique_ptr<UndoRedoAction> action)
    {
        // The tool returns null when there is nothing to record, as when a tangent is dragged.
        if (action)
            stack.pushAction(std::move(action));
    }
    static std::string at(Coordinates c)
    {
        // Rounds to thousandths, so (0.1, 0.2) becomes "100,200" and small float errors do not
        // make two places differ.
        return std::to_string(std::lround(c.x * 1000)) + "," + std::to_string(std::lround(c.y * 1000));
    }
    static std::vector<std::string> all(const std::vector<Coordinates>& points)
    {
        std::vector<std::string> out;
        for (Coordinates c : points)
            out.push_back(at(c));
        return out;
    }

    UndoRedoStack stack;
    Tool tool;
};

TEST_F(PointToPoint, APointIsACornerUnlessTheDragIsLongAndTheClickSlow)
{
    struct Case
    {
        const char* name;
        float drag; // canvas units; 0.05 is 5 px
        int ms;
        bool corner;
    };
    // With 100 pixels to a unit the drags are 4, 30 and 30 pixels. The second is long but lasts
    // 100 ms, the first is slow but short; only the third meets both conditions and gets tangents.
    for (const Case c : {Case {"slow, no real drag", 0.04f, 500, true}, Case {"quick, long drag", 0.3f, 100, true},
                         Case {"slow and long", 0.3f, 300, false}}) {
        SCOPED_TRACE(c.name);
        // Switching the tool off and on drops the path of the previous case; otherwise the size
        // would not be 3.
        tool.setActive(false);
        tool.setActive(true);
        const Coordinates p(0.1f, 0.2f);
        click(p, p + Coordinates(c.drag, 0.0f), c.ms);
        const std::vector<Coordinates> path = tool.bezierPoints();
        ASSERT_EQ(path.size(), 3u);
        EXPECT_EQ(at(path[0]), at(p));
        if (c.corner) {
            EXPECT_EQ(at(path[1]), at(p));
            EXPECT_EQ(at(path[2]), at(p));
        } else {
            // From (0.1, 0.2) with a drag of 0.3, the out-tangent lies at (0.4, 0.2) and the
            // mirrored one at (-0.2, 0.2).
            EXPECT_EQ(at(path[1]), at(p + Coordinates(c.drag, 0.0f))) << "out-tangent at the release";
            EXPECT_EQ(at(path[2]), at(p - Coordinates(c.drag, 0.0f))) << "closing in-tangent mirrored";
        }
        EXPECT_EQ(tool.state(), AbstractPointToPoint::Idle);
    }
}

TEST_F(PointToPoint, ClickingTheFirstPointClosesAPathOfThreePointsOnly)
{
    click({0, 0}, {0, 0}, 10);
    click({1, 0}, {1, 0}, 10);
    // 0.001 units are 0.1 pixel, so this counts as a click on the first point. With two points it
    // neither closes the path nor adds a third.
    click({0.0f, 0.001f}, {0.0f, 0.001f}, 10);
    EXPECT_TRUE(tool.finished.empty()) << "two points: nothing happens";
    EXPECT_EQ(tool.bezierPoints().size(), 6u);

    click({1, 1}, {1, 1}, 10);
    ASSERT_EQ(tool.bezierPoints().size(), 9u);
    click({0.0f, 0.001f}, {0.0f, 0.001f}, 10);
    ASSERT_EQ(tool.finished.size(), 1u);
    EXPECT_EQ(tool.finished.front().size(), 9u);
    EXPECT_TRUE(tool.bezierPoints().empty());
}

TEST_F(PointToPoint, OneUndoTakesAnAddedPointAwayAndOneRedoBringsItBackAsReleased)
{
    click({0, 0}, {0, 0}, 10);
    const std::vector<std::string> onePoint = all(tool.bezierPoints());
    // The point joins the path at the press, while its tangents get their places during the drag;
    // the redo has to bring back the latter state too.
    click({1, 0}, {1.3f, 0.0f}, 400);
    const std::vector<std::string> twoPoints = all(tool.bezierPoints());
    ASSERT_EQ(twoPoints.size(), 6u);
    stack.undoLastDoneAction();
    EXPECT_EQ(all(tool.bezierPoints()), onePoint);
    stack.redoLastUndoneAction();
    EXPECT_EQ(all(tool.bezierPoints()), twoPoints);
}

TEST_F(PointToPoint, OnlyTheTangentsOfTheLastSegmentsCanBeGrabbed)
{
    click({0, 0}, {0.3f, 0.0f}, 400);  // P0 with tangents at +-0.3
    click({1, 0}, {1.0f, 0.3f}, 400);  // P1
    click({2, 0}, {2.0f, 0.3f}, 400);  // P2
    const std::size_t before = tool.bezierPoints().size();
    // P0's out-tangent belongs to the first segment: a click there adds a point.
    run(tool.mousePressedAt({0.3f, 0.0f}));
    // Three more entries are one more point, already there before the release.
    EXPECT_EQ(tool.bezierPoints().size(), before + 3);
    run(tool.mouseReleasedAt({0.3f, 0.0f}));
    stack.undoLastDoneAction();
    ASSERT_EQ(tool.bezierPoints().size(), before);

    // The last point's out-tangent can: dragging it mirrors the in-tangent.
    const std::vector<Coordinates> path = tool.bezierPoints();
    // Counted from the end: size - 1 is the first point's in-tangent, size - 2 the last point's
    // out-tangent, size - 3 the last point and size - 4 its in-tangent.
    const Coordinates lastOut = path[path.size() - 2];
    const Coordinates last = path[path.size() - 3];
    EXPECT_EQ(tool.mousePressedAt(lastOut), nullptr);
    EXPECT_EQ(tool.state(), AbstractPointToPoint::MovingOutTangent);
    tool.mouseMovedTo(last + Coordinates(0.0f, 0.5f));
    EXPECT_EQ(tool.mouseReleasedAt(last + Coordinates(0.0f, 0.5f)), nullptr) << "moving entries records nothing";
    const std::vector<Coordinates> moved = tool.bezierPoints();
    // The last point is (2, 0) and its out-tangent went to (2, 0.5), so the in-tangent must be at
    // (2, -0.5).
    EXPECT_EQ(at(moved[moved.size() - 4]), at(last - Coordinates(0.0f, 0.5f)));
}

TEST_F(PointToPoint, SavedPathsComeBackNewestFirstAndAMissingOneIsReportedNotFatal)
{
    // The two saved paths have three and six entries, so the size alone tells which one came back.
    tool.saveBackup({{0, 0}, {0, 0}, {0, 0}});
    tool.saveBackup({{1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {2, 2}});
    tool.restoreBackup();
    EXPECT_EQ(tool.bezierPoints().size(), 6u);
    tool.restoreBackup();
    EXPECT_EQ(tool.bezierPoints().size(), 3u);
    test::MessageCapture capture;
    // Each restore uses up one saved path, so the third finds none and leaves the tool with an
    // empty path.
    tool.restoreBackup();
    EXPECT_TRUE(tool.bezierPoints().empty());
    EXPECT_TRUE(capture.contains(QStringLiteral("No available backup")));
}

} // namespace
