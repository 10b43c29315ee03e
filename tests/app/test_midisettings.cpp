// The MIDI input's stored settings, read with their defaults and written;
// the MIDI settings dialog against the render side's MIDI manager, over a
// MIDI service of fixed ports: the devices it lists, a choice opened and
// stored, the feedback switch, ports without lights, a refused opening, and
// a message the device plays shown as the last one received.

#include "app/controllermonitor.h"
#include "app/controllerstartup.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/midisettings.h"
#include "app/midisettingsdialog.h"
#include "app/settings.h"
#include "src/ressource/midimanager.h"

#include "support/fakemidibackend.h"
#include "support/glmanagerfixture.h"
#include "support/testsupport.h"
#include "support_storedkeys.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>

#include <memory>
#include <vector>
#include <thread>

using namespace OV2;

namespace {

// The full port names are compared character for character with the dialog's list, the stored
// setting and the manager's current device, so a change here shows up in all three.
const std::string pads = "nanoPAD2 MIDI 1 24:0";
const std::string through = "Midi Through Port-0 14:0";

// Each case runs twice, with a render thread and single-threaded. The test body stays on its own
// thread and reaches MidiManager's instance only through onRender(), which keeps one body valid
// for both modes.
class MidiSettingsTest : public test::GLManagerTest
{
protected:
    void SetUp() override
    {
        // Runs before the base SetUp, so whatever starts there already finds the keys absent. A
        // key that was not stored is saved as an invalid QVariant.
        for (const char* key : {"midi/lastUsedDevice", "midi/feedbackEnabled"}) {
            m_saved.emplace_back(QLatin1String(key), currentSettings().store().value(QLatin1String(key)));
            currentSettings().store().remove(QLatin1String(key));
        }
        test::GLManagerTest::SetUp();
        // The flag is static and outlives a single test, so it is reset before a backend is
        // installed.
        MidiManager::setClosing(false);
        devices = test::FakeMidiDevices::make({pads, through}, {pads, through});
        onRender([this] { MidiManager::instance().setBackend(devices->backend()); });
        installControllerObservers(*manager);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, when there may be no
        // manager to run anything on.
        if (manager)
            onRender([] {
                // The MidiManager instance outlives the test: its observer, backend and feedback
                // switch would otherwise carry over into the next one. This has to come before the
                // base TearDown, while onRender() still has a manager to work with.
                MidiManager& midi = MidiManager::instance();
                midi.setMessageObserver({});
                midi.setBackend(nullptr);
                midi.setFeedbackEnabled(true);
            });
        test::GLManagerTest::TearDown();
        for (const auto& saved : m_saved) {
            // An invalid value means the key was absent, so it is removed again rather than stored
            // empty.
            if (saved.second.isValid())
                currentSettings().store().setValue(saved.first, saved.second);
            else
                currentSettings().store().remove(saved.first);
        }
    }

    // Chooses the device as the operator does and waits for the answer.
    static bool choose(MidiSettingsDialog& dialog, const QString& name)
    {
        // The spy is made before the request, because the answer may already arrive inside
        // chooseDevice().
        QSignalSpy chosen(&dialog, &MidiSettingsDialog::deviceChosen);
        dialog.chooseDevice(name);
        // wait() reports only signals that arrive while it runs; the isEmpty() test accepts one
        // delivered earlier. With no signal at all, the && stops before last() would touch an
        // empty list. The second signal argument is the outcome, so false means either a refused
        // opening or no answer.
        return (chosen.wait(30000) || !chosen.isEmpty()) && chosen.last().at(1).toBool();
    }
    // True means that a listing came back, not that it found a device; it also holds with no
    // backend set.
    static bool listed(MidiSettingsDialog& dialog)
    {
        QSignalSpy spy(&dialog, &MidiSettingsDialog::devicesListed);
        dialog.refreshDevices();
        return spy.wait(30000) || !spy.isEmpty();
    }

    std::string current()
    {
        // Filled by reference from the render side, so this relies on onRender() returning only
        // after the lambda has run. An empty name means that no device is open.
        std::string name;
        onRender([&] { name = MidiManager::instance().currentDevice(); });
        return name;
    }

    // Kept beside the backend handed to the manager, so that a test can play messages, refuse
    // openings and count them.
    std::shared_ptr<test::FakeMidiDevices> devices;

private:
    std::vector<std::pair<QString, QVariant>> m_saved;
};

QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

TEST_P(MidiSettingsTest, ListsTheDevicesAndOpensAndStoresTheOneChosen)
{
    MidiSettingsDialog dialog(manager.get());
    ASSERT_TRUE(listed(dialog));
    EXPECT_EQ(items(dialog.deviceBox()),
              (QStringList{"NO DEVICE", QString::fromStdString(pads), QString::fromStdString(through)}));
    EXPECT_EQ(dialog.deviceBox()->currentIndex(), 0);
    EXPECT_EQ(dialog.status(), "Choose the device to listen to.");
    // The last message of the run so far (none: a placeholder).
    const ControllerMonitor::Message before = ControllerMonitor::instance().last(ControllerMonitor::Protocol::Midi);
    // The monitor is shared by the whole process and the fixture does not reset it: the second run
    // of this case can start with messages played in the first. The expected text is therefore
    // worked out from the count.
    EXPECT_EQ(dialog.lastMessage(), before.count ? ControllerMonitor::describe(ControllerMonitor::Protocol::Midi, before) : QStringLiteral("Nothing received yet"));

    ASSERT_TRUE(choose(dialog, QString::fromStdString(pads)));
    EXPECT_EQ(current(), pads);
    EXPECT_EQ(MidiSettings::read(currentSettings()).lastUsedDevice.toStdString(), pads);
    EXPECT_EQ(dialog.status().toStdString(), "Listening to " + pads + ".");
    EXPECT_TRUE(dialog.feedbackBox()->isEnabled());
    // Listing the devices again reopens nothing.
    const int openings = devices->outputOpenings(pads);
    ASSERT_TRUE(listed(dialog));
    ASSERT_TRUE(listed(dialog));
    EXPECT_EQ(devices->outputOpenings(pads), openings);
    EXPECT_EQ(devices->openInputs(), std::vector<std::string>{pads});
    EXPECT_EQ(dialog.deviceBox()->currentText().toStdString(), pads);

    // The device plays on its driver's thread: the dialog shows it.
    std::thread driver([&] { devices->play(pads, {0xB0, 7, 64}); });
    // Joining ends the playing only; the text reaches the dialog later through the event loop,
    // hence the spin below. In 0xB0, 7, 64 the low half of the first byte is 0, shown as channel
    // 1.
    driver.join();
    EXPECT_TRUE(test::spinUntil([&] { return dialog.lastMessage() == "Channel 1, note or control 7, value 64"; }))
        << dialog.lastMessage().toStdString();
    // Played from the test's own thread this time. The low half of 0x92 is 2, shown as channel 3,
    // and a note is described in the same words as a control.
    devices->play(pads, {0x92, 36, 100});
    EXPECT_TRUE(test::spinUntil([&] { return dialog.lastMessage() == "Channel 3, note or control 36, value 100"; }))
        << dialog.lastMessage().toStdString();

    // A pass-through port has no lights to drive.
    ASSERT_TRUE(choose(dialog, QString::fromStdString(through)));
    EXPECT_FALSE(dialog.feedbackBox()->isEnabled());

    // NO DEVICE closes it.
    choose(dialog, QString());
    EXPECT_TRUE(current().empty());
    EXPECT_TRUE(MidiSettings::read(currentSettings()).lastUsedDevice.isEmpty());
    EXPECT_EQ(dialog.status(), "Not listening to any MIDI device.");
}

TEST_P(MidiSettingsTest, TheFeedbackSwitchIsStoredAndApplied)
{
    MidiSettingsDialog dialog(manager.get());
    ASSERT_TRUE(listed(dialog));
    ASSERT_TRUE(choose(dialog, QString::fromStdString(pads)));
    EXPECT_TRUE(dialog.feedbackBox()->isChecked()) << "on by default";
    dialog.feedbackBox()->setChecked(false);
    EXPECT_FALSE(MidiSettings::read(currentSettings()).feedbackEnabled);
    // Starts as true, so the check fails unless the render side really reports the switch as off.
    bool enabled = true;
    onRender([&] { enabled = MidiManager::instance().isFeedbackEnabled(); });
    EXPECT_FALSE(enabled);
    // A second dialog, never asked to list devices, must take the switch from the stored settings.
    MidiSettingsDialog later(manager.get());
    EXPECT_FALSE(later.feedbackBox()->isChecked());
}

TEST_P(MidiSettingsTest, AnOpeningRefusedOrADeviceMissingIsSaid)
{
    devices->refuseOpening(pads, "Device or resource busy");
    std::vector<DialogChoiceParameters> boxes;
    // The lambda holds a reference to the local vector, so it is uninstalled below before that
    // vector goes away.
    setDialogChoiceInterceptor([&boxes](const DialogChoiceParameters& box) {
        boxes.push_back(box);
        return false;
    });
    MidiSettingsDialog dialog(manager.get());
    ASSERT_TRUE(listed(dialog));
    EXPECT_FALSE(choose(dialog, QString::fromStdString(pads)));
    setDialogChoiceInterceptor({});
    // A box says so too, without waiting for an answer.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("MIDI Error"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("There was an error connecting your device to Orvane.\nPlease make sure "
                                            "that it is correctly plugged in and that it is not already in use in "
                                            "another app."));
    EXPECT_FALSE(boxes[0].modal);
    EXPECT_EQ(boxes[0].middleButtonText, QStringLiteral("Ok"));
    EXPECT_TRUE(boxes[0].leftButtonText.isEmpty() && boxes[0].rightButtonText.isEmpty());
    EXPECT_EQ(dialog.status().toStdString(),
              "MIDI Error: there was an error connecting " + pads
                  + " to Orvane. Please make sure that it is correctly plugged in and that it is not already in use "
                    "in another app.");
    // The list is back to no device, none is open, the choice stays stored.
    EXPECT_EQ(dialog.deviceBox()->currentText(), "NO DEVICE");
    EXPECT_TRUE(current().empty());
    EXPECT_EQ(MidiSettings::read(currentSettings()).lastUsedDevice.toStdString(), pads);

    // The device chosen last is shown while it is away.
    MidiSettings stored;
    stored.lastUsedDevice = QStringLiteral("Launchpad X 28:0");
    MidiSettings::write(currentSettings(), stored);
    // The record was written behind the dialog's back; load() makes it take up the new choice
    // before the next listing.
    dialog.load();
    ASSERT_TRUE(listed(dialog));
    EXPECT_EQ(dialog.deviceBox()->currentText(), "Launchpad X 28:0 (not connected)");

    onRender([] { MidiManager::instance().setBackend(nullptr); });
    ASSERT_TRUE(listed(dialog));
    // A listing asked for earlier may be the one that came back first.
    EXPECT_TRUE(test::spinUntil([&] { return dialog.status() == "No MIDI service on this computer (ALSA or JACK)."; }))
        << dialog.status().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Threads, MidiSettingsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must differ.
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });

TEST(MidiSettingsStore, ReadsItsDefaultsAndWhatWasWritten)
{
    test::StoredKeysCleared keys{MidiSettings::lastUsedDeviceKey.name, MidiSettings::feedbackEnabledKey.name};
    Settings& settings = currentSettings();

    const MidiSettings first = MidiSettings::read(settings);
    EXPECT_TRUE(first.lastUsedDevice.isEmpty());
    EXPECT_TRUE(first.feedbackEnabled);
    EXPECT_EQ(first, MidiSettings()) << "the record's defaults are its keys'";

    MidiSettings::write(settings, {QStringLiteral("nanoKONTROL2 20:0"), false});
    EXPECT_EQ(settings.store().value("midi/lastUsedDevice").toString(), QStringLiteral("nanoKONTROL2 20:0"));
    EXPECT_EQ(MidiSettings::read(settings), (MidiSettings{QStringLiteral("nanoKONTROL2 20:0"), false}));

    // The switch may be stored as text. QVariant's own conversion would turn "no" into true, since
    // it treats only an empty text, "0" and "false" as false; the last row pins that it reads as
    // off.
    const struct
    {
        const char* stored;
        bool feedback;
    } texts[] = {{"true", true}, {"false", false}, {"1", true}, {"no", false}};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.stored);
        settings.store().setValue("midi/feedbackEnabled", QLatin1String(text.stored));
        EXPECT_EQ(MidiSettings::read(settings).feedbackEnabled, text.feedback);
    }
}
