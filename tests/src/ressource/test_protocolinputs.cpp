/*
 * Checks the binding records and inputs of four protocols: Artnet, OSC, MIDI and keyboard. Some
 * tests hand inputs to a RessourceManager and drive binding, learning and removal by ressource id;
 * others build inputs on the stack and feed them raw messages. Messages enter through onMessage,
 * or through KeyboardManager::handleKey for keys, and come out as values pushed to a client, which
 * the tests compare in order. The protocol managers are singletons that hold the learning target
 * and the action map, so state left there by one test would reach the next.
 */
#include "src/ressource/artnetboolressource.h"
#include "src/ressource/artnetfloatressource.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/artnettoggleressource.h"
#include "src/ressource/bindablekey.h"
#include "src/ressource/keyboardboolressource.h"
#include "src/ressource/keyboardfloatressource.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/keyboardtoggleressource.h"
#include "src/ressource/midiboolressource.h"
#include "src/ressource/midifloatressource.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/miditoggleressource.h"
#include "src/ressource/oscboolressource.h"
#include "src/ressource/oscfloatressource.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/osctoggleressource.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include "support/testsupport.h"
#include "support_pushes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OV2;

namespace {

using test::Pushes;

// The singletons outlive a test: leave them as found.
class ProtocolTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so learning ends while the inputs held by
    // manager still exist. MIDI has its target taken and the result dropped, where the other three
    // call stopLearning.
    void TearDown() override
    {
        KeyboardManager::instance().stopLearning();
        OSCManager::instance().stopLearning();
        ArtnetManager::instance().stopLearning();
        MidiManager::instance().takeLearningTarget();
    }
    RessourceManager manager;
};

} // namespace

TEST(BindingRecords, DefaultsEqualityAndTexts)
{
    const binding::Key key;
    const binding::Artnet artnet;
    const binding::OSC osc;
    const binding::MIDI midi;
    // -1 marks "no key" and "no channel", because 0 is a usable Artnet channel.
    EXPECT_EQ(key.key, -1);
    EXPECT_TRUE(key.forceToggle);
    EXPECT_EQ(artnet.channel, -1);
    EXPECT_TRUE(artnet.forceToggle);
    // OSC is the odd one out: force-toggle starts off here and on in the other three records. The
    // value tests below that set no binding depend on these defaults.
    EXPECT_FALSE(osc.forceToggle);
    EXPECT_TRUE(osc.address.isEmpty());
    EXPECT_TRUE(midi.forceToggle);
    EXPECT_EQ(midi.info, MidiMessageInfo());
    for (const binding::Key* k : {&key}) {
        EXPECT_FLOAT_EQ(k->max - k->min, 1.0f);
    }
    EXPECT_TRUE(key.text().isEmpty());
    EXPECT_TRUE(artnet.text().isEmpty());
    EXPECT_TRUE(midi.text().isEmpty());
    // Channels are stored from 0 and shown from 1, so 0 reads "1" and 511 reads "512".
    EXPECT_EQ(binding::Artnet(0).text(), "1");
    EXPECT_EQ(binding::Artnet(511).text(), "512");
    EXPECT_EQ(binding::Key(int(Qt::Key_A)).text(), "A");
    // The text is built from the second and third fields, 10 and 0. Neither the name "pad" nor the
    // status 0x90 shows in it, so different records can share one text.
    EXPECT_EQ(binding::MIDI(MidiMessageInfo{"pad", 10, 0, 0x90}).text(), "10/0");
    EXPECT_EQ(binding::OSC(QStringLiteral("/a/b")).text(), "/a/b");

    binding::Artnet ranged(3);
    ranged.min = 0.2f;
    ranged.forceToggle = false;
    // The two-argument constructor is the relearning step: range and force-toggle come from the
    // old record, the channel from the new one. With the same channel, 3, the result equals the
    // source.
    const binding::Artnet relearned(ranged, 7);
    EXPECT_EQ(relearned.channel, 7);
    EXPECT_FLOAT_EQ(relearned.min, 0.2f);
    EXPECT_FALSE(relearned.forceToggle);
    EXPECT_NE(relearned, ranged);
    EXPECT_EQ(binding::Artnet(ranged, 3), ranged);
    // The name takes part in equality: the numbers agree here and the records still differ.
    EXPECT_NE(binding::MIDI(MidiMessageInfo{"a", 1, 2, 0xB0}), binding::MIDI(MidiMessageInfo{"b", 1, 2, 0xB0}));

    EXPECT_TRUE(isBindableKey(Qt::Key_A));
    EXPECT_TRUE(isBindableKey(Qt::Key_F12));
    EXPECT_TRUE(isBindableKey(Qt::Key_Left));
    // The keys that must stay unbindable. Navigation keys are not refused as a group: Left passes
    // above, Home fails here.
    for (int k : {int(Qt::Key_Escape), int(Qt::Key_Tab), int(Qt::Key_Home), int(Qt::Key_Enter)}) {
        EXPECT_FALSE(isBindableKey(k)) << k;
    }
}

// Follows one OSC input through set, reset and calls meant for another protocol. Setting and
// resetting by id both run the callbacks registered for that id, in the order they were added.
TEST_F(ProtocolTest, SetAndResetBindingThroughTheManager)
{
    auto* input = new OSCFloatResource();
    const RessourceID id = manager.addRessource(input, true);
    std::vector<QString> seen;
    manager.addOSCInputCallback(id, [&](const binding::OSC& b) { seen.push_back(b.address); });
    manager.addOSCInputCallback(id, [&](const binding::OSC& b) { seen.push_back(b.address + "#2"); });

    binding::OSC b(QStringLiteral("/fader"));
    b.min = 0.2f;
    b.max = 0.6f;
    manager.setOSCBinding(id, b);
    EXPECT_EQ(input->binding(), b);
    EXPECT_EQ(seen, (std::vector<QString>{"/fader", "/fader#2"}));

    // The binding's range places the controller's travel: 0.5 -> 0.4.
    Pushes<float> out;
    manager.connect(id, &out.client, false);
    EXPECT_TRUE(out.values.empty()); // inputs wait for their next message
    // 0.2 + 0.5 * (0.6 - 0.2) = 0.4.
    input->onMessage(0.5f);
    ASSERT_EQ(out.values.size(), 1u);
    EXPECT_NEAR(out.values[0], 0.4f, 1e-6f);

    // Reset: the default record and the callbacks; the range stays.
    seen.clear();
    manager.resetOSCBinding(id);
    EXPECT_EQ(input->binding(), binding::OSC());
    EXPECT_EQ(seen, (std::vector<QString>{"", "#2"}));
    // Full travel still ends at 0.6 although binding() now equals a default record, so the range
    // in effect does not follow the reset record.
    input->onMessage(1.0f);
    EXPECT_NEAR(out.values.back(), 0.6f, 1e-6f);

    // A ressource of another protocol is refused and left alone.
    test::MessageCapture log;
    // The id belongs to an OSC input, so each of these two calls logs one cast error and returns
    // without touching the binding.
    manager.setArtnetBinding(id, binding::Artnet(4));
    manager.resetKeyboardBinding(id);
    EXPECT_EQ(log.count("Dynamic cast error"), 2);
    EXPECT_EQ(input->binding(), binding::OSC());
}

// Walks the learning target from input to input. Within the keyboard protocol a new learner
// replaces the old one; across protocols it depends on which one starts, and both the input's
// isLearning and the manager's target have to agree.
TEST_F(ProtocolTest, LearningTargetsHandOverAcrossProtocols)
{
    auto* key1 = new KeyboardFloatRessource();
    auto* key2 = new KeyboardFloatRessource();
    auto* midi = new MidiFloatRessource();
    auto* osc = new OSCFloatResource();
    auto* artnet = new ArtnetFloatResource();
    const RessourceID k1 = manager.addRessource(key1, true);
    const RessourceID k2 = manager.addRessource(key2, true);
    const RessourceID m = manager.addRessource(midi, true);
    const RessourceID o = manager.addRessource(osc, true);
    const RessourceID a = manager.addRessource(artnet, true);

    manager.startKeyboardLearning(k1);
    manager.startKeyboardLearning(k2);
    EXPECT_FALSE(key1->isLearning());
    EXPECT_TRUE(key2->isLearning());
    EXPECT_EQ(KeyboardManager::instance().learningInput(), key2);

    manager.startMidiLearning(m); // ends keyboard learning
    EXPECT_FALSE(key2->isLearning());
    EXPECT_EQ(KeyboardManager::instance().learningInput(), nullptr);
    EXPECT_TRUE(midi->isLearning());

    manager.startOSCLearning(o); // ends none
    EXPECT_TRUE(midi->isLearning());
    EXPECT_TRUE(osc->isLearning());

    manager.startArtnetLearning(a); // ends MIDI learning
    EXPECT_FALSE(midi->isLearning());
    EXPECT_EQ(MidiManager::instance().learningTarget(), nullptr);
    EXPECT_TRUE(artnet->isLearning());

    // Keyboard, OSC and Artnet inputs are learning at this point, and each needs its own stop
    // call.
    manager.startKeyboardLearning(k1);
    manager.stopKeyboardLearning();
    manager.stopOSCLearning();
    manager.stopArtnetLearning();
    EXPECT_FALSE(key1->isLearning() || osc->isLearning() || artnet->isLearning());

    // A learning input that goes away is no longer the target.
    manager.startOSCLearning(o);
    // Removal happens in the middle of learning. The singleton outlives the input, so a target
    // kept here would point to a deleted object.
    manager.removeRessource(o);
    EXPECT_EQ(OSCManager::instance().learningInput(), nullptr);
    manager.startMidiLearning(m);
    manager.removeRessource(m);
    EXPECT_EQ(MidiManager::instance().learningTarget(), nullptr);

    // A learned key keeps the range and toggle of the learning input.
    binding::Key ranged;
    ranged.min = 0.3f;
    ranged.forceToggle = false;
    manager.setKeyboardBinding(k1, ranged);
    manager.startKeyboardLearning(k1);
    // The arguments after the key are release and auto-repeat. A learning press returns true,
    // while a press for a bound input returns false and is passed on.
    EXPECT_TRUE(KeyboardManager::instance().handleKey(Qt::Key_B, false, false)); // consumed
    EXPECT_EQ(key1->binding().key, int(Qt::Key_B));
    EXPECT_FLOAT_EQ(key1->binding().min, 0.3f);
    EXPECT_FALSE(key1->binding().forceToggle);
    // Backspace reaches key1 without another start call and puts the whole default record back, so
    // the kept range and toggle go as well.
    KeyboardManager::instance().handleKey(Qt::Key_Backspace, false, false);
    EXPECT_EQ(key1->binding(), binding::Key());
}

// An action id maps to one input at most. The test frees action 41 in three ways and checks after
// the last two that action 42 keeps its input.
TEST_F(ProtocolTest, RemovedBindingsLeaveTheActionMap)
{
    auto& artnetManager = ArtnetManager::instance();
    auto* input = new ArtnetToggleResource();
    auto* other = new ArtnetToggleResource();
    const RessourceID id = manager.addRessource(input, true);
    manager.addRessource(other, true);
    ASSERT_TRUE(artnetManager.addActionInput(41, input));
    test::MessageCapture log;
    // The second input is refused and logged; it does not replace the first.
    EXPECT_FALSE(artnetManager.addActionInput(41, other));
    EXPECT_TRUE(log.contains("binding already exists for this action"));
    ASSERT_TRUE(artnetManager.addActionInput(42, other));

    // Dropping goes by ressource id, not by action id. The return value tells whether an entry was
    // found, hence false on the second call.
    EXPECT_TRUE(artnetManager.dropRessourceBinding(id));
    EXPECT_EQ(artnetManager.actionInput(41), nullptr);
    EXPECT_FALSE(artnetManager.dropRessourceBinding(id));
    // The action is free again.
    EXPECT_TRUE(artnetManager.addActionInput(41, input));
    // The removal path: every protocol drops it, then the ressource goes.
    manager.dropProtocolBindings(id);
    EXPECT_EQ(artnetManager.actionInput(41), nullptr);
    EXPECT_EQ(artnetManager.actionInput(42), other);
    ASSERT_TRUE(artnetManager.addActionInput(41, input));
    // Deleted inputs leave the map on their own.
    manager.removeRessource(id);
    EXPECT_EQ(artnetManager.actionInput(41), nullptr);
    EXPECT_EQ(artnetManager.actionInput(42), other);
}

TEST(ProtocolInputValues, TogglesFloatsAndMidiRules)
{
    ArtnetToggleResource toggle;
    Pushes<bool> t;
    toggle.addClient(&t.client);
    // Four messages give two pushes: the first 0 finds the toggle off already, and 255 after 200
    // keeps it on.
    for (int v : {0, 200, 255, 0})
        toggle.onMessage(v);
    EXPECT_EQ(t.values, (std::vector<bool>{true, false}));

    ArtnetFloatResource fader;
    Pushes<float> f;
    fader.addClient(&f.client);
    // A channel value is scaled by 255, so 128 gives about 0.502 and not exactly one half.
    fader.onMessage(128);
    EXPECT_NEAR(f.values.back(), 128.0f / 255.0f, 1e-5f);

    OSCToggleResource oscToggle;
    binding::OSC forced(QStringLiteral("/t"));
    // With force-toggle on, each press pushes true and the 0 between them pushes nothing. Without
    // it the 0 would push false, as the OSC toggle in the table test shows.
    forced.forceToggle = true;
    oscToggle.setBinding(forced, {});
    Pushes<bool> ot;
    oscToggle.addClient(&ot.client);
    for (float v : {1.0f, 0.0f, 1.0f})
        oscToggle.onMessage(v);
    EXPECT_EQ(ot.values, (std::vector<bool>{true, true}));

    KeyboardFloatRessource key;
    Pushes<float> k;
    key.addClient(&k.client);
    // The message is the release flag: 0 is a press, 1 a release. Under the default force-toggle a
    // press flips the value and the release sends it again, so two strokes give 1, 1, 0, 0.
    for (int release : {0, 1, 0, 1})
        key.onMessage(release);
    EXPECT_EQ(k.values, (std::vector<float>{1, 1, 0, 0}));

    MidiToggleRessource midiToggle;
    Pushes<bool> mt;
    midiToggle.addClient(&mt.client);
    midiToggle.onMessage({0x90, 60, 100});
    midiToggle.onMessage({0x90, 60, 100});
    midiToggle.onMessage({0xC0, 5}); // two bytes: ignored
    EXPECT_EQ(mt.values, (std::vector<bool>{true, true})); // the state follows feedback only

    // Unlike the toggle above, the float moves on from its own pushes: the first note-on gives 1,
    // the second 0, and the note-off repeats 0.
    MidiFloatRessource midiFader;
    Pushes<float> mf;
    midiFader.addClient(&mf.client);
    midiFader.onMessage({0x90, 60, 127});
    midiFader.onMessage({0x90, 60, 127});
    midiFader.onMessage({0x90, 60, 0}); // velocity 0: a note-off, the value stays
    EXPECT_EQ(mf.values, (std::vector<float>{1, 0, 0}));
}

// Two inputs share the key Q under different actions. Force-toggle is off, so the values follow
// the held key: true on press, false on release.
TEST_F(ProtocolTest, KeysReachEveryBoundInputOnceWithoutRepeats)
{
    KeyboardManager& keys = KeyboardManager::instance();
    auto* a = new KeyboardToggleRessource();
    auto* b = new KeyboardToggleRessource();
    const RessourceID ia = manager.addRessource(a, true);
    const RessourceID ib = manager.addRessource(b, true);
    binding::Key held(static_cast<int>(Qt::Key_Q));
    held.forceToggle = false;
    manager.setKeyboardBinding(ia, held);
    manager.setKeyboardBinding(ib, held);
    ASSERT_TRUE(keys.addActionInput(1, a));
    ASSERT_TRUE(keys.addActionInput(2, b));
    Pushes<bool> pa, pb;
    a->addClient(&pa.client);
    b->addClient(&pb.client);

    EXPECT_FALSE(keys.handleKey(Qt::Key_Q, false, false)); // passed on, not consumed
    keys.handleKey(Qt::Key_Q, false, true); // auto-repeat
    // Q is still down from the first call, so this press counts as the same event and pushes
    // nothing.
    keys.handleKey(Qt::Key_Q, false, false); // the same event again
    keys.handleKey(Qt::Key_W, false, false); // bound to nothing
    keys.handleKey(Qt::Key_Q, true, false);
    EXPECT_EQ(pa.values, (std::vector<bool>{true, false}));
    EXPECT_EQ(pb.values, (std::vector<bool>{true, false}));
    manager.removeRessource(ia);
    manager.removeRessource(ib);
    // Looks at the whole singleton map, so it also fails if an earlier test left a keyboard entry
    // behind.
    EXPECT_TRUE(keys.actionInputs().empty());
}

namespace {

// Feeds messages to one input and records what it pushes, as text: "T" a
// trigger, "1"/"0" a bool, a float with two decimals.
template<class In, class Message>
std::vector<std::string> pushesOf(In& input, const std::vector<Message>& messages, bool floats)
{
    std::vector<std::string> out;
    // The client type and the cast must both match what the input pushes, so floats has to be true
    // for float inputs and false for triggers and toggles. A trigger pushes the bool false and
    // shows up as "0"; the push itself is the event.
    RessourceClient client(floats ? RessourceClient::Float : RessourceClient::Bool, [&out, floats](const AnyValue& v) {
        out.push_back(floats ? QString::number(anyCast<float>(v), 'f', 2).toStdString()
                             : std::string(anyCast<bool>(v) ? "1" : "0"));
    });
    input.addClient(&client);
    for (const Message& m : messages)
        input.onMessage(m);
    // The client and out are locals while the input lives on, so it must let go of the client
    // before the return. The input's own state stays, and later calls on the same input start from
    // it.
    input.removeClient(&client);
    return out;
}

// Changes one field by reading the record, editing the copy and setting it whole, so address, key
// and range stay as they were.
template<class In>
void forceToggle(In& input, bool on)
{
    auto record = input.binding();
    record.forceToggle = on;
    input.setBinding(record, [] {});
}

using Bytes = std::vector<std::uint8_t>;
using Pushed = std::vector<std::string>;

} // namespace

TEST(ProtocolInputValues, TheTwelveClassesFollowTheirTables)
{
    {
        ArtnetBoolResource trigger;
        EXPECT_EQ(pushesOf(trigger, std::vector<int>{10, 0, 255}, false), (Pushed{"0", "0", "0"})) << "a trigger per change";
        // The value rests at false after a trigger, so nothing stays switched on.
        EXPECT_FALSE(anyCast<bool>(trigger.value()));
    }
    {
        OSCBoolResource trigger;
        // 0 and -1 are silent; 0.1 is enough to trigger.
        EXPECT_EQ(pushesOf(trigger, std::vector<float>{0.0f, -1.0f, 0.1f}, false), (Pushed{"0"})) << "only above 0";
        OSCToggleResource toggle;
        // The second 1 changes nothing and is dropped, and 0.5 counts as on.
        EXPECT_EQ(pushesOf(toggle, std::vector<float>{1, 1, 0, 0.5f}, false), (Pushed{"1", "0", "1"}));
        OSCFloatResource fader;
        EXPECT_EQ(pushesOf(fader, std::vector<float>{0.25f}, true), (Pushed{"0.25"}));
        // Feedback sets the state directly, without a message from the controller.
        fader.setStateFromValue(QVariant(0.75f));
        EXPECT_FLOAT_EQ(fader.last(), 0.75f);
    }
    {
        KeyboardBoolRessource trigger;
        EXPECT_EQ(pushesOf(trigger, std::vector<int>{0, 1, 0}, false), (Pushed{"0", "0"})) << "presses only";
        KeyboardToggleRessource toggle;
        EXPECT_EQ(pushesOf(toggle, std::vector<int>{0, 1}, false), (Pushed{"1"})) << "force-toggle: presses, true";
        forceToggle(toggle, false);
        EXPECT_EQ(pushesOf(toggle, std::vector<int>{0, 1}, false), (Pushed{"1", "0"})) << "held";
        KeyboardFloatRessource fader;
        forceToggle(fader, false);
        EXPECT_EQ(pushesOf(fader, std::vector<int>{0, 1}, true), (Pushed{"1.00", "0.00"}));
    }
    {
        MidiBoolRessource trigger;
        // Note-on triggers; note-off and pressure do nothing; a control
        // triggers when it crosses the fed-back state.
        EXPECT_EQ(pushesOf(trigger, std::vector<Bytes>{{0x90, 1, 9}, {0x80, 1, 0}, {0xA0, 1, 5}, {0xB0, 7, 127}}, false),
                  (Pushed{"0", "0"}));
        // Feedback of 127 means on. A control value of 127 then crosses nothing, while 0 crosses
        // downwards and triggers too.
        trigger.setStateFromValue(QVariant(127));
        EXPECT_TRUE(pushesOf(trigger, std::vector<Bytes>{{0xB0, 7, 127}}, false).empty()) << "state is on already";
        EXPECT_EQ(pushesOf(trigger, std::vector<Bytes>{{0xB0, 7, 0}}, false), (Pushed{"0"}));

        MidiToggleRessource toggle;
        forceToggle(toggle, false);
        EXPECT_EQ(pushesOf(toggle, std::vector<Bytes>{{0x90, 1, 9}, {0x90, 1, 0}, {0xB0, 7, 64}}, false),
                  (Pushed{"1", "0", "1"})) << "a note-on of velocity 0 is a note-off";
        toggle.setStateFromValue(QVariant(127));
        // The status 0x91 is a note-on on another MIDI channel. It pushes the opposite of the
        // fed-back state, so false.
        EXPECT_EQ(pushesOf(toggle, std::vector<Bytes>{{0x91, 1, 9}}, false), (Pushed{"0"})) << "flips the fed-back state";

        MidiFloatRessource fader;
        forceToggle(fader, false);
        // A control value is divided by 127: 64 gives 0.504, printed as "0.50". Note-off gives 0
        // whatever its velocity, here 3. For 0xE0 the last byte alone counts: 127 gives 1.00,
        // where a 14-bit reading, 16256 / 16383, would print "0.99".
        EXPECT_EQ(pushesOf(fader, std::vector<Bytes>{{0xB0, 7, 64}, {0xA0, 1, 127}, {0x80, 1, 3}, {0xE0, 0, 127}}, true),
                  (Pushed{"0.50", "1.00", "0.00", "1.00"}));
        fader.setStateFromValue(QVariant(127));
        EXPECT_FLOAT_EQ(fader.last(), 1.0f);
    }
    {
        // A float input bound with a range places the controller's travel on it.
        const RangedSettings percent(0, 100, 0);
        ArtnetFloatResource fader;
        // The range is passed by address; percent is declared first and so outlives the fader.
        fader.setActionRange(&percent);
        binding::Artnet ranged(3);
        ranged.min = 0.2f;
        ranged.max = 0.6f;
        fader.setBinding(ranged, [] {});
        // The ends of the travel land on min and max. Pushed values stay normalized: 0.20 and
        // 0.60, not 20 and 60 in the action's units.
        EXPECT_EQ(pushesOf(fader, std::vector<int>{0, 255}, true), (Pushed{"0.20", "0.60"}));
    }
}
