// The axis editor: its first state, clicks as edits of their axis, setters
// as changes only, and its command names.

#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_widgets/ov_widget_3drotation.h"
#include "src/interface/learnablecontrols.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

TEST(OV_Widget_3dRotation, ClicksAreEditsOfTheirAxisAndSettersChangesOnly)
{
    OV_Widget_3dRotation editor;
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, 30000));
    // The values are the three checks in the order X, Y, Z; a new editor has X alone checked.
    EXPECT_EQ(editor.values(), (std::list<int> {1, 0, 0}));
    QSignalSpy changed(&editor, &OV_Widget_3dRotation::valueChanged);
    QSignalSpy yEdited(&editor, &OV_Widget_3dRotation::applyOnYEdited);
    QSignalSpy xEdited(&editor, &OV_Widget_3dRotation::applyOnXEdited);
    // Button 1 is the Y axis. Its edit carries the state before and after, here false then true,
    // and comes with one valueChanged.
    QTest::mouseClick(editor.button(1), Qt::LeftButton);
    ASSERT_EQ(yEdited.count(), 1);
    EXPECT_FALSE(yEdited[0][0].toBool());
    EXPECT_TRUE(yEdited[0][1].toBool());
    EXPECT_EQ(changed.count(), 1);

    changed.clear();
    // X is already checked, yet the setter still emits valueChanged once.
    editor.setXChecked(true);
    EXPECT_EQ(changed.count(), 1) << "unchanged: the explicit one only";
    editor.setXChecked(false);
    // A real switch emits twice, once for the button and once explicitly, so the count goes from 1
    // to 3.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(xEdited.count(), 0);
    // Reset clears all three axes, including the clicked Y; it does not go back to the first state
    // of 1, 0, 0.
    editor.reset();
    EXPECT_EQ(editor.values(), (std::list<int> {0, 0, 0}));
}

TEST(OV_Widget_3dRotation, CommandNamesJoinAxisAndLetter)
{
    // The controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    OV_Widget_3dRotation named;
    named.setLearnableNames(QStringLiteral("Rotation"), false);
    EXPECT_EQ(named.button(0)->command(), QStringLiteral("Rotation / AxisX"));
    OV_Widget_3dRotation bare;
    // With an empty prefix the separator goes too, leaving the bare axis name.
    bare.setLearnableNames(QString(), false);
    EXPECT_EQ(bare.button(2)->command(), QStringLiteral("AxisZ"));
}
