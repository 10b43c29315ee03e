// The rotation direction: its first state, setters without edits, and only
// a click that switches the direction as an edit.

#include "app/Binding/learnableregistration.h"
#include "app/Effects/effect.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "src/interface/learnablecontrols.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

// One editor goes through its first state, a setter and two clicks, with a single spy counting
// edits from before the setter on, so the counts depend on the order of these steps.
TEST(OV_Widget_SensRotation, OnlyASwitchingClickIsAnEdit)
{
    // The controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    OV_Widget_SensRotation editor;
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, 30000));
    EXPECT_EQ(editor.direction(), 3);
    // The same state is told in two codes: direction() 3 goes with the list {0}, and 1 goes with
    // {1}.
    EXPECT_EQ(editor.values(), std::list<int> {0});
    // The spy keeps the signal's arguments as QVariants, so the direction type is registered
    // before the spy is made.
    OV2::registerEffectMetaTypes();
    QSignalSpy edited(&editor, &OV_Widget_SensRotation::valueEdited);
    editor.setDirection(true);
    EXPECT_EQ(editor.direction(), 1);
    EXPECT_EQ(editor.values(), std::list<int> {1});
    EXPECT_EQ(edited.count(), 0);

    QTest::mouseClick(editor.leftButton(), Qt::LeftButton);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].value<OV2::Direction>(), OV2::RIGHT);
    EXPECT_EQ(edited[0][1].value<OV2::Direction>(), OV2::LEFT);
    QTest::mouseClick(editor.leftButton(), Qt::LeftButton);
    EXPECT_EQ(edited.count(), 1) << "the checked button again changes nothing";
    EXPECT_EQ(editor.direction(), 3);

    OV_Widget_SensRotation bare;
    // An empty prefix also leaves out its separator: "Direction / Left" here, against "Rotation /
    // Direction / Right" with a name.
    bare.setLearnableNames(QString(), false);
    EXPECT_EQ(bare.leftButton()->command(), QStringLiteral("Direction / Left"));
    OV_Widget_SensRotation named;
    named.setLearnableNames(QStringLiteral("Rotation"), false);
    EXPECT_EQ(named.rightButton()->command(), QStringLiteral("Rotation / Direction / Right"));
}
