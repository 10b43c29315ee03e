/*
 * Follows MIDI messages from a port to the bound input and feedback from an input back to the
 * port. Messages come in through handleMessage or from a backend, fake or JACK, and the manager
 * finds the input by device, channel and control number; the input then pushes a float to its
 * client. Feedback takes the binding's record and turns it into bytes for the open output. The
 * manager is shared by the whole program, so the fixture resets it before and after each test. The
 * last suite runs the same paths against a JACK server that its tests share.
 */
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/midiboolressource.h"
#include "src/ressource/midifloatressource.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/midiportname.h"
#include "src/ressource/miditoggleressource.h"
#include "src/ressource/rangedsettings.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/rtmidibackend.h"

#include "support/fakemidibackend.h"
#include "support/jackcontroller.h"
#include "support/jackserver.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace OV2;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Floats
{
    std::vector<float> values;
    // The callback keeps this object's address, so a Floats has to stay where it was made.
    RessourceClient client{RessourceClient::Float, [this](const AnyValue& v) { values.push_back(anyCast<float>(v)); }};
};

// Channels count from 1 in a binding, and type is the status byte with its channel bits at zero.
// Channel 2 with type 0xB0 therefore matches messages that begin with 0xB1.
binding::MIDI bindingOf(const std::string& device, int channel, int control, std::uint8_t type)
{
    return binding::MIDI(MidiMessageInfo{device, channel, control, type});
}

// A float input bound to one control, with a client that records what it
// pushes.
struct BoundFader
{
    explicit BoundFader(const binding::MIDI& record)
    {
        id = manager.addRessource(input, true);
        manager.setMidiBinding(id, record);
        manager.connect(id, &got.client, false);
    }
    // Messages from a driver thread are queued for the manager's thread, so a test waits for them
    // here before it reads the values. The count is a minimum; more may have come in.
    bool waitForValues(std::size_t count)
    {
        return test::spinUntil([&] { return got.values.size() >= count; });
    }

    // Declared before the manager, so the client outlives the manager it is connected to.
    Floats got;
    RessourceManager manager;
    MidiFloatRessource* input = new MidiFloatRessource();
    RessourceID id;
};

bool listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Every test starts from a manager without a MIDI service, with feedback
// on and nothing learning, and leaves it so.
class MidiManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    void reset()
    {
        // A test may end while its input is still learning, so the target is dropped here and the
        // result is not needed.
        midi.takeLearningTarget();
        LearnModeSwitch::midi().setLearningActive(false);
        midi.setMessageObserver({});
        MidiManager::setClosing(false);
        midi.setBackend(nullptr);
        // This comes after the backend has gone: as long as a loopback device is open, the manager
        // refuses to turn feedback on.
        midi.setFeedbackEnabled(true);
    }
    // A service listing these ports, each name both an input and an output.
    std::shared_ptr<test::FakeMidiDevices> use(const std::vector<std::string>& ports)
    {
        // The test keeps the returned devices to play messages, change the ports or make the
        // driver fail. One that needs just an open device can drop the result.
        auto devices = test::FakeMidiDevices::make(ports, ports);
        midi.setBackend(devices->backend());
        return devices;
    }

    MidiManager& midi = MidiManager::instance();
};

} // namespace

TEST_F(MidiManagerTest, UnknownDevicesAndFeedbackSetting)
{
    QSignalSpy switched(&midi, &MidiManager::switchedToDevice);
    test::MessageCapture log;
    EXPECT_FALSE(midi.switchToDevice("no such device here"));
    EXPECT_TRUE(midi.currentDevice().empty());
    EXPECT_TRUE(midi.inputDevices().empty());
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
    // Put back because the switch is written to QSettings at once and not just kept in the
    // manager.
    midi.setFeedbackEnabled(before);
    // Support is judged by the port's name alone, with no device open. On a loopback port,
    // whatever is sent out comes back in as if it had been played.
    EXPECT_FALSE(MidiManager::supportsFeedback("loopMIDI Port 1"));
    EXPECT_FALSE(MidiManager::supportsFeedback("Midi Through:Midi Through Port-0 14:0"));
    EXPECT_TRUE(MidiManager::supportsFeedback("nanoKONTROL2"));
    // No open output: feedback is skipped, not an error.
    EXPECT_FALSE(midi.sendFeedback(MidiMessageInfo{"dev", 1, 2, 0xB0}, 64));
}

TEST_F(MidiManagerTest, DeliversByDeviceChannelAndControlAndLearns)
{
    use({"dev"});
    ASSERT_TRUE(midi.switchToDevice("dev"));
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
    midi.handleMessage("dev", {0xB1, 0x87, 0}); // a data byte above 127 is no MIDI
    midi.handleMessage("dev", {0x91, 7, 0}); // a note of the same number also reaches it
    // The first 1 is the controller at 127, the second the note: an input is found by channel and
    // number, whatever the message type. Velocity 0 on the note does not take the fader to 0, as
    // value 0 on the controller does further down.
    EXPECT_EQ(got.values, (std::vector<float>{1.0f, 1.0f}));

    std::vector<unsigned> observed;
    midi.setMessageObserver([&](unsigned port, unsigned channel, unsigned control, int value) {
        // Packs the four numbers into one: channel 4, note 60 and value 127 on port 0 give 40000 +
        // 6000 + 127 = 46127.
        observed.push_back(port * 1000000 + channel * 10000 + control * 100 + unsigned(value));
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
    // The observer hears the open device only (port 0, channel 4, note 60).
    midi.handleMessage("other", {0xB1, 7, 127});
    // The observer also hears the message that was learned (46000), although no input had it
    // delivered.
    EXPECT_EQ(observed, (std::vector<unsigned>{46000, 46127}));
    // The observer refers to a local vector, so it has to go before the test ends.
    midi.setMessageObserver({});

    // Re-binding files the input under its new device only.
    manager.setMidiBinding(f, bindingOf("dev2", 2, 7, 0xB0));
    midi.handleMessage("dev", {0xB1, 7, 0});
    // dev2 was never opened. Delivery goes by the device name that comes with the message, whereas
    // the observer and learning heed the open device only.
    midi.handleMessage("dev2", {0xB1, 7, 0});
    EXPECT_EQ(got.values, (std::vector<float>{1.0f, 1.0f, 0.0f}));
    // A removed input is no longer reached.
    manager.removeRessource(f);
    midi.handleMessage("dev2", {0xB1, 7, 64});
    EXPECT_FALSE(midi.removeInputFromBucket(fader, "dev2"));
}

TEST(MidiPortNames, AlsaNumbersAndJackDirections)
{
    // The stem drops one final group of a space, digits, a colon and digits. "a 1:2 3:4" loses
    // just the last group, and "20:0" stays whole because no space comes before it. "pad 20:"
    // stays too, as no digits follow the colon.
    const struct
    {
        const char* name;
        const char* stem;
    } stems[] = {
        {"nanoKONTROL2:nanoKONTROL2 _ CTRL 20:0", "nanoKONTROL2:nanoKONTROL2 _ CTRL"},
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
        {"a 1:2 3:4", "a 1:2"},
        {"Pad (capture):MIDI 1", "Pad (capture):MIDI 1"},
        {"pad 20", "pad 20"},
        {"20:0", "20:0"},
        {" 20:0", ""},
        {"pad 20:", "pad 20:"},
        {"", ""},
    };
    for (const auto& c : stems)
        EXPECT_EQ(midiPortStem(c.name), c.stem) << c.name;

    const std::vector<std::string> outputs{"Pad:Pad MIDI 1 24:0", "Pad (playback):MIDI 1", "system:midi_playback_2"};
    // The ports match by stem, so 20:0 finds the port now numbered 24:0. In the next line the
    // numbers agree but the stems differ, and nothing is found.
    EXPECT_EQ(findMidiPort(outputs, "Pad:Pad MIDI 1 20:0"), 0);
    EXPECT_EQ(findMidiPort(outputs, "Pad:Pad MIDI 2 24:0"), -1);
    // For JACK names the feedback port is the playback twin of the capture port. The number at the
    // end still has to agree: capture_2 finds playback_2, while capture_1 finds nothing here.
    EXPECT_EQ(findMidiFeedbackPort(outputs, "Pad (capture):MIDI 1"), 1);
    EXPECT_EQ(findMidiFeedbackPort(outputs, "system:midi_capture_2"), 2);
    EXPECT_EQ(findMidiFeedbackPort(outputs, "system:midi_capture_1"), -1);
}

TEST_F(MidiManagerTest, TheLastUsedDeviceIsFoundAfterItsAlsaNumbersChanged)
{
    // The setting and the project keep the name the device had when it was
    // chosen; plugged in again it has other numbers.
    const std::string saved = "nanoKONTROL2:nanoKONTROL2 _ CTRL 20:0";
    const std::string now = "nanoKONTROL2:nanoKONTROL2 _ CTRL 24:0";
    auto devices = use({"Midi Through:Midi Through Port-0 14:0", now});
    QSignalSpy switched(&midi, &MidiManager::switchedToDevice);
    ASSERT_TRUE(midi.switchToDevice(saved));
    EXPECT_EQ(midi.currentDevice(), now);
    ASSERT_EQ(switched.count(), 1);
    EXPECT_EQ(switched.at(0).at(0).toString().toStdString(), now);
    EXPECT_EQ(devices->openInputs(), (std::vector<std::string>{now}));

    // The binding keeps the old name, yet the message arrives under the new one and still finds
    // it. Feedback sent with that same old record goes out on the new port.
    BoundFader fader(bindingOf(saved, 1, 7, 0xB0));
    devices->play(now, {0xB0, 7, 127});
    ASSERT_TRUE(fader.waitForValues(1));
    EXPECT_FLOAT_EQ(fader.got.values[0], 1.0f);
    EXPECT_TRUE(midi.sendFeedback(fader.input->binding().info, 96));
    EXPECT_EQ(devices->sent(), (std::vector<test::FakeMidiDevices::Sent>{{now, {0xB0, 7, 96}}}));

    // Another control of the same device is another device.
    EXPECT_FALSE(midi.switchToDevice("nanoKONTROL2:nanoKONTROL2 _ SLIDERS 24:0"));
    // A switch that fails still closes the device that was open before, so no input is left open.
    EXPECT_TRUE(midi.currentDevice().empty());
    EXPECT_TRUE(devices->openInputs().empty());
}

TEST_F(MidiManagerTest, LoopbackDevicesGetNoFeedback)
{
    for (const std::string loopback : {"loopMIDI Port 1", "Midi Through:Midi Through Port-0 14:0"}) {
        SCOPED_TRACE(loopback);
        auto devices = use({loopback, "Pad"});
        midi.setFeedbackEnabled(true);
        ASSERT_TRUE(midi.switchToDevice(loopback));
        // Opening the loopback device is enough to turn feedback off, although it was turned on
        // just before, and the stored setting follows.
        EXPECT_FALSE(midi.isFeedbackEnabled());
        EXPECT_FALSE(QSettings().value("midi/feedbackEnabled").toBool());
        midi.setFeedbackEnabled(true); // refused on this device
        EXPECT_FALSE(midi.isFeedbackEnabled());
        EXPECT_FALSE(midi.sendFeedback(MidiMessageInfo{loopback, 1, 7, 0xB0}, 96));
        EXPECT_TRUE(devices->sent().empty());

        ASSERT_TRUE(midi.switchToDevice("Pad"));
        midi.setFeedbackEnabled(true);
        EXPECT_TRUE(midi.isFeedbackEnabled());
    }
}

TEST_F(MidiManagerTest, AnApc40GetsItsIntroductionOnEveryOpeningOfItsOutput)
{
    const std::string apc = "APC40 mkII:APC40 mkII MIDI 1 20:0";
    auto devices = use({apc, "Pad"});
    // A system exclusive message, opened by 0xF0 and ended by 0xF7. The test compares it byte for
    // byte.
    const Bytes introduction{0xF0, 0x47, 0x7F, 0x29, 0x60, 0x00, 0x04, 0x42, 0x00, 0x00, 0x00, 0xF7};
    using Sent = test::FakeMidiDevices::Sent;

    ASSERT_TRUE(midi.switchToDevice(apc));
    EXPECT_EQ(devices->sent(), (std::vector<Sent>{{apc, introduction}}));
    ASSERT_TRUE(midi.switchToDevice("Pad"));
    EXPECT_EQ(devices->sent().size(), 1u) << "only the APC40 mkII gets it";
    ASSERT_TRUE(midi.switchToDevice(apc));
    // The introduction belongs to the opening and not to the device's first use: coming back from
    // Pad opens the output a second time and sends it again.
    EXPECT_EQ(devices->sent(), (std::vector<Sent>{{apc, introduction}, {apc, introduction}}));
    EXPECT_EQ(devices->outputOpenings(apc), 2);

    // A device with no output of its name opens all the same, without feedback.
    devices->setPorts({apc, "Keys only"}, {apc});
    ASSERT_TRUE(midi.switchToDevice("Keys only"));
    EXPECT_EQ(midi.currentDevice(), "Keys only");
    EXPECT_FALSE(midi.sendFeedback(MidiMessageInfo{"Keys only", 1, 7, 0xB0}, 96));
}

TEST_F(MidiManagerTest, FeedbackMessages)
{
    auto devices = use({"Pad"});
    ASSERT_TRUE(midi.switchToDevice("Pad"));
    // The status byte is the type plus the channel less one, so a controller on channel 16 gives
    // 0xBF. For notes the value decides between on and off, not the recorded type: a binding
    // learned from a note-off still sends a note-on for 64.
    const struct
    {
        std::uint8_t type;
        int channel;
        int control;
        std::uint8_t value;
        Bytes sent; // empty: nothing goes out
    } cases[] = {
        {0xB0, 1, 7, 96, {0xB0, 7, 96}},
        {0xB0, 3, 7, 1, {0xB2, 7, 1}},
        {0xB0, 16, 7, 0, {0xBF, 7, 0}},
        {0x90, 2, 60, 96, {0x91, 60, 96}},
        {0x90, 2, 60, 0, {0x81, 60, 0}}, // a note goes dark with a note-off
        {0x80, 1, 60, 64, {0x90, 60, 64}},
        {0xE0, 1, 0, 64, {0xB0, 0, 64}}, // anything but a note: a control change
        {0xB0, 0, 9, 5, {0xB0, 9, 5}},   // a system binding: channel 1
        {0xB0, 17, 9, 5, {}},            // from a damaged file: nothing
        {0xB0, -1, 9, 5, {}},
    };
    for (const auto& c : cases) {
        devices->clearSent();
        const MidiMessageInfo info{"Pad", c.channel, c.control, c.type};
        // The return value has to agree with what went out: true exactly when the case expects
        // bytes.
        EXPECT_EQ(midi.sendFeedback(info, c.value), !c.sent.empty()) << c.channel << "/" << c.control;
        const auto sent = devices->sent();
        if (c.sent.empty())
            EXPECT_TRUE(sent.empty());
        else
            EXPECT_EQ(sent, (std::vector<test::FakeMidiDevices::Sent>{{"Pad", c.sent}}));
    }

    // With feedback off nothing goes out.
    devices->clearSent();
    midi.setFeedbackEnabled(false);
    EXPECT_FALSE(midi.sendFeedback(MidiMessageInfo{"Pad", 1, 7, 0xB0}, 96));
    EXPECT_TRUE(devices->sent().empty());
    midi.setFeedbackEnabled(true);

    // A binding that leaves turns its LED off.
    RessourceManager manager;
    const struct
    {
        std::uint8_t type;
        Bytes sent;
    } removals[] = {{0xB0, {0xB1, 21, 0}}, {0x90, {0x81, 21, 0}}};
    int action = 81001;
    for (const auto& r : removals) {
        // Cleared before the knob is bound, so the single message expected below also shows that
        // binding and registering send nothing themselves.
        devices->clearSent();
        auto* knob = new MidiFloatRessource();
        const RessourceID id = manager.addRessource(knob, true);
        manager.setMidiBinding(id, bindingOf("Pad", 2, 21, r.type));
        ASSERT_TRUE(midi.addActionInput(++action, knob));
        // The light goes out when the binding is dropped, and this is checked before the input
        // itself is removed. It takes the same path as feedback of 0: a control change with value
        // 0 for a controller, a note-off for a note.
        EXPECT_TRUE(midi.dropRessourceBinding(id));
        EXPECT_EQ(devices->sent(), (std::vector<test::FakeMidiDevices::Sent>{{"Pad", r.sent}}));
        manager.removeRessource(id);
    }
}

TEST_F(MidiManagerTest, AnActionsValueLightsItsControl)
{
    auto devices = use({"Pad"});
    ASSERT_TRUE(midi.switchToDevice("Pad"));
    MidiToggleRessource play;
    play.setBinding(bindingOf("Pad", 1, 20, 0xB0), {});
    MidiFloatRessource widget; // a learnable widget on the same control follows
    widget.setBinding(bindingOf("Pad", 1, 20, 0xB0), {});
    midi.addLearnableInput(&widget);
    // Maps a value to its place between the two ends before it is scaled: 50 of 200 is 0.25, and
    // 0.25 * 127 = 31.75 rounds to 32. Without a range, the value is taken as 0 to 1 and cut off
    // at both ends.
    const RangedSettings twoHundred(0.0f, 200.0f);
    const struct
    {
        QVariant value;
        const RangedSettings* range;
        std::uint8_t led;
        // Kept apart from led because the two differ for a bool: true lights the control with 96
        // but moves the widget to 127/127, and false leaves a dim 1 on the control while the
        // widget goes to 0.
        unsigned state; // of 127
    } cases[] = {
        {QVariant(true), nullptr, 96, 127},
        {QVariant(false), nullptr, 1, 0},
        {QVariant(0.5f), nullptr, 64, 64}, // 63.5 rounds up
        {QVariant(1.7f), nullptr, 127, 127},
        {QVariant(-1.0f), nullptr, 0, 0},
        {QVariant(50.0f), &twoHundred, 32, 32}, // a quarter of 0..200
        {QVariant(std::nanf("")), nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        devices->clearSent();
        midi.feedback(&play, c.value, QStringLiteral("Sequencer / Intro / Play"), c.range);
        EXPECT_EQ(devices->sent(), (std::vector<test::FakeMidiDevices::Sent>{{"Pad", {0xB0, 20, c.led}}}))
            << c.value.toString().toStdString();
        // The feedback was asked for play, but the learnable widget on the same channel and
        // control follows it, in steps of 1/127.
        EXPECT_FLOAT_EQ(widget.last(), float(c.state) / 127.0f);
    }
    devices->clearSent();
    midi.feedbackValue(&play, QVariant(true), nullptr);
    midi.feedback(&play, QVariant(), QString(), nullptr);
    midi.feedback(nullptr, QVariant(true), QString(), nullptr);
    // Three calls leave one message: an invalid QVariant and a null input are both passed over
    // without sending.
    EXPECT_EQ(devices->sent(), (std::vector<test::FakeMidiDevices::Sent>{{"Pad", {0xB0, 20, 96}}}));

    // On a note, false is a note-on of velocity 1: the pad's dim colour.
    devices->clearSent();
    play.setBinding(bindingOf("Pad", 3, 36, 0x90), {});
    midi.feedback(&play, QVariant(false), QString(), nullptr);
    EXPECT_EQ(devices->sent(), (std::vector<test::FakeMidiDevices::Sent>{{"Pad", {0x92, 36, 1}}}));
}

TEST_F(MidiManagerTest, FeedbackForALearnableWidget)
{
    auto devices = use({"Pad"});
    ASSERT_TRUE(midi.switchToDevice("Pad"));
    MidiFloatRessource widget;
    widget.setBinding(bindingOf("Pad", 1, 10, 0xB0), {});
    midi.addLearnableInput(&widget);
    // The command text changes the scale. The toggle lights with 72 or 1 while the input follows 1
    // or 0. The opacity value is cut to 0 to 1 and scaled to 127, and the input follows the
    // rounded byte: 0.5 sends 64, so last is 64/127 and not 0.5. NaN counts as 0.
    const struct
    {
        const char* command;
        float x;
        std::uint8_t led;
        float last; // what the input follows
    } cases[] = {
        {"SelectedSeq / SelectedGroup / Filling / Snake / Toggle", 1.0f, 72, 1.0f},
        {"SelectedSeq / SelectedGroup / Filling / Snake / Toggle", 0.0f, 1, 0.0f},
        {"Master / Opacity / Value", 0.5f, 64, 64.0f / 127.0f},
        {"Master / Opacity / Value", 1.5f, 127, 1.0f},
        {"Master / Opacity / Value", -2.0f, 0, 0.0f},
        {"Master / Opacity / Value", std::nanf(""), 0, 0.0f},
    };
    for (const auto& c : cases) {
        devices->clearSent();
        midi.feedbackForLearnable(QStringLiteral("1/10"), QString::fromUtf8(c.command), c.x);
        EXPECT_EQ(devices->sent(), (std::vector<test::FakeMidiDevices::Sent>{{"Pad", {0xB0, 10, c.led}}}))
            << c.command << " " << c.x;
        EXPECT_NEAR(widget.last(), c.last, 1e-6f);
    }
    devices->clearSent();
    // The first argument is channel and control, here control 11, which no learnable input is
    // bound to.
    midi.feedbackForLearnable(QStringLiteral("1/11"), QStringLiteral("Master / Opacity / Value"), 1.0f);
    EXPECT_TRUE(devices->sent().empty());
}

TEST_F(MidiManagerTest, DriverErrorsAreLoggedAndTheDeviceCanBeOpenedAgain)
{
    auto devices = use({"Pad"});
    devices->refuseOpening("Pad", "device busy");
    test::MessageCapture log;
    EXPECT_FALSE(midi.switchToDevice("Pad"));
    // Two lines are logged: one with the driver's own reason, one naming the device that was asked
    // for.
    EXPECT_TRUE(log.contains("Could not connect to midi device: device busy"));
    EXPECT_TRUE(log.contains("An error occurred during MIDI device port opening : device = Pad"));
    EXPECT_TRUE(midi.currentDevice().empty());

    devices->refuseOpening("", "");
    ASSERT_TRUE(midi.switchToDevice("Pad"));
    devices->refuseSending("port gone");
    // A driver that fails while sending gives false and a log line; no exception reaches the
    // caller.
    EXPECT_FALSE(midi.sendFeedback(MidiMessageInfo{"Pad", 1, 7, 0xB0}, 96));
    EXPECT_TRUE(log.contains("Could not send MIDI feedback: port gone"));
}

TEST_F(MidiManagerTest, DriverThreadMessagesReachTheManagersThreadExceptWhileClosing)
{
    auto devices = use({"Pad"});
    ASSERT_TRUE(midi.switchToDevice("Pad"));
    BoundFader fader(bindingOf("Pad", 1, 7, 0xB0));
    // The thread is joined before the lambda returns, so the messages are handed over in the order
    // of the calls. Their values still arrive later, which is why the test waits for them.
    const auto playOnAnotherThread = [&](Bytes bytes) {
        std::thread driver([&] { devices->play("Pad", bytes); });
        driver.join();
    };

    playOnAnotherThread({0xB0, 7, 64});
    ASSERT_TRUE(fader.waitForValues(1));
    EXPECT_FLOAT_EQ(fader.got.values[0], 64.0f / 127.0f);

    // Queued in order: once the last one is in, the one played while closing
    // would have been too.
    MidiManager::setClosing(true);
    playOnAnotherThread({0xB0, 7, 127});
    // The flag is off again before the test waits for the queue. A message merely held back while
    // closing would therefore still turn up between 64 and 0; it has to be dropped when the driver
    // hands it over.
    MidiManager::setClosing(false);
    playOnAnotherThread({0xB0, 7, 0});
    ASSERT_TRUE(fader.waitForValues(2));
    EXPECT_EQ(fader.got.values, (std::vector<float>{64.0f / 127.0f, 0.0f}));
}

TEST_F(MidiManagerTest, LearningTakesOnlyChannelMessagesOfTheOpenDevice)
{
    use({"Pad"});
    ASSERT_TRUE(midi.switchToDevice("Pad"));
    MidiFloatRessource target;
    // The target starts with a binding of its own, so that a message wrongly learned below would
    // show as a change.
    target.setBinding(bindingOf("Pad", 1, 1, 0xB0), {});
    midi.startLearning(&target);
    LearnModeSwitch::midi().setLearningActive(true);
    QSignalSpy announced(&midi, &MidiManager::messageReceived);
    test::MessageCapture log;

    // Still on its way when its device closed, or from a device never
    // opened: dropped, no check fails.
    midi.handleMessage("Ghost", {0xB0, 5, 1});
    midi.handleMessage("Pad", {0xC0, 5});       // program change
    midi.handleMessage("Pad", {0xF2, 5, 1});    // song position
    midi.handleMessage("Pad", {0x40, 5, 1});    // a data byte first
    midi.handleMessage("Pad", {0xB0, 5, 0xFF}); // a data byte above 127
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(target.binding().info, (MidiMessageInfo{"Pad", 1, 1, 0xB0}));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();

    // A pitch bend on channel 3: it is learned with type 0xE0, and its first data byte, 9, is
    // taken as the control number.
    midi.handleMessage("Pad", {0xE2, 9, 64});
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).value<MidiMessageInfo>(), (MidiMessageInfo{"Pad", 3, 9, 0xE0}));
    EXPECT_EQ(target.binding().info, (MidiMessageInfo{"Pad", 3, 9, 0xE0}));
    EXPECT_TRUE(target.isLearning()) << "learning goes on until it is stopped";
}

TEST_F(MidiManagerTest, DeleteKeyClearsTheBindingBeingLearned)
{
    MidiFloatRessource target;
    binding::MIDI record = bindingOf("Pad", 2, 7, 0xB0);
    record.min = 0.2f;
    record.max = 0.6f;
    record.forceToggle = false;
    target.setBinding(record, {});
    std::vector<binding::MIDI> told;
    target.addBindingCallback([&](const binding::MIDI& b) { told.push_back(b); });

    // The slot is private: the key listener reaches it through the meta-object.
    const auto pressDelete = [&] {
        // A direct connection runs the slot before invokeMethod returns, so the checks can follow
        // at once. The call gives false if no slot of that name exists, and the assertion catches
        // that.
        ASSERT_TRUE(QMetaObject::invokeMethod(&midi, "onDeleteKeyPressed", Qt::DirectConnection));
    };
    pressDelete(); // nothing learning: nothing changes
    EXPECT_EQ(target.binding(), record);
    midi.startLearning(&target);
    pressDelete();
    EXPECT_EQ(target.binding(), binding::MIDI());
    // One entry shows that the press with nothing learning told nobody, and that clearing the
    // binding tells the callbacks once.
    EXPECT_EQ(told, (std::vector<binding::MIDI>{binding::MIDI()}));
    EXPECT_TRUE(target.isLearning());
}

namespace {


// The tests of this suite share one JACK server of their own.
class MidiOverJack : public MidiManagerTest
{
protected:
    static void SetUpTestSuite() { server = new test::JackServer(); }
    static void TearDownTestSuite()
    {
        // No client of this process outlives the server.
        MidiManager::instance().setBackend(nullptr);
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // The common reset runs first. Without a running server the test then stops here with the
        // server's own error and does not run into timeouts later.
        MidiManagerTest::SetUp();
        ASSERT_TRUE(server && server->isRunning()) << (server ? server->error().toStdString() : "");
    }
    // The device's own JACK clients may be refused like the controller's.
    bool switchTo(const std::string& device)
    {
        // Tries again up to the controller's own limit and gives false once the attempts are used
        // up, leaving it to the caller to fail the test.
        for (int attempt = 0; attempt < test::JackController::Attempts; ++attempt)
            if (midi.switchToDevice(device))
                return true;
        return false;
    }
    // Returns nothing because gtest's ASSERT macros need a void function. A failure in here ends
    // just this function, so the caller wraps the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void useJack()
    {
        std::string error;
        auto jack = RtMidiBackend::create(RtMidiBackend::Service::Jack, error);
        ASSERT_TRUE(jack) << error;
        midi.setBackend(std::move(jack));
    }

    static test::JackServer* server;
};

test::JackServer* MidiOverJack::server = nullptr;

} // namespace

TEST_F(MidiOverJack, AControllerDrivesItsBindingAndGetsItsFeedback)
{
    test::JackController pad("Orvane Test Pad");
    ASSERT_TRUE(pad.isReady()) << pad.error();
    const std::string device = "Orvane Test Pad (capture):MIDI 1";
    ASSERT_NO_FATAL_FAILURE(useJack());
    // The controller's port may take a moment to show up in the manager's list, so the test waits
    // for it before switching.
    ASSERT_TRUE(test::spinUntil([&] { return listed(midi.inputDevices(), device); }));
    ASSERT_TRUE(switchTo(device));
    EXPECT_EQ(midi.currentDevice(), device);

    BoundFader fader(bindingOf(device, 1, 7, 0xB0));
    // The message is played again until one gets through, so more than one may arrive; the loop
    // below therefore checks each value and not a count.
    ASSERT_TRUE(test::sendUntil([&] { pad.play({0xB0, 7, 64}); }, [&] { return !fader.got.values.empty(); }));
    for (float value : fader.got.values)
        EXPECT_FLOAT_EQ(value, 64.0f / 127.0f);

    // Stays true as long as each repeated send succeeds. After one failure the && keeps further
    // sends from running and from hiding it.
    bool sent = true;
    ASSERT_TRUE(test::sendUntil([&] { sent = sent && midi.sendFeedback(fader.input->binding().info, 96); },
                          [&] { return !pad.received().empty(); }));
    EXPECT_TRUE(sent);
    for (const Bytes& led : pad.received())
        EXPECT_EQ(led, (Bytes{0xB0, 7, 96}));
}

TEST_F(MidiOverJack, WithoutTheAlsaSequencerTheManagerFallsBackToJack)
{
    test::JackController pad("Orvane Fallback Pad");
    ASSERT_TRUE(pad.isReady()) << pad.error();
    const std::string device = "Orvane Fallback Pad (capture):MIDI 1";
    std::string alsaError;
    // Finds out whether this machine has the ALSA sequencer by making a backend and dropping it at
    // once.
    const bool alsa = RtMidiBackend::create(RtMidiBackend::Service::Alsa, alsaError) != nullptr;
    midi.setBackend(RtMidiBackend::createDefault());
    // Where ALSA works there is no fallback to see, so the test checks that ALSA is the one chosen
    // and ends. The part on JACK runs only without it.
    if (alsa) {
        EXPECT_EQ(midi.serviceName(), "ALSA");
        return;
    }
    EXPECT_FALSE(alsaError.empty());
    EXPECT_EQ(midi.serviceName(), "JACK");
    ASSERT_TRUE(test::spinUntil([&] { return listed(midi.inputDevices(), device); }));
    test::MessageCapture log;
    EXPECT_TRUE(switchTo(device)) << log.messages().join('\n').toStdString();
}
