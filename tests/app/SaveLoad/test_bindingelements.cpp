// The "bindings" block: the four parts and their properties, the first
// binding of a command winning, keys that cannot be bound, and the renames
// of files older than 2.10.0; and a protocol added to the list, whose part
// is saved and read by its row alone.
#include "app/SaveLoad/bindingelements.h"

#include "app/SaveLoad/version.h"
#include "src/ressource/qxmlputget.h"
#include "tests/support/padprotocol.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace OV2;

namespace {

// Wraps the given elements in a whole project document and reads it as a file of the given
// version. The default version is newer than 2.10.0, so tests that pass none see the commands as
// written, without the renames.
std::vector<Binding> read(const QString& bindings, const QString& version = QStringLiteral("2.12.8"))
{
    QXmlGet reader;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this helper
    // has to return one. Malformed XML is reported here and the read goes on.
    EXPECT_TRUE(reader.fromString(QStringLiteral("<Orvane2-project-file><bindings>") + bindings
                                  + QStringLiteral("</bindings></Orvane2-project-file>")));
    return readBindings(reader, Version::parse(version));
}

// The parts are pasted in as raw XML, so they are not escaped and may be several elements in a
// row.
QString bindingOf(const QString& command, const QString& parts)
{
    return QStringLiteral("<binding><command>%1</command>%2</binding>").arg(command, parts);
}

QStringList commands(const std::vector<Binding>& list)
{
    QStringList out;
    for (const Binding& b : list)
        out << b.command;
    return out;
}

} // namespace

TEST(BindingElements, FourPartsWithTheirPropertiesAndDefaults)
{
    const auto list = read(
        bindingOf(QStringLiteral("B"),
                QStringLiteral("<key>65</key><bindingPropertiesKeyboard><rangeMinNormalized>0.25</rangeMinNormalized>"
                               "<forceToggle>no</forceToggle></bindingPropertiesKeyboard>"
                               "<midi><device>Pad</device><channel>2</channel><control>40</control><msgType>433</msgType></midi>"
                               "<osc>/a/b</osc><artnet>12</artnet><bindingPropertiesArtnet><rangeMaxNormalized>0.5</rangeMaxNormalized>"
                               "</bindingPropertiesArtnet>"))
        + bindingOf(QStringLiteral("A"), QStringLiteral("<osc>/x</osc><bindingPropertiesOSC><forceToggle>yes</forceToggle></bindingPropertiesOSC>"))
        + bindingOf(QStringLiteral("B"), QStringLiteral("<key>66</key>")));
    // In command order; the second "B" is dropped.
    ASSERT_EQ(commands(list), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    const Binding& a = list[0];
    ASSERT_TRUE(a.osc);
    EXPECT_TRUE(a.osc->forceToggle);
    EXPECT_FALSE(a.key || a.midi || a.artnet);

    const Binding& b = list[1];
    ASSERT_TRUE(b.key && b.midi && b.osc && b.artnet);
    EXPECT_EQ(b.key->key, 65);
    // 0.25 and 0.5 are exact in binary, so these floats can be compared with ==. The maximum was
    // not in the element and stays at 1.
    EXPECT_EQ(b.key->min, 0.25f);
    EXPECT_EQ(b.key->max, 1.0f);
    EXPECT_FALSE(b.key->forceToggle);
    EXPECT_EQ(b.midi->info.device, "Pad");
    EXPECT_EQ(b.midi->info.channel, 2);
    EXPECT_EQ(b.midi->info.control, 40);
    // Only the low byte of the message type is kept: 433 is 0x1B1, which leaves 0xB1, or 177.
    EXPECT_EQ(b.midi->info.msgType, 433 & 0xff);
    // The MIDI part has no properties element, and its default is the opposite of OSC's: the
    // toggle is on.
    EXPECT_TRUE(b.midi->forceToggle);
    // Without properties an OSC part keeps the protocol's default: no toggle.
    EXPECT_EQ(b.osc->address, QStringLiteral("/a/b"));
    EXPECT_FALSE(b.osc->forceToggle);
    EXPECT_EQ(b.artnet->channel, 12);
    EXPECT_EQ(b.artnet->max, 0.5f);
    // The Art-Net properties give a maximum but no forceToggle, so a partly filled element leaves
    // the other values at their defaults.
    EXPECT_TRUE(b.artnet->forceToggle);
}

// 16777298 is Qt's code for F35 and is accepted, while 16777299, one higher, is refused. The whole
// binding goes only when the refused key was its sole part.
TEST(BindingElements, AKeyThatCannotBeBoundDropsOnlyItsPart)
{
    const auto list = read(bindingOf(QStringLiteral("Keeps MIDI"), QStringLiteral("<key>16777299</key><midi><device>D</device><channel>1</channel><control>2</control></midi>"))
                           + bindingOf(QStringLiteral("Only a key"), QStringLiteral("<key>16777299</key>"))
                           + bindingOf(QStringLiteral("F35"), QStringLiteral("<key>16777298</key>")));
    ASSERT_EQ(commands(list), (QStringList{QStringLiteral("F35"), QStringLiteral("Keeps MIDI")}));
    EXPECT_FALSE(list[1].key);
    EXPECT_TRUE(list[1].midi);
    EXPECT_TRUE(list[0].key);
}

TEST(BindingElements, FilesBefore2_10_0RenameTheSequencerCommands)
{
    struct Case
    {
        const char* before;
        const char* after; // null: dropped
    };
    // The position of a word decides what happens: "Toggle" straight after the sequence name is
    // dropped, but after "Shader 2" it is kept with the new prefix. "Select" turns into "Edit",
    // and a command outside the sequencer passes through.
    const Case cases[] = {
        {"Sequencer / Intro / Select", "Sequencer / Sequences / Intro / Edit"},
        {"Sequencer / Intro / Play", "Sequencer / Sequences / Intro / Play"},
        {"Sequencer / Add Sequence", nullptr},
        {"Sequencer / Delete Sequence", nullptr},
        {"Sequencer / SlotNumber / Select", nullptr},
        {"Sequencer / Intro / Toggle", nullptr},
        {"Sequencer / Intro / Loop", nullptr},
        {"Sequencer / Intro / Shader 2 / Toggle", "Sequencer / Sequences / Intro / Shader 2 / Toggle"},
        {"Sequencer / Intro / Transition / Duration", "Sequencer / Sequences / Intro / Transition / Duration"},
        {"Sequencer / Previous", "Sequencer / Sequences / Play Previous"},
        {"Sequencer / Next", "Sequencer / Sequences / Play Next"},
        {"Sequencer / Play", "Sequencer / Timeline / Play"},
        {"Sequencer / Stop", "Sequencer / Timeline / Stop"},
        {"Sequencer / Random", "Sequencer / Autopilot / Direction / Random"},
        {"Groups / Opacity", "Groups / Opacity"},
    };
    // Versions compare by number: 2.9.4 is older than 2.10.0 although it sorts after it as text.
    // "v2" checks that a prefix and missing numbers still read as an older version.
    for (const char* version : {"2.9.4", "v2"}) {
        for (const Case& c : cases) {
            const auto list = read(bindingOf(QLatin1String(c.before), QStringLiteral("<osc>/o</osc>")), QLatin1String(version));
            if (!c.after) {
                EXPECT_TRUE(list.empty()) << c.before << " in " << version;
                continue;
            }
            ASSERT_EQ(list.size(), 1u) << c.before;
            EXPECT_EQ(list[0].command, QLatin1String(c.after)) << c.before << " in " << version;
        }
    }
    // At 2.10.0 itself nothing is renamed or dropped, so even the commands with a null new name
    // must come back.
    for (const Case& c : cases) {
        const auto list = read(bindingOf(QLatin1String(c.before), QStringLiteral("<osc>/o</osc>")), QStringLiteral("2.10.0"));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].command, QLatin1String(c.before)) << "unchanged from 2.10.0";
    }
}

TEST(BindingElements, ABindingWithoutCommandOrAMidiPartMissingAFieldFailsTheBlock)
{
    EXPECT_THROW(read(QStringLiteral("<binding><osc>/a</osc></binding>")), std::runtime_error);
    // The missing channel is what fails: the MIDI part in the key test above also has no msgType
    // and is read.
    EXPECT_THROW(read(bindingOf(QStringLiteral("A"), QStringLiteral("<midi><device>D</device><control>1</control></midi>"))), std::runtime_error);
    // A project with no bindings element at all is no error and gives an empty list.
    QXmlGet none;
    ASSERT_TRUE(none.fromString(QStringLiteral("<Orvane2-project-file/>")));
    EXPECT_TRUE(readBindings(none, Version::current()).empty());
}

TEST(BindingElements, AnAddedProtocolsPartIsSavedAfterTheOthersAndReadBackByItsRow)
{
    test::PadBinding written;
    written.command = QStringLiteral("Master / Opacity");
    written.midi = binding::MIDI(MidiMessageInfo{"Pad", 3, 7, 176});
    written.osc = binding::OSC(QStringLiteral("/opacity"));
    binding::Pad pad;
    pad.pad = 9;
    pad.min = 0.25f;
    pad.forceToggle = false;
    written.pad = pad;

    QXmlPut put(QStringLiteral("binding"));
    writeBindingParts(put, written);
    const QString text = QString::fromUtf8(put.toByteArray());
    // The program's parts keep their elements; the pad's come last, named
    // by its row.
    const int midi = text.indexOf(QStringLiteral("<midi>"));
    const int osc = text.indexOf(QStringLiteral("<osc>/opacity</osc>"));
    const int padAt = text.indexOf(QStringLiteral("<pad>9</pad>"));
    const int properties = text.indexOf(QStringLiteral("<bindingPropertiesPad>"));
    // indexOf gives -1 for missing text. Only midi is checked for that, as the strictly rising
    // chain below then puts the other positions above zero too.
    ASSERT_GE(midi, 0) << text.toStdString();
    EXPECT_TRUE(midi < osc && osc < padAt && padAt < properties) << text.toStdString();
    // One each for MIDI, OSC and the pad. Closing tags start with "</" and are not counted.
    EXPECT_EQ(text.count(QStringLiteral("<bindingProperties")), 3) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("<key>")) || text.contains(QStringLiteral("<artnet>")));

    QXmlGet reader;
    ASSERT_TRUE(reader.fromString(text));
    test::PadBinding read;
    read.command = written.command;
    readBindingParts(reader, read);
    EXPECT_TRUE(read == written);
    ASSERT_TRUE(read.part<binding::Pad>());
    EXPECT_EQ(read.part<binding::Pad>()->min, 0.25f);
    EXPECT_FALSE(read.part<binding::Pad>()->forceToggle);

    // The pad alone makes a binding; the program's own list reads no pad.
    test::PadBinding padOnly;
    // No command is set, so isEmpty goes by the parts here, and the added one has to count.
    padOnly.pad = pad;
    EXPECT_FALSE(padOnly.isEmpty());
    padOnly.pad.reset();
    EXPECT_TRUE(padOnly.isEmpty());
    QXmlGet plain;
    ASSERT_TRUE(plain.fromString(text));
    Binding programs;
    readBindingParts(plain, programs);
    EXPECT_TRUE(programs.midi && programs.osc);
    EXPECT_FALSE(programs.key || programs.artnet);
}
