// Drags and transforms on the canvas, driven by mouse and key events on the
// widget and checked in the map: a point dragged onto another joins it, a
// shape dragged near the canvas edge or a shown output's edge lands on it, rotation with Shift keeps
// to 15 degree steps, scale follows the distance to the centre, a player's
// grid is warped, arrows nudge; each gesture is one undo step.
#include "test_gleventfixture.h"

#include "app/Canevas/canvasscenestore.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/maps/mappinggeoobject.h"

#include <optional>

namespace OV2::test {
namespace {

using GLEventDrag = GLEventFixture;

// The tolerance holds for each axis on its own, and a mismatch is reported per axis without
// stopping the test.
void expectNear(Coordinates a, Coordinates b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

TEST_F(GLEventDrag, APointDraggedNearAnotherLandsOnItAndOneUndoPutsItBack)
{
    canvas->setModeMagnetic(true);
    const Coordinates start(-0.5f, 0.5f);
    const Coordinates target(-0.6f, 0.5f);
    // The id is kept and not the pointer, because the point is looked up again through the map
    // once the undo has run.
    const HandleID moved = vertexAt(B, start)->handleId;
    const std::size_t before = undo->doneCount();
    // Picked 6 px off, dropped 7 px short of A's corner.
    drag(pixel(start) + QPointF(4, -4), pixel(target) + QPointF(5, 5));
    settle();
    // B's corners are searched for one within 1e-6 of the target. The mouse was dropped about 7 px
    // away, so merely following the cursor could not pass this.
    bool landed = false;
    for (const Coordinates& c : verticesOf(B))
        landed = landed || (std::fabs(c.x - target.x) < 1e-6f && std::fabs(c.y - target.y) < 1e-6f);
    EXPECT_TRUE(landed);
    EXPECT_GT(undo->doneCount(), before);

    undo->undoLastDoneAction();
    settle();
    ASSERT_NE(map->mappingPoint(moved), nullptr);
    expectNear(map->mappingPoint(moved)->coordinates(), start, 1e-6f, "undone");
    // Joining must not use up the other shape's corner: after the undo A still has its own point
    // at the target.
    ASSERT_NE(vertexAt(A, target), nullptr) << "A's corner stays";
}

TEST_F(GLEventDrag, WithoutMagnetsADraggedPointFollowsTheMouse)
{
    // The same pick and drop offsets as in the test with magnets, but setModeMagnetic is not
    // called. The expected place is the cursor's own, so neither the 4 px pick offset nor the
    // nearby corner of A may show in the result.
    const Coordinates start(-0.5f, 0.5f);
    const HandleID moved = vertexAt(B, start)->handleId;
    const QPointF to = pixel({-0.6f, 0.5f}) + QPointF(5, 5);
    drag(pixel(start) + QPointF(4, -4), to);
    expectNear(map->mappingPoint(moved)->coordinates(), canvasAt(to), 1e-4f, "under the cursor");
}

TEST_F(GLEventDrag, AShapeDraggedNearTheCanvasEdgeLandsOnIt)
{
    canvas->setModeMagnetic(true);
    selectOnly(A);
    // The canvas is 2 units high and x uses the same scale, so the left edge lies at -1920/1080,
    // about -1.778.
    const float edge = -1920.0f / 1080.0f;
    // Its left side 5 px short of the edge.
    const float shift = edge - (-0.9f) + 5.0f / pixelsPerUnit();
    const QPointF from = pixel({-0.8f, 0.42f});
    const QPointF to = pixel({-0.8f + shift, 0.42f});
    // Press, moves and release are sent one by one, because the magnet state has to be read while
    // the button is still down.
    press(from);
    for (int i = 1; i <= 40; ++i)
        moveTo(from + (to - from) * (i / 40.0));
    settle();
    // The mask tests the left bit only, so another edge reported at the same time does not fail
    // the check.
    EXPECT_EQ(canvas->magnetEdges().at("canvas") & EdgeLeft, EdgeLeft);
    release(to);
    // The left side on the edge, the right one the side's length away.
    for (const Coordinates& c : verticesOf(A))
        EXPECT_NEAR(c.x < edge + 0.15f ? c.x : c.x - 0.3f, edge, 1e-5f);
    // The "canvas" entry stays in the map with the value 0, which is why at() can still be used
    // after the release.
    EXPECT_EQ(canvas->magnetEdges().at("canvas"), 0) << "cleared by the release";
    undo->undoLastDoneAction();
    settle();
    EXPECT_NE(vertexAt(A, {-0.9f, 0.5f}), nullptr);
}

TEST_F(GLEventDrag, AShapeDraggedNearAShownOutputsEdgeLandsOnIt)
{
    canvas->setModeMagnetic(true);
    // The left half of the rendering area: its right side is the canvas's
    // vertical middle, x = 0.
    canvas->setOutputRegions({{"Left wall", QRectF(0, 0, 960, 1080)}});
    // The output's region is known to the canvas by now, but outputs are not shown yet. The first
    // drag below relies on this.
    selectOnly(C);
    // C spans x -0.1 .. 0.2: its right side 5 px past the output's.
    const float shift = -0.2f - 5.0f / pixelsPerUnit();
    // Leaves the button down so the caller can read the magnets in the middle of the gesture. Each
    // call has to be followed by a release at the same place.
    auto dragBy = [&](float dx) {
        const QPointF from = pixel({0.05f, 0.42f});
        const QPointF to = pixel({0.05f + dx, 0.42f});
        press(from);
        for (int i = 1; i <= 40; ++i)
            moveTo(from + (to - from) * (i / 40.0));
        settle();
    };

    dragBy(shift);
    // While outputs are hidden their name is missing from the map altogether, unlike the 0 that
    // stands there after a magnetic drag has ended.
    EXPECT_EQ(canvas->magnetEdges().count("Left wall"), 0u) << "outputs not shown: no magnet";
    release(pixel({0.05f + shift, 0.42f}));
    // Vertex 1 lies on C's right side, which starts at x = 0.2, and vertex 0 on the left one. The
    // checks below use these indices too.
    EXPECT_NEAR(verticesOf(C)[1].x, 0.2f + shift, 1e-4f) << "it follows the mouse";
    undo->undoLastDoneAction();
    settle();
    // The second drag uses the same shift, so it only means something if C is back where the first
    // one began.
    ASSERT_NEAR(verticesOf(C)[1].x, 0.2f, 1e-5f);

    canvas->setShowOutputs(true);
    dragBy(shift);
    // Asserted before the at() calls below, which would throw on a missing name.
    ASSERT_EQ(canvas->magnetEdges().count("Left wall"), 1u);
    EXPECT_EQ(canvas->magnetEdges().at("Left wall") & EdgeRight, EdgeRight);
    release(pixel({0.05f + shift, 0.42f}));
    // The right side on the output's edge, the left one the side's length away.
    const std::vector<Coordinates> landed = verticesOf(C);
    // Without the magnet this side would stop 5 px left of 0. C is 0.3 wide (-0.1 to 0.2), so its
    // left side has to end at 0 - 0.3 = -0.3.
    EXPECT_NEAR(landed[1].x, 0.0f, 1e-4f);
    EXPECT_NEAR(landed[0].x, -0.3f, 1e-4f);
    EXPECT_EQ(canvas->magnetEdges().at("Left wall"), 0) << "cleared by the release";
    canvas->setShowOutputs(false);
}

TEST_F(GLEventDrag, RotationWithShiftKeepsToFifteenDegreeSteps)
{
    selectOnly(A);
    const Coordinates centre = map->selectionCentre();
    const Coordinates corner(-0.9f, 0.5f);
    // The rotation handle is reached 14 px outside the corner, on the line from the centre through
    // that corner.
    const Coordinates handle = corner + glm::normalize(corner - centre) * (14.0f / pixelsPerUnit());
    // A move with no button down comes first: hovering puts the canvas in rotation mode, and the
    // press then starts that gesture.
    moveTo(pixel(handle), Qt::NoModifier, Qt::NoButton);
    ASSERT_TRUE(canvas->isRotationMode());
    // Gives the place of p after a turn about the centre taken before the drag. Positive angles go
    // from the x axis towards the y axis, so an offset of (1, 0) turned by 90 degrees becomes (0,
    // 1).
    auto turned = [&](Coordinates p, float degrees) {
        const float a = degrees * float(M_PI) / 180.0f;
        const Coordinates d = p - centre;
        return centre + Coordinates(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
    };
    const HandleID id = vertexAt(A, corner)->handleId;
    press(pixel(handle));
    EXPECT_TRUE(ev->isRotating());
    // Fifteen moves of 2 degrees each. The last one stops at exactly 30, which is a multiple of
    // 15, so the shape must have taken that angle.
    for (float degrees = 2.0f; degrees <= 30.0f; degrees += 2.0f)
        moveTo(pixel(turned(handle, degrees)), Qt::ShiftModifier);
    settle();
    expectNear(map->mappingPoint(id)->coordinates(), turned(corner, 30.0f), 1e-4f, "30 degrees");
    // 37 degrees is too far from a step: the shape stays.
    moveTo(pixel(turned(handle, 37.0f)), Qt::ShiftModifier);
    // 37 lies 7 degrees from 30 and 8 from 45, and the shape keeps the last step it took.
    settle();
    expectNear(map->mappingPoint(id)->coordinates(), turned(corner, 30.0f), 1e-4f, "still 30 degrees");
    release(pixel(turned(handle, 37.0f)), Qt::ShiftModifier);
    // One undo has to go from 30 degrees straight back to 0, past all the moves in between.
    undo->undoLastDoneAction();
    settle();
    expectNear(map->mappingPoint(id)->coordinates(), corner, 1e-5f, "undone");
}

TEST_F(GLEventDrag, ScaleFollowsTheDistanceToTheCentreAndNeverReachesZero)
{
    selectOnly(A);
    const Coordinates centre = map->selectionCentre();
    // Level with the middle of A's left side and 8 px outside it. Hovering here must give scale
    // mode and not the rotation mode found beyond a corner.
    const Coordinates side = Coordinates(-0.9f, 0.35f) + Coordinates(-8.0f / pixelsPerUnit(), 0.0f);
    moveTo(pixel(side), Qt::NoModifier, Qt::NoButton);
    ASSERT_TRUE(canvas->isScaleMode());
    ASSERT_FALSE(canvas->isRotationMode());
    QSignalSpy finished(canvas.get(), &OV_CanvasDrawWidget::finishedTransformActionFromMouse);
    const HandleID id = vertexAt(A, {-0.9f, 0.5f})->handleId;
    press(pixel(side));
    // The factor is the mouse's distance to the centre against its distance at the press, so
    // ending twice as far away must double each corner's offset from the centre.
    const Coordinates twice = centre + (side - centre) * 2.0f;
    for (int i = 1; i <= 10; ++i)
        moveTo(pixel(side + (twice - side) * (i / 10.0f)));
    settle();
    expectNear(map->mappingPoint(id)->coordinates(), centre + (Coordinates(-0.9f, 0.5f) - centre) * 2.0f, 2e-3f,
               "twice as large");
    // Through the centre: tiny, never flat.
    moveTo(pixel(centre));
    // At the centre the distance is 0, and a factor of 0 would put all corners on one spot. The
    // corner must keep some offset on at least one axis, yet stay within 0.001 of the centre in x.
    settle();
    const Coordinates tiny = map->mappingPoint(id)->coordinates();
    EXPECT_GT(std::fabs(tiny.x - centre.x) + std::fabs(tiny.y - centre.y), 0.0f);
    EXPECT_LT(std::fabs(tiny.x - centre.x), 1e-3f);
    release(pixel(centre));
    // The signal comes once for the whole gesture, however many moves it had.
    EXPECT_EQ(finished.count(), 1);
    undo->undoLastDoneAction();
    settle();
    expectNear(map->mappingPoint(id)->coordinates(), {-0.9f, 0.5f}, 1e-4f, "undone");
}

TEST_F(GLEventDrag, ADoubleClickedPlayerIsWarpedByItsGridPoints)
{
    QSignalSpy warping(canvas.get(), &OV_CanvasDrawWidget::warpingModeChanged);
    const QPointF inside = pixel({0.6f, 0.3f});
    mouse(QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton);
    // Ends the double click's press, so that the later drag starts with no button down.
    release(inside);
    ASSERT_TRUE(ev->isWarpingMode());
    EXPECT_TRUE(canvas->isWarpingMode());
    EXPECT_EQ(warping.count(), 1);
    // Warping P locks the other shape A; leaving with Escape at the end must unlock it again.
    EXPECT_TRUE(map->mappingGeoObject(A)->locked());
    MappingGeoObject& player = *map->mappingGeoObject(P);
    ASSERT_FALSE(player.warpHandles().empty());
    // Not every warp handle has to be active, so the first active one is picked for the drag.
    const auto active = std::find_if(player.warpHandles().begin(), player.warpHandles().end(),
                                     [](const MappingPoint* p) { return p->isActive(); });
    ASSERT_NE(active, player.warpHandles().end());
    MappingPoint* grid = *active;
    // Place and id are copied before the drag; the point is then found by its id after both the
    // drag and the undo.
    const Coordinates start = grid->coordinates();
    const HandleID id = grid->handleId;
    const QPointF to = pixel(start) + QPointF(30, 20);
    drag(pixel(start), to);
    EXPECT_EQ(selectedPoints(), std::vector<HandleID>{id});
    expectNear(map->mappingPoint(id)->coordinates(), canvasAt(to), 1e-4f, "warped");
    undo->undoLastDoneAction();
    settle();
    expectNear(map->mappingPoint(id)->coordinates(), start, 1e-5f, "undone");
    key(Qt::Key_Escape);
    EXPECT_FALSE(ev->isWarpingMode());
    EXPECT_FALSE(map->mappingGeoObject(A)->locked());
}

// What the painters read in warping mode: the warped player with its whole
// grid, whose handles follow a drag, as the player's warp grid does.
TEST_F(GLEventDrag, TheWarpedPlayersGridAndHandlesAreDrawnAndFollowADrag)
{
    // Returns a copy of the player's drawn data, so it stays usable after the faces are let go. It
    // settles first to read the current scene, and is empty if there are no faces or P is not
    // among them.
    auto warpedPlayer = [this]() -> std::optional<CanvasShapeData> {
        settle();
        const std::shared_ptr<const CanvasFacesData> faces = canvas->sceneStore()->faces();
        if (!faces)
            return std::nullopt;
        for (const CanvasGroupData& g : faces->groups)
            for (const CanvasShapeData& shape : g.others)
                if (shape.id == P)
                    return shape;
        return std::nullopt;
    };
    const QPointF inside = pixel({0.6f, 0.3f});
    mouse(QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton);
    release(inside);
    ASSERT_TRUE(canvas->isWarpingMode());
    std::optional<CanvasShapeData> drawn = warpedPlayer();
    ASSERT_TRUE(drawn.has_value());
    EXPECT_TRUE(drawn->warped);
    ASSERT_GT(drawn->gridColumns, 1);
    ASSERT_GT(drawn->gridRows, 1);
    ASSERT_EQ(drawn->grid.size(), std::size_t(drawn->gridColumns * drawn->gridRows));
    const auto handle = std::find_if(drawn->grid.begin(), drawn->grid.end(),
                                     [](const CanvasPointData& g) { return g.active; });
    ASSERT_NE(handle, drawn->grid.end()) << "the handles are drawn";
    // The index outlives the iterator, which becomes invalid when drawn is replaced after the
    // drag.
    const std::size_t index = std::size_t(handle - drawn->grid.begin());
    const Coordinates start = handle->position;
    // The grid point of the player's warp grid (render side) under it.
    auto gridPoints = [this] {
        // The guard has to live as long as the patch is read, so the positions are copied out
        // under it. If the object is not a BilinearPatch the list is empty and the search below
        // fails the test.
        ThreadAwareLocker guard;
        const auto* patch = dynamic_cast<const BilinearPatch*>(map->mappingGeoObject(P)->lockedGeoObject(guard));
        std::vector<Coordinates> points;
        if (patch)
            for (const BilinearPatch::ControlPoint& c : patch->controlPoints())
                points.push_back(c.position);
        return points;
    };
    std::vector<Coordinates> warp = gridPoints();
    // The two grids are matched by position and not by index, so nothing is assumed about their
    // orders being the same. Each keeps its own index for the checks after the drag.
    const auto under = std::find_if(warp.begin(), warp.end(), [&](const Coordinates& c) {
        return std::fabs(c.x - start.x) < 1e-5f && std::fabs(c.y - start.y) < 1e-5f;
    });
    ASSERT_NE(under, warp.end()) << "the drawn handle lies on the warp grid";
    const std::size_t warpIndex = std::size_t(under - warp.begin());

    const QPointF to = pixel(start) + QPointF(30, 20);
    drag(pixel(start), to);
    drawn = warpedPlayer();
    ASSERT_TRUE(drawn.has_value());
    ASSERT_EQ(drawn->grid.size(), std::size_t(drawn->gridColumns * drawn->gridRows));
    expectNear(drawn->grid[index].position, canvasAt(to), 1e-4f, "the drawn handle follows the drag");
    // Read anew, since the first list is a copy from before the drag.
    warp = gridPoints();
    ASSERT_LT(warpIndex, warp.size());
    expectNear(warp[warpIndex], canvasAt(to), 1e-4f, "the grid is warped");
    key(Qt::Key_Escape);
    // Leaving the mode keeps the player in the scene; only its warped flag goes.
    drawn = warpedPlayer();
    ASSERT_TRUE(drawn.has_value());
    EXPECT_FALSE(drawn->warped);
}

TEST_F(GLEventDrag, LeavingWarpingKeepsTheLocksSetBefore)
{
    // B is locked by hand before warping starts. Leaving must therefore restore the earlier locks,
    // not just unlock every shape: B stays locked while A ends unlocked.
    maps->setMappingGeoObjectLocked(mid, B, true, false);
    canvas->setModeWarping(P, true);
    ASSERT_TRUE(ev->isWarpingMode());
    canvas->exitWarpingMode();
    EXPECT_TRUE(map->mappingGeoObject(B)->locked());
    EXPECT_FALSE(map->mappingGeoObject(A)->locked());
}

// One held arrow key: repeats counts the auto-repeat presses after the first one, and pixels is
// the total distance expected, in pixels of the 1080 high canvas.
struct NudgeCase
{
    Qt::KeyboardModifiers modifiers;
    int repeats;
    float pixels;
};

TEST_F(GLEventDrag, ArrowsNudgeBySteppedPixelsAndCommitOnceOnTheLastRelease)
{
    const float unit = 2.0f / 1080.0f;
    // The first press and the first ten repeats move 1 px each, then steps grow: repeat 11 moves
    // 1.1 and repeat 12 moves 1.2, 13.3 px in all. With Shift a single press moves 10 px.
    for (const NudgeCase c : {NudgeCase{Qt::NoModifier, 0, 1.0f}, NudgeCase{Qt::NoModifier, 3, 4.0f},
                              NudgeCase{Qt::NoModifier, 12, 1.0f + 10.0f + 1.1f + 1.2f},
                              NudgeCase{Qt::ShiftModifier, 0, 10.0f}}) {
        selectOnly(A);
        const std::size_t before = undo->doneCount();
        // The third argument marks auto-repeat: false for the real press, true for the repeats.
        // The release is sent by hand further down, so the nudge is still open for the checks in
        // between.
        key(Qt::Key_Right, c.modifiers, false, true);
        for (int i = 0; i < c.repeats; ++i)
            key(Qt::Key_Right, c.modifiers, true, true);
        EXPECT_TRUE(ev->isKeyboardNudging());
        // Mouse gestures wait for the arrows.
        click(pixel({-1.2f, -0.6f}));
        EXPECT_EQ(map->selectedMappingGeoObjectIDs(), std::vector<MappingGeoObjectID>{A});
        // A QKeyEvent is not an auto-repeat unless told so, which makes this the real release that
        // ends the nudge and commits it.
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, c.modifiers);
        QApplication::sendEvent(canvas.get(), &up);
        settle();
        EXPECT_FALSE(ev->isKeyboardNudging());
        EXPECT_EQ(undo->doneCount(), before + 1) << c.repeats;
        const MappingPoint* corner = map->mappingGeoObject(A)->points().front();
        // For 12 repeats, 13.3 px times 2/1080 is about 0.0246, so the corner goes from -0.9 to
        // about -0.8754.
        EXPECT_NEAR(corner->coordinates().x, -0.9f + c.pixels * unit, 1e-5f) << c.repeats;
        // Also puts A back at -0.9, where the next case expects it to start.
        undo->undoLastDoneAction();
        settle();
        EXPECT_NEAR(corner->coordinates().x, -0.9f, 1e-6f) << c.repeats;
    }
}

TEST_F(GLEventDrag, CtrlUpReordersTheSelectedFaceWithoutMovingIt)
{
    selectOnly(A);
    // A copy of the ids, compared after the key press. The same arrow without Ctrl would nudge,
    // hence the checks that no nudge is open and that the corner has not moved.
    const auto order = idsOf(group->shapes);
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_FALSE(ev->isKeyboardNudging());
    EXPECT_NE(idsOf(group->shapes), order);
    EXPECT_NE(vertexAt(A, {-0.9f, 0.5f}), nullptr);
}

} // namespace
} // namespace OV2::test
