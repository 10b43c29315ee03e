// The bindings dialog's MIDI page as its slots reach it: its learn switch,
// its folding sections, its delete-all question, the read-out of the last
// message, the device and feedback settings it hands on, its form and
// Escape.

#include "support_bindingpagefixture.h"

#include "app/controllermonitor.h"
#include "app/midisettings.h"
#include "app/midisettingsdialog.h"
#include "src/ressource/midimanager.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>


using namespace OV2;

namespace midipagetest {

// Drives the dialog's MIDI page through its slots and widgets, then checks the result in the page,
// the stored settings and the MIDI manager. Checks that take only a protocol and its names go to
// the fixture's helpers, while the read-out and the device settings are tested step by step here.
// The monitor and the settings are reached through global accessors, so the tests count on from
// what is there or store a known value first. Each test runs once per threading parameter, false
// and true.
class MidiBindingPageTest : public test::BindingPageFixture
{
};

TEST_P(MidiBindingPageTest, ItsLearnSwitchTurnsMidiOnAloneAndItsButtonTurnsItOff)
{
    // Slots are named in strings here and below, so a renamed slot still compiles and shows up
    // only when the test runs.
    expectLearnSwitch(LearnProtocol::Midi, "toggleMIDILearningMode");
}

TEST_P(MidiBindingPageTest, TheSettingsAndControlsSectionsFoldAndUnfoldByTheirTitleBars)
{
    expectSectionsFold(LearnProtocol::Midi, {"widget_titleBarSettings", "widget_titleBarControls", "hideOrShowSettings",
                                             "hideOrShowControls"});
}

TEST_P(MidiBindingPageTest, ItsResetSlotAsksBeforeDeletingTheMidiAssignments)
{
    expectResetAsks(LearnProtocol::Midi, "onResetClicked", "MIDI");
}

TEST_P(MidiBindingPageTest, TheMidiReadOutClearsOnceNoMessageCameForAWhile)
{
    MidiInterface& midi = dialog->midiInterface();
    // What the read-out shows before a message is no message.
    EXPECT_EQ(midi.pendingMessageDisplays(), 0);
    ControllerMonitor::Message message;
    message.channel = 2;
    message.control = 7;
    message.value = 64;
    for (int value : {61, 62, 63}) {
        message.value = float(value);
        // The count goes one past the monitor's last one, so each message is newer than whatever
        // was recorded before, by this loop or earlier.
        message.count = ControllerMonitor::instance().last(ControllerMonitor::Protocol::Midi).count + 1;
        ControllerMonitor::instance().record(ControllerMonitor::Protocol::Midi, message);
        const QString shown = QStringLiteral("Channel 2, note or control 7, value %1").arg(value);
        // The read-out follows the record with a delay, so the test spins until the whole text
        // matches. The boxes are compared only after that.
        ASSERT_TRUE(test::spinUntil([&] { return dialog->midiSettings().lastMessage() == shown; }))
            << dialog->midiSettings().lastMessage().toStdString();
        // A lower bound only: in the second and third rounds, earlier messages may still be
        // waiting to clear.
        EXPECT_GE(midi.pendingMessageDisplays(), 1);
        // The read-out's three boxes.
        ASSERT_TRUE(midi.readOutChannel() && midi.readOutControl() && midi.readOutValue());
        EXPECT_EQ(midi.readOutChannel()->text(), QStringLiteral("2"));
        // The box puts "CC" before the number, so control 7 reads "CC7", while the text above has
        // the bare 7.
        EXPECT_EQ(midi.readOutControl()->text(), QStringLiteral("CC7"));
        EXPECT_EQ(midi.readOutValue()->text(), QString::number(value));
    }
    for (const char* caption : {"label_text_channel", "label_text_control", "label_text_value"}) {
        auto* label = page(LearnProtocol::Midi)->findChild<QLabel*>(QLatin1String(caption));
        ASSERT_NE(label, nullptr) << caption;
        // isVisibleTo asks whether the label would show if the page did, so it can hold before the
        // dialog is on screen.
        EXPECT_TRUE(label->isVisibleTo(page(LearnProtocol::Midi))) << caption;
    }
    EXPECT_EQ(page(LearnProtocol::Midi)->findChild<QLabel*>(QStringLiteral("label_text_control"))->text(),
              QStringLiteral("Control"));
    // Shown, the boxes sit side by side: caption, value, caption, value...
    dialog->show();
    dialog->showPage(LearnProtocol::Midi);
    // The positions compared below are settled only once the window is laid out and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const auto left = [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).x(); };
    const auto right = [](QWidget* w) { return w->mapToGlobal(QPoint(w->width(), 0)).x(); };
    QWidget* order[] = {page(LearnProtocol::Midi)->findChild<QLabel*>(QStringLiteral("label_text_channel")),
                        midi.readOutChannel(),
                        page(LearnProtocol::Midi)->findChild<QLabel*>(QStringLiteral("label_text_control")),
                        midi.readOutControl(),
                        page(LearnProtocol::Midi)->findChild<QLabel*>(QStringLiteral("label_text_value")),
                        midi.readOutValue()};
    // Starts at 1 because each widget is compared with the one before it: i = 1 sets the channel
    // caption's right edge against the channel box's left. Equal edges pass, as the widgets then
    // touch without overlapping.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        EXPECT_LE(right(order[i - 1]), left(order[i])) << i;
        EXPECT_GT(order[i]->height(), 0) << i;
    }
    ASSERT_TRUE(test::spinUntil([&] { return midi.pendingMessageDisplays() == 0; }));
    EXPECT_TRUE(dialog->midiSettings().lastMessage().isEmpty());
    EXPECT_TRUE(midi.readOutChannel()->text().isEmpty());
    EXPECT_TRUE(midi.readOutControl()->text().isEmpty());
    EXPECT_TRUE(midi.readOutValue()->text().isEmpty());
    // It folds with the settings.
    ASSERT_TRUE(invoke(&midi, "hideOrShowSettings"));
    EXPECT_FALSE(midi.readOutChannel()->isVisibleTo(page(LearnProtocol::Midi)));
    // The same slot folds and unfolds, so this second call brings the read-out back.
    ASSERT_TRUE(invoke(&midi, "hideOrShowSettings"));
    EXPECT_TRUE(midi.readOutChannel()->isVisibleTo(page(LearnProtocol::Midi)));
    // A late timer after the read-out cleared changes nothing.
    ASSERT_TRUE(invoke(&midi, "onMidiMessageTimeout"));
    // The count has to stay at 0 and not drop to -1.
    EXPECT_EQ(midi.pendingMessageDisplays(), 0);
}

TEST_P(MidiBindingPageTest, TheDeviceSlotsReachTheSettingsTheyName)
{
    // MIDI: "NO DEVICE" is no device, stored as none.
    MidiSettings midiInput = MidiSettings::read(currentSettings());
    // A device is stored first, since an empty name is also the default and would prove nothing.
    // Reading the record before writing it keeps the feedback flag.
    midiInput.lastUsedDevice = QStringLiteral("Pads");
    MidiSettings::write(currentSettings(), midiInput);
    ASSERT_TRUE(invoke(&dialog->midiInterface(), "onMidiDeviceSelected", QStringLiteral("NO DEVICE")));
    EXPECT_TRUE(MidiSettings::read(currentSettings()).lastUsedDevice.isEmpty());
    // Off comes first because feedback defaults to on; only a working slot can make the stored
    // flag false.
    ASSERT_TRUE(invoke(&dialog->midiInterface(), "onEnableFeedbackToggled", false));
    EXPECT_FALSE(MidiSettings::read(currentSettings()).feedbackEnabled);
    ASSERT_TRUE(invoke(&dialog->midiInterface(), "onEnableFeedbackToggled", true));
    EXPECT_TRUE(MidiSettings::read(currentSettings()).feedbackEnabled);
    // The feedback box follows the render side's switch.
    ASSERT_TRUE(test::spinUntil([] { return MidiManager::instance().isFeedbackEnabled(); }));
    {
        // Shown wrong, without telling anyone.
        const QSignalBlocker quiet(dialog->midiSettings().feedbackBox());
        // With its signals blocked, the box shows off while the manager stays on. The blocker ends
        // with this scope, before the update is asked for.
        dialog->midiSettings().feedbackBox()->setChecked(false);
    }
    ASSERT_TRUE(invoke(&dialog->midiInterface(), "updateFeedbackEnabledCheckBox"));
    EXPECT_TRUE(test::spinUntil([&] { return dialog->midiSettings().feedbackBox()->isChecked(); }));
}

TEST_P(MidiBindingPageTest, ItHasItsFormAndItsRowLinesUpWithItsTableHeader)
{
    expectForm(LearnProtocol::Midi, {"MIDI learning mode", "label_preset", {"Command", "Channel", "Control", "Settings"}},
               [](QWidget* protocolColumn, const std::vector<QLabel*>& labels) {
                   // The channel and "CC<number>" under "Channel" and "Control".
                   const auto leftOf = [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).x(); };
                   auto* channel = protocolColumn->findChild<QLabel*>(QStringLiteral("label_channel"));
                   auto* cc = protocolColumn->findChild<QLabel*>(QStringLiteral("label_cc"));
                   // A failed ASSERT leaves only this lambda, not the whole test.
                   ASSERT_TRUE(channel && cc);
                   EXPECT_EQ(channel->text(), QStringLiteral("3"));
                   EXPECT_EQ(cc->text(), QStringLiteral("CC21"));
                   // Index 2 is "Control" in the header list above; two pixels of difference are
                   // allowed.
                   EXPECT_NEAR(leftOf(cc), leftOf(labels[2]), 2);
               });
}

TEST_P(MidiBindingPageTest, EscapeClosesTheDialogOtherKeysStopAtThePage)
{
    expectEscapeCloses(LearnProtocol::Midi);
}

// The parameterised tests above run only through this instantiation.
INSTANTIATE_TEST_SUITE_P(Threads, MidiBindingPageTest, ::testing::Values(false, true), test::pageThreadingName);

} // namespace midipagetest
