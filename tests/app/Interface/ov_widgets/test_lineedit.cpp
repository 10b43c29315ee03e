// The focus-aware text fields: the shortcuts are off while one holds the
// keyboard; a line edit turns them on again when its text is confirmed, a
// text area only when it loses the keyboard.

#include "app/Interface/ov_widgets/lineedit.h"
#include "app/Interface/ov_widgets/plaintextedit.h"
#include "app/textinputwitness.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace test_lineedit {

using OV2::test::spinUntil;

// A shown window with two line edits, a text area and a button to take the focus away. The layout
// makes the window the parent of all four, so it deletes them; the witness is declared before the
// window and so outlives them.
struct Fields
{
    Fields()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(area);
        layout->addWidget(button);
        button->setFocusPolicy(Qt::StrongFocus);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        // A widget has focus in Qt's sense only while its window is active, so the waits on
        // hasFocus() would run out without this.
        window.activateWindow();
        EXPECT_TRUE(spinUntil([&] { return window.isActiveWindow(); }));
        // Showing the window may put the cursor in a field. Each test is to start from the button,
        // with the flag down.
        button->setFocus();
        EXPECT_TRUE(spinUntil([&] { return !witness.isTextInputActive(); }));
    }
    void clickInto(QWidget* field)
    {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(spinUntil([&] { return field->hasFocus(); }));
    }
    OV2::TextInputWitness witness;
    QWidget window;
    OV2::LineEdit* first = new OV2::LineEdit;
    OV2::LineEdit* second = new OV2::LineEdit;
    OV2::PlainTextEdit* area = new OV2::PlainTextEdit;
    QPushButton* button = new QPushButton(QStringLiteral("elsewhere"));
};

TEST(LineEdit, ReturnTurnsTheShortcutsOnWhileTheCursorStays)
{
    Fields f;
    f.clickInto(f.first);
    EXPECT_TRUE(f.witness.isTextInputActive());
    QTest::keyClicks(f.first, QStringLiteral("name"));
    QTest::keyClick(f.first, Qt::Key_Return);
    EXPECT_TRUE(f.first->hasFocus());
    // Focus alone does not decide the flag: the field still has the cursor here, yet Return has
    // lowered it.
    EXPECT_FALSE(f.witness.isTextInputActive());

    // Straight from one field to the next: the flag stays up at the end.
    f.clickInto(f.second);
    EXPECT_TRUE(f.witness.isTextInputActive());
    // This field's text was confirmed earlier; entering it again must raise the flag again.
    f.clickInto(f.first);
    EXPECT_TRUE(f.witness.isTextInputActive());
    f.button->setFocus();
    ASSERT_TRUE(spinUntil([&] { return f.button->hasFocus(); }));
    EXPECT_FALSE(f.witness.isTextInputActive());
}

TEST(PlainTextEdit, KeepsTheShortcutsOffUntilItLosesTheKeyboard)
{
    Fields f;
    f.clickInto(f.area);
    EXPECT_TRUE(f.witness.isTextInputActive());
    QTest::keyClicks(f.area, QStringLiteral("one"));
    // Return is plain input in the area: it adds the line break seen in the text below and leaves
    // the flag up.
    QTest::keyClick(f.area, Qt::Key_Return);
    QTest::keyClicks(f.area, QStringLiteral("two"));
    EXPECT_EQ(f.area->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_TRUE(f.witness.isTextInputActive());
    // One field loses the keyboard as the other gains it, and the loss must not have the last
    // word.
    f.clickInto(f.first);
    EXPECT_TRUE(f.witness.isTextInputActive());
    f.button->setFocus();
    ASSERT_TRUE(spinUntil([&] { return f.button->hasFocus(); }));
    EXPECT_FALSE(f.witness.isTextInputActive());
}

} // namespace test_lineedit
