// The border and line selectors hold plain mode numbers; their values()
// is the mode.

#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_bordermodes.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

TEST(OV_Widget_BorderModes, ASetModeIsTheOldValueOfTheNextEdit)
{
    OV_Widget_BorderModes selector;
    selector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector, 30000));
    QSignalSpy changed(&selector, &OV_Widget_BorderModes::borderModeChanged);
    QSignalSpy edited(&selector, &OV_Widget_BorderModes::borderModeEdited);
    // Set by code, the mode is a change but no edit. The selector must still remember it, as the
    // next edit reports it as the old value.
    selector.setBorderMode(2);
    EXPECT_EQ(selector.borderMode(), 2);
    EXPECT_EQ(selector.values(), std::list<int>{2});
    EXPECT_EQ(changed.count(), 1);
    // This button stands for mode 3, so the edit reads 2 to 3 and the title follows.
    QTest::mouseClick(selector.findChild<QPushButton*>(QStringLiteral("pb_oneOutOfFour")), Qt::LeftButton);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 2);
    EXPECT_EQ(edited[0][1].toInt(), 3);
    EXPECT_EQ(selector.titleBar()->title(), QStringLiteral("Quarter"));
    // Mode 4 is refused: the mode stays 3 and no change is emitted. The two changes are the
    // setter's and the click's.
    selector.setBorderMode(4);
    EXPECT_EQ(selector.borderMode(), 3);
    EXPECT_EQ(changed.count(), 2);
}
