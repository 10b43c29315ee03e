// The three-way toggle: a click that moves the check is one edit, the
// checked button again none, setters change only; empty texts hide buttons.

#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_widgets/ov_widget_togglethreechoices.h"
#include "src/interface/learnablecontrols.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

TEST(OV_Widget_ToggleThreeChoices, OneEditPerMovedCheck)
{
    OV_Widget_ToggleThreeChoices toggle;
    toggle.setTexts(QStringLiteral("Left"), QStringLiteral("Middle"), QStringLiteral("Right"));
    toggle.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toggle, 30000));
    // A new toggle starts on the left choice.
    EXPECT_EQ(toggle.value(), Left);
    QSignalSpy edited(&toggle, &OV_Widget_ToggleThreeChoices::valueEdited);
    QSignalSpy changed(&toggle, &OV_Widget_ToggleThreeChoices::valueChanged);
    QTest::mouseClick(toggle.button(Middle), Qt::LeftButton);
    EXPECT_EQ(toggle.value(), Middle);
    ASSERT_EQ(edited.count(), 1);
    // Edits carry the old and new choice as integers: Left is 0, Middle 1, Right 2.
    EXPECT_EQ(edited[0][0].toInt(), 0);
    EXPECT_EQ(edited[0][1].toInt(), 1);
    QTest::mouseClick(toggle.button(Middle), Qt::LeftButton);
    EXPECT_EQ(edited.count(), 1);

    // Drops the change made by the click, so the count below belongs to setValue() alone.
    changed.clear();
    toggle.setValue(Right);
    EXPECT_TRUE(toggle.button(Right)->isChecked());
    EXPECT_FALSE(toggle.button(Middle)->isChecked());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 1);
    QTest::mouseClick(toggle.button(Left), Qt::LeftButton);
    ASSERT_EQ(edited.count(), 2);
    // The old value is 2, the choice the setter made, not the 1 of the last click. Setters are no
    // edits, but they do move the starting point of the next one.
    EXPECT_EQ(edited[1][0].toInt(), 2);
    EXPECT_EQ(edited[1][1].toInt(), 0);
}

TEST(OV_Widget_ToggleThreeChoices, EmptyTextsHideButtonsAndGetNoName)
{
    // The controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    OV_Widget_ToggleThreeChoices toggle;
    toggle.setLabel(QString());
    toggle.setTexts(QStringLiteral("Timeline"), QString(), QStringLiteral("Autopilot"));
    toggle.setLearnableNames(QString(), false);
    // A child widget is not visible until its window is shown, so without this the check on the
    // right button would fail and the one on the middle would prove nothing.
    toggle.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toggle, 30000));
    EXPECT_FALSE(toggle.button(Middle)->isVisible());
    EXPECT_TRUE(toggle.button(Right)->isVisible());
    EXPECT_EQ(toggle.button(Left)->command(), QStringLiteral("Timeline"));
    // A hidden button gets no command name, so there is nothing to list for it.
    EXPECT_TRUE(toggle.button(Middle)->command().isEmpty());
    // Hiding the middle button does not renumber the others: Right is still set and read back as
    // Right.
    toggle.setValue(Right);
    EXPECT_EQ(toggle.value(), Right);
}
