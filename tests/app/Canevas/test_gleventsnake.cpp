// Snake mode on the canvas, driven by mouse events on the widget: a stroke
// collects the current group's faces (never a player, never a shape of
// another group) without selecting or dragging anything, a right click opens
// no menu, and validating hands the stroke to the group's snake effect.
#include "test_gleventfixture.h"

#include "app/Interface/ov_widgets/ov_clicmenu.h"
#include "app/Canevas/snakepath.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Groups/groupeffectsbackend.h"

namespace OV2::test {
namespace {

class GLEventSnake : public GLEventFixture
{
protected:
    void SetUp() override
    {
        GLEventFixture::SetUp();
        // The current group shows A, C and the player; B is only in group 1.
        snakeGroup = makeGroup(2);
        ASSERT_NE(snakeGroup, nullptr);
        for (MappingGeoObjectID id : {A, C, P})
            add(*snakeGroup, id);
        sequence->setCurrentGroup(snakeGroup->groupId);
        ASSERT_EQ(sequence->currentGroupContent(), snakeGroup);
    }
    // A stroke at mid-height of the faces, from left of A to right of P, or
    // the other way.
    void strokeAcross(bool leftToRight)
    {
        const QPointF left = pixel({-0.95f, 0.35f}), right = pixel({0.85f, 0.35f});
        drag(leftToRight ? left : right, leftToRight ? right : left);
    }
    std::vector<MappingGeoObjectID> snakeEffectPath() const
    {
        return idsOf(snakeGroup->groupEffectsBackend()->snake().pathObjects());
    }

    OV_GroupContent* snakeGroup = nullptr;
};

TEST_F(GLEventSnake, AStrokeCollectsTheCurrentGroupsFacesInStrokeOrderAndValidatingHandsThemToTheSnake)
{
    struct Case
    {
        bool leftToRight;
        std::vector<MappingGeoObjectID> expected;
    };
    for (const Case& c : {Case{true, {A, C}}, Case{false, {C, A}}}) {
        canvas->setModeSnake(true);
        ASSERT_TRUE(canvas->isSnakeMode());
        ASSERT_TRUE(ev->isSnakePathActive());
        ASSERT_EQ(canvas->snakePath(), ev->snakePath());
        strokeAcross(c.leftToRight);
        EXPECT_EQ(canvas->snakePath()->mappingGeoObjectIDs(), c.expected) << c.leftToRight;
        EXPECT_FALSE(canvas->snakePath()->isDrawing());
        // The overlay draws the stroke that was recorded.
        EXPECT_EQ(canvas->sceneStore()->overlay().snakePath.size(), canvas->snakePath()->positions().size());
        EXPECT_GT(canvas->snakePath()->positions().size(), 2u);

        canvas->finishSnakeMode();
        EXPECT_FALSE(canvas->isSnakeMode());
        EXPECT_FALSE(ev->isSnakePathActive());
        EXPECT_TRUE(canvas->sceneStore()->overlay().snakePath.empty());
        EXPECT_EQ(snakeEffectPath(), c.expected) << c.leftToRight;
        // A second validation has no path to hand over and keeps the snake's.
        canvas->finishSnakeMode();
        EXPECT_EQ(snakeEffectPath(), c.expected) << c.leftToRight;
    }
}

TEST_F(GLEventSnake, TheCanvasMarksTheFacesTheStrokeCrossed)
{
    canvas->setModeSnake(true);
    strokeAcross(true);
    const auto inSnake = [this](MappingGeoObjectID id) {
        const auto faces = canvas->sceneStore()->faces();
        if (!faces)
            return false;
        for (const CanvasGroupData& g : faces->groups)
            for (const auto* shapes : {&g.masks, &g.others})
                for (const CanvasShapeData& s : *shapes)
                    if (s.id == id)
                        return s.inSnake;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            canvas->update();
            return inSnake(A) && inSnake(C);
        },
        10000));
    EXPECT_FALSE(inSnake(B));
    EXPECT_FALSE(inSnake(P));
}

TEST_F(GLEventSnake, AStrokeFromInsideAFaceNeitherSelectsNorDragsUntilSnakeModeIsLeft)
{
    const std::vector<Coordinates> before = verticesOf(A);
    const QPointF inside = pixel({-0.75f, 0.35f}), away = pixel({-0.75f, -0.3f});
    canvas->setModeSnake(true);
    drag(inside, away);
    EXPECT_EQ(verticesOf(A), before);
    EXPECT_TRUE(map->selectedMappingGeoObjects().empty());
    EXPECT_TRUE(map->selectedMappingPoints().empty());
    EXPECT_FALSE(ev->isSelectingByRectangle());
    EXPECT_EQ(canvas->snakePath()->mappingGeoObjectIDs(), std::vector<MappingGeoObjectID>{A});

    canvas->setModeSnake(false);
    EXPECT_FALSE(ev->isSnakePathActive());
    EXPECT_TRUE(canvas->snakePath()->mappingGeoObjectIDs().empty());
    // Leaving without validating hands nothing to the snake.
    EXPECT_TRUE(snakeEffectPath().empty());
    drag(inside, away);
    EXPECT_NE(verticesOf(A), before);
    EXPECT_EQ(map->selectedMappingGeoObjectIDs(), std::vector<MappingGeoObjectID>{A});
}

TEST_F(GLEventSnake, ARightClickInSnakeModeOpensNoMenu)
{
    const QPointF at = pixel({-0.35f, 0.35f});
    // Outside snake mode the same click opens the menu.
    press(at, Qt::NoModifier, Qt::RightButton);
    release(at, Qt::NoModifier, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->contextMenu()->isVisible(); }, 10000));
    canvas->contextMenu()->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->contextMenu()->isVisible(); }, 10000));

    canvas->setModeSnake(true);
    press(at, Qt::NoModifier, Qt::RightButton);
    release(at, Qt::NoModifier, Qt::RightButton);
    EXPECT_FALSE(canvas->contextMenu()->isVisible());
    EXPECT_TRUE(canvas->isSnakeMode());
    EXPECT_TRUE(ev->isSnakePathActive());
}

TEST_F(GLEventSnake, EveryWayOutOfSnakeModeDetachesThePath)
{
    enum Exit { Off, Rotation, Scale, Warping };
    for (Exit exit : {Off, Rotation, Scale, Warping}) {
        canvas->setModeSnake(true);
        ASSERT_TRUE(ev->isSnakePathActive()) << exit;
        strokeAcross(true);
        switch (exit) {
        case Off: canvas->setModeSnake(false); break;
        case Rotation: canvas->setModeRotation(true); break;
        case Scale: canvas->setModeScale(true); break;
        case Warping: canvas->setModeWarping(A, true); break;
        }
        EXPECT_FALSE(canvas->isSnakeMode()) << exit;
        EXPECT_FALSE(ev->isSnakePathActive()) << exit;
        EXPECT_TRUE(canvas->sceneStore()->overlay().snakePath.empty()) << exit;
        EXPECT_TRUE(snakeEffectPath().empty()) << exit;
        canvas->setModeRotation(false);
        canvas->setModeScale(false);
        if (canvas->isWarpingMode())
            canvas->exitWarpingMode();
    }
}

} // namespace
} // namespace OV2::test
