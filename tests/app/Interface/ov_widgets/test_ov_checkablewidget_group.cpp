/*
 * Puts three checkable widgets in a group and checks that exclusive mode connects each pair once,
 * however often it is set.
 */
#include "app/Interface/ov_widgets/ov_checkablewidget.h"
#include "app/Interface/ov_widgets/ov_checkablewidget_group.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

TEST(CheckableWidgetGroup, ExclusiveTwiceKeepsOneConnectionPerPair)
{
    OV_CheckableWidget a, b, c;
    OV_CheckableWidget_Group group;
    for (OV_CheckableWidget* w : {&a, &b, &c})
        group.addWidget(w);
    group.setExclusif(true);
    // Each of the 3 widgets is connected to the 2 others, 3 * 2 = 6. Setting the mode again must
    // not make it 12.
    EXPECT_EQ(group.connectionCount(), 6);
    group.setExclusif(true);
    EXPECT_EQ(group.connectionCount(), 6);

    QSignalSpy toggled(&a, &OV_CheckableWidget::toggled);
    b.clicButton();
    a.clicButton();
    EXPECT_TRUE(a.isChecked());
    EXPECT_FALSE(b.isChecked());
    a.clicButton();
    EXPECT_EQ(toggled.count(), 1) << "a checked widget's click does nothing";
    group.setExclusif(false);
    EXPECT_EQ(group.connectionCount(), 0);
}

} // namespace
