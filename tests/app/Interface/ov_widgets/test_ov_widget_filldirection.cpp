// The filling direction editor: setters clamp angle 1 into -179..180 and
// report changes only; a drag on the dial or a typed angle is one edit with
// both angles; reset brings 0 back as a change.

#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_directionselector.h"
#include "app/Interface/ov_widgets/ov_widget_filldirection.h"
#include "tests/app/Interface/ov_widgets/support_mousedrag.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Checks that the dial, the spin box and values() show the same angle 1, whichever of them it came
// through. Setters and reset() may only raise valueChanged; a finished drag or a typed number also
// raises anglesEdited with the angles before and after. The last test joins two editors in a
// ControlsGroup and sets one of them.
TEST(OV_Widget_FillDirection, SettersClampAndReportNoEdit)
{
    OV_Widget_FillDirection editor;
    EXPECT_EQ(editor.editorName(), QStringLiteral("fillDirection"));
    QSignalSpy changed(&editor, &OV_EffectSubGroupProperties::valueChanged);
    QSignalSpy edited(&editor, &OV_Widget_FillDirection::anglesEdited);
    // Both angles are 0 from the start, so this is no change.
    editor.setAngles(0, 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(editor.spinBox()->value(), 0.0f);
    // Setters clamp and do not wrap: 200 stops at 180 instead of becoming -160, and -200 stops at
    // -179.
    const std::pair<int, int> cases[] = {{200, 180}, {-200, -179}, {45, 45}};
    for (const auto& [given, shown] : cases) {
        editor.setAngles(given, 0);
        EXPECT_EQ(editor.dial()->angle1(), shown) << given;
        EXPECT_EQ(int(editor.spinBox()->value()), shown) << given;
        EXPECT_EQ(editor.values(), (std::list<int>{shown, 0})) << given;
    }
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(edited.count(), 0);
    editor.setTitle(QStringLiteral("Angle"));
    EXPECT_EQ(editor.titleLabel()->text(), QStringLiteral("Angle"));
}

TEST(OV_Widget_FillDirection, ADragOrATypedAngleIsOneEdit)
{
    OV_Widget_FillDirection editor;
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, 30000));
    QSignalSpy changed(&editor, &OV_EffectSubGroupProperties::valueChanged);
    QSignalSpy edited(&editor, &OV_Widget_FillDirection::anglesEdited);
    OV_Widget_directionSelector* dial = editor.dial();
    QTest::mousePress(dial, Qt::LeftButton, Qt::NoModifier, QPoint(52, 30));
    OV2::test::dragMove(dial, QPoint(46, 22));
    // 15 px right of the dial's centre and 15 px above it, which is 45 degrees.
    OV2::test::dragMove(dial, QPoint(45, 15));
    EXPECT_GE(changed.count(), 1);
    // The moves already change the value, but the edit waits for the release.
    EXPECT_EQ(edited.count(), 0);
    QTest::mouseRelease(dial, Qt::LeftButton, Qt::NoModifier, QPoint(45, 15));
    ASSERT_EQ(edited.count(), 1);
    // Angle 1 goes from 0 to 45; the last two values belong to angle 2, which stays 0.
    EXPECT_EQ(edited[0], (QList<QVariant>{0, 45, 0, 0}));
    EXPECT_EQ(int(editor.spinBox()->value()), 45);

    // The keys go to the line edit inside the spin box. Selecting all first makes the digits
    // replace the old number, and Return commits them.
    QLineEdit* line = editor.spinBox()->findChild<QLineEdit*>();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("270"));
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_EQ(edited.count(), 2);
    // A typed angle wraps where a setter would clamp: 270 - 360 = -90.
    EXPECT_EQ(edited[1], (QList<QVariant>{45, -90, 0, 0}));
    EXPECT_EQ(editor.values(), (std::list<int>{-90, 0}));
    EXPECT_EQ(dial->angle1(), -90);
}

TEST(OV_Widget_FillDirection, ResetAndNames)
{
    OV_Widget_FillDirection editor;
    editor.setAngles(30, 0);
    QSignalSpy changed(&editor, &OV_EffectSubGroupProperties::valueChanged);
    editor.reset();
    EXPECT_EQ(editor.values(), (std::list<int>{0, 0}));
    EXPECT_EQ(editor.spinBox()->value(), 0.0f);
    EXPECT_EQ(editor.dial()->angle1(), 0);
    EXPECT_EQ(changed.count(), 1);

    // An empty name falls back to a default command; a given one is used unchanged.
    editor.setLearnableName(QString(), false);
    EXPECT_EQ(editor.spinBox()->command(), QStringLiteral("Direction"));
    OV_Widget_FillDirection named;
    named.setLearnableName(QStringLiteral("SelectedSeq / SelectedGroup / Filling / Special / Swipe Solo / Direction"),
                           false);
    EXPECT_EQ(named.spinBox()->command(),
              QStringLiteral("SelectedSeq / SelectedGroup / Filling / Special / Swipe Solo / Direction"));
}

TEST(OV_Widget_FillDirection, GroupedEditorsShareTheFirstAngle)
{
    OV_Widget_FillDirection a;
    OV_Widget_FillDirection b;
    // Gives the second editor an angle 2 of its own, to show that sharing angle 1 leaves it alone.
    b.dial()->setAngle2(30);
    // Declared after its members, so it is destroyed while both still exist.
    OV2::ControlsGroup<OV_Widget_FillDirection> group;
    group.addMember(&a);
    group.addMember(&b);
    QSignalSpy aChanged(&a, &OV_EffectSubGroupProperties::valueChanged);
    a.setAngles(-45, 0);
    EXPECT_EQ(b.values(), (std::list<int>{-45, 30}));
    // One signal only: the shared value does not come back to the editor it started from.
    EXPECT_EQ(aChanged.count(), 1);
}
