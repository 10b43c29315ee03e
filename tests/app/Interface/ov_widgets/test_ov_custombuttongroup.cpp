/*
 * Presses buttons of one group and checks that the pressed one unchecks the others, while pressing
 * the checked one again leaves none. The group must also drop a deleted button from its list and
 * from its current choice.
 */
#include "app/Interface/ov_widgets/ov_custombutton.h"
#include "app/Interface/ov_widgets/ov_custombuttongroup.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

TEST(CustomButtonGroup, APressUnchecksTheOthersAndConnectingAgainNeverDoubles)
{
    OV_customButtonGroup group;
    OV_CustomButton a, b;
    auto* c = new OV_CustomButton;
    for (OV_CustomButton* button : {&a, &b, c}) {
        button->setCheckable(true);
        group.addButton(button);
    }
    group.connectButtons();
    // Three buttons, each with two others, make 3 x 2 = 6; connecting again has to keep that
    // count.
    EXPECT_EQ(group.connectionCount(), 6);
    group.connectButtons();
    EXPECT_EQ(group.connectionCount(), 6);
    a.setChecked(true);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(b.isChecked());
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_FALSE(b.isChecked()) << "pressing the checked one leaves none";

    c->setChecked(true);
    group.updateGroup();
    EXPECT_EQ(group.current(), c);
    delete c;
    EXPECT_EQ(group.buttons().size(), 2u);
    EXPECT_EQ(group.current(), nullptr);
    a.setChecked(true);
    group.uncheckAll();
    EXPECT_FALSE(a.isChecked());
}

} // namespace
