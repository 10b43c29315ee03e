// The add-player button on a real canvas: its ratio reaches the canvas at
// once, a press starts a "player" drag, and that drag dropped on the canvas
// makes a player of the ratio chosen.

#include "app/Canevas/test_gleventfixture.h"
#include "app/Interface/ov_widgets/addplayerbutton.h"
#include "app/Interface/ov_widgets/ov_dragablebutton.h"

#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>

namespace OV2::test {
namespace {

// Follows a chosen ratio from the combo box to the canvas, then from a button press through a drop
// to the finished shape. A drag runner set on the button class catches the drag, and the test
// plays the drop itself by sending the events to the canvas. The second test uses the same runner
// to count which mouse buttons start a drag.
class AddPlayerButtonTest : public GLEventFixture
{
protected:
    void TearDown() override
    {
        // The runner is shared by the whole class and the tests' lambdas capture their locals by
        // reference. Left in place, it would point at variables that are gone.
        OV_DragableButton::setDragRunner({});
        CanvasEditActions::install({});
        GLEventFixture::TearDown();
    }
    void choose(AddPlayerButton& button, int index)
    {
        // Setting the index from code does not emit activated(), which Qt keeps for a user's
        // choice, so the signal is sent by hand.
        button.comboBox()->setCurrentIndex(index);
        emit button.comboBox()->activated(index);
    }
};

TEST_F(AddPlayerButtonTest, PickingARatioSetsTheCanvasAtOnceAndThePressDragsAPlayerOfThatRatio)
{
    AddPlayerButton button(nullptr, canvas.get());
    ASSERT_EQ(button.currentIndex(), 2);
    EXPECT_EQ(button.comboBox()->itemText(0), QStringLiteral("1:1"));
    EXPECT_EQ(canvas->playerAspectRatio(), 16.0f / 9.0f);
    choose(button, 1);
    // The float nearest to 4/3, compared exactly.
    EXPECT_EQ(canvas->playerAspectRatio(), 1.3333334f);
    choose(button, 0);
    EXPECT_EQ(canvas->playerAspectRatio(), 1.0f);
    // Back to 4:3, which differs from the starting 16:9, so the drop below shows that the choice
    // was used.
    choose(button, 1);

    QString carried;
    QObject* source = nullptr;
    OV_DragableButton::setDragRunner([&](QObject* from, QMimeData* data) {
        source = from;
        carried = data->text();
    });
    QTest::mousePress(button.button(), Qt::LeftButton);
    EXPECT_EQ(carried, QStringLiteral("player")) << "the drag starts on the press";
    EXPECT_EQ(source, &button);
    QTest::mouseRelease(button.button(), Qt::LeftButton);

    installCreateFace();
    // The drag events keep only a pointer to this data, so it has to outlive both of them.
    std::unique_ptr<QMimeData> mime(OV_DragableButton::makeMimeData(carried));
    const QPointF at = pixel({0.0f, -0.4f}).toPoint();
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, mime.get(), Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas.get(), &enter);
    QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas.get(), &drop);
    // The new shape may come after the drop event returns, hence the wait of up to 10 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->mappingGeoObjects().size() == 5; }, 10000));
    const MappingGeoObject* made = map->mappingGeoObject(newestShape());
    ASSERT_TRUE(made->isPlayer());
    // The limits start far outside the canvas so that the first vertex replaces them all. A box
    // 0.8 wide and 0.6 high, for example, gives 1.333.
    float lo = 1e9f, hi = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const Coordinates& c : verticesOf(newestShape())) {
        lo = std::min(lo, c.x);
        hi = std::max(hi, c.x);
        bottom = std::min(bottom, c.y);
        top = std::max(top, c.y);
    }
    EXPECT_NEAR((hi - lo) / (top - bottom), 4.0f / 3.0f, 1e-3f);
}

TEST_F(AddPlayerButtonTest, OnlyTheLeftButtonOfADraggableButtonDrags)
{
    OV_DragableButton button;
    int drags = 0;
    // A starting value that no drag sets, so an empty text later proves that the runner was called
    // with one.
    QString carried = QStringLiteral("unset");
    OV_DragableButton::setDragRunner([&](QObject*, QMimeData* data) {
        ++drags;
        carried = data->text();
    });
    QTest::mouseClick(&button, Qt::RightButton);
    EXPECT_EQ(drags, 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(carried, QString()) << "no text set: empty text";
    // Set after a drag has already run: the next press has to carry the new text.
    button.setMimeText(QStringLiteral("triangle"));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(carried, QStringLiteral("triangle"));
}

} // namespace
} // namespace OV2::test
