// The filling page's snake path in the started main window: "Start drawing"
// on the Snake tab puts the canvas in snake mode, a drag over two of the
// current group's three faces collects them, "Validate path" gives the
// group's snake that path as one undo step, and the drawn frame shows the
// snake running over those two faces while the third keeps its colour;
// and the Special tab's Inside fills each face of the group about its own
// centre.

#include "app/support_mainwindowfixture.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_foldablesection.h"
#include "app/Interface/ov_widgets/ov_widget_drawsnake.h"

#include <QApplication>
#include <QMouseEvent>

#include <glm/vec4.hpp>

#include <cmath>

using namespace OV2;
using namespace OV2::test;

namespace fillingmainwindow {

class FillingPageInMainWindow : public StartedMainWindowTest
{
protected:
    // A press, moves of at most 5 pixels with the button held, and a
    // release, between two canvas positions, as a hand draws on the canvas.
    static void drawOnCanvas(OV_CanvasDrawWidget* canvas, Coordinates from, Coordinates to)
    {
        const auto at = [canvas](Coordinates c) {
            const Coordinates w = canvas->canvasToWidget(c);
            return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
        };
        const QPoint start = at(from), end = at(to);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, start);
        const QPoint d = end - start;
        const int steps = std::max(1, int(std::ceil(std::hypot(d.x(), d.y()) / 5.0)));
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = start + d * (double(i) / steps);
            QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, end);
    }
    static bool redAt(const QImage& frame, Coordinates canvas)
    {
        const QColor c = frame.pixelColor(framePixel(frame, canvas));
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
};

TEST_F(FillingPageInMainWindow, ADrawnPathBecomesTheSnakeOfTheGroupAndRunsOverItsFacesInTheFrame)
{
    OV_GroupContent* group = edited().groupContents().front();
    edited().setCurrentGroup(group->groupId);
    // Three faces in a row, side 0.4; the point a third of the way into
    // each right angle lies inside it.
    const float y = -0.2f, side = 0.4f;
    const MappingGeoObjectID a = addFace(group->groupId, -0.9f, y, side);
    const MappingGeoObjectID b = addFace(group->groupId, -0.3f, y, side);
    ASSERT_FALSE(addFace(group->groupId, 0.3f, y, side).isNull());
    ASSERT_FALSE(a.isNull() || b.isNull());
    const auto inside = [&](float x) { return Coordinates(x + side / 3.f, y + side / 3.f); };

    // Red faces, a snake at one cycle a second over no path yet.
    GroupEffectsBackend& fx = *group->groupEffectsBackend();
    for (Effect e : {Effect::PlainColorNormal, Effect::Snake}) {
        bool on = false;
        fx.toggleEffect(e, true, [&on](bool) { on = true; });
        ASSERT_TRUE(spinUntil([&] { return on && fx.hasEffect(e); }));
    }
    fx.setPlainColor(glm::vec4(1.f, 0.f, 0.f, 1.f));
    fx.setSnakeTempoMode(false);
    fx.setSnakeFrequency(1.f);
    QImage frame = renderedFrame();
    ASSERT_FALSE(frame.isNull());
    for (float x : {-0.9f, -0.3f, 0.3f})
        ASSERT_TRUE(redAt(frame, inside(x))) << "the face at " << x << " is not drawn red";

    EffectsPanel* panel = showEffectsPanel();
    ASSERT_NE(panel, nullptr);
    panel->showEffectCategory(EffectType::Snake);
    OV_EffectGroup_Filling* page = panel->fillingPage();
    ASSERT_NE(page, nullptr);
    OV_Widget_drawSnake* draw = page->snakeDrawPath;
    for (OV_FoldableSection* box : page->foldableBoxes())
        if (box->isAncestorOf(draw))
            box->setUnfolded(true);
    ASSERT_TRUE(spinUntil([&] { return draw->button()->isVisible(); }));
    OV_CanvasDrawWidget* canvas = window->canvas();
    ASSERT_FALSE(canvas->isSnakeMode());

    QTest::mouseClick(draw->button(), Qt::LeftButton);
    ASSERT_TRUE(canvas->isSnakeMode()) << "\"Start drawing\" left the canvas as it was";
    EXPECT_TRUE(draw->isDrawing());
    // Across the first two faces, short of the third.
    drawOnCanvas(canvas, Coordinates(-1.f, y + 0.1f), Coordinates(-0.05f, y + 0.1f));
    const std::size_t steps = undo().doneCount();
    QTest::mouseClick(draw->button(), Qt::LeftButton);
    EXPECT_FALSE(canvas->isSnakeMode());
    EXPECT_FALSE(draw->isDrawing());
    ASSERT_EQ(fx.snake().snakeObjects, (std::vector<quint32>{a.value(), b.value()}));
    EXPECT_EQ(undo().doneCount(), steps + 1) << "the new path is one undo step";

    // The snake dims each face of its path in turn; the face off it stays red.
    bool dimmed[2] = {false, false};
    bool offPathDimmed = false;
    EXPECT_TRUE(spinUntil([&] {
        frame = renderedFrame();
        if (frame.isNull())
            return false;
        offPathDimmed = offPathDimmed || !redAt(frame, inside(0.3f));
        dimmed[0] = dimmed[0] || !redAt(frame, inside(-0.9f));
        dimmed[1] = dimmed[1] || !redAt(frame, inside(-0.3f));
        return dimmed[0] && dimmed[1];
    })) << "dimmed in some frame: first face " << dimmed[0] << ", second face " << dimmed[1];
    EXPECT_FALSE(offPathDimmed) << "the face off the path lost its colour";

    // Undone, the group's snake has no path again.
    undo().undoLastDoneAction();
    EXPECT_TRUE(spinUntil([&] { return fx.snake().snakeObjects.empty(); }));

    // The canvas leaving snake mode for another mode releases the button,
    // applying nothing.
    QTest::mouseClick(draw->button(), Qt::LeftButton);
    ASSERT_TRUE(canvas->isSnakeMode());
    const std::size_t before = undo().doneCount();
    canvas->setModeRotation(true);
    EXPECT_FALSE(canvas->isSnakeMode());
    EXPECT_FALSE(draw->isDrawing());
    EXPECT_EQ(undo().doneCount(), before);
    canvas->setModeRotation(false);
}

// "Special"'s first mode, Inside, fills each face of the group about the
// face's own centre (the custom centre, which the mode follows by default):
// two faces drawn before the mode is switched on and one drawn after, and
// the same faces in a duplicate of the sequence. A look added to a face
// already drawn takes the face's centre at once, without waiting for the
// centre to move.
TEST_F(FillingPageInMainWindow, InsideFillsEveryFaceOfTheGroupAboutItsOwnCentre)
{
    OV_GroupContent* group = edited().groupContents().front();
    edited().setCurrentGroup(group->groupId);
    const float y = -0.2f, side = 0.4f;
    ASSERT_FALSE(addFace(group->groupId, -0.9f, y, side).isNull());
    ASSERT_FALSE(addFace(group->groupId, -0.3f, y, side).isNull());
    GroupEffectsBackend& fx = *group->groupEffectsBackend();
    bool on = false;
    fx.toggleEffect(Effect::FillInside, true, [&on](bool) { on = true; });
    ASSERT_TRUE(spinUntil([&] { return on && fx.hasEffect(Effect::FillInside); }));
    fx.setFillInsideColor(glm::vec4(1.f, 0.f, 0.f, 1.f));
    ASSERT_FALSE(addFace(group->groupId, 0.3f, y, side).isNull());
    // The centroid of each right triangle, where the fill is opaque.
    const auto everyFaceFilled = [&](const QImage& frame) {
        ASSERT_FALSE(frame.isNull());
        for (float x : {-0.9f, -0.3f, 0.3f})
            EXPECT_TRUE(redAt(frame, Coordinates(x + side / 3.f, y + side / 3.f))) << "the face at " << x << " is not filled";
    };
    everyFaceFilled(renderedFrame());

    // A duplicate of the sequence draws its own looks on the same faces.
    const SceneID source = edited().id();
    SequenceManager::instance()->duplicateSequence(source);
    ASSERT_TRUE(spinUntil([] { return SequenceManager::instance()->sequenceIds().size() == 2u; }));
    SceneID copy;
    for (SceneID id : SequenceManager::instance()->sequenceIds())
        if (id != source)
            copy = id;
    ASSERT_TRUE(settle());
    SCOPED_TRACE("the duplicated sequence");
    everyFaceFilled(drawnSceneFrame(*window->glManager(), copy));
}

} // namespace fillingmainwindow
