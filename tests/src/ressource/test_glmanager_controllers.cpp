// The GL manager's controller-input commands with a real render thread (and
// the same tests single-threaded): learning targets and the steps between
// protocols, setting and resetting bindings with their callbacks, what the
// caller-side checks refuse, and the protocol settings with real UDP sockets
// on loopback.

#include "src/core/glmanager.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/ressource/artnetfloatressource.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/keyboardfloatressource.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/midifloatressource.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscfloatressource.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/oscpacket.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include "support/fakemidibackend.h"
#include "support/glmanagerfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSettings>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace OV2;
using test::Reply;

namespace {

// Every binding a callback was given, in order.
template<class Binding>
struct Seen
{
    // Callbacks run on the render thread in one of the two modes while the test reads from its
    // own.
    std::mutex mutex;
    std::vector<Binding> bindings;
    std::function<void(const Binding&)> fn()
    {
        // The callback points back to this object, so a Seen has to live for as long as binding
        // changes can still reach it.
        return [this](const Binding& b) {
            std::lock_guard<std::mutex> guard(mutex);
            bindings.push_back(b);
        };
    }
    std::vector<Binding> all()
    {
        // Copies under the lock, so the caller can go through the result while further bindings
        // arrive.
        std::lock_guard<std::mutex> guard(mutex);
        return bindings;
    }
};

// Gives each test a manager and leaves no protocol in learning mode afterwards. The tests run with
// a render thread and single-threaded.
class GLManagerControllers : public test::GLManagerTest
{
protected:
    void TearDown() override
    {
        // The protocol managers outlive the test; its inputs leave them when
        // the ressource manager deletes them.
        if (manager) {
            // The learning target lives in a process-wide protocol manager, so a test that ended
            // early would hand it on to the next one. This must come before the base tears the
            // manager down.
            manager->stopKeyboardLearning();
            manager->stopMidiLearning();
            manager->stopOSCLearning();
            manager->stopArtnetLearning();
        }
        GLManagerTest::TearDown();
    }
};

// One protocol as the learning commands see it.
struct Protocol
{
    const char* name;
    std::function<Ressource*()> make;
    std::function<void(GLManager&, RessourceID)> start;
    std::function<void(GLManager&)> stop;
    // The input's own flag. It is kept apart from the manager's target because the two are
    // separate state that starting and stopping have to change together.
    std::function<bool(Ressource*)> learning;
    // The protocol manager's learning target is that ressource.
    std::function<bool(Ressource*)> isTarget;
};

template<class In>
bool flagOf(Ressource* r)
{
    // The input class is a separate base of the ressource, so only a dynamic cast can get from one
    // to the other. The ressource has to be of that protocol, as the result is used unchecked.
    return dynamic_cast<In*>(r)->isLearning();
}

// The first learning test picks its entries by index, so the order keyboard, MIDI, OSC, Art-Net
// has to stay.
const std::vector<Protocol>& protocols()
{
    static const std::vector<Protocol> all = {
        {"keyboard", [] { return static_cast<Ressource*>(new KeyboardFloatRessource()); },
         [](GLManager& m, RessourceID id) { m.startKeyboardLearning(id); },
         [](GLManager& m) { m.stopKeyboardLearning(); }, flagOf<KeyboardInput>,
         [](Ressource* r) {
             // Casting a null pointer gives null again, so asking with nullptr tells whether there
             // is no target at all. The other protocols use the same trick.
             return KeyboardManager::instance().learningInput() == dynamic_cast<KeyboardInput*>(r);
         }},
        {"MIDI", [] { return static_cast<Ressource*>(new MidiFloatRessource()); },
         [](GLManager& m, RessourceID id) { m.startMidiLearning(id); }, [](GLManager& m) { m.stopMidiLearning(); },
         flagOf<MidiInput>,
         [](Ressource* r) { return MidiManager::instance().learningTarget() == dynamic_cast<MidiInput*>(r); }},
        {"OSC", [] { return static_cast<Ressource*>(new OSCFloatResource()); },
         [](GLManager& m, RessourceID id) { m.startOSCLearning(id); }, [](GLManager& m) { m.stopOSCLearning(); },
         flagOf<OSCInput>,
         [](Ressource* r) { return OSCManager::instance().learningInput() == dynamic_cast<OSCInput*>(r); }},
        {"Art-Net", [] { return static_cast<Ressource*>(new ArtnetFloatResource()); },
         [](GLManager& m, RessourceID id) { m.startArtnetLearning(id); },
         [](GLManager& m) { m.stopArtnetLearning(); }, flagOf<ArtnetInput>,
         [](Ressource* r) { return ArtnetManager::instance().learningInput() == dynamic_cast<ArtnetInput*>(r); }},
    };
    return all;
}

// Two distinct UDP ports nobody listens on right now.
std::pair<quint16, quint16> freePorts()
{
    // Both sockets are open at the same time, which is what makes the two ports differ.
    QUdpSocket a, b;
    // Port 0 lets the system choose a free port.
    a.bind(QHostAddress(QHostAddress::LocalHost), 0);
    b.bind(QHostAddress(QHostAddress::LocalHost), 0);
    // The sockets close on return and free the ports for the test. A failed bind leaves port 0,
    // which the callers check for.
    return {a.localPort(), b.localPort()};
}

} // namespace

TEST_P(GLManagerControllers, LearningEndsTheOtherProtocolsItShouldAndNoMore)
{
    const Protocol& keyboard = protocols()[0];
    const Protocol& midi = protocols()[1];
    const Protocol& osc = protocols()[2];
    const Protocol& artnet = protocols()[3];
    Ressource* k = keyboard.make();
    Ressource* m = midi.make();
    Ressource* o = osc.make();
    Ressource* a = artnet.make();
    // The plain pointers stay usable after this, since nothing in this test removes the
    // ressources.
    const RessourceID kId = addRessource(k), mId = addRessource(m), oId = addRessource(o), aId = addRessource(a);

    struct Flags
    {
        bool k, m, o, a;
    };
    // Reads all four flags in a single render task, so they belong to the same moment. The task
    // runs behind the commands posted before it, so no further wait is needed.
    auto flags = [&] {
        Flags f{};
        onRender([&] { f = {keyboard.learning(k), midi.learning(m), osc.learning(o), artnet.learning(a)}; });
        return f;
    };

    manager->startMidiLearning(mId);
    manager->startOSCLearning(oId);
    Flags f = flags();
    EXPECT_TRUE(f.m) << "OSC learning leaves MIDI learning on";
    EXPECT_TRUE(f.o);

    // Keyboard and MIDI exclude each other, in both directions as the next step shows, while OSC
    // learning goes on beside either.
    manager->startKeyboardLearning(kId);
    f = flags();
    EXPECT_FALSE(f.m) << "keyboard learning ends MIDI learning";
    EXPECT_TRUE(f.k);
    EXPECT_TRUE(f.o);

    manager->startMidiLearning(mId);
    f = flags();
    EXPECT_FALSE(f.k) << "MIDI learning ends keyboard learning";
    EXPECT_TRUE(f.m);

    // Art-Net ends MIDI learning as well and leaves OSC alone, which has now been learning since
    // the second command.
    manager->startArtnetLearning(aId);
    f = flags();
    EXPECT_FALSE(f.m) << "Art-Net learning ends MIDI learning";
    EXPECT_TRUE(f.a);
    EXPECT_TRUE(f.o);
    // The input's flag is not enough: a target left behind in the MIDI manager would still receive
    // the next message.
    bool midiTargetGone = false;
    onRender([&] { midiTargetGone = MidiManager::instance().learningTarget() == nullptr; });
    EXPECT_TRUE(midiTargetGone);
    // Learning by itself does not count as a change to the project.
    EXPECT_EQ(modified.load(), 0);
}

TEST_P(GLManagerControllers, OfTwoStartsOnlyTheSecondInputLearnsUntilStopped)
{
    for (const Protocol& p : protocols()) {
        SCOPED_TRACE(p.name);
        Ressource* first = p.make();
        Ressource* second = p.make();
        const RessourceID firstId = addRessource(first), secondId = addRessource(second);
        p.start(*manager, firstId);
        p.start(*manager, secondId);
        // Each variable starts as the opposite of what is expected, so a render task that did not
        // run cannot pass for a success.
        bool firstLearns = true, secondLearns = false, secondIsTarget = false;
        onRender([&] {
            firstLearns = p.learning(first);
            secondLearns = p.learning(second);
            // The second start has to move the manager's target too, not only the two flags.
            secondIsTarget = p.isTarget(second);
        });
        EXPECT_FALSE(firstLearns);
        EXPECT_TRUE(secondLearns);
        EXPECT_TRUE(secondIsTarget);

        p.stop(*manager);
        bool stillLearns = true, nullTarget = false;
        onRender([&] {
            stillLearns = p.learning(second);
            // With nullptr this asks whether the protocol manager has no learning target left.
            nullTarget = p.isTarget(nullptr);
        });
        EXPECT_FALSE(stillLearns);
        EXPECT_TRUE(nullTarget);
    }
}

TEST_P(GLManagerControllers, RefusedInputCommandsPostNothing)
{
    // An identifier that was valid once, to set beside the null one: some commands only refuse
    // null, others look the identifier up.
    const RessourceID gone = addRessource(new KeyboardFloatRessource());
    manager->removeRessource(gone);
    test::MessageCapture capture;
    // A generic lambda, as it has to convert to four callback types with different bindings. It
    // fails the test if it ever runs.
    auto never = [](const auto&) { ADD_FAILURE() << "a refused command's callback ran"; };
    GLManager& m = *manager;
    const RessourceID none;
    m.addKeyboardInputCallback(none, never);
    m.addMidiInputCallback(none, never);
    m.addOSCInputCallback(none, never);
    m.addArtnetInputCallback(none, never);
    m.startKeyboardLearning(gone);
    m.startMidiLearning(none);
    m.startOSCLearning(none);
    m.startArtnetLearning(none);
    m.resetKeyboardBinding(none);
    m.resetMidiBinding(none);
    m.resetOSCBinding(none);
    m.resetArtnetBinding(none);
    m.setOSCBinding(none, binding::OSC(QStringLiteral("/a")));
    // Keyboard, MIDI and Art-Net refuse an identifier that is not known
    // any more, not only the null one.
    m.setKeyboardBinding(gone, binding::Key(int(Qt::Key_A)));
    m.setMidiBinding(gone, binding::MIDI());
    m.setArtnetBinding(gone, binding::Artnet(4));
    m.waitForPendingTasks();
    // Four callbacks, four learning starts, four resets and the OSC setter make 13. The other
    // three setters use their own wording, counted next.
    EXPECT_EQ(capture.count(QStringLiteral("Invalid ID")), 13);
    EXPECT_EQ(capture.count(QStringLiteral("Invalid Resource ID")), 3);
    // The mark is set on the caller's side, so a refused command must return before it reaches
    // that point.
    EXPECT_EQ(modified.load(), 0);

    // The OSC setter checks only for null: posted, marked, and ignored on the
    // render side.
    m.setOSCBinding(gone, binding::OSC(QStringLiteral("/a")));
    m.waitForPendingTasks();
    // The mark is made before the render side finds out that the ressource is gone, so it counts
    // although no binding changed.
    EXPECT_EQ(modified.load(), 1);
}

namespace {

// Sets a binding through the commands, then resets it: the callbacks see
// both, in order; the value range follows the set but not the reset.
template<class In, class Binding>
void setThenReset(GLManager& m, const std::function<RessourceID(Ressource*)>& add,
                  const std::atomic<int>& modified, Binding bound,
                  void (ControllerDoors<GLControllerCommands>::*addCallback)(RessourceID, std::function<void(const Binding&)>),
                  void (ControllerDoors<GLControllerCommands>::*set)(RessourceID, const Binding&),
                  void (ControllerDoors<GLControllerCommands>::*reset)(RessourceID))
{
    auto* input = new In();
    const RessourceID id = add(input);
    // Two callbacks on one input show that adding the second does not replace the first.
    Seen<Binding> first, second;
    (m.*addCallback)(id, first.fn());
    (m.*addCallback)(id, second.fn());
    // The marks are compared with this count, as the function runs once per protocol on the same
    // manager.
    const int marks = modified.load();
    (m.*set)(id, bound);
    // Read without waiting for the render thread: setting marks the change at once in the calling
    // thread.
    EXPECT_EQ(modified.load(), marks + 1);
    (m.*reset)(id);
    // A reset does not mark a change, unlike a set.
    EXPECT_EQ(modified.load(), marks + 1);
    Binding stored;
    float low = -1.0f, high = -1.0f;
    // Runs behind the set and the reset, so both have taken effect and the callbacks have been
    // given their bindings. It has to be finished before the locals it fills are read, which the
    // second argument sees to.
    m.post([&] {
        stored = input->binding();
        low = input->minimum();
        high = input->maximum();
    }, true);
    for (Seen<Binding>* seen : {&first, &second}) {
        const std::vector<Binding> got = seen->all();
        // An assertion, because the two elements are indexed right after it.
        ASSERT_EQ(got.size(), 2u);
        EXPECT_TRUE(got[0] == bound);
        EXPECT_TRUE(got[1] == Binding());
    }
    EXPECT_TRUE(stored == Binding());
    // The reset brings back the default binding but leaves the input's own range as the set left
    // it. The starting value -1 lies outside every range used here.
    EXPECT_FLOAT_EQ(low, bound.min);
    EXPECT_FLOAT_EQ(high, bound.max);
}

} // namespace

TEST_P(GLManagerControllers, BindingsSetRangesAndResetToTheProtocolDefaults)
{
    GLManager& m = *manager;
    // addRessource belongs to the fixture, so the free function above gets it wrapped in a
    // callable.
    const std::function<RessourceID(Ressource*)> adder = [this](Ressource* r) { return addRessource(r); };
    {
        SCOPED_TRACE("keyboard");
        binding::Key key(static_cast<int>(Qt::Key_K));
        // A range narrower than 0 to 1 on both sides, so that minimum and maximum are each seen to
        // arrive.
        key.min = 0.25f;
        key.max = 0.75f;
        setThenReset<KeyboardFloatRessource>(m, adder, modified, key, &GLManager::addKeyboardInputCallback,
                                             &GLManager::setKeyboardBinding, &GLManager::resetKeyboardBinding);
    }
    {
        SCOPED_TRACE("MIDI");
        binding::MIDI midi(MidiMessageInfo{"t5-pad", 2, 7, 0xB0});
        midi.min = 0.1f;
        // The range and the toggle flag are part of the binding, so the callbacks' comparison with
        // the whole binding covers them if equality does.
        midi.max = 0.9f;
        midi.forceToggle = false;
        setThenReset<MidiFloatRessource>(m, adder, modified, midi, &GLManager::addMidiInputCallback,
                                         &GLManager::setMidiBinding, &GLManager::resetMidiBinding);
    }
    {
        SCOPED_TRACE("OSC");
        binding::OSC osc(QStringLiteral("/t5/fader"));
        osc.min = 0.2f;
        osc.max = 0.4f;
        osc.forceToggle = true;
        setThenReset<OSCFloatResource>(m, adder, modified, osc, &GLManager::addOSCInputCallback,
                                       &GLManager::setOSCBinding, &GLManager::resetOSCBinding);
    }
    {
        SCOPED_TRACE("Art-Net");
        binding::Artnet artnet(12);
        // Only the lower end is changed. The upper one stays at the binding's own default, and the
        // check compares against that.
        artnet.min = 0.5f;
        setThenReset<ArtnetFloatResource>(m, adder, modified, artnet, &GLManager::addArtnetInputCallback,
                                          &GLManager::setArtnetBinding, &GLManager::resetArtnetBinding);
    }
}

TEST_P(GLManagerControllers, AMidiBindingFilesTheInputUnderItsDeviceAndOddBytesAreHarmless)
{
    auto* input = new MidiFloatRessource();
    const RessourceID id = addRessource(input);
    std::vector<float> values;
    // Called on the render thread. The vector needs no lock because the test reads it only after
    // onRender has returned.
    RessourceClient client(RessourceClient::Float, [&](const AnyValue& v) { values.push_back(anyCast<float>(v)); });
    manager->registerClientForRessource(id, &client);
    manager->setMidiBinding(id, binding::MIDI(MidiMessageInfo{"t5-pad", 2, 7, 0xB0}));
    onRender([&] {
        MidiManager& midi = MidiManager::instance();
        // The status byte carries the channel counted from 0 in its low half: 0xB1 is a control
        // change on channel 2, as bound. The value 127 is the top of the 7-bit range and arrives
        // as 1.
        midi.handleMessage("t5-pad", {0xB1, 7, 127});
        midi.handleMessage("t5-pad", {0xB2, 7, 10});  // another channel
        midi.handleMessage("other", {0xB1, 7, 10});   // another device
        midi.handleMessage("t5-pad", {0xB1});         // truncated
        // An empty message has no status byte to look at and must be dropped before anything is
        // read from it.
        midi.handleMessage("t5-pad", {});
        midi.handleMessage("t5-pad", {0xF0, 7, 1, 2, 0xF7}); // system exclusive
    });
    // One of the six messages matched. The two foreign ones and the three odd ones left no value.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], 1.0f, 1e-5f);

    // Learning replaces the binding with the next message's control (of a
    // device that is open: learning drops what no open device sent).
    auto devices = test::FakeMidiDevices::make({"t5-pad"}, {"t5-pad"});
    onRender([&] {
        // The fake backend lets a device be opened without hardware, and the switch opens it,
        // which learning asks for.
        MidiManager::instance().setBackend(devices->backend());
        MidiManager::instance().switchToDevice("t5-pad");
    });
    manager->startMidiLearning(id);
    // 0x93 is a note-on for channel 4, with note 40 and velocity 100. Learning takes channel and
    // note from it, so the control becomes 40.
    onRender([&] { MidiManager::instance().handleMessage("t5-pad", {0x93, 40, 100}); });
    binding::MIDI learned;
    onRender([&] {
        learned = input->binding();
        // The MIDI manager outlives this test while the fake devices are local to it, so the
        // backend is taken out again.
        MidiManager::instance().setBackend(nullptr);
    });
    EXPECT_EQ(learned.info.channel, 4);
    EXPECT_EQ(learned.info.control, 40);
    // The client is on the stack, so the ressource must let go of it before the test returns.
    manager->unregisterClientForRessource(id, &client);
}

TEST_P(GLManagerControllers, ARemovedMidiRessourceIsNoLongerDrivenByItsController)
{
    // Not owned, so it outlives its removal: a deleted input would leave
    // the MIDI manager on its own.
    auto input = std::make_unique<MidiFloatRessource>();
    Reply<RessourceID> added;
    // The last argument leaves ownership with the test. That keeps the input alive after its
    // removal, when it could still react to messages.
    manager->addRessource(added.fn(), input.get(), false);
    ASSERT_TRUE(added.wait());
    const RessourceID id = added.value;
    std::atomic<int> pushes{0};
    RessourceClient client(RessourceClient::Float, [&](const AnyValue&) { ++pushes; });
    manager->registerClientForRessource(id, &client);
    manager->setMidiBinding(id, binding::MIDI(MidiMessageInfo{"t5-knobs", 1, 21, 0xB0}));
    // Any number will do as long as no other action input uses it.
    constexpr int action = 93001;
    onRender([&] {
        // Files the input a second time, under an action, so that removal has two places to clear.
        MidiManager::instance().addActionInput(action, input.get());
        MidiManager::instance().handleMessage("t5-knobs", {0xB0, 21, 64});
    });
    // 0xB0 with control 21 matches channel 1 of the binding. This proves that the input was driven
    // before it is removed.
    EXPECT_EQ(pushes.load(), 1);

    manager->removeRessource(id);
    bool stillFiled = true;
    onRender([&] {
        // The same control with another value, so a push cannot be held back just because nothing
        // changed.
        MidiManager::instance().handleMessage("t5-knobs", {0xB0, 21, 90});
        stillFiled = MidiManager::instance().actionInput(action) != nullptr;
    });
    // Removal must take the input out of the MIDI manager by itself, since no destructor runs here
    // to do it.
    EXPECT_FALSE(stillFiled);
    EXPECT_EQ(pushes.load(), 1) << "the controller still drives a removed ressource";
}

TEST_P(GLManagerControllers, MidiDeviceAndFeedbackSettings)
{
    Reply<bool> switched;
    // Starts as true, so the false below must have come from the callback.
    switched.value = true;
    manager->switchToMidiDevice("t5 device that is not plugged in", switched.fn());
    ASSERT_TRUE(switched.wait());
    EXPECT_FALSE(switched.value);
    // The answer is given on the render thread, where the device was looked for.
    EXPECT_EQ(switched.thread.load(), render);
    manager->closeMidiDevices();

    std::atomic<int> changes{0};
    std::atomic<bool> last{true};
    QMetaObject::Connection connection;
    onRender([&] {
        // Without a context object the lambda runs directly in the thread that emits the signal,
        // so the two variables it sets are atomic.
        connection = QObject::connect(&MidiManager::instance(), &MidiManager::feedbackEnabledChanged,
                                      [&](bool on) {
                                          last = on;
                                          ++changes;
                                      });
    });
    bool initially = false;
    // The setting is stored and may have either value when the test begins, so what follows is
    // relative to it.
    onRender([&] { initially = MidiManager::instance().isFeedbackEnabled(); });
    manager->setMidiFeedbackEnabled(!initially);
    manager->setMidiFeedbackEnabled(!initially); // unchanged: no signal, no write
    manager->waitForPendingTasks();
    // Two calls with the same value give one signal.
    EXPECT_EQ(changes.load(), 1);
    EXPECT_EQ(last.load(), !initially);
    EXPECT_EQ(QSettings().value(QStringLiteral("midi/feedbackEnabled")).toBool(), !initially);
    // Puts the stored setting back, as it would otherwise outlast the test in QSettings.
    manager->setMidiFeedbackEnabled(initially);
    manager->waitForPendingTasks();
    EXPECT_EQ(changes.load(), 2);
    EXPECT_EQ(QSettings().value(QStringLiteral("midi/feedbackEnabled")).toBool(), initially);
    // The lambda refers to locals of this test, so the connection must end before they do.
    QObject::disconnect(connection);
    EXPECT_EQ(modified.load(), 0);
}

TEST_P(GLManagerControllers, OscListensOnLoopbackOnTheInputPortAndDeliversOnTheRenderThread)
{
    // The test uses ports the system has just reported free, so it does not collide with a program
    // listening on the usual ones.
    const auto [in, out] = freePorts();
    ASSERT_NE(in, 0);
    ASSERT_NE(out, 0);
    manager->setOSCOutputPort(out);
    manager->setOSCInputPort(in);
    manager->setOSCOutputIp(QStringLiteral("127.0.0.1"));
    manager->setOSCEnabled(true);
    // Equal to the other port: ignored.
    manager->setOSCInputPort(out);
    // Both calls would make the input and output ports equal. The ports read below must therefore
    // still be the ones set first.
    manager->setOSCOutputPort(in);

    bool listening = false;
    quint16 bound = 0;
    int inputPort = 0, outputPort = 0;
    QHostAddress address;
    onRender([&] {
        OSCManager& osc = OSCManager::instance();
        listening = osc.isListening();
        // The port of the open socket is read beside the configured one, since the setting could
        // be right while the socket listens elsewhere.
        bound = osc.boundPort();
        inputPort = osc.inputPort();
        outputPort = osc.outputPort();
        address = osc.listenAddress();
    });
    EXPECT_TRUE(listening);
    EXPECT_EQ(bound, in);
    EXPECT_EQ(inputPort, int(in));
    EXPECT_EQ(outputPort, int(out));
    // No listen address was chosen, so this is what the manager uses by itself: only programs on
    // this machine can reach it.
    EXPECT_TRUE(address.isLoopback()) << address.toString().toStdString();

    auto* input = new OSCFloatResource();
    const RessourceID id = addRessource(input);
    // The value sent is not negative, so -1 means that nothing has arrived yet.
    std::atomic<float> value{-1.0f};
    std::atomic<QThread*> deliveredOn{nullptr};
    RessourceClient client(RessourceClient::Float, [&](const AnyValue& v) {
        // Stored before the value, because the test waits for the value and then reads the thread.
        // The other way round it could still find null here.
        deliveredOn = QThread::currentThread();
        value = anyCast<float>(v);
    });
    manager->registerClientForRessource(id, &client);
    manager->setOSCBinding(id, binding::OSC(QStringLiteral("/t5/fader")));
    // Makes the input known to the OSC manager, on the render thread where that manager is used.
    onRender([&] { OSCManager::instance().addLearnableInput(input); });

    QUdpSocket sender;
    const QByteArray packet = OSCPacket::floatMessage(QStringLiteral("/t5/fader"), 0.75f);
    // The whole packet has to go out, otherwise the wait below would run to its limit for an
    // unrelated reason.
    ASSERT_EQ(sender.writeDatagram(packet, QHostAddress::LocalHost, in), packet.size());
    // The datagram comes through a real socket and the render thread's event loop, so its arrival
    // can only be polled for.
    EXPECT_TRUE(test::spinUntil([&] { return value.load() >= 0.0f; }));
    EXPECT_FLOAT_EQ(value.load(), 0.75f);
    EXPECT_EQ(deliveredOn.load(), render);

    manager->setOSCEnabled(false);
    // Disabling has to close the socket, not just ignore what it receives.
    onRender([&] { listening = OSCManager::instance().isListening(); });
    EXPECT_FALSE(listening);
    // The client refers to the two atomics and is itself local, so it is unregistered while all of
    // them still exist.
    manager->unregisterClientForRessource(id, &client);
    // Back to the defaults, input first, so a later run's ports never meet
    // these ones.
    manager->setOSCInputPort(7000);
    manager->setOSCOutputPort(7001);
    manager->waitForPendingTasks();
}

TEST_P(GLManagerControllers, ArtnetBindsTheChosenAddressNeverEveryInterfaceUnlessAsked)
{
    // This callback is for errors only. It has to stay silent when the address can be bound, as
    // the count of 0 below checks.
    Reply<QString> error;
    manager->setArtnetNetwork(QStringLiteral("127.0.0.1"), error.fn());
    manager->setArtnetSubnet(3);
    manager->setArtnetUniverse(9);
    QHostAddress bound;
    quint16 port = 0;
    int subnet = -1, universe = -1;
    onRender([&] {
        ArtnetManager& artnet = ArtnetManager::instance();
        bound = artnet.boundAddress();
        port = artnet.boundPort();
        subnet = artnet.subnet();
        universe = artnet.universe();
    });
    EXPECT_EQ(bound, QHostAddress(QHostAddress::LocalHost));
    // The port is fixed by the protocol manager, in contrast to OSC, where it is a setting.
    EXPECT_EQ(port, ArtnetManager::Port);
    EXPECT_EQ(subnet, 3);
    EXPECT_EQ(universe, 9);
    EXPECT_EQ(error.calls.load(), 0);

    // An address of no interface of this machine: reported, and the socket
    // does not fall back to every interface.
    Reply<QString> refused;
    // This address is from a block reserved for documentation, so no network interface should
    // carry it and the bind has to fail on any machine.
    manager->setArtnetNetwork(QStringLiteral("192.0.2.77"), refused.fn());
    ASSERT_TRUE(refused.wait());
    EXPECT_EQ(refused.thread.load(), render);
    EXPECT_FALSE(refused.value.isEmpty());
    // Starts as true so that the false below is known to come from the manager.
    bool listening = true;
    onRender([&] { listening = ArtnetManager::instance().isListening(); });
    EXPECT_FALSE(listening);

    // The user's choice to listen everywhere.
    onRender([] { ArtnetManager::instance().setListenOnAllInterfaces(true); });
    Reply<QString> anywhere;
    manager->setArtnetNetwork(QStringLiteral("192.0.2.77"), anywhere.fn());
    // The same address that was refused before is now no obstacle, as the socket binds to all IPv4
    // interfaces and no error is reported.
    onRender([&] { bound = ArtnetManager::instance().boundAddress(); });
    EXPECT_EQ(bound, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_EQ(anywhere.calls.load(), 0);
    // The choice lives in a process-wide manager, so it is taken back before other tests bind
    // their sockets.
    onRender([] { ArtnetManager::instance().setListenOnAllInterfaces(false); });

    manager->disconnectArtnet();
    // Filled with something, so that the empty text below shows that the chosen network was really
    // cleared.
    QString network = QStringLiteral("x");
    onRender([&] {
        listening = ArtnetManager::instance().isListening();
        network = ArtnetManager::instance().networkIp();
    });
    EXPECT_FALSE(listening);
    EXPECT_TRUE(network.isEmpty());
    // Subnet and universe outlast the test too and go back to 0.
    manager->setArtnetSubnet(0);
    manager->setArtnetUniverse(0);
    manager->waitForPendingTasks();
}

// What the protocol managers hold of their settings, read on the render
// thread. heard: the MIDI message callback got a message of the open device.
struct ProtocolState
{
    // One field for each value a command below can change. Every command is checked against all of
    // them, not only its own.
    bool oscEnabled = false;
    int oscInputPort = 0;
    int oscOutputPort = 0;
    QString oscOutputIp;
    std::string midiDevice;
    bool midiFeedback = false;
    bool heard = false;
    QString artnetNetwork;
    int artnetNet = 0;
    int artnetSubnet = 0;
    int artnetUniverse = 0;

    auto fields() const
    {
        // Ties references to the members for the comparison. A field added above has to be added
        // here as well, or a wrong value in it goes unnoticed.
        return std::tie(oscEnabled, oscInputPort, oscOutputPort, oscOutputIp, midiDevice, midiFeedback, heard,
                        artnetNetwork, artnetNet, artnetSubnet, artnetUniverse);
    }
    bool operator==(const ProtocolState& other) const { return fields() == other.fields(); }
};

// GoogleTest prints both states with this when they differ, so the failure names the value that
// went astray.
std::ostream& operator<<(std::ostream& out, const ProtocolState& s)
{
    return out << "OSC " << s.oscEnabled << " in " << s.oscInputPort << " out " << s.oscOutputPort << " to "
               << s.oscOutputIp.toStdString() << ", MIDI '" << s.midiDevice << "' feedback " << s.midiFeedback
               << " heard " << s.heard << ", Art-Net '" << s.artnetNetwork.toStdString() << "' net "
               << s.artnetNet << " subnet " << s.artnetSubnet << " universe " << s.artnetUniverse;
}

// Each protocol setting, set through the GL manager's door, changes its own
// protocol manager's own value and nothing else: a setting handed to another
// protocol, or to another value of its own, shows here.
TEST_P(GLManagerControllers, EachProtocolSettingReachesItsOwnValue)
{
    const std::pair<quint16, quint16> ports = freePorts();
    // Plain variables, because the lambdas below capture them and C++17 does not allow a
    // structured binding to be captured.
    const int in = ports.first;
    const int out = ports.second;
    ASSERT_NE(in, 0);
    ASSERT_NE(out, 0);
    // A fake device, so that opening one succeeds on a machine without MIDI hardware.
    auto devices = test::FakeMidiDevices::make({"t5-table"}, {"t5-table"});
    onRender([&] { MidiManager::instance().setBackend(devices->backend()); });
    std::atomic<int> messages{0};
    // Takes a snapshot of all three protocol managers in one render task, so no command can fall
    // between two of the values.
    const auto state = [&] {
        ProtocolState s;
        onRender([&] {
            OSCManager& osc = OSCManager::instance();
            MidiManager& midi = MidiManager::instance();
            ArtnetManager& artnet = ArtnetManager::instance();
            s.oscEnabled = osc.isEnabled();
            s.oscInputPort = osc.inputPort();
            s.oscOutputPort = osc.outputPort();
            s.oscOutputIp = osc.outputIp();
            s.midiDevice = midi.currentDevice();
            s.midiFeedback = midi.isFeedbackEnabled();
            // The callback itself cannot be read back, so a message is sent in and the counter
            // watched: if it rises during the call, a callback is in place.
            const int before = messages.load();
            midi.handleMessage("t5-table", {0xB0, 5, 6});
            s.heard = messages.load() > before;
            s.artnetNetwork = artnet.networkIp();
            s.artnetNet = artnet.net();
            s.artnetSubnet = artnet.subnet();
            s.artnetUniverse = artnet.universe();
        });
        return s;
    };
    // The starting values may differ from machine to machine, so the expected state grows from
    // this snapshot and the clean-up returns to it.
    const ProtocolState initially = state();
    // Declared outside the table, as one of its commands refers to it until the answer has come.
    Reply<bool> opened;

    // Each case pairs a command with the same change made by hand to the expected state.
    struct Case
    {
        const char* name;
        std::function<void(GLManager&)> set;
        std::function<void(ProtocolState&)> change;
    };
    // The order counts, as each case builds on those before it: switching OSC off needs it on, and
    // closing the MIDI device or leaving the Art-Net network needs one that was set. Closing the
    // device clears only its name, so heard stays true after it.
    const std::vector<Case> cases = {
        {"setOSCInputPort", [&](GLManager& m) { m.setOSCInputPort(in); },
         [&](ProtocolState& s) { s.oscInputPort = in; }},
        {"setOSCOutputPort", [&](GLManager& m) { m.setOSCOutputPort(out); },
         [&](ProtocolState& s) { s.oscOutputPort = out; }},
        {"setOSCOutputIp", [](GLManager& m) { m.setOSCOutputIp(QStringLiteral("127.0.0.3")); },
         [](ProtocolState& s) { s.oscOutputIp = QStringLiteral("127.0.0.3"); }},
        {"setOSCEnabled on", [](GLManager& m) { m.setOSCEnabled(true); },
         [](ProtocolState& s) { s.oscEnabled = true; }},
        {"setOSCEnabled off", [](GLManager& m) { m.setOSCEnabled(false); },
         [](ProtocolState& s) { s.oscEnabled = false; }},
        {"switchToMidiDevice", [&](GLManager& m) { m.switchToMidiDevice("t5-table", opened.fn()); },
         [](ProtocolState& s) { s.midiDevice = "t5-table"; }},
        {"setMidiMessageCallback",
         [&](GLManager& m) { m.setMidiMessageCallback([&](unsigned, unsigned, unsigned, int) { ++messages; }); },
         [](ProtocolState& s) { s.heard = true; }},
        {"setMidiFeedbackEnabled", [&](GLManager& m) { m.setMidiFeedbackEnabled(!initially.midiFeedback); },
         [&](ProtocolState& s) { s.midiFeedback = !initially.midiFeedback; }},
        {"closeMidiDevices", [](GLManager& m) { m.closeMidiDevices(); },
         [](ProtocolState& s) { s.midiDevice.clear(); }},
        {"setArtnetNet", [](GLManager& m) { m.setArtnetNet(5); }, [](ProtocolState& s) { s.artnetNet = 5; }},
        {"setArtnetSubnet", [](GLManager& m) { m.setArtnetSubnet(3); },
         [](ProtocolState& s) { s.artnetSubnet = 3; }},
        {"setArtnetUniverse", [](GLManager& m) { m.setArtnetUniverse(9); },
         [](ProtocolState& s) { s.artnetUniverse = 9; }},
        {"setArtnetNetwork", [](GLManager& m) { m.setArtnetNetwork(QStringLiteral("127.0.0.1"), {}); },
         [](ProtocolState& s) { s.artnetNetwork = QStringLiteral("127.0.0.1"); }},
        {"disconnectArtnet", [](GLManager& m) { m.disconnectArtnet(); },
         [](ProtocolState& s) { s.artnetNetwork.clear(); }},
    };
    // Not reset between the cases, so a command that disturbs a value set by an earlier one shows
    // as well.
    ProtocolState expected = initially;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*manager);
        c.change(expected);
        manager->waitForPendingTasks();
        // Compares the whole state, so a setting that lands in two places fails just as one that
        // lands in the wrong place.
        EXPECT_EQ(state(), expected);
    }
    ASSERT_TRUE(opened.wait());
    EXPECT_TRUE(opened.value);
    // The device switch answers on the render thread, as in the test of the MIDI settings above.
    EXPECT_EQ(opened.thread.load(), render);

    // The callback counts in a local of this test, so it is taken out before that local is gone.
    manager->setMidiMessageCallback({});
    manager->setMidiFeedbackEnabled(initially.midiFeedback);
    manager->setArtnetNet(initially.artnetNet);
    manager->setArtnetSubnet(initially.artnetSubnet);
    manager->setArtnetUniverse(initially.artnetUniverse);
    manager->setOSCOutputIp(initially.oscOutputIp);
    manager->setOSCInputPort(7000);
    manager->setOSCOutputPort(7001);
    manager->waitForPendingTasks();
    // The fake devices end with this test, while the MIDI manager goes on.
    onRender([] { MidiManager::instance().setBackend(nullptr); });
}

TEST_P(GLManagerControllers, AnInputOfAnotherProtocolIsLeftAlone)
{
    // Valid and known to the manager, so the identifier checks on the caller's side let it
    // through. Only the render side can see that it is of another protocol.
    auto* osc = new OSCFloatResource();
    const RessourceID id = addRessource(osc);
    test::MessageCapture capture;
    manager->setKeyboardBinding(id, binding::Key(int(Qt::Key_Q)));
    manager->startArtnetLearning(id);
    manager->resetMidiBinding(id);
    // A binding callback of another protocol must not be kept either, so it fails the test if it
    // is called.
    manager->addArtnetInputCallback(id, [](const binding::Artnet&) { ADD_FAILURE() << "filed on an OSC input"; });
    manager->waitForPendingTasks();
    // One message for each of the four commands, none of which reached the input.
    EXPECT_EQ(capture.count(QStringLiteral("Dynamic cast error")), 4);
    bool learning = true;
    onRender([&] { learning = osc->isLearning(); });
    EXPECT_FALSE(learning);
    // The input still takes a binding of its own protocol after the four mismatched commands.
    manager->setOSCBinding(id, binding::OSC(QStringLiteral("/still/fine")));
    QString address;
    onRender([&] { address = osc->binding().address; });
    EXPECT_EQ(address, QStringLiteral("/still/fine"));
}

INSTANTIATE_TEST_SUITE_P(Threads, GLManagerControllers, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the runs in test reports, so a failure tells whether it needs
                             // a separate render thread to show.
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });
