// The text editor: Apply keeps it open, Ok and Escape apply and close,
// Cancel after Apply emits nothing more; fixed size, modal; its panel on
// screen (QScreen::grabWindow).
#include "app/Help/ov_texteditdialog.h"
#include "support/testsupport.h"
#include "tests/app/Help/support_dialogpixels.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives one dialog through all its ways of closing while a signal spy counts the texts it sends
// out. The count runs on through the whole test: two from Apply, none from Cancel, one from Escape
// and one from Ok make four. Each step therefore relies on the ones before it. A second test looks
// at the colours on screen.
TEST(TextEditDialog, ApplyOkEscapeAndCancel)
{
    OV_TextEditDialog dialog;
    EXPECT_TRUE(dialog.isModal());
    // Equal minimum and maximum sizes are what keep the dialog from being resized.
    EXPECT_EQ(dialog.minimumSize(), QSize(395, 318));
    EXPECT_EQ(dialog.maximumSize(), QSize(395, 318));
    QSignalSpy applied(&dialog, &OV_TextEditDialog::applyTextRequest);
    dialog.setText("first line\nsecond");
    dialog.show();

    dialog.applyButton()->click();
    dialog.applyButton()->click();
    // Must hold before the entries are read, because at(1) needs two recorded signals.
    ASSERT_EQ(applied.count(), 2);
    EXPECT_EQ(applied.at(0).at(0).toString(), "first line\nsecond");
    EXPECT_EQ(applied.at(1).at(0).toString(), "first line\nsecond");
    EXPECT_TRUE(dialog.isVisible());

    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(applied.count(), 2);

    // Escape keeps the edit: it applies and closes.
    dialog.show();
    dialog.editor()->setFocus();
    // With everything selected, the typed word replaces the old text instead of being added to it.
    dialog.editor()->selectAll();
    QTest::keyClicks(dialog.editor(), "edited");
    // Sent to the editor, which has the focus while typing, so the key has to work from there and
    // not only on the dialog itself.
    QTest::keyClick(dialog.editor(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(applied.count(), 3);
    EXPECT_EQ(applied.at(2).at(0).toString(), "edited");
    EXPECT_EQ(dialog.editor()->toPlainText(), "edited");

    // Empty text is still sent: Ok emits an empty string and does not skip the signal.
    dialog.setText("");
    dialog.show();
    dialog.okButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(applied.count(), 4);
    EXPECT_EQ(applied.at(3).at(0).toString(), "");
}

TEST(TextEditDialog, OnScreenThePanelHasItsColour)
{
    OV_TextEditDialog dialog;
    dialog.move(180, 160);
    dialog.show();
    const QWidget* panel = dialog.findChild<QWidget*>("frame_content");
    EXPECT_TRUE(OV2::test::waitForColourAt(panel, QPoint(panel->width() / 2, panel->height() - 6), QColor("#2c2c2c")));
    const QWidget* title = dialog.findChild<QWidget*>("frame_title");
    EXPECT_TRUE(OV2::test::waitForColourAt(title, QPoint(title->width() / 2, title->height() / 2), QColor("#343434")));
}

} // namespace
