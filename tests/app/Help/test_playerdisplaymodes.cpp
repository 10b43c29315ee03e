// The display modes help: one window however often a player asks for it,
// aboutToClose from the title bar's close button
// only, Escape hides without it, the inert badges, the height limit, its look
// on screen (QScreen::grabWindow).
#include "app/Groups/playerbackend.h"
#include "app/Help/ov_playerdisplaymodes.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"
#include "support/testsupport.h"
#include "tests/app/Help/support_dialogpixels.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The first two tests each use a window of their own, checking how it hides, what it emits and how
// it looks. The last one goes through PlayerBackend: a canvas callback set for all players calls
// showShared() with a parent widget, and the children of that parent show how many windows were
// made. The callback refers to the parent by reference, so the canvas is emptied before the parent
// goes out of scope.
TEST(PlayerDisplayModes, CloseButtonAnnouncesEscapeDoesNot)
{
    OV_PlayerDisplayModes window(nullptr);
    QSignalSpy closing(&window, &OV_PlayerDisplayModes::aboutToClose);
    EXPECT_EQ(window.titleBar()->title(), "Player display modes");
    window.show();
    QTest::mouseClick(window.titleBar()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closing.count(), 1);

    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    // Still the 1 from the close button; hiding through Escape added nothing.
    EXPECT_EQ(closing.count(), 1);

    window.show();
    for (const char* name : {"pb_warning", "pb_warning_2", "pb_warning_4"}) {
        auto* badge = window.findChild<QPushButton*>(name);
        ASSERT_TRUE(badge) << name;
        badge->click();
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closing.count(), 1);
    // QWidget::resize() keeps within the maximum size, so asking for 900 leaves at most 461.
    window.resize(610, 900);
    EXPECT_LE(window.height(), 461);
}

TEST(PlayerDisplayModes, OnScreenThePanelAndTitleStripHaveTheirColours)
{
    OV_PlayerDisplayModes window(nullptr);
    window.move(100, 100);
    window.show();
    const QWidget* panel = window.findChild<QWidget*>("frame_content");
    const QWidget* strip = window.titleBar()->findChild<QWidget*>("frame_titleBar");
    EXPECT_TRUE(OV2::test::waitForColourAt(panel, QPoint(8, panel->height() - 8), QColor("#2c2c2c")));
    EXPECT_TRUE(OV2::test::waitForColourAt(strip, QPoint(strip->width() / 2, 5), QColor("#343434")));
}

TEST(PlayerDisplayModes, EveryPlayerShowsTheSameWindow)
{
    QWidget parent;
    OV2::PlayerBackend::Canvas canvas;
    // As the main window has the players show it.
    canvas.showDisplayModesHelp = [&parent] { OV_PlayerDisplayModes::showShared(&parent); };
    OV2::PlayerBackend::setCanvas(canvas);
    OV2::PlayerBackend first(nullptr, {});
    OV2::PlayerBackend second(nullptr, {});
    first.openClippedInfoDialog();
    second.openClippedInfoDialog();
    first.openClippedInfoDialog();
    const QList<OV_PlayerDisplayModes*> windows = parent.findChildren<OV_PlayerDisplayModes*>();
    // Three requests from two players made one child. The check is fatal because windows[0] is
    // used next.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    windows[0]->closeWindow();
    // The window was closed after the first player's request and comes back for the second; the
    // same pointer is visible again, so closing hid it and did not delete it.
    second.openClippedInfoDialog();
    EXPECT_EQ(parent.findChildren<OV_PlayerDisplayModes*>().size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    // A QObject takes itself out of its parent's children when deleted, so the parent does not
    // delete it a second time.
    delete windows[0];
    OV2::PlayerBackend::setCanvas({});
}

} // namespace
