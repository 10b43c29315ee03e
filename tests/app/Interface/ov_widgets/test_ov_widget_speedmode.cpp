// The speed or tempo head row: the title follows the mode, only a click that
// switches the mode is an edit, the title bar folds.

#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_speedmode.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

TEST(OV_Widget_SpeedMode, OnlyASwitchingClickIsAnEdit)
{
    OV_Widget_SpeedMode editor;
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, 30000));
    EXPECT_EQ(editor.titleBar()->title(), QStringLiteral("Tempo"));
    EXPECT_EQ(editor.values(), std::list<int> {0});
    EXPECT_EQ(editor.editorName(), QStringLiteral("speedMode"));
    QSignalSpy tempo(&editor, &OV_Widget_SpeedMode::tempoMode);
    QSignalSpy edited(&editor, &OV_Widget_SpeedMode::valueEdited);

    editor.setSpeedMode(true);
    EXPECT_EQ(editor.titleBar()->title(), QStringLiteral("Speed"));
    EXPECT_TRUE(editor.timeButton()->isChecked());
    ASSERT_EQ(tempo.count(), 1);
    EXPECT_FALSE(tempo[0][0].toBool());
    EXPECT_EQ(editor.values(), std::list<int> {1});
    EXPECT_EQ(edited.count(), 0);

    QTest::mouseClick(editor.tempoButton(), Qt::LeftButton);
    EXPECT_TRUE(editor.isTempoMode());
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FALSE(edited[0][0].toBool());
    EXPECT_TRUE(edited[0][1].toBool());
    // Again on the checked button: the mode is re-applied, nothing edited.
    QTest::mouseClick(editor.tempoButton(), Qt::LeftButton);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_TRUE(tempo.last()[0].toBool());

    QSignalSpy fold(&editor, &OV_Widget_SpeedMode::foldOrUnfold);
    QTest::mouseClick(editor.titleBar(), Qt::LeftButton);
    EXPECT_TRUE(editor.foldButton()->isChecked());
    QTest::mouseClick(editor.titleBar(), Qt::LeftButton);
    EXPECT_FALSE(editor.foldButton()->isChecked());
    EXPECT_EQ(fold.count(), 2);
}
