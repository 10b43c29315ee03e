// The float spin box: what it shows for a value, what typing, stepping and
// setters do to the value, and which of them count as the operator's edits;
// a hidden box's text shown when it shows, a shown one's laid out once per
// burst; the keyboard's hand-back on Return.

#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/textinputwitness.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace test_ov_customspinbox {

using OV2::OV_CustomSpinBox;

struct Shown
{
    int decimals;
    float value;
    const char* text;
};

void PrintTo(const Shown& s, std::ostream* out)
{
    *out << s.value << " with " << s.decimals << " decimals";
}

class Formatting : public ::testing::TestWithParam<Shown>
{
};

TEST_P(Formatting, ShowsDecimalsOnlyWhereTheyShow)
{
    OV_CustomSpinBox box;
    box.setMinimum(-10000.f);
    box.setMaximum(10000.f);
    box.setDecimals(GetParam().decimals);
    box.setValue(GetParam().value);
    EXPECT_EQ(box.text(), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Values, Formatting,
                         ::testing::Values(Shown {0, 50.f, "50"}, Shown {2, 1.5f, "1.50"}, Shown {2, 1.004f, "1.00"},
                                           Shown {2, 1.0004f, "1"}, Shown {2, 3.f, "3"}, Shown {2, 3.25f, "3.25"},
                                           Shown {1, 1234.5f, "1234.5"}, Shown {0, -7.6f, "-8"}));

// A box in a shown window, for typing into it.
struct Window
{
    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        box = new OV_CustomSpinBox;
        other = new QLineEdit;
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        window.activateWindow();
        EXPECT_TRUE(OV2::test::spinUntil([&] { return window.isActiveWindow(); }));
    }
    void type(const QString& text)
    {
        box->setFocus();
        EXPECT_TRUE(OV2::test::spinUntil([&] { return box->hasFocus(); }));
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QWidget window;
    OV_CustomSpinBox* box = nullptr;
    QLineEdit* other = nullptr;
};

TEST(OV_CustomSpinBox, ANewBoxShowsFiftyOnZeroToHundred)
{
    OV_CustomSpinBox box;
    EXPECT_EQ(box.text(), QStringLiteral("50"));
    EXPECT_FLOAT_EQ(box.value(), 50.f);
    EXPECT_FLOAT_EQ(box.minimum(), 0.f);
    EXPECT_FLOAT_EQ(box.maximum(), 100.f);
    EXPECT_FLOAT_EQ(box.singleStep(), 1.f);
}

// What the line edit lets through, with and without decimals; every box
// shares the two validators, and a negative count of decimals keeps both the
// count and the validator.
TEST(OV_CustomSpinBox, ValidatorsTakeWholeNumbersAndWithDecimalsAPointOrComma)
{
    using State = QValidator::State;
    const struct
    {
        const char* text;
        State decimal;
        State integer;
    } cases[] = {
        {"12", QValidator::Acceptable, QValidator::Acceptable},
        {"-3", QValidator::Acceptable, QValidator::Acceptable},
        {"+0.5", QValidator::Acceptable, QValidator::Invalid},
        {"1,5", QValidator::Acceptable, QValidator::Invalid},
        {"1.", QValidator::Acceptable, QValidator::Invalid},
        {"", QValidator::Intermediate, QValidator::Intermediate},
        {"-", QValidator::Intermediate, QValidator::Intermediate},
        {".5", QValidator::Invalid, QValidator::Invalid},
        {"1.2.3", QValidator::Invalid, QValidator::Invalid},
        {"1e3", QValidator::Invalid, QValidator::Invalid},
    };
    OV_CustomSpinBox whole;
    OV_CustomSpinBox decimals;
    decimals.setDecimals(2);
    OV_CustomSpinBox other;
    other.setDecimals(1);
    const QValidator* integer = whole.findChild<QLineEdit*>()->validator();
    const QValidator* decimal = decimals.findChild<QLineEdit*>()->validator();
    ASSERT_NE(integer, nullptr);
    ASSERT_NE(decimal, nullptr);
    EXPECT_EQ(other.findChild<QLineEdit*>()->validator(), decimal);
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.text);
        int at = 0;
        EXPECT_EQ(decimal->validate(text, at), c.decimal) << c.text;
        EXPECT_EQ(integer->validate(text, at), c.integer) << c.text;
    }
    other.setDecimals(-1);
    EXPECT_EQ(other.decimals(), 1);
    EXPECT_EQ(other.findChild<QLineEdit*>()->validator(), decimal);
}

TEST(OV_CustomSpinBox, TypedTextIsReadWithCommaOrPointAndClamped)
{
    Window w;
    w.box->setDecimals(1);
    QSignalSpy edited(w.box, &OV_CustomSpinBox::valueEdited);
    QSignalSpy changed(w.box, &OV_CustomSpinBox::valueChanged);
    QSignalSpy changedInt(w.box, &OV_CustomSpinBox::valueChanged_int);
    w.type(QStringLiteral("2,5"));
    EXPECT_FLOAT_EQ(w.box->value(), 2.5f);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FLOAT_EQ(edited[0][0].toFloat(), 50.f);
    EXPECT_FLOAT_EQ(edited[0][1].toFloat(), 2.5f);
    ASSERT_EQ(changedInt.count(), 1);
    EXPECT_EQ(changedInt[0][0].toInt(), 3) << "rounded half away from zero";

    w.type(QStringLiteral("150"));
    EXPECT_FLOAT_EQ(w.box->value(), 100.f);
    ASSERT_EQ(edited.count(), 2);
    EXPECT_FLOAT_EQ(edited[1][0].toFloat(), 2.5f);
    EXPECT_FLOAT_EQ(edited[1][1].toFloat(), 100.f);
    EXPECT_EQ(w.box->text(), QStringLiteral("100"));

    // The same value again, or a letter the validator refuses, is no edit.
    w.type(QStringLiteral("100"));
    w.type(QStringLiteral("x"));
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(changed.count(), 2);
}

TEST(OV_CustomSpinBox, SettersAndClampsChangeButNeverEdit)
{
    OV_CustomSpinBox box;
    QSignalSpy edited(&box, &OV_CustomSpinBox::valueEdited);
    QSignalSpy changed(&box, &OV_CustomSpinBox::valueChanged);
    QSignalSpy changedInt(&box, &OV_CustomSpinBox::valueChanged_int);
    box.setValue(50.f);
    box.setValue(150.f);
    box.setValue(-1.f);
    EXPECT_EQ(changed.count(), 0) << "the current value and values outside the range are ignored";
    EXPECT_FLOAT_EQ(box.value(), 50.f);

    box.setValue(42.6f);
    ASSERT_EQ(changedInt.count(), 1);
    EXPECT_EQ(changedInt[0][0].toInt(), 43);
    // Lowering the maximum clamps: the integer is then truncated.
    box.setMaximum(30.7f);
    EXPECT_FLOAT_EQ(box.value(), 30.7f);
    ASSERT_EQ(changedInt.count(), 2);
    EXPECT_EQ(changedInt[1][0].toInt(), 30);
    // A minimum above the maximum wins.
    box.setMinimum(40.f);
    EXPECT_FLOAT_EQ(box.value(), 40.f);
    EXPECT_EQ(edited.count(), 0);
}

// A box inside a hidden widget (another page, a folded section) takes
// its values without laying its text out; it shows the last one once shown,
// and typing then edits from that value.
TEST(OV_CustomSpinBox, AHiddenBoxShowsItsLastValueWhenShown)
{
    Window w;
    w.box->setDecimals(1);
    w.box->hide();
    const QLineEdit* edit = w.box->findChild<QLineEdit*>();
    ASSERT_EQ(edit->text(), QStringLiteral("50"));
    QSignalSpy changed(w.box, &OV_CustomSpinBox::valueChanged);
    for (float v : {12.5f, 13.f, 7.5f})
        w.box->setValue(v);
    EXPECT_EQ(changed.count(), 3) << "a hidden box still reports its changes";
    EXPECT_EQ(edit->text(), QStringLiteral("50")) << "a hidden box laid its text out";
    w.box->show();
    EXPECT_EQ(w.box->text(), QStringLiteral("7.5"));

    QSignalSpy edited(w.box, &OV_CustomSpinBox::valueEdited);
    w.type(QStringLiteral("8"));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FLOAT_EQ(edited[0][0].toFloat(), 7.5f);
    EXPECT_FLOAT_EQ(edited[0][1].toFloat(), 8.f);
}

// A shown box nobody types into takes a burst of values without laying its
// text out for each: the last one shows at the next turn of the event loop,
// or at once when its text is read or the box is drawn. A box being typed
// into shows each value at once.
TEST(OV_CustomSpinBox, AShownBoxLaysOutABurstsLastValueOnce)
{
    Window w;
    // The window's first field took the keyboard: the other one takes it.
    w.other->setFocus();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return w.other->hasFocus(); }));
    const QLineEdit* edit = w.box->findChild<QLineEdit*>();
    ASSERT_EQ(edit->text(), QStringLiteral("50"));
    for (float v : {12.f, 13.f, 7.f})
        w.box->setValue(v);
    EXPECT_EQ(edit->text(), QStringLiteral("50")) << "laid out for a value of the burst";
    EXPECT_TRUE(OV2::test::spinUntil([&] { return edit->text() == QLatin1String("7"); }));

    w.box->setValue(8.f);
    EXPECT_EQ(w.box->text(), QStringLiteral("8")) << "the text read is not the value's";
    w.box->setValue(9.f);
    w.box->grab();
    EXPECT_EQ(edit->text(), QStringLiteral("9")) << "drawn without the value";

    w.box->setFocus();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return w.box->hasFocus(); }));
    w.box->setValue(10.f);
    EXPECT_EQ(edit->text(), QStringLiteral("10")) << "a box being typed into waited";
}

struct SteppedBox : OV_CustomSpinBox
{
    using OV_CustomSpinBox::stepEnabled;
};

TEST(OV_CustomSpinBox, StepsClampAndAreEdits)
{
    SteppedBox box;
    box.setSingleStep(30.f);
    box.setValue(80.f);
    EXPECT_EQ(box.stepEnabled(), QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled);
    QSignalSpy edited(&box, &OV_CustomSpinBox::valueEdited);
    box.stepBy(1);
    EXPECT_FLOAT_EQ(box.value(), 100.f);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FLOAT_EQ(edited[0][0].toFloat(), 80.f);
    EXPECT_FLOAT_EQ(edited[0][1].toFloat(), 100.f);
    EXPECT_EQ(box.stepEnabled(), QAbstractSpinBox::StepDownEnabled);
    // Page Up is ten steps, clamped; at the end it still reports.
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_PageDown);
    EXPECT_FLOAT_EQ(box.value(), 0.f);
    EXPECT_EQ(edited.count(), 2);
    box.stepBy(0);
    EXPECT_EQ(edited.count(), 2);
}

TEST(OV_CustomSpinBox, ReturnHandsTheKeyboardBackAndTurnsShortcutsOn)
{
    OV2::TextInputWitness witness;
    Window w;
    w.box->setFocus();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return witness.isTextInputActive(); }));
    QTest::keyClicks(w.box, QStringLiteral("7"));
    QTest::keyClick(w.box, Qt::Key_Return);
    EXPECT_TRUE(OV2::test::spinUntil([&] { return !w.box->hasFocus(); }));
    EXPECT_FALSE(witness.isTextInputActive());
}

TEST(OV_CustomSpinBox, UnderAGermanLocaleTheCommaShowsAndReadsBack)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        Window w;
        w.box->setMaximum(5000.f);
        w.box->setDecimals(1);
        w.box->setValue(1234.5f);
        EXPECT_EQ(w.box->text(), QStringLiteral("1234,5")) << "no group separator";
        QSignalSpy edited(w.box, &OV_CustomSpinBox::valueEdited);
        // Leaving the field without typing keeps the value.
        w.box->setFocus();
        ASSERT_TRUE(OV2::test::spinUntil([&] { return w.box->hasFocus(); }));
        w.other->setFocus();
        ASSERT_TRUE(OV2::test::spinUntil([&] { return w.other->hasFocus(); }));
        EXPECT_FLOAT_EQ(w.box->value(), 1234.5f);
        EXPECT_EQ(edited.count(), 0);
        w.type(QStringLiteral("12,25"));
        EXPECT_FLOAT_EQ(w.box->value(), 12.25f);
    }
    QLocale::setDefault(before);
}

} // namespace test_ov_customspinbox
