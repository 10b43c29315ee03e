#include "src/ressource/midifloatressource.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

#include <vector>

using namespace OV2;

namespace {

struct Floats
{
    std::vector<float> values;
    RessourceClient client{RessourceClient::Float, [this](const AnyValue& v) { values.push_back(anyCast<float>(v)); }};
};

binding::MIDI bindingOf(const char* device, int channel, int control, std::uint8_t type)
{
    return binding::MIDI(MidiMessageInfo{device, channel, control, type});
}

} // namespace

TEST(MidiManager, UnknownDevicesAndFeedbackSetting)
{
    MidiManager& midi = MidiManager::instance();
    QSignalSpy switched(&midi, &MidiManager::switchedToDevice);
    test::MessageCapture log;
    EXPECT_FALSE(midi.switchToDevice("no such device here"));
    EXPECT_TRUE(midi.currentDevice().empty());
    EXPECT_EQ(switched.count(), 0);
    EXPECT_FALSE(midi.closeDevice("no such device here"));
    EXPECT_TRUE(log.contains("No such midi input to close"));
    midi.closeAllDevices();

    QSignalSpy changed(&midi, &MidiManager::feedbackEnabledChanged);
    const bool before = midi.isFeedbackEnabled();
    midi.setFeedbackEnabled(!before);
    midi.setFeedbackEnabled(!before); // unchanged: nothing
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(QSettings().value("midi/feedbackEnabled").toBool(), !before);
    midi.setFeedbackEnabled(before);
    EXPECT_FALSE(MidiManager::supportsFeedback("loopMIDI Port 1"));
    EXPECT_TRUE(MidiManager::supportsFeedback("nanoKONTROL2"));
    // No open output: feedback is skipped, not an error.
    EXPECT_FALSE(midi.sendFeedback(MidiMessageInfo{"dev", 1, 2, 0xB0}, 64));
}

TEST(MidiManager, DeliversByDeviceChannelAndControlAndLearns)
{
    MidiManager& midi = MidiManager::instance();
    RessourceManager manager;
    auto* fader = new MidiFloatRessource();
    auto* learner = new MidiFloatRessource();
    const RessourceID f = manager.addRessource(fader, true);
    const RessourceID l = manager.addRessource(learner, true);
    manager.setMidiBinding(f, bindingOf("dev", 2, 7, 0xB0));
    Floats got;
    manager.connect(f, &got.client, false);

    midi.handleMessage("dev", {0xB1, 7, 127}); // channel 2, controller 7
    midi.handleMessage("dev", {0xB0, 7, 127}); // channel 1
    midi.handleMessage("other", {0xB1, 7, 127});
    midi.handleMessage("dev", {0xC1, 7}); // program change: ignored
    midi.handleMessage("dev", {0xF8, 0, 0}); // system message: ignored
    midi.handleMessage("dev", {0x91, 7, 0}); // a note of the same number also reaches it
    EXPECT_EQ(got.values, (std::vector<float>{1.0f, 1.0f}));

    std::vector<unsigned> observed;
    midi.setMessageCallback([&](unsigned, unsigned channel, unsigned control, int) {
        observed.push_back(channel * 1000 + control);
    });
    // Learning binds the next message to the target instead of delivering it;
    // a note-on of velocity 0 is learned as a note.
    manager.startMidiLearning(l);
    midi.handleMessage("dev", {0x93, 60, 0});
    EXPECT_EQ(learner->binding().info, (MidiMessageInfo{"dev", 4, 60, 0x90}));
    EXPECT_EQ(got.values.size(), 2u);
    manager.stopMidiLearning();
    EXPECT_FALSE(learner->isLearning());
    midi.handleMessage("dev", {0x93, 60, 127});
    EXPECT_FLOAT_EQ(anyCast<float>(learner->value()), 1.0f);
    // The observer hears only devices the system lists.
    EXPECT_TRUE(observed.empty());
    midi.setMessageCallback({});

    // Re-binding files the input under its new device only.
    manager.setMidiBinding(f, bindingOf("dev2", 2, 7, 0xB0));
    midi.handleMessage("dev", {0xB1, 7, 0});
    midi.handleMessage("dev2", {0xB1, 7, 0});
    EXPECT_EQ(got.values, (std::vector<float>{1.0f, 1.0f, 0.0f}));
    // A removed input is no longer reached.
    manager.removeRessource(f);
    midi.handleMessage("dev2", {0xB1, 7, 64});
    EXPECT_FALSE(midi.removeInputFromBucket(fader, "dev2"));
}
