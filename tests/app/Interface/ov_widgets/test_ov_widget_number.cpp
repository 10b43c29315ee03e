// The number editor: setters clamp without edits, typing is an edit before
// its change, the multiplier counts only when shown.

#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_number.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Takes one number editor through values set by code and then through typed input, comparing the
// two signals after both. The steps build on each other: the value 15 set before typing is the old
// value the edit must report, and the typed 12 is the first number in the final list.
TEST(OV_Widget_Number, SettersClampTypingEdits)
{
    OV_Widget_Number editor;
    editor.setMinimum(0);
    editor.setMaximum(30);
    QSignalSpy changed(&editor, &OV_Widget_Number::valueChanged);
    QSignalSpy edited(&editor, &OV_Widget_Number::valueEdited);
    editor.setValue(100);
    EXPECT_EQ(editor.value(), 30);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 0);
    editor.setMultiplier(4);
    EXPECT_EQ(editor.values(), std::list<int> {30}) << "the multiplier is off";

    editor.setValue(15);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, 30000));
    editor.activateWindow();
    OV2::LearnableSpinBox* box = editor.numberBox();
    box->setFocus();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return box->hasFocus(); }));
    // Only the change spy needs clearing; the setters have left the edit spy at 0.
    changed.clear();
    QList<QString> order;
    // Two spies cannot show which signal came first, so both write into one list.
    QObject::connect(&editor, &OV_Widget_Number::valueEdited, [&order] { order << QStringLiteral("edited"); });
    QObject::connect(&editor, &OV_Widget_Number::valueChanged, [&order] { order << QStringLiteral("changed"); });
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("12"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 15);
    EXPECT_EQ(edited[0][1].toInt(), 12);
    EXPECT_EQ(order, (QList<QString> {QStringLiteral("edited"), QStringLiteral("changed")}));

    editor.setMultiplierEnabled(true);
    editor.setMultiplierRange(1, 8);
    // 20 is clamped to the maximum of 8, and the enabled multiplier now follows the number in the
    // list.
    editor.setMultiplier(20);
    EXPECT_EQ(editor.values(), (std::list<int> {12, 8}));
}
