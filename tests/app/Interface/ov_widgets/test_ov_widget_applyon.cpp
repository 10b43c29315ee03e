// The snake's targets: two independent checks; a click is a change, then an
// edit; setters change without an edit; a controller's toggle edits too.

#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_widgets/ov_widget_applyon.h"
#include "src/interface/learnablecontrols.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

TEST(OV_Widget_ApplyOn, AClickIsAChangeThenAnEdit)
{
    OV_Widget_ApplyOn editor;
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, 30000));
    // The values are colour first, then special; a new editor applies to the colour only.
    EXPECT_EQ(editor.values(), (std::list<int>{1, 0}));
    // Both signals write into one list, because two separate spies could count them but not show
    // which came first. A bool prints as 1 or 0 here.
    QList<QString> order;
    QObject::connect(&editor, &OV_Widget_ApplyOn::applyOnSpecialChanged, &editor,
            [&](bool apply) { order << QStringLiteral("changed %1").arg(apply); });
    QObject::connect(&editor, &OV_Widget_ApplyOn::applyOnSpecialEdited, &editor,
            [&](bool before, bool after) { order << QStringLiteral("edited %1 %2").arg(before).arg(after); });
    QSignalSpy colorEdited(&editor, &OV_Widget_ApplyOn::applyOnColorEdited);
    QTest::mouseClick(editor.specialButton(), Qt::LeftButton);
    EXPECT_EQ(editor.values(), (std::list<int>{1, 1}));
    // By the time the edit arrives, listeners have already been told the new state; the edit adds
    // the old one, 0, for going back.
    EXPECT_EQ(order, (QList<QString>{QStringLiteral("changed 1"), QStringLiteral("edited 0 1")}));
    // The checks are independent, so this click turns the colour off and leaves special on. Both
    // may be off at once.
    QTest::mouseClick(editor.colorButton(), Qt::LeftButton);
    EXPECT_EQ(editor.values(), (std::list<int>{0, 1}));
    ASSERT_EQ(colorEdited.count(), 1);
    EXPECT_EQ(colorEdited[0][0].toBool(), true);
    EXPECT_EQ(colorEdited[0][1].toBool(), false);
}

TEST(OV_Widget_ApplyOn, SettersAndResetChangeWithoutAnEdit)
{
    OV_Widget_ApplyOn editor;
    QSignalSpy changed(&editor, &OV_Widget_ApplyOn::applyOnColorChanged);
    QSignalSpy edited(&editor, &OV_Widget_ApplyOn::applyOnColorEdited);
    QSignalSpy specialEdited(&editor, &OV_Widget_ApplyOn::applyOnSpecialEdited);
    // The colour check is on from the start, so setting it again is silent.
    editor.setApplyOnColor(true);
    EXPECT_EQ(changed.count(), 0);
    // Two real changes by setter, one on each check. The spy watches the colour only and therefore
    // counts one.
    editor.setApplyOnColor(false);
    editor.setApplyOnSpecial(true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed[0][0].toBool());
    // Reset turns the colour back on and special back off. Both checks really change here, and
    // still neither edit signal fires.
    editor.reset();
    EXPECT_EQ(editor.values(), (std::list<int>{1, 0}));
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(specialEdited.count(), 0);
}

TEST(OV_Widget_ApplyOn, NamesAndAControllersToggle)
{
    // The controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    // An empty prefix leaves "Color / Checkbox" without a leading separator; a given prefix is put
    // in front with " / ".
    OV_Widget_ApplyOn bare;
    bare.setLearnableNames(QString(), false);
    EXPECT_EQ(bare.colorButton()->command(), QStringLiteral("Color / Checkbox"));
    EXPECT_EQ(bare.specialButton()->command(), QStringLiteral("Special / Checkbox"));
    OV_Widget_ApplyOn named;
    named.setLearnableNames(QStringLiteral("SelectedSeq / SelectedGroup / Filling / Snake"), false);
    EXPECT_EQ(named.specialButton()->command(),
              QStringLiteral("SelectedSeq / SelectedGroup / Filling / Snake / Special / Checkbox"));

    // What a bound toggle does: flip the check, not through a setter.
    QSignalSpy edited(&named, &OV_Widget_ApplyOn::applyOnSpecialEdited);
    // The flip goes straight to the button, with neither a mouse event nor a setter. The edit
    // therefore has to come from the button's own change of state, and setters must be told apart
    // from it.
    named.specialButton()->toggle();
    ASSERT_EQ(edited.count(), 1);
    EXPECT_TRUE(edited[0][1].toBool());
}
