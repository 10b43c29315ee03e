// A custom menu entry's look: hover colours and icons, the tick of a
// checkable entry, and the Ctrl-release toggle that keeps the menu open.

#include "app/Interface/ov_widgets/customactionwidget.h"
#include "app/Interface/ov_widgets/movetogroupactionwidget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>

namespace {

// Sends hand-made enter, leave and release events straight to menu entries that are never shown,
// then reads their palette, icons and check state. This helper finds an entry's label by its
// object name and returns the colour for the role the label draws its text with, so the tests
// compare the colour in use. Each QAction is declared before the entries built on it and outlives
// them.
QColor textColour(const OV2::CustomActionWidget& w)
{
    const auto* label = w.findChild<QLabel*>(QStringLiteral("actionText"));
    return label->palette().color(label->foregroundRole());
}

TEST(CustomActionWidget, HoverFillsTheEntryAndDarkensItsTextAndIcons)
{
    QAction action(QStringLiteral("Move"), nullptr);
    OV2::CustomActionWidget entry(QStringLiteral("Group 2"), &action, nullptr);
    EXPECT_EQ(entry.shortcutText(), QString()) << "no shortcut, empty label";
    // The first picture is for the normal state, the second for hover.
    QLabel* icon = entry.addIcon(QStringLiteral(":/icones/tools/draw_78x68_v2.png"),
                                 QStringLiteral(":/icones/tools/draw_on_78x68_v2.png"));
    // Half of the 78 by 68 in the pictures' names.
    EXPECT_EQ(icon->size(), QSize(39, 34));
    // Kept from before the hover, to show that the icon changes on entering and returns to the
    // same pixels on leaving.
    const QImage normal = icon->pixmap(Qt::ReturnByValue).toImage();
    QSignalSpy highlighted(&entry, &OV2::CustomActionWidget::highlightedChanged);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&entry, &enter);
    EXPECT_TRUE(entry.isHighlighted());
    EXPECT_TRUE(entry.autoFillBackground());
    // The Active group is asked for by name, so the answer does not depend on whether a window is
    // active.
    EXPECT_EQ(entry.palette().color(QPalette::Active, QPalette::Highlight), QColor(QStringLiteral("#ffb11b")));
    EXPECT_EQ(textColour(entry), QColor(QStringLiteral("#232323")));
    EXPECT_NE(icon->pixmap(Qt::ReturnByValue).toImage(), normal);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&entry, &leave);
    EXPECT_EQ(textColour(entry), QColor(QStringLiteral("#FFFFFF")));
    EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).toImage(), normal);
    // One signal for entering and one for leaving.
    EXPECT_EQ(highlighted.count(), 2);
}

TEST(CustomActionWidget, OnlyACheckableEntryKeepsACheckAndTogglesOnCtrlRelease)
{
    QAction action(nullptr);
    action.setCheckable(true);
    OV2::MoveToGroupActionWidget group(QStringLiteral("Stage"), QColor(Qt::red), &action, nullptr);
    ASSERT_NE(group.findChild<QFrame*>(QStringLiteral("colorFrame")), nullptr);
    EXPECT_EQ(OV2::CustomActionWidget::colorFrameColor(group.findChild<QFrame*>(QStringLiteral("colorFrame"))),
              QColor(Qt::red));
    // The action is checkable but the entry was not made so itself, and without that setChecked
    // has no effect.
    group.setChecked(true);
    EXPECT_FALSE(group.isChecked());
    // On a release the button that went up is named and none remains held, hence LeftButton with
    // NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(&group, &release);
    EXPECT_FALSE(action.isChecked()) << "a plain entry leaves the release to the menu";

    OV2::CustomActionWidget face(QStringLiteral("A"), &action, nullptr);
    face.setCheckable(true);
    face.setChecked(true);
    EXPECT_TRUE(face.isChecked());
    // A new event, because the accepted flag stays with the event object and the last assertion
    // reads it.
    QMouseEvent ctrlRelease(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::ControlModifier);
    QCoreApplication::sendEvent(&face, &ctrlRelease);
    EXPECT_TRUE(action.isChecked());
    // Accepting ends the delivery here; an ignored mouse event would go on to the parent widget.
    EXPECT_TRUE(ctrlRelease.isAccepted());
}

} // namespace
