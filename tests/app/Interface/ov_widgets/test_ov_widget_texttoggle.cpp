// The two-way toggle: a click that moves the check is a change then an edit
// of the direction (3 left, 1 right); the checked button again, and the
// setters, are no edits.

#include "app/Binding/learnableregistration.h"
#include "app/Effects/effect.h"
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"
#include "src/interface/learnablecontrols.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

TEST(OV_Widget_textToggle, OnlyAClickThatMovesTheCheckIsAnEdit)
{
    OV_Widget_textToggle toggle;
    toggle.setTexts(QStringLiteral("Scale stroke"), QStringLiteral("None"));
    toggle.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toggle, 30000));
    // isChecked() stands for the left button, which is the one checked at the start.
    EXPECT_TRUE(toggle.isChecked());
    // Both signals write to one list, because separate spies would count them but not show which
    // came first.
    QStringList order;
    QObject::connect(&toggle, &OV_Widget_textToggle::valueChanged, [&order] { order << QStringLiteral("changed"); });
    // The spy keeps signal arguments as variants, so the effect types are registered before it is
    // made.
    OV2::registerEffectMetaTypes();
    QSignalSpy edited(&toggle, &OV_Widget_textToggle::valueEdited);
    QObject::connect(&toggle, &OV_Widget_textToggle::valueEdited, [&order] { order << QStringLiteral("edited"); });

    QTest::mouseClick(toggle.rightButton(), Qt::LeftButton);
    EXPECT_TRUE(toggle.isRightChecked());
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(order, (QStringList {QStringLiteral("changed"), QStringLiteral("edited")}));
    ASSERT_EQ(edited.count(), 1);
    // The old direction comes first, then the new one.
    EXPECT_EQ(edited[0][0].value<OV2::Direction>(), OV2::LEFT);
    EXPECT_EQ(edited[0][1].value<OV2::Direction>(), OV2::RIGHT);
    QTest::mouseClick(toggle.rightButton(), Qt::LeftButton);
    EXPECT_EQ(order.size(), 2) << "the checked button again: nothing";

    // The setter moves the check back to the left and adds one "changed" entry, taking the list
    // from two to three. The edit count stays at the click's one.
    toggle.setChecked(true);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(order.size(), 3);
    toggle.setChecked(true);
    EXPECT_EQ(order.size(), 3) << "already so";
    EXPECT_EQ(edited.count(), 1);
}

TEST(OV_Widget_textToggle, CommandNamesUseTheGivenTexts)
{
    // The controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    // Declared after the registration, so the toggle is destroyed before it.
    OV_Widget_textToggle toggle;
    // The group name already holds a " / " and is kept whole; the button's text is joined on with
    // another.
    toggle.setLearnableNames(QStringLiteral("Border / Perspective"), QStringLiteral("Scale"), QStringLiteral("None"),
                             false);
    EXPECT_EQ(toggle.leftButton()->command(), QStringLiteral("Border / Perspective / Scale"));
    OV_Widget_textToggle bare;
    // With no group name the command is the text alone, without a leading separator.
    bare.setLearnableNames(QString(), QStringLiteral("A"), QStringLiteral("B"), false);
    EXPECT_EQ(bare.rightButton()->command(), QStringLiteral("B"));
}
