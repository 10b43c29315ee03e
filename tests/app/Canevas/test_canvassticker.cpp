// The edited-sequence sticker of the canvas: shown while the edited
// sequence is not the displayed one, hidden by its close button, by the
// canvas being hidden and once the two are the same again.
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/layers/editedsequencesticker.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

struct ShownCheckGuard
{
    ~ShownCheckGuard() { OV_CanvasDrawWidget::setEditedSequenceShownCheck({}); }
};

TEST(CanvasSticker, FollowsWhetherTheEditedSequenceIsDisplayed)
{
    ShownCheckGuard guard;
    bool same = false;
    OV_CanvasDrawWidget::setEditedSequenceShownCheck([&] { return same; });
    QWidget window;
    window.resize(800, 500);
    auto* canvas = new OV_CanvasDrawWidget(&window);
    canvas->setGeometry(0, 0, 800, 500);
    QWidget* bar = canvas->stickerBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    // Shown with the canvas; only the sticker itself is left in the mask.
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), 28);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->mask().isEmpty(); }, 5000));
    EXPECT_TRUE(bar->mask().contains(canvas->sticker()->geometry().center()));
    EXPECT_FALSE(bar->mask().contains(QPoint(2, 2)));
    // Near the bottom of the canvas, centred.
    const QRect onCanvas(bar->mapTo(canvas, QPoint(0, 0)), bar->size());
    EXPECT_EQ(onCanvas.bottom(), canvas->height() - 31);
    EXPECT_NEAR(canvas->sticker()->geometry().center().x(), bar->width() / 2, 2);

    // The displayed sequence becomes the edited one: hidden after the timer.
    same = true;
    canvas->stickerTimer()->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 5000));
    same = false;
    canvas->stickerTimer()->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 5000));

    // The close button hides it until the next change.
    canvas->sticker()->closeButton()->click();
    EXPECT_FALSE(bar->isVisible());
    QMetaObject::invokeMethod(canvas, "showEditedSequenceStickerWidget");
    EXPECT_TRUE(bar->isVisible());
    // A hidden canvas hides it and does not show it again on a change.
    canvas->hide();
    EXPECT_FALSE(bar->isVisible());
    QMetaObject::invokeMethod(canvas, "updateEditedSequencesStickerVisibility");
    EXPECT_FALSE(bar->isVisible());
}

} // namespace
