// Faces drawn point by point on the canvas with mouse and key events: the
// face in the map, its undo that gives the path back, and paths too short
// for a face.

#include "test_gleventfixture.h"

#include "app/Actions/undoredostack.h"

#include <QSignalSpy>

namespace OV2::test {
namespace {

// Adds the face creation action to the canvas world. The tests read one gesture in three places:
// the path in ev, the mode in both canvas and ev, and the finished face in map.
class GLEventPointToPoint : public GLEventFixture
{
protected:
    void SetUp() override
    {
        GLEventFixture::SetUp();
        installCreateFace();
    }
    void TearDown() override
    {
        // The installed actions are static and outlive the fixture, so they are emptied here
        // before the next test starts.
        CanvasEditActions::install({});
        GLEventFixture::TearDown();
    }
    // Ctrl+F toggles the mode, so this must be called with the mode off; called inside the mode it
    // would leave it.
    void enterMode()
    {
        key(Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(canvas->isPointToPointMode());
        ASSERT_TRUE(ev->isPointToPointActive());
    }
    // Each click settles on release, so a point is handled before the next one is sent.
    void clickAll(const std::vector<Coordinates>& points)
    {
        for (const Coordinates& c : points)
            click(pixel(c));
    }
    std::size_t shapes() const { return map->mappingGeoObjects().size(); }
    // Empty canvas, far enough apart to be distinct points of the tool.
    const std::vector<Coordinates> corners{{-0.6f, -0.5f}, {-0.2f, -0.55f}, {-0.4f, -0.2f}};
};

// Closing by Return, or by clicking the first point again.
TEST_F(GLEventPointToPoint, ThreeClicksAndACloseMakeACurveFaceThatUndoGivesBackAsAPath)
{
    // Both rounds run on the same map, and the redo leaves the first round's face in it. The count
    // is therefore read again in each round.
    for (const bool byReturn : {true, false}) {
        SCOPED_TRACE(byReturn ? "Return" : "click on the first point");
        enterMode();
        const std::size_t before = shapes();
        clickAll(corners);
        // The path holds three entries per clicked point: 3 after one click, 6 after two, 9 after
        // three.
        ASSERT_EQ(ev->pointToPointPath().size(), 9u);
        if (byReturn)
            key(Qt::Key_Return);
        else
            click(pixel(corners.front()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shapes() == before + 1; }, 10000));
        const MappingGeoObjectID face = newestShape();
        const MappingGeoObject* shape = map->mappingGeoObject(face);
        EXPECT_EQ(shape->kind(), MappingGeoObjectKind::Curve);
        const std::vector<Coordinates> vertices = verticesOf(face);
        ASSERT_EQ(vertices.size(), corners.size());
        // 1.5 widget pixels in canvas units, as the positions pass through pixels. At 300 pixels
        // per unit this would allow 0.005.
        const float pixelTolerance = 1.5f / pixelsPerUnit();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            EXPECT_NEAR(vertices[i].x, corners[i].x, pixelTolerance) << i;
            EXPECT_NEAR(vertices[i].y, corners[i].y, pixelTolerance) << i;
        }
        EXPECT_TRUE(ev->pointToPointPath().empty());
        EXPECT_TRUE(canvas->isPointToPointMode()) << "the mode stays on for the next face";
        // The new face's tangent handles are free once it exists.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // The points are fetched anew at each poll, and a single locked tangent keeps the wait
            // going.
            for (const MappingPoint* p : map->mappingGeoObject(face)->points())
                if (p->kind() == MappingPointKind::Tangent && p->locked)
                    return false;
            return true;
        }, 10000));

        undo->undoLastDoneAction();
        settle();
        EXPECT_EQ(shapes(), before);
        // Looked up by id, not through shape, because the undo takes the object out of the map.
        EXPECT_EQ(map->mappingGeoObject(face), nullptr);
        EXPECT_EQ(ev->pointToPointPath().size(), 9u);
        EXPECT_TRUE(canvas->isPointToPointMode());

        undo->redoLastUndoneAction();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shapes() == before + 1; }, 10000));
        EXPECT_NE(map->mappingGeoObject(face), nullptr) << "a redo brings the same face back";
        // Compared exactly, without the pixel tolerance: the redo must restore the stored
        // coordinates, not replay the clicks.
        EXPECT_EQ(verticesOf(face), vertices);
        EXPECT_TRUE(ev->pointToPointPath().empty());

        // Leaves the mode so that the next round's Ctrl+F enters it.
        key(Qt::Key_Escape);
        ASSERT_FALSE(canvas->isPointToPointMode());
    }
}

TEST_F(GLEventPointToPoint, ReturnAfterTwoPointsDoesNothingAndEachClickIsOneUndoStep)
{
    enterMode();
    const std::size_t before = shapes();
    clickAll({corners[0], corners[1]});
    key(Qt::Key_Return);
    EXPECT_EQ(shapes(), before);
    EXPECT_EQ(ev->pointToPointPath().size(), 6u);
    EXPECT_TRUE(canvas->isPointToPointMode());
    // One undo goes from 6 entries to 3. Had Return recorded a step of its own, this undo would
    // have used it up and left 6.
    undo->undoLastDoneAction();
    settle();
    EXPECT_EQ(ev->pointToPointPath().size(), 3u);
}

// Every way out of the mode finishes a short path as one step: undo brings
// the path back in point-to-point mode, redo takes it away and leaves again.
TEST_F(GLEventPointToPoint, LeavingWithAShortPathIsUndoneBackIntoTheMode)
{
    struct Way
    {
        const char* name;
        std::function<void()> leave;
    };
    const std::vector<Way> ways{
        {"Escape", [this] { key(Qt::Key_Escape); }},
        {"right click", [this] {
             // The right button is pressed and released on a spot away from both path points.
             press(pixel({0.9f, -0.9f}), Qt::NoModifier, Qt::RightButton);
             release(pixel({0.9f, -0.9f}), Qt::NoModifier, Qt::RightButton);
         }},
        {"Ctrl+F", [this] { key(Qt::Key_F, Qt::ControlModifier); }},
    };
    // Each round ends with the redo, which leaves the mode off as enterMode needs.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        enterMode();
        const std::size_t before = shapes();
        clickAll({corners[0], corners[1]});
        way.leave();
        ASSERT_FALSE(canvas->isPointToPointMode());
        EXPECT_FALSE(ev->isPointToPointActive());
        EXPECT_TRUE(ev->pointToPointPath().empty());
        EXPECT_EQ(shapes(), before);

        undo->undoLastDoneAction();
        settle();
        EXPECT_TRUE(canvas->isPointToPointMode());
        EXPECT_TRUE(ev->isPointToPointActive());
        // All 6 entries return at once, so leaving is a step apart from the two clicks.
        EXPECT_EQ(ev->pointToPointPath().size(), 6u);

        undo->redoLastUndoneAction();
        settle();
        EXPECT_FALSE(canvas->isPointToPointMode());
        EXPECT_TRUE(ev->pointToPointPath().empty());
        EXPECT_EQ(shapes(), before);
    }
}

TEST_F(GLEventPointToPoint, LeavingWithoutPointsLeavesNoStep)
{
    enterMode();
    // Counted after entering, so only a step added by leaving would change it.
    const std::size_t steps = undo->doneCount();
    key(Qt::Key_Escape);
    EXPECT_FALSE(canvas->isPointToPointMode());
    EXPECT_EQ(undo->doneCount(), steps);
}

TEST_F(GLEventPointToPoint, ClicksInTheModeSelectNothingAndTheWidgetShowsThePath)
{
    enterMode();
    // Starts from an empty selection, so anything selected afterwards comes from the click.
    maps->setAllSelected(mid, false, false);
    // On shape A: in this mode a click is a point of the path.
    const Coordinates onA = verticesOf(A).front();
    click(pixel(onA));
    EXPECT_TRUE(map->selectedMappingGeoObjects().empty());
    ASSERT_EQ(ev->pointToPointPath().size(), 3u);
    const std::optional<CanvasPointToPointData>& shown = canvas->pointToPointPath();
    // Must hold before the path is read through the optional below.
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->path, ev->pointToPointPath());
}

} // namespace
} // namespace OV2::test
