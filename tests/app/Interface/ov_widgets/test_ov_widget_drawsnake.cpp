// Drawing the snake's path: the button starts and ends it, its text says
// what the next click does, and every switch is reported once.

#include "app/Interface/ov_widgets/ov_widget_drawsnake.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Switches the drawing on and off by clicks and by calls, and checks that the drawing state, the
// button's text and the toggled signal agree after each switch. Both tests start from an editor
// that is not drawing.
TEST(OV_Widget_drawSnake, TheButtonStartsAndEndsTheDrawing)
{
    OV_Widget_drawSnake editor;
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, 30000));
    EXPECT_EQ(editor.button()->text(), QStringLiteral("Start drawing"));
    EXPECT_EQ(editor.values(), std::list<int>{});
    QSignalSpy toggled(&editor, &OV_Widget_drawSnake::toggled);
    QTest::mouseClick(editor.button(), Qt::LeftButton);
    EXPECT_TRUE(editor.isDrawing());
    EXPECT_EQ(editor.button()->text(), QStringLiteral("Validate path"));
    QTest::mouseClick(editor.button(), Qt::LeftButton);
    EXPECT_FALSE(editor.isDrawing());
    EXPECT_EQ(editor.button()->text(), QStringLiteral("Start drawing"));
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_TRUE(toggled[0][0].toBool());
    EXPECT_FALSE(toggled[1][0].toBool());
}

TEST(OV_Widget_drawSnake, EndingByCodeIsReportedOnlyWhenDrawing)
{
    OV_Widget_drawSnake editor;
    QSignalSpy toggled(&editor, &OV_Widget_drawSnake::toggled);
    editor.uncheckDrawSnakeButton(true);
    // Neither call finds a drawing to end, so nothing switches and nothing is reported.
    editor.reset();
    EXPECT_EQ(toggled.count(), 0);

    editor.setToggled(true);
    EXPECT_TRUE(editor.button()->isChecked());
    EXPECT_EQ(editor.button()->text(), QStringLiteral("Validate path"));
    // With false the call leaves a running drawing alone; only true ends it.
    editor.uncheckDrawSnakeButton(false);
    EXPECT_TRUE(editor.isDrawing());
    editor.uncheckDrawSnakeButton(true);
    EXPECT_FALSE(editor.isDrawing());
    EXPECT_EQ(editor.button()->text(), QStringLiteral("Start drawing"));
    editor.setToggled(true);
    editor.reset();
    // On, off by uncheckDrawSnakeButton(true), on again, off by reset(): the call with false adds
    // nothing.
    ASSERT_EQ(toggled.count(), 4);
    EXPECT_FALSE(toggled[3][0].toBool());
}
