// The section under a speed-mode head: the head's arrow folds it; its
// switch is passed on as tempoMode and, when the user clicks it, as one
// edit; setTempoMode switches with or without a report, never an edit.

#include "app/Interface/ov_widgets/ov_widget_simplewidget_toggle.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_widget_speedmode.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Works the fold state from both sides, by clicks on the head's arrow and by setUnfolded, with one
// spy over both. The section starts folded, so two clicks leave it folded again for the setter
// part.
TEST(OV_Widget_SimpleWidget_Toggle, TheHeadsArrowFoldsTheSection)
{
    OV_Widget_SimpleWidget_Toggle section;
    section.addSlidersMode(0, 10, 1, 2, 8);
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section, 30000));
    EXPECT_FALSE(section.settingsFrame()->isVisible());
    QSignalSpy folds(&section, &OV_Widget_SimpleWidget_Toggle::foldOrUnfold);
    QTest::mouseClick(section.header()->foldButton(), Qt::LeftButton);
    EXPECT_TRUE(section.settingsFrame()->isVisible());
    QTest::mouseClick(section.header()->foldButton(), Qt::LeftButton);
    EXPECT_FALSE(section.settingsFrame()->isVisible());
    ASSERT_EQ(folds.count(), 2);
    EXPECT_TRUE(folds[0][0].toBool());
    EXPECT_FALSE(folds[1][0].toBool());

    // The section is folded at this point: the first call adds the third report, the second adds
    // none.
    section.setUnfolded(true);
    section.setUnfolded(true);
    EXPECT_EQ(folds.count(), 3);
    EXPECT_TRUE(section.settingsFrame()->isVisible());
    // The arrow is a checkable button, and its state has to follow an opening by code too, or the
    // next click would toggle from the wrong side.
    EXPECT_TRUE(section.header()->foldButton()->isChecked());
}

TEST(OV_Widget_SimpleWidget_Toggle, TheSwitchIsPassedOn)
{
    OV_Widget_SimpleWidget_Toggle section;
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section, 30000));
    QSignalSpy tempo(&section, &OV_Widget_SimpleWidget_Toggle::tempoMode);
    QSignalSpy edited(&section, &OV_Widget_SimpleWidget_Toggle::tempoModeEdited);
    // The starting mode is read and not assumed, so the expectations below are relative to it and
    // hold for either default.
    const bool startsWithSpeed = section.usesSpeed();

    // The second argument decides about the report: with false the mode switches and tempoMode
    // stays silent.
    section.setTempoMode(!startsWithSpeed, false);
    EXPECT_EQ(section.usesSpeed(), !startsWithSpeed);
    EXPECT_EQ(tempo.count(), 0);
    section.setTempoMode(startsWithSpeed, true);
    EXPECT_EQ(section.usesSpeed(), startsWithSpeed);
    ASSERT_EQ(tempo.count(), 1);
    // The signal carries the opposite of usesSpeed(): back in speed mode it says false, in tempo
    // mode true.
    EXPECT_EQ(tempo[0][0].toBool(), !startsWithSpeed);
    // Asking for a report does not force one: the mode is already set, so the count stays at 1.
    section.setTempoMode(startsWithSpeed, true);
    EXPECT_EQ(tempo.count(), 1);
    EXPECT_EQ(edited.count(), 0);

    // The user's click on the other mode's button is one edit.
    QPushButton* other = startsWithSpeed ? section.header()->tempoButton() : section.header()->timeButton();
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(section.usesSpeed(), !startsWithSpeed);
    ASSERT_EQ(edited.count(), 1);
    // Old state first, then the new one, both in the sense of tempoMode. A section that started
    // with speed reports false, then true.
    EXPECT_EQ(edited[0][0].toBool(), !startsWithSpeed);
    EXPECT_EQ(edited[0][1].toBool(), startsWithSpeed);
    EXPECT_EQ(tempo.last()[0].toBool(), startsWithSpeed);
}

TEST(OV_Widget_SimpleWidget_Toggle, GroupedSectionsShareTheSwitchWithoutReports)
{
    OV_Widget_SimpleWidget_Toggle a;
    OV_Widget_SimpleWidget_Toggle b;
    // Declared after its members, the group is destroyed first, while both sections still exist.
    OV2::ControlsGroup<OV_Widget_SimpleWidget_Toggle> group;
    group.addMember(&a);
    group.addMember(&b);
    QSignalSpy bTempo(&b, &OV_Widget_SimpleWidget_Toggle::tempoMode);
    const bool speed = a.usesSpeed();
    // The report is asked for on the section that is set. The other one takes over the mode, yet
    // its own tempoMode stays silent.
    a.setTempoMode(!speed, true);
    EXPECT_EQ(b.usesSpeed(), !speed);
    EXPECT_EQ(bTempo.count(), 0);
}
