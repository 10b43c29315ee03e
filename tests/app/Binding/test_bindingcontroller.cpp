// The binding controller with a real GL manager (on a render thread and
// single-threaded) and the real protocol managers: controller values reach
// actions on their ranges, bindings are learned again, removed, saved and
// applied by command name.

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/connectionsmanager.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscinput.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/ressource.h"

#include "support_bindingfixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

using namespace OV2;

namespace {

// One owner: a float action on 0..100 (or the range given) and a toggle.
struct Owner
{
    // Local ids are keys into the action map, not positions. The controller knows an action by its
    // global id, which id() looks up.
    enum Local { Value = 2, Toggle = 7 };

    // The callbacks capture this, so an Owner must keep its address for as long as its interface
    // lives.
    explicit Owner(QString prefix, float top = 100.0f) : name(std::move(prefix))
    {
        AssignableInterfaceBase::Actions actions;
        actions[Value] = std::make_unique<FloatAssignableAction>(
            [this](SceneID, int, float v) {
                // Values may be recorded on one thread while the test reads them on another; both
                // sides take this mutex.
                std::lock_guard<std::mutex> lock(mutex);
                values.push_back(v);
            },
            [this] { return name + QStringLiteral(" / Value"); }, std::make_unique<RangedSettings>(0.0f, top, 0),
            FloatAssignableAction::Registration());
        actions[Toggle] = std::make_unique<AssignableAction>(
            AssignableAction::ValueType::Toggle,
            [this](SceneID, int, const ActionValue& v) {
                std::lock_guard<std::mutex> lock(mutex);
                // std::get throws if the value holds something other than a bool, so an entry here
                // also shows the type the action was given.
                toggles.push_back(std::get<bool>(v));
            },
            [this] { return name + QStringLiteral(" / Toggle"); }, [](AssignableAction&) {});
        interface = std::make_unique<AssignableInterfaceBase>();
        interface->setActions(std::move(actions));
    }
    int id(Local local) const { return interface->globalIdOf(local); }
    // Returns a copy made under the lock, so callers can compare it without holding the mutex.
    std::vector<float> valuesSeen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return values;
    }

    QString name;
    std::mutex mutex;
    std::vector<float> values;
    std::vector<bool> toggles;
    // Declared last and so destroyed first: the name, mutex and vectors its callbacks use are
    // still there while the actions go.
    std::unique_ptr<AssignableInterfaceBase> interface;
};

// The test drives the controller from its own thread while inputs are reached through tasks posted
// to the manager. A change on one side shows on the other only later, so checks across that border
// wait with spinUntil.
class BindingControllerTest : public test::ControllerInputsFixture
{
protected:
    // Order matters: learning stops first, then the owners go while the manager still runs,
    // because a destroyed interface has its inputs removed on the render side. The waiting empty
    // task and the spin give that work a chance to finish before the base class tears down.
    void TearDown() override
    {
        test::stopAllLearning();
        owners.clear();
        manager->post([] {}, true);
        test::spinUntil([] { return true; });
        ControllerInputsFixture::TearDown();
    }
    static BindingController& controller() { return BindingController::instance(); }

    // Waits for the completion.
    bool bound(const std::function<void(BindingController::Done)>& start)
    {
        // An empty optional means not completed yet, which differs from completed with false. A
        // completion that never comes fails the expectation and also returns false.
        std::optional<bool> result;
        start([&result](bool ok) { result = ok; });
        EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }
    // Looks the input up on the manager's thread; passing true makes post wait, which the captured
    // local needs. The result is null when the action has no OSC input. Tests only compare the
    // pointer; messages go through send().
    OSCInput* oscInput(int actionId)
    {
        OSCInput* input = nullptr;
        manager->post([&] { input = dynamic_cast<OSCInput*>(OSCManager::instance().actionInput(actionId)); }, true);
        return input;
    }
    // A message as the OSC manager hands it over, on the render thread.
    void send(int actionId, float value)
    {
        manager->post(
            [actionId, value] {
                // Without an input the message is dropped and no failure is raised here; the test
                // then notices it as a wait for a value that never arrives.
                if (auto* input = dynamic_cast<OSCInput*>(OSCManager::instance().actionInput(actionId)))
                    input->onMessage(value);
            },
            true);
    }
    Owner& owner(const QString& name, float top = 100.0f)
    {
        // Held by pointer, so the returned reference stays valid when the vector grows with
        // further owners.
        owners.push_back(std::make_unique<Owner>(name, top));
        return *owners.back();
    }

    std::vector<std::unique_ptr<Owner>> owners;
};

} // namespace

TEST_P(BindingControllerTest, ActionsGetIdsAndControllerValuesLandOnTheirRange)
{
    Owner& o = owner(QStringLiteral("Fader"), 200.0f);
    const int value = o.id(Owner::Value);
    ASSERT_NE(value, 0);
    EXPECT_NE(o.id(Owner::Toggle), value);
    EXPECT_TRUE(controller().hasAction(value));
    // The controller hands out the very action the interface holds, not a copy.
    EXPECT_EQ(controller().assignableAction(value), o.interface->action(Owner::Value));

    // Learning completes asynchronously, so the test waits for it before sending; an earlier
    // message would find no input.
    ASSERT_TRUE(bound([&](auto done) { controller().learnOsc(binding::OSC(QStringLiteral("/a/b")), value, done); }));
    ASSERT_NE(oscInput(value), nullptr);
    send(value, 0.25f);
    ASSERT_TRUE(test::spinUntil([&] { return !o.valuesSeen().empty(); }));
    EXPECT_EQ(o.valuesSeen(), (std::vector<float>{50.0f})) << "0.25 of 0..200";

    // While a learn mode is on, controller values run nothing.
    LearnModeSwitch::osc().setLearningActive(true);
    send(value, 1.0f);
    LearnModeSwitch::osc().setLearningActive(false);
    // 0.5 of 0..200 gives 100. Had the 1.0 sent during learning got through, the second entry
    // would be 200 instead, so the comparison below catches it.
    send(value, 0.5f);
    ASSERT_TRUE(test::spinUntil([&] { return o.valuesSeen().size() == 2; }));
    EXPECT_EQ(o.valuesSeen(), (std::vector<float>{50.0f, 100.0f}));

    // The command is the text the owner's name callback builds, and it is what saved bindings are
    // matched by later. Of the four protocol parts only the learned one is filled.
    const Binding saved = controller().getBinding(value);
    EXPECT_EQ(saved.command, "Fader / Value");
    ASSERT_TRUE(saved.osc.has_value());
    EXPECT_EQ(saved.osc->address, "/a/b");
    EXPECT_FALSE(saved.key || saved.midi || saved.artnet);
}

TEST_P(BindingControllerTest, RelearningKeepsRangeAndForceToggleAndRemovalFreesTheAction)
{
    Owner& o = owner(QStringLiteral("Level"));
    const int value = o.id(Owner::Value);
    Binding b;
    b.command = QStringLiteral("Level / Value");
    b.osc = binding::OSC(QStringLiteral("/first"));
    // A range and toggle flag unlike the defaults, so that a reset by the second learning would
    // show.
    b.osc->min = 0.2f;
    b.osc->max = 0.6f;
    b.osc->forceToggle = true;
    ASSERT_TRUE(bound([&](auto done) { controller().applyBinding(b, value, done); }));
    OSCInput* first = oscInput(value);
    ASSERT_NE(first, nullptr);

    // Learned again from a message (the protocol's defaults come with it).
    ASSERT_TRUE(bound([&](auto done) { controller().learnOsc(binding::OSC(QStringLiteral("/second")), value, done); }));
    // The same pointer means the existing input was given the new address rather than replaced by
    // a second one.
    EXPECT_EQ(oscInput(value), first) << "one input per action and protocol";
    const Binding now = controller().getBinding(value);
    ASSERT_TRUE(now.osc.has_value());
    EXPECT_EQ(now.osc->address, "/second");
    EXPECT_FLOAT_EQ(now.osc->min, 0.2f);
    EXPECT_FLOAT_EQ(now.osc->max, 0.6f);
    EXPECT_TRUE(now.osc->forceToggle);
    // One connected resource: a leftover connection from the first learning could make a message
    // run the action twice.
    EXPECT_EQ(controller().connectionsManager().ressourcesOfAction(value).size(), 1u);

    // The range scales what comes out, not what goes in: 0.2 + 0.5 * (0.6 - 0.2) = 0.4, which is
    // 40 on 0..100. Read as an input range, 0.5 would give 75.
    send(value, 0.5f);
    ASSERT_TRUE(test::spinUntil([&] { return !o.valuesSeen().empty(); }));
    EXPECT_FLOAT_EQ(o.valuesSeen().front(), 40.0f) << "0.5 of 0.2..0.6 on 0..100";

    controller().removeOscBinding(value);
    // The removal reaches the render side later, so the input's disappearance is waited for before
    // the binding is read.
    EXPECT_TRUE(test::spinUntil([&] { return oscInput(value) == nullptr; }));
    EXPECT_FALSE(controller().getBinding(value).osc.has_value());
    ASSERT_TRUE(bound([&](auto done) { controller().learnOsc(binding::OSC(QStringLiteral("/third")), value, done); }));
    // Comparing with the first pointer would prove nothing, since a new input may be allocated at
    // the freed address.
    EXPECT_NE(oscInput(value), nullptr) << "bound anew through a new input";
}

TEST_P(BindingControllerTest, RemovingOneProtocolsBindingTakesThatPartAndLeavesTheOthers)
{
    Owner& o = owner(QStringLiteral("Level"));
    const int value = o.id(Owner::Value);
    Binding b;
    b.command = QStringLiteral("Level / Value");
    b.key = binding::Key(Qt::Key_K);
    b.midi = binding::MIDI(MidiMessageInfo{"Pad", 1, 20, 0xB0});
    b.osc = binding::OSC(QStringLiteral("/level"));
    b.artnet = binding::Artnet(7);
    ASSERT_TRUE(bound([&](auto done) { controller().applyBinding(b, value, done); }));
    // Lists the parts present in a fixed order: keyboard, MIDI, OSC, Art-Net. The expected lists
    // must keep that order too, because vectors compare element by element.
    const auto parts = [&] {
        const Binding now = controller().getBinding(value);
        std::vector<LearnProtocol> present;
        if (now.key)
            present.push_back(LearnProtocol::Keyboard);
        if (now.midi)
            present.push_back(LearnProtocol::Midi);
        if (now.osc)
            present.push_back(LearnProtocol::OSC);
        if (now.artnet)
            present.push_back(LearnProtocol::Artnet);
        return present;
    };
    using Parts = std::vector<LearnProtocol>;
    ASSERT_EQ(parts(), (Parts{LearnProtocol::Keyboard, LearnProtocol::Midi, LearnProtocol::OSC, LearnProtocol::Artnet}));

    // Removed in an order unlike the list's: each time only the part named goes.
    const std::vector<std::pair<LearnProtocol, Parts>> steps = {
        {LearnProtocol::OSC, {LearnProtocol::Keyboard, LearnProtocol::Midi, LearnProtocol::Artnet}},
        {LearnProtocol::Keyboard, {LearnProtocol::Midi, LearnProtocol::Artnet}},
        {LearnProtocol::Artnet, {LearnProtocol::Midi}},
        {LearnProtocol::Midi, {}},
    };
    for (const auto& [removed, left] : steps) {
        controller().removeProtocolBinding(removed, value);
        // C++17 does not let a lambda capture a structured binding directly, so left is captured
        // by reference under its own name.
        EXPECT_TRUE(test::spinUntil([&, &left = left] { return parts() == left; }))
            << "after removing protocol " << int(removed) << ", " << parts().size() << " parts";
    }
    // With the last part gone, no resource may stay connected to the action.
    EXPECT_TRUE(controller().connectionsManager().ressourcesOfAction(value).empty());
}

TEST_P(BindingControllerTest, WhatEachProtocolsManagerAnnouncesForLearningBindsTheActiveAction)
{
    // The managers exist on their thread before the controller hears them.
    manager->post([] {
        KeyboardManager::instance();
        MidiManager::instance();
        OSCManager::instance();
        ArtnetManager::instance();
    }, true);
    controller().connectProtocolManagers();
    Owner& o = owner(QStringLiteral("Heard"));
    const int value = o.id(Owner::Value);

    // Nothing is bound while no action learns.
    emit KeyboardManager::instance().keyReceived(Qt::Key_H);
    // There is no condition to wait for when nothing should happen; processing events once gives a
    // queued delivery its chance before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller().getBinding(value).key.has_value());

    // From here on this action is the active one, and an announced control is bound to it.
    controller().focusLearning(value);
    // One row per protocol: emitIt raises the manager's signal, and bound tells from the action's
    // binding whether exactly that control was taken.
    struct Announcement
    {
        const char* protocol;
        std::function<void()> emitIt;
        std::function<bool(const Binding&)> bound;
    };
    // The keyboard row uses J, not the H emitted before, so a late delivery of the first key could
    // not pass for this one.
    const std::vector<Announcement> announcements = {
        {"keyboard", [] { emit KeyboardManager::instance().keyReceived(Qt::Key_J); },
         [](const Binding& b) { return b.key && b.key->key == Qt::Key_J; }},
        {"MIDI", [] { emit MidiManager::instance().messageReceived(MidiMessageInfo{"Pad", 2, 33, 0xB0}); },
         [](const Binding& b) { return b.midi && b.midi->info.channel == 2 && b.midi->info.control == 33; }},
        {"OSC", [] { emit OSCManager::instance().addressReceived(QStringLiteral("/heard")); },
         [](const Binding& b) { return b.osc && b.osc->address == QStringLiteral("/heard"); }},
        {"Art-Net", [] { emit ArtnetManager::instance().channelReceived(12); },
         [](const Binding& b) { return b.artnet && b.artnet->channel == 12; }},
    };
    for (const Announcement& a : announcements) {
        a.emitIt();
        // Each binding is awaited before the next protocol announces, so a failure names the
        // protocol it belongs to.
        EXPECT_TRUE(test::spinUntil([&] { return a.bound(controller().getBinding(value)); })) << a.protocol;
    }
    // Each announcement added its own part; the earlier ones stay.
    const Binding all = controller().getBinding(value);
    EXPECT_TRUE(all.key && all.midi && all.osc && all.artnet);
}

TEST_P(BindingControllerTest, SavedBindingsApplyByCommandNameAndAlwaysComplete)
{
    Owner& a = owner(QStringLiteral("A"));
    // Shares its command names with the first owner but has ids of its own, so one saved binding
    // has to reach two actions.
    Owner& twin = owner(QStringLiteral("A"));
    Owner& c = owner(QStringLiteral("C"));
    std::vector<Binding> saved(3);
    saved[0].command = QStringLiteral("A / Toggle");
    saved[0].osc = binding::OSC(QStringLiteral("/a"));
    saved[1].command = QStringLiteral("Nobody / Value");
    saved[1].osc = binding::OSC(QStringLiteral("/n"));
    saved[2].command = QStringLiteral("C / Value");
    saved[2].osc = binding::OSC(QStringLiteral("/c"));
    // Optional, so that a completion with nothing left over differs from one that has not come
    // yet.
    std::optional<std::vector<Binding>> unmatched;
    controller().applyBindings(saved, [&](std::vector<Binding> left) { unmatched = std::move(left); });
    ASSERT_TRUE(test::spinUntil([&] { return unmatched.has_value(); }));
    // The callback gets back the bindings whose command no action has: one of the three here. It
    // does not keep the others from being applied.
    ASSERT_EQ(unmatched->size(), 1u);
    EXPECT_EQ(unmatched->front().command, "Nobody / Value");
    EXPECT_NE(oscInput(a.id(Owner::Toggle)), nullptr);
    EXPECT_NE(oscInput(twin.id(Owner::Toggle)), nullptr) << "every action of the name";
    EXPECT_NE(oscInput(c.id(Owner::Value)), nullptr);

    // Toggles get the bool, once the restored input reaches its action.
    ASSERT_TRUE(test::spinUntil([&] {
        // Counts the clients on the manager's thread. A missing input leaves the count at 0, and
        // the spin asks again. An input alone is not enough: without a client, its message would
        // reach no action.
        std::size_t clients = 0;
        manager->post(
            [&] {
                if (auto* r = dynamic_cast<Ressource*>(OSCManager::instance().actionInput(a.id(Owner::Toggle))))
                    clients = r->clientCount();
            },
            true);
        return clients > 0;
    }));
    send(a.id(Owner::Toggle), 1.0f);
    ASSERT_TRUE(test::spinUntil([&] {
        std::lock_guard<std::mutex> lock(a.mutex);
        return !a.toggles.empty();
    }));

    // An id nobody holds, and a render side that is gone: completed, false.
    EXPECT_FALSE(bound([&](auto done) { controller().applyBinding(saved[0], 999999, done); }));
    // The source yields no manager for the rest of this test, so this check comes last. The
    // completion must still be called, or the wait in bound() would run out.
    controller().setGLManagerSource([] { return nullptr; });
    EXPECT_FALSE(bound([&](auto done) { controller().learnOsc(binding::OSC(QStringLiteral("/x")), c.id(Owner::Toggle), done); }));
}

TEST_P(BindingControllerTest, AMessageArrivingAsTheRestoreCompletesReachesItsAction)
{
    // The restore completes only once each restored input has its action
    // as a client: a message at that very moment is not lost.
    Owner& fader = owner(QStringLiteral("Fader"));
    Owner& pad = owner(QStringLiteral("Pad"));
    std::vector<Binding> saved(2);
    saved[0].command = QStringLiteral("Fader / Value");
    saved[0].osc = binding::OSC(QStringLiteral("/fader"));
    saved[1].command = QStringLiteral("Pad / Toggle");
    saved[1].osc = binding::OSC(QStringLiteral("/pad"));
    bool restored = false;
    // Both messages are sent once, from inside the completion and with no retry, so one that
    // arrives before its action is connected is lost and the waits below fail.
    controller().applyBindings(saved, [&](std::vector<Binding> left) {
        EXPECT_TRUE(left.empty());
        send(fader.id(Owner::Value), 0.5f);
        send(pad.id(Owner::Toggle), 1.0f);
        // Set after both sends, so the wait below ends only when they have been handed over.
        restored = true;
    });
    ASSERT_TRUE(test::spinUntil([&] { return restored; }));
    ASSERT_TRUE(test::spinUntil([&] { return !fader.valuesSeen().empty(); }));
    // 0.5 of 0..100.
    EXPECT_FLOAT_EQ(fader.valuesSeen().front(), 50.0f);
    EXPECT_TRUE(test::spinUntil([&] {
        std::lock_guard<std::mutex> lock(pad.mutex);
        return !pad.toggles.empty();
    }));
}

TEST_P(BindingControllerTest, AGoneInterfaceTakesItsBindingsAndTheActiveActionWithIt)
{
    owners.push_back(std::make_unique<Owner>(QStringLiteral("Gone")));
    const int value = owners.back()->id(Owner::Value);
    ASSERT_TRUE(bound([&](auto done) { controller().learnOsc(binding::OSC(QStringLiteral("/gone")), value, done); }));
    ASSERT_NE(oscInput(value), nullptr);
    // Makes the action the active one, so that its going has two things to clear: its binding and
    // the learning state.
    controller().focusLearning(value);
    EXPECT_TRUE(controller().hasActiveLearningAction());
    EXPECT_TRUE(owners.back()->interface->isActiveActionId(Owner::Value));

    owners.pop_back();
    // These two checks do not wait: the controller must have forgotten the action by the time the
    // interface's destructor returns. Only the input on the render side may follow later.
    EXPECT_FALSE(controller().hasAction(value));
    EXPECT_FALSE(controller().hasActiveLearningAction());
    EXPECT_TRUE(test::spinUntil([&] { return oscInput(value) == nullptr; })) << "its input left the render side";
}

TEST_P(BindingControllerTest, OverlayColourFollowsTheFirstLearnModeOn)
{
    // Fully transparent while no learn mode is on.
    EXPECT_EQ(controller().overlayColor().alpha(), 0);
    EXPECT_FALSE(controller().learningActive());
    LearnModeSwitch::osc().setLearningActive(true);
    LearnModeSwitch::midi().setLearningActive(true);
    // Two learn modes are on at once, and a single colour is still expected.
    const QColor c = controller().overlayColor();
    // rgb() leaves the alpha out, so the opacity is checked on its own. The tolerance allows for
    // rounding in the stored alpha: 191 of 255 is 0.749.
    EXPECT_EQ(c.rgb(), QColor(148, 46, 227).rgb());
    EXPECT_NEAR(c.alphaF(), 0.75, 0.01);
    EXPECT_TRUE(controller().learningActive());

    // Switching the last learn mode off clears the active action.
    Owner& o = owner(QStringLiteral("Lit"));
    // Without an active action, the last check would hold even if nothing had been cleared.
    controller().focusLearning(o.id(Owner::Value));
    LearnModeSwitch::osc().setLearningActive(false);
    LearnModeSwitch::midi().setLearningActive(false);
    // Called directly, so the check does not depend on a change notification having been
    // delivered.
    controller().updateLearningState();
    EXPECT_FALSE(controller().hasActiveLearningAction());
}

// Before anything makes the MIDI manager (the render thread makes it as it
// starts) no MIDI input is bound to an action: the feedbacks send nothing to
// MIDI, and they neither make the manager nor wait while another thread
// makes it. In a process of its own, where no earlier test made it.
TEST_P(BindingControllerTest, FeedbackBeforeTheMidiManagerIsMadeMakesNone)
{
    // This style starts the test program anew for the child and runs only this test up to the
    // death statement, instead of just forking. The child therefore does not inherit singletons
    // made by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Owner& o = owner(QStringLiteral("Fader"));
    const int value = o.id(Owner::Value);
    ASSERT_NE(value, 0);
    // The exit code tells the outcomes apart: 2 means the manager existed beforehand, so the run
    // shows nothing; 1 means a feedback call made it; 0 means there is still none. std::_Exit ends
    // the child at once, without running static destructors or exit handlers.
    EXPECT_EXIT(
        {
            const bool madeBefore = MidiManager::existingInstance() != nullptr;
            controller().feedback(value, QVariant(50.0));
            controller().valueFeedback(value, QVariant(50.0));
            controller().ledFeedback(value, 127);
            std::_Exit(madeBefore ? 2 : MidiManager::existingInstance() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The parameter tells whether the manager runs single-threaded: each test runs once with false, on
// a render thread, and once with true.
INSTANTIATE_TEST_SUITE_P(Threads, BindingControllerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // These names become the suffix of the test name, in place of a bare
                             // index.
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });
