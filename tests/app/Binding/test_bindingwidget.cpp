// A row of the bindings dialog: the binding's range shown and typed in the
// command's units, each range box bounding the other, and a command whose
// control does not exist yet marked as missing.

#include "app/Binding/bindingwidget.h"
#include "src/ressource/rangedsettings.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QTest>

using namespace OV2;

TEST(BindingWidget, TheRangeIsInTheCommandsUnitsAndEachBoxBoundsTheOther)
{
    const RangedSettings percent(0.0f, 100.0f, 0);
    binding::OSC record(QStringLiteral("/fader"));
    record.min = 0.2f;
    record.max = 0.6f;
    OscBindingWidget row(QStringLiteral("Master / Opacity / Value"), &percent, &record);
    EXPECT_DOUBLE_EQ(row.minimumBox()->value(), 20.0);
    EXPECT_DOUBLE_EQ(row.maximumBox()->value(), 60.0);
    EXPECT_DOUBLE_EQ(row.minimumBox()->maximum(), 60.0);
    EXPECT_DOUBLE_EQ(row.maximumBox()->minimum(), 20.0);

    QSignalSpy low(&row, &BindingWidget::minimumRangeChanged);
    row.minimumBox()->selectAll();
    QTest::keyClicks(row.minimumBox(), QStringLiteral("30"));
    ASSERT_GE(low.count(), 1);
    EXPECT_FLOAT_EQ(low.last().at(0).toFloat(), 0.3f);
    EXPECT_FLOAT_EQ(row.record().min, 0.3f);
    EXPECT_DOUBLE_EQ(row.maximumBox()->minimum(), 30.0);
    // Past the other box's value: held at it.
    row.maximumBox()->setValue(10.0);
    EXPECT_DOUBLE_EQ(row.maximumBox()->value(), 30.0);
    row.minimumBox()->setValue(90.0);
    EXPECT_DOUBLE_EQ(row.minimumBox()->value(), 30.0);

    // A new record is shown whole, whatever the former one bounded.
    binding::OSC high = record;
    high.min = 0.7f;
    high.max = 0.9f;
    row.setRecord(high);
    EXPECT_DOUBLE_EQ(row.minimumBox()->value(), 70.0);
    EXPECT_DOUBLE_EQ(row.maximumBox()->value(), 90.0);
}

TEST(BindingWidget, APendingCommandIsShownAsMissingMediaAndKeepsItsName)
{
    binding::Key record(Qt::Key_K);
    KeyboardBindingWidget row(QStringLiteral("Source / Clip / Play"), nullptr, &record);
    EXPECT_EQ(row.commandText(), QStringLiteral("Source / Clip / Play"));
    row.setPending(true);
    EXPECT_EQ(row.commandText(), QStringLiteral("(missing media) Source / Clip / Play"));
    EXPECT_EQ(row.command(), QStringLiteral("Source / Clip / Play"));
    row.setCommand(QStringLiteral("Source / Take / Play"));
    EXPECT_EQ(row.commandText(), QStringLiteral("(missing media) Source / Take / Play"));
    row.setPending(false);
    EXPECT_EQ(row.commandText(), QStringLiteral("Source / Take / Play"));
}

TEST(BindingWidget, AKeyShowsInPortableText)
{
    // The same text whatever the keyboard's language or the platform.
    const binding::Key key(int(Qt::CTRL) | int(Qt::Key_K));
    EXPECT_EQ(KeyboardBindingWidget(QStringLiteral("Go"), nullptr, &key).dataText(), QStringLiteral("Ctrl+K"));
    const binding::Key shifted(int(Qt::SHIFT) | int(Qt::Key_F5));
    EXPECT_EQ(KeyboardBindingWidget(QStringLiteral("Go"), nullptr, &shifted).dataText(), QStringLiteral("Shift+F5"));
}
