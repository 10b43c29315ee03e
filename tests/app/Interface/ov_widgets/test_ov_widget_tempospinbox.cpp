// The tempo multiplier box: its ten positions and their texts, what steps,
// setters and controllers do, and that only steps are edits.

#include "app/Interface/ov_widgets/learnablefloatregistration.h"
#include "app/Interface/ov_widgets/ov_widget_tempospinbox.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace test_ov_widget_tempospinbox {

// stepEnabled() is protected in QAbstractSpinBox; the using declaration makes it public so the
// tests can call it.
struct Box : OV_Widget_TempoSpinbox
{
    using OV_Widget_TempoSpinbox::stepEnabled;
};

// "x1" is found by variant equality: its text and the value 1, an integer
// or a float; the first of two; -1 without one.
TEST(OV_Widget_TempoSpinbox, TheDefaultPositionIsTheUnitMultipliers)
{
    // Position 7 is the "x1" row of the ten positions listed in the next test.
    EXPECT_EQ(OV_Widget_TempoSpinbox::defaultTempoMultiplierIndex(), 7);
    const auto entry = [](const char* text, const QVariant& value) {
        return QVariant(QVariantMap{{QStringLiteral("text"), QString::fromLatin1(text)}, {QStringLiteral("value"), value}});
    };
    // Text and value must match in the same entry. In the second list "x1" carries 2 and the 1
    // belongs to "one", so neither counts and the result is -1.
    const struct
    {
        QVariantList list;
        int index;
    } cases[] = {
        {{entry("x2", 2), entry("x1", 1.0)}, 1},
        {{entry("x1", 2), entry("one", 1)}, -1},
        {{entry("x0", 0), entry("x1", 1), entry("x1", 1)}, 1},
        {{}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OV_Widget_TempoSpinbox::unitMultiplierIndex(c.list), c.index) << c.list.size();
}

TEST(OV_Widget_TempoSpinbox, PositionsShowTheirMultipliers)
{
    // From position 1 on, the multiplier is 2 to the power (position - 7): position 3 gives 1/16,
    // position 9 gives 4. Position 0 is outside that rule and means zero.
    const char* texts[] = {"x0", "x1/64", "x1/32", "x1/16", "x1/8", "x1/4", "x1/2", "x1", "x2", "x4"};
    const float values[] = {0.f, 0.015625f, 0.03125f, 0.0625f, 0.125f, 0.25f, 0.5f, 1.f, 2.f, 4.f};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(OV_Widget_TempoSpinbox::textAt(i), QString::fromLatin1(texts[i]));
        EXPECT_FLOAT_EQ(OV_Widget_TempoSpinbox::multiplierAt(i), values[i]);
    }
    Box box;
    EXPECT_EQ(box.text(), QStringLiteral("x1"));
    EXPECT_FLOAT_EQ(box.tempoMultiplier(), 1.f);
    // The text cannot be typed over, so it stays one of the ten.
    EXPECT_TRUE(box.findChild<QLineEdit*>()->isReadOnly());
    EXPECT_EQ(box.stepEnabled(), QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled);
}

TEST(OV_Widget_TempoSpinbox, StepsAreEditsWithinTheEnds)
{
    Box box;
    // Starts at position 1, before the spies exist, so this change is not counted.
    box.setTempoMultiplier(0.015625f);
    QSignalSpy changed(&box, &OV_Widget_TempoSpinbox::valueChanged);
    QSignalSpy edited(&box, &OV_Widget_TempoSpinbox::tempoMultiplierEdited);
    box.setFocus();
    // Page Up asks a spin box for ten steps. From position 1 that would be 11, so the box has to
    // stop at 9, and the whole jump is one change and one edit.
    QTest::keyClick(&box, Qt::Key_PageUp);
    EXPECT_EQ(box.text(), QStringLiteral("x4"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 9);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FLOAT_EQ(edited[0][0].toFloat(), 0.015625f);
    EXPECT_FLOAT_EQ(edited[0][1].toFloat(), 4.f);
    EXPECT_EQ(box.stepEnabled(), QAbstractSpinBox::StepDownEnabled);
    box.stepBy(1);
    EXPECT_EQ(changed.count(), 1) << "at x4 a step up does nothing";
    EXPECT_EQ(edited.count(), 1);

    // The setter jumps from x4 back to position 1 without an edit, so the step down that follows
    // is the second edit, not the third.
    box.setTempoMultiplier(0.015625f);
    box.stepBy(-1);
    EXPECT_EQ(box.text(), QStringLiteral("x0"));
    ASSERT_EQ(edited.count(), 2);
    EXPECT_FLOAT_EQ(edited[1][1].toFloat(), 0.f);
    // Already at x0, so a step down adds no edit.
    box.stepBy(-1);
    EXPECT_EQ(edited.count(), 2);
    box.stepBy(1);
    EXPECT_FLOAT_EQ(edited[2][0].toFloat(), 0.f);
    EXPECT_FLOAT_EQ(edited[2][1].toFloat(), 0.015625f);
}

TEST(OV_Widget_TempoSpinbox, SettersTakeTheNearestPowerOfTwoWithoutEdits)
{
    struct Case
    {
        float multiplier;
        const char* text;
    };
    // Anything above zero keeps running: below x1/64 it is x1/64, not x0.
    const Case cases[] = {{3.f, "x4"},      {1.4f, "x1"},        {0.3f, "x1/4"}, {8.f, "x4"},     {100.f, "x4"},
                          {0.015625f, "x1/64"}, {0.0078125f, "x1/64"}, {1e-6f, "x1/64"}, {0.f, "x0"}, {2.f, "x2"}};
    Box box;
    QSignalSpy edited(&box, &OV_Widget_TempoSpinbox::tempoMultiplierEdited);
    for (const Case& c : cases) {
        box.setTempoMultiplier(c.multiplier);
        EXPECT_EQ(box.text(), QString::fromLatin1(c.text)) << c.multiplier;
    }
    EXPECT_EQ(edited.count(), 0);
    // The last case left the box at x2, so setting 2 again must be silent.
    QSignalSpy changed(&box, &OV_Widget_TempoSpinbox::valueChanged);
    box.setTempoMultiplier(2.f);
    EXPECT_EQ(changed.count(), 0) << "the position shown is no change";
}

TEST(OV_Widget_TempoSpinbox, ControllerValuesChoosePositionsWithoutEdits)
{
    auto box = std::make_unique<Box>();
    QSignalSpy changed(box.get(), &OV_Widget_TempoSpinbox::valueChanged);
    QSignalSpy edited(box.get(), &OV_Widget_TempoSpinbox::tempoMultiplierEdited);
    OV_Widget_TempoSpinbox* raw = box.get();
    // moveIndex() takes a distance, so the wanted position is turned into one: from 7 to position
    // 0 it is -7.
    const auto apply = [raw](float position) { raw->moveIndex(int(position) - raw->index()); };
    const struct
    {
        float x;
        // x1/4 is position 5. The cast in apply drops fractions, so a plain half of 9, 4.5, would
        // land on 4 and show x1/8; apply must be handed at least 5.
        const char* text;
    } cases[] = {{0.f, "x0"}, {1.f, "x4"}, {0.5f, "x1/4"}};
    for (const auto& c : cases) {
        OV2::deliverLearnableValue(raw, raw, c.x, apply);
        // Waits for the text, so the test does not depend on the value being applied by the time
        // the delivery call returns.
        EXPECT_TRUE(OV2::test::spinUntil([&] { return box->text() == QLatin1String(c.text); })) << c.x;
    }
    // x1 to x0, to x4, to x1/4: one change for each delivery.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(edited.count(), 0);
}

} // namespace test_ov_widget_tempospinbox
