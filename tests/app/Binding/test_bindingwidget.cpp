// A row of the bindings dialog: the binding's range shown and typed in the
// command's units, each range box bounding the other, and a command whose
// control does not exist yet marked as missing; an Art-Net row's channel
// typed in a box; a MIDI row's toggle for notes only; a long command elided
// in the middle.

#include "app/Binding/bindingpagelist.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "src/ressource/rangedsettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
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

TEST(BindingWidget, AnArtnetRowsChannelIsABoxFrom1To512)
{
    binding::Artnet record(41);
    ArtnetBindingWidget row(QStringLiteral("Master / Opacity / Value"), nullptr, &record);
    OV_CustomSpinBox* box = row.channelBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("spinBox_channel"));
    EXPECT_FLOAT_EQ(box->minimum(), 1.0f);
    EXPECT_FLOAT_EQ(box->maximum(), 512.0f);
    EXPECT_FLOAT_EQ(box->value(), 42.0f) << "stored 0-based, shown 1-based";
    EXPECT_EQ(row.channel(), 41);
    EXPECT_EQ(row.dataText(), QStringLiteral("42"));
    EXPECT_EQ(row.findChild<QCheckBox*>(QStringLiteral("forceToggle"))->isVisibleTo(&row), false);

    QSignalSpy typed(&row, &ArtnetBindingWidget::channelChanged);
    box->setValue(12.0f);
    ASSERT_EQ(typed.count(), 1);
    EXPECT_EQ(typed.last().at(0).toInt(), 11);
    EXPECT_EQ(row.record().channel, 11);
    // Past either end: refused, the channel kept.
    box->setValue(600.0f);
    box->setValue(0.0f);
    EXPECT_EQ(row.record().channel, 11);
    // A record shown by the program is not an edit.
    typed.clear();
    row.setRecord(binding::Artnet(7));
    EXPECT_FLOAT_EQ(box->value(), 8.0f);
    EXPECT_EQ(typed.count(), 0);
    // Other protocols keep their text.
    const binding::OSC osc(QStringLiteral("/fader"));
    OscBindingWidget other(QStringLiteral("Master / Opacity / Value"), nullptr, &osc);
    EXPECT_EQ(other.channelBox(), nullptr);
    EXPECT_EQ(other.channel(), -1);
    EXPECT_EQ(other.dataText(), QStringLiteral("/fader"));
}

TEST(BindingWidget, AMidiRowOffersTheToggleForNotesOnlyAndDecidesAgainAtEachRecord)
{
    const struct
    {
        unsigned type;
        bool shown;
    } cases[] = {{0, true}, {128, true}, {144, true}, {176, false}, {224, false}};
    const auto toggleShown = [](const BindingWidget& row) {
        return row.findChild<QCheckBox*>(QStringLiteral("forceToggle"))->isVisibleTo(&row);
    };
    MidiMessageInfo info;
    info.channel = 1;
    info.control = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        info.msgType = std::uint8_t(c.type);
        const binding::MIDI record(info);
        MidiBindingWidget row(QStringLiteral("Master / Opacity / Value"), nullptr, &record);
        EXPECT_EQ(toggleShown(row), c.shown);
        // The same row given a record of the other kind follows it.
        MidiMessageInfo other = info;
        other.msgType = std::uint8_t(c.shown ? 176 : 144);
        row.setRecord(binding::MIDI(other));
        EXPECT_EQ(toggleShown(row), !c.shown);
    }
}

TEST(BindingWidget, ALongCommandIsElidedInTheMiddleAndItsTooltipHasItWhole)
{
    const QString start = QStringLiteral("Sequence 12 / Group 3 / ");
    const QString end = QStringLiteral(" / Speed / Value");
    const QString command = start + QString(QStringLiteral("Very long clip name ")).repeated(8) + end;
    const binding::Key record(Qt::Key_K);
    KeyboardBindingWidget row(command, nullptr, &record);
    auto* label = row.findChild<QLabel*>(QStringLiteral("command"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->width(), 390);
    const QString shown = label->text();
    EXPECT_NE(shown, command);
    EXPECT_TRUE(shown.startsWith(start.left(10))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(end.right(10))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), 331);
    // Not much shorter than the room either: the middle alone goes.
    EXPECT_GT(label->fontMetrics().horizontalAdvance(shown), 331 - 3 * label->fontMetrics().averageCharWidth());
    EXPECT_EQ(label->toolTip(), command);
    EXPECT_EQ(row.commandText(), command);
    // A missing media row: its mark before the command, in both.
    row.setPending(true);
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("(missing media) Seq"))) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), QStringLiteral("(missing media) ") + command);
    // A short one shows whole.
    row.setPending(false);
    row.setCommand(QStringLiteral("Master / Opacity / Value"));
    EXPECT_EQ(label->text(), QStringLiteral("Master / Opacity / Value"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("Master / Opacity / Value"));
}
