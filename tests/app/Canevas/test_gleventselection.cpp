// Selection on the canvas, driven by mouse and key events on the widget: the
// pick tolerances (10 px for points, 20 px for the rotation handles, a 40 px
// minimum frame), the rubber band, Ctrl toggling and Tab.
#include "test_gleventfixture.h"

#include "app/Groups/groupobject.h"
#include "app/layers/sceneviewcontroller.h"

#include <QSignalSpy>

namespace OV2::test {
namespace {

using GLEventSelection = GLEventFixture;

// Each test sends synthetic mouse or key events to the canvas widget at positions that pixel()
// derives from canvas coordinates, then reads the result back from the map's selection, the event
// handler ev and the canvas itself. The fixture's shapes A and B serve as neighbours with known
// corners, so a position can be chosen on a face, near a corner or over empty canvas. State
// carries over from one step to the next within a test, so the order of clicks matters, and loops
// over cases reset the selection or the hover before the next case.
struct PickCase
{
    // Distance from the corner, split equally over both axes: 9 px becomes about 6.36 left and
    // 6.36 up, since 6.36 squared twice is about 81.
    float pixels;
    bool picked;
};

TEST_F(GLEventSelection, AClickPicksAPointOnlyWithinTenPixels)
{
    const Coordinates corner(-0.9f, 0.5f);
    const HandleID id = vertexAt(A, corner)->handleId;
    for (const PickCase c : {PickCase{0.0f, true}, PickCase{6.0f, true}, PickCase{9.0f, true}, PickCase{11.0f, false},
                             PickCase{16.0f, false}}) {
        // Each case starts with nothing selected, so the outcome at 11 px comes from that click
        // and not from the point picked at 9 px.
        maps->setAllSelected(mid, false, false);
        // Up and to the left of the corner: outside every shape.
        const QPointF at = pixel(corner) + QPointF(-c.pixels / std::sqrt(2.0), -c.pixels / std::sqrt(2.0));
        click(at);
        // One comparison serves both outcomes: a hit needs exactly this one point selected, a miss
        // any other selection.
        EXPECT_EQ(selectedPoints() == std::vector<HandleID>{id}, c.picked) << c.pixels;
        EXPECT_TRUE(map->selectedMappingGeoObjects().empty()) << c.pixels;
        EXPECT_FALSE(ev->isSelectingByRectangle()) << c.pixels;
    }
}

TEST_F(GLEventSelection, AClickNearAPointOfASelectedShapeSelectsThatPointEvenOverAnotherShape)
{
    selectOnly(B);
    // 5 px inside B from its corner (-0.5, 0.5): a point pick wins over B's
    // surface.
    const MappingPoint* corner = vertexAt(B, {-0.5f, 0.5f});
    // The offset (4, 3) is 5 px long, as 16 + 9 = 25. Widget y grows downwards, so it leads right
    // and down from B's top left corner.
    click(pixel({-0.5f, 0.5f}) + QPointF(4, 3));
    EXPECT_EQ(selectedPoints(), std::vector<HandleID>{corner->handleId});
    EXPECT_EQ(ev->lastPointShapeId(), B);
}

TEST_F(GLEventSelection, ClickOnAShapeSelectsItAndOnEmptyCanvasDeselects)
{
    click(pixel({-0.8f, 0.42f}));
    ASSERT_EQ(map->selectedMappingGeoObjectIDs(), std::vector<MappingGeoObjectID>{A});
    // Inside the selected shape: the selection stays for a drag.
    click(pixel({-0.68f, 0.28f}));
    EXPECT_EQ(map->selectedMappingGeoObjectIDs(), std::vector<MappingGeoObjectID>{A});
    click(pixel({-1.2f, -0.6f}));
    EXPECT_TRUE(map->selectedMappingGeoObjects().empty());
    EXPECT_TRUE(map->selectedMappingPoints().empty());
}

TEST_F(GLEventSelection, CtrlClickTogglesShapesAndChangesNothingOnEmptyCanvas)
{
    click(pixel({-0.8f, 0.42f}));
    // The selection goes from {A} to {A, B}, stays so on empty canvas, and ends as {B} when the
    // last Ctrl click takes A out again.
    click(pixel({-0.3f, 0.42f}), Qt::ControlModifier);
    EXPECT_EQ(map->selectedMappingGeoObjects().size(), 2u);
    click(pixel({-1.2f, -0.6f}), Qt::ControlModifier);
    EXPECT_EQ(map->selectedMappingGeoObjects().size(), 2u);
    click(pixel({-0.8f, 0.42f}), Qt::ControlModifier);
    EXPECT_EQ(map->selectedMappingGeoObjectIDs(), std::vector<MappingGeoObjectID>{B});
}

TEST_F(GLEventSelection, TheRubberBandSelectsThePointsStrictlyInside)
{
    const QPointF from = pixel({-1.0f, 0.6f});
    // The band ends at x = -0.55, between A and B's left edge at -0.5, so it can enclose all of A
    // without touching B.
    const QPointF to = pixel({-0.55f, 0.15f});
    // The press has to land on empty canvas, because a press on a face would begin a drag of the
    // shape instead of a band.
    press(from);
    EXPECT_TRUE(ev->isSelectingByRectangle());
    moveTo((from + to) / 2);
    moveTo(to);
    release(to);
    EXPECT_FALSE(ev->isSelectingByRectangle());
    std::vector<HandleID> expected;
    for (const Coordinates& c : verticesOf(A))
        expected.push_back(vertexAt(A, c)->handleId);
    // The centre lies inside too.
    expected.push_back(map->mappingGeoObject(A)->customCenter()->handleId);
    std::vector<HandleID> got = selectedPoints();
    // Both lists are sorted because the test fixes which points are selected, not their order.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(vertexAt(B, {-0.5f, 0.5f})->selected);
}

TEST_F(GLEventSelection, TabStepsThroughTheShapesPointsAndWraps)
{
    click(pixel({-0.9f, 0.5f}));
    ASSERT_EQ(map->selectedMappingPoints().size(), 1u);
    const HandleID first = selectedPoints().front();
    std::vector<HandleID> visited{first};
    // Four steps give five entries, visited[0] to visited[4], where the last repeats the first.
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Tab);
        ASSERT_EQ(map->selectedMappingPoints().size(), 1u) << i;
        visited.push_back(selectedPoints().front());
    }
    // Four corners without curves: the fifth step is back at the start,
    // every other one a different corner of A.
    EXPECT_EQ(visited.back(), first);
    // The repeated last entry is left out, otherwise the check for distinct corners would fail on
    // it.
    std::vector<HandleID> corners(visited.begin(), visited.end() - 1);
    std::sort(corners.begin(), corners.end());
    // On a sorted range std::unique returns the end only if no two entries are equal.
    EXPECT_EQ(std::unique(corners.begin(), corners.end()), corners.end());
    for (HandleID id : corners)
        EXPECT_TRUE(map->mappingPoint(id)->hasHandleForMappingGeoObject(A));
    // Qt reports Shift+Tab as Key_Backtab. The selection stands at visited[4], which equals
    // visited[0], so one step back must give visited[3].
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(selectedPoints().front(), visited[3]);

    // Two selected points: Tab changes nothing.
    maps->setMappingPointSelected(mid, first, true, [](MappingPoint*) { return true; }, true);
    // The step back left visited[3] selected and first was added to it, which makes two.
    const auto two = selectedPoints();
    ASSERT_EQ(two.size(), 2u);
    key(Qt::Key_Tab);
    EXPECT_EQ(selectedPoints(), two);
}

struct RotationHoverCase
{
    double zoom;
    // 12 and 17 px lie beyond the 10 px point tolerance but within the 20 px of the handles; 26 px
    // lies beyond both.
    float pixels;
    bool on;
};

TEST_F(GLEventSelection, RotationHoverNearACornerWithinTwentyPixelsOfAFrameOfFortyOrMore)
{
    const double zoom = canvas->zoom();
    for (const RotationHoverCase c : {RotationHoverCase{zoom, 12.0f, true}, RotationHoverCase{zoom, 17.0f, true},
                                      RotationHoverCase{zoom, 26.0f, false}, RotationHoverCase{0.05, 6.0f, false}}) {
        // The zoom is set before the position is computed, and the offset is added in widget
        // pixels, so the distance does not shrink with the zoom of 0.05.
        canvas->setZoom(c.zoom);
        selectOnly(A);
        // Away from the shape, off the corner's diagonal.
        const QPointF at = pixel({-0.9f, 0.5f}) + QPointF(-c.pixels / std::sqrt(2.0), -c.pixels / std::sqrt(2.0));
        moveTo(at, Qt::NoModifier, Qt::NoButton);
        EXPECT_EQ(canvas->isRotationMode(), c.on) << c.zoom << " " << c.pixels;
        // Hovering only offers the rotation; without a pressed button none may begin.
        EXPECT_EQ(ev->isRotating(), false);
        // Moving far off must switch rotation mode off again, so the next case cannot inherit it.
        moveTo(pixel({1.5f, -0.9f}), Qt::NoModifier, Qt::NoButton);
        EXPECT_FALSE(canvas->isRotationMode());
    }
    canvas->setZoom(zoom);
}

TEST_F(GLEventSelection, HoverMarksTheNearestUnlockedPointAndHighlightsTheShapeOtherwise)
{
    SceneViewController& layers = *layersController;
    // The spy is connected before the first move, so its count covers the hover over the point as
    // well as the one over the face.
    QSignalSpy told(&layers, &SceneViewController::groupObjectIsHoveredInCanvasChanged);
    // An offset of 5 px on both axes is about 7.1 px, within the 10 px tolerance.
    moveTo(pixel({-0.9f, 0.5f}) + QPointF(-5, -5), Qt::NoModifier, Qt::NoButton);
    ASSERT_TRUE(ev->hoveredPoint().has_value());
    EXPECT_FLOAT_EQ(ev->hoveredPoint()->position.x, -0.9f);
    EXPECT_TRUE(canvas->hasHoveredPoint());
    moveTo(pixel({-0.8f, 0.42f}), Qt::NoModifier, Qt::NoButton);
    EXPECT_FALSE(ev->hoveredPoint().has_value());
    ASSERT_TRUE(ev->highlightedItem().has_value());
    EXPECT_EQ(ev->highlightedItem()->shape, A);
    // The layers panel is told which object, once.
    ASSERT_EQ(told.count(), 1);
    const GroupObject* object = group->findGroupObject(A);
    ASSERT_NE(object, nullptr);
    // The signal carries the scene, the group, the kind of object, the object's id and whether it
    // is hovered, in this order.
    EXPECT_EQ(told.at(0).at(0).toUInt(), sceneId.value());
    EXPECT_EQ(told.at(0).at(1).toUInt(), group->groupId);
    EXPECT_EQ(told.at(0).at(2).toString(), QStringLiteral("face"));
    EXPECT_EQ(told.at(0).at(3).toUInt(), object->sceneObjectID.value());
    EXPECT_TRUE(told.at(0).at(4).toBool());
    // A locked shape is neither hovered nor highlighted.
    maps->setMappingGeoObjectLocked(mid, A, true, false);
    moveTo(pixel({-0.9f, 0.5f}) + QPointF(-5, -5), Qt::NoModifier, Qt::NoButton);
    EXPECT_FALSE(ev->hoveredPoint().has_value());
    // The same position highlighted A before the lock, so only the lock can account for the
    // difference.
    moveTo(pixel({-0.8f, 0.42f}), Qt::NoModifier, Qt::NoButton);
    EXPECT_FALSE(ev->highlightedItem().has_value());
    ASSERT_EQ(told.count(), 2) << "and told when it is no longer highlighted";
    EXPECT_EQ(told.at(1).at(3).toUInt(), object->sceneObjectID.value());
    EXPECT_FALSE(told.at(1).at(4).toBool());
}

TEST_F(GLEventSelection, DoubleClicksMakeTangentsEnterEditModeAndLeaveIt)
{
    // Sends the double click event and its release alone, without the press and release that Qt
    // delivers first, so no plain click changes the selection beforehand.
    auto doubleClick = [&](QPointF at) {
        mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        release(at);
    };
    // On a corner without curves: default tangents, undone in one step.
    MappingPoint* corner = vertexAt(A, {-0.9f, 0.5f});
    ASSERT_FALSE(corner->isAnyTangentActive());
    doubleClick(pixel({-0.9f, 0.5f}) + QPointF(-3, -3));
    EXPECT_TRUE(corner->areAllTangentsActive());
    // A single undo must remove all the tangents, which shows that the double click recorded them
    // as one action.
    undo->undoLastDoneAction();
    settle();
    EXPECT_FALSE(corner->isAnyTangentActive());
    // On a face: selected alone, edit mode; anywhere in edit mode: out.
    doubleClick(pixel({-0.3f, 0.42f}));
    EXPECT_EQ(map->selectedMappingGeoObjectIDs(), std::vector<MappingGeoObjectID>{B});
    EXPECT_TRUE(canvas->isEditMode());
    EXPECT_TRUE(ev->isEditMode());
    doubleClick(pixel({-1.2f, -0.6f}));
    EXPECT_FALSE(canvas->isEditMode());
    EXPECT_FALSE(ev->isEditMode());
}

TEST_F(GLEventSelection, AGestureCutShortByTheEditedSequenceGoingAwayLeavesTheCanvasResponsive)
{
    selectOnly(A);
    const QPointF from = pixel({-0.8f, 0.42f});
    press(from);
    moveTo(from + QPointF(20, 0));
    // A null scene id takes the edited sequence away while the button is still down and the drag
    // is under way.
    sequences->setEditedSequence(SceneID());
    // Counted after the sequence is gone and before the release, so anything the release records
    // would show.
    const std::size_t done = undo->doneCount();
    release(from + QPointF(40, 0));
    EXPECT_EQ(undo->doneCount(), done) << "nothing recorded without a map";
    sequences->setEditedSequence(sceneId);
    // The next press is taken: a click on B selects it.
    click(pixel({-0.3f, 0.42f}));
    EXPECT_EQ(map->selectedMappingGeoObjectIDs(), std::vector<MappingGeoObjectID>{B});
}

} // namespace
} // namespace OV2::test
