// The quit question: its two faces, Save hidden (and out of Enter's reach)
// in the quit face, Save and Quit leaving it on screen, Cancel emitting
// nothing; its look read from the screen (QScreen::grabWindow).
#include "app/Help/ov_exit.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"
#include "support/testsupport.h"
#include "tests/app/Help/support_dialogpixels.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each test makes its own OV_Exit without a parent, shows it, and works it through synthetic keys
// and clicks. Signal spies attached before the first input count what comes out, and those counts
// run on through the whole test, so an expected number includes the presses made earlier. The last
// test compares colours on screen instead, so its dialog is moved to a fixed place before it is
// shown.
TEST(Exit, SaveFaceAndQuitFace)
{
    OV_Exit dialog(nullptr);
    EXPECT_EQ(dialog.titleBar()->title(), "Quit Orvane");
    EXPECT_TRUE(dialog.isModal());
    QSignalSpy save(&dialog, &OV_Exit::sendSave);
    QSignalSpy quit(&dialog, &OV_Exit::sendQuit);

    dialog.setSaveQuestion();
    dialog.show();
    EXPECT_EQ(dialog.questionLabel()->text(), "Do you want to save before quitting?");
    EXPECT_TRUE(dialog.saveButton()->isVisible());
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(save.count(), 1); // Enter presses Save
    // Return above sent the first sendSave and this click sends the second, hence 2 below.
    dialog.saveButton()->click();
    dialog.quitButton()->click();
    EXPECT_EQ(save.count(), 2);
    EXPECT_EQ(quit.count(), 1);
    EXPECT_TRUE(dialog.isVisible()); // the main window decides

    dialog.setQuitConfirmation();
    EXPECT_EQ(dialog.questionLabel()->text(), "Are you sure you want to quit?");
    EXPECT_TRUE(dialog.saveButton()->isHidden());
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Enter);
    // QAbstractButton::click() is stopped by a disabled button but not by a hidden one, so the
    // count staying at 2 shows that more than visibility keeps Save quiet in this face.
    dialog.saveButton()->click();
    EXPECT_EQ(save.count(), 2);

    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(save.count(), 2);
    EXPECT_EQ(quit.count(), 1);
}

TEST(Exit, EscapeAndTheCloseButtonHideItWithoutASignal)
{
    OV_Exit dialog(nullptr);
    QSignalSpy save(&dialog, &OV_Exit::sendSave);
    QSignalSpy quit(&dialog, &OV_Exit::sendQuit);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    QTest::mouseClick(dialog.titleBar()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Neither count can be negative, so a sum of 0 means both are 0.
    EXPECT_EQ(save.count() + quit.count(), 0);
}

TEST(Exit, OnScreenThePanelAndTitleStripHaveTheirColours)
{
    OV_Exit dialog(nullptr);
    dialog.move(240, 240);
    dialog.show();
    const QWidget* panel = dialog.findChild<QWidget*>("widget_content");
    const QWidget* strip = dialog.titleBar()->findChild<QWidget*>("frame_titleBar");
    EXPECT_TRUE(OV2::test::waitForColourAt(panel, QPoint(8, panel->height() - 5), QColor("#2c2c2c")));
    EXPECT_TRUE(OV2::test::waitForColourAt(strip, QPoint(strip->width() / 2, 5), QColor("#343434")));
}

} // namespace
