// The pen tool button follows and drives the canvas's point-to-point and
// edit modes.

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Interface/ov_widgets/pentoolbutton.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

namespace {

// Puts a pen tool button over a real canvas and checks both directions between them: clicks and
// combo box picks must change the canvas's mode, and a mode set on the canvas must show in the
// button. Index 0 goes with point-to-point mode and index 1 with edit mode. The canvas is declared
// before the button that is given its address, so it is destroyed after it.
struct PenToolButtonTest : ::testing::Test
{
    OV_CanvasDrawWidget canvas;
    OV2::PenToolButton button {nullptr, &canvas};
    void TearDown() override
    {
        canvas.setModePointToPoint(false);
        canvas.setModeEdit(false);
        // Override cursors form one stack for the whole application, so one left here would reach
        // the next test. The loop pops until none remains.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    // setCurrentIndex alone does not emit activated, which Qt keeps for a user's choice, so the
    // signal is sent by hand to stand for a pick from the list.
    void pick(int index)
    {
        button.comboBox()->setCurrentIndex(index);
        emit button.comboBox()->activated(index);
    }
};

TEST_F(PenToolButtonTest, AClickSwitchesTheCurrentToolOnAndOff)
{
    ASSERT_EQ(button.currentIndex(), 0);
    EXPECT_TRUE(button.comboBox()->itemText(0).startsWith(QStringLiteral("Draw Tool            ")));
    EXPECT_TRUE(button.comboBox()->itemText(0).endsWith(QStringLiteral("Ctrl+F")));
    EXPECT_TRUE(button.comboBox()->itemText(1).endsWith(QStringLiteral("Ctrl+E")));
    QTest::mouseClick(button.button(), Qt::LeftButton);
    EXPECT_TRUE(canvas.isPointToPointMode());
    EXPECT_TRUE(button.isChecked());
    QTest::mouseClick(button.button(), Qt::LeftButton);
    EXPECT_FALSE(canvas.isPointToPointMode());
    EXPECT_FALSE(button.isChecked());
}

TEST_F(PenToolButtonTest, EditToolWhileDrawingTurnsEditOnAndTheCanvasLeavingBothUnchecks)
{
    QTest::mouseClick(button.button(), Qt::LeftButton);
    ASSERT_TRUE(canvas.isPointToPointMode());
    pick(1);
    EXPECT_TRUE(canvas.isEditMode());
    EXPECT_FALSE(canvas.isPointToPointMode());
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(button.currentIndex(), 1);
    // The image follows the current tool.
    EXPECT_TRUE(button.button()->styleSheet().contains(QStringLiteral(":/icones/tools/edit_on_78x68_v2.png")));

    canvas.setModeEdit(false);
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(button.currentIndex(), 1) << "keeps its tool";
    // The canvas entering a mode by itself shows that mode.
    canvas.setModePointToPoint(true);
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(button.currentIndex(), 0);
}

} // namespace
