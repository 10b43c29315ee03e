// The line selector: a click edits between mode numbers, values() is the mode.

#include "app/Interface/ov_widgets/ov_widget_linemode.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Clicks one mode button of a shown line selector and checks that the edit carries the old and the
// new number, here 0 and 1, and that the state follows.
TEST(OV_Widget_LineMode, AClickEditsBetweenModeNumbers)
{
    OV_Widget_LineMode selector;
    selector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector, 30000));
    QSignalSpy edited(&selector, &OV_Widget_LineMode::lineModeEdited);
    QTest::mouseClick(selector.findChild<QPushButton*>(QStringLiteral("pb_boomerang")), Qt::LeftButton);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 0);
    EXPECT_EQ(edited[0][1].toInt(), 1);
    EXPECT_EQ(selector.lineMode(), 1);
    EXPECT_EQ(selector.values(), std::list<int>{1});
    // -1 is no mode: the setter ignores it and mode 1 stays.
    selector.setLineMode(-1);
    EXPECT_EQ(selector.lineMode(), 1);
}
