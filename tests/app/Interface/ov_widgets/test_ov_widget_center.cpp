// The origin editor: its first state, that setters are no edits, that only a
// switching click is one, its command names and its explanation.

#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "src/interface/learnablecontrols.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

TEST(OV_Widget_Center, OnlyASwitchingClickIsAnEdit)
{
    OV_Widget_Center editor;
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, 30000));
    // The custom centre is on at first, and values() holds it as a single 1.
    EXPECT_TRUE(editor.isCustomCenter());
    EXPECT_EQ(editor.values(), std::list<int> {1});
    QSignalSpy changed(&editor, &OV_Widget_Center::valueChanged);
    QSignalSpy edited(&editor, &OV_Widget_Center::valueEdited);
    editor.setCustomCenter(false);
    EXPECT_EQ(changed.count(), 2) << "the switch and the explicit one";
    editor.setCustomCenter(false);
    // Setting the same value again switches no button, so only the explicit signal is added: 2
    // becomes 3.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(edited.count(), 0);

    // The setter left the default checked, so this click really switches and the edit reads false
    // to true. A state set by code thus counts as the old value of the next edit.
    QTest::mouseClick(editor.centerButton(), Qt::LeftButton);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FALSE(edited[0][0].toBool());
    EXPECT_TRUE(edited[0][1].toBool());
    QTest::mouseClick(editor.centerButton(), Qt::LeftButton);
    EXPECT_EQ(edited.count(), 1) << "the checked button again changes nothing";

    QTest::mouseClick(editor.infoButton(), Qt::LeftButton);
    // The explanation may appear a little after the click, so the test waits for it before reading
    // the text.
    EXPECT_TRUE(OV2::test::spinUntil([] { return QToolTip::isVisible(); }));
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("point that you see when you select a face")));
    // The tooltip belongs to the application, not to this editor, and would otherwise stay up for
    // later tests.
    QToolTip::hideText();
}

TEST(OV_Widget_Center, CommandNames)
{
    // The controls register as the main window has them register.
    OV2::LearnableRegistration learnables;
    OV_Widget_Center named;
    named.setLearnableNames(QStringLiteral("SelectedSeq / SelectedGroup / Filling"), false);
    // The editor puts its own "Origin" between the given prefix and the button's name; with an
    // empty prefix the name starts there.
    EXPECT_EQ(named.defaultButton()->command(), QStringLiteral("SelectedSeq / SelectedGroup / Filling / Origin / Default"));
    OV_Widget_Center bare;
    bare.setLearnableNames(QString(), false);
    EXPECT_EQ(bare.centerButton()->command(), QStringLiteral("Origin / Center"));
}
