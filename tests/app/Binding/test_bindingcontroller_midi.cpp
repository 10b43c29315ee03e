// A controller on a JACK port of a server of the test's own, end to end:
// bindings applied by the binding controller make its fader set a
// parameter's value and its pad play a sequence, and the value goes back to
// the fader's LED.

#include "app/Binding/bindingcontroller.h"
#include "app/sequences/sequenceactions.h"
#include "app/sequences/sequencebackend.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/animationhost.h"
#include "src/ressource/legacyanimableparameterbackendimpl.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/rtmidibackend.h"

#include "support_jackmidifixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace OV2;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A group's opacity, 0 to 100.
struct Opacity
{
    // The value starts at 100, the top of the range, and the test takes the first value other than
    // 100 as the sign that a fader message arrived.
    Opacity()
        : parameter("Opacity", 0, [](const AnyValue&) {}, [](RessourceID) {}, AnyValue(100.0f), AnyValue(0.0f),
                    AnyValue(100.0f))
        , backend(std::make_unique<LegacyAnimableParameterBackendImpl>(&parameter), &parameter,
                  [] { return QStringLiteral("Show / Group"); }, [](AssignableAction*) {}, 0.0f, 100.0f)
    {
        setAnimationHost(nullptr);
    }
    // Declared before the backend, whose constructor is given this member's address. Members are
    // destroyed in reverse order, so the parameter also outlives the backend.
    AnimableParameterClientWrapper parameter;
    AnimableParameterBackend backend;
};

// Both bindings and openDevice use this one string, and it has to match the port that the
// controller named "Orvane Show Pad" puts on the server.
const std::string Device = "Orvane Show Pad (capture):MIDI 1";

class MidiEndToEnd : public test::JackMidiFixture
{
protected:
    void SetUp() override
    {
        JackMidiFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest leave out the test body, so no test runs
        // without a server.
        ASSERT_TRUE(serverRuns());
    }
    using JackMidiFixture::apply;
    // Fills a Binding with only a command and a MIDI part, then hands it to the fixture's own
    // apply. Without the using line above, this overload would hide the inherited one and the
    // inner call would not compile.
    static bool apply(const QString& command, const binding::MIDI& midi, int actionId)
    {
        Binding binding;
        binding.command = command;
        binding.midi = midi;
        return apply(binding, actionId);
    }
};

} // namespace

TEST_P(MidiEndToEnd, APadSetsAValuePlaysASequenceAndItsLedFollows)
{
    test::JackController pad("Orvane Show Pad");
    ASSERT_TRUE(pad.isReady()) << pad.error();
    ASSERT_TRUE(openDevice(Device));

    Opacity opacity;
    const int setValue = opacity.backend.assignableInterface()->globalIdOf(AnimableParameterBackend::SetValue);
    ASSERT_NE(setValue, 0);
    ASSERT_TRUE(apply(QStringLiteral("Show / Group / Opacity / Value"),
                      binding::MIDI(MidiMessageInfo{Device, 1, 7, 0xB0}), setValue));

    SequenceBackend sequence(SceneID(9));
    // Guards calls, which the services append to on whichever thread runs the action while the
    // test polls it.
    std::mutex callsMutex;
    QStringList calls;
    SequenceActions::Services services;
    services.gridName = [](SceneID) { return QStringLiteral("Main"); };
    services.setEditedSequence = [&](SceneID id) {
        std::lock_guard<std::mutex> lock(callsMutex);
        calls.push_back(QStringLiteral("edit %1").arg(id.value()));
    };
    services.displayQuantized = [&](SequenceBackend* s, Beats) {
        std::lock_guard<std::mutex> lock(callsMutex);
        calls.push_back(QStringLiteral("display %1").arg(s->id().value()));
    };
    auto actions = SequenceActions::createInterface(&sequence, nullptr, services);
    const int play = actions->globalIdOf(int(SharedConstants::SequenceAction::Play));
    ASSERT_NE(play, 0);
    // Channels count from 1 here and the status byte carries no channel: channel 10 with 0x90
    // matches 0x90 + 9 = 0x99, the first byte the pad sends below.
    ASSERT_TRUE(apply(actions->action(SharedConstants::SequenceAction::Play)->name(),
                      binding::MIDI(MidiMessageInfo{Device, 10, 36, 0x90}), play));

    // The fader at 64 of 127 sets the opacity to that part of 0..100, and
    // the value it ran with goes back to the fader's LED.
    ASSERT_TRUE(test::sendUntil([&] { pad.play({0xB0, 7, 64}); }, [&] { return opacity.backend.value() != 100.0f; }));
    // 64 / 127 * 100 is about 50.39.
    EXPECT_NEAR(opacity.backend.value(), 64.0f / 127.0f * 100.0f, 0.01f);
    ASSERT_TRUE(test::sendUntil([&] { pad.play({0xB0, 7, 64}); }, [&] { return !pad.received().empty(); }));
    // The same position was sent during two waits, so several LED messages may be here, and each
    // must repeat the fader's bytes.
    for (const Bytes& led : pad.received())
        EXPECT_EQ(led, (Bytes{0xB0, 7, 64}));

    // The pad (a note on channel 10) plays the sequence.
    const auto played = [&] {
        std::lock_guard<std::mutex> lock(callsMutex);
        return calls.contains(QStringLiteral("display 9"));
    };
    ASSERT_TRUE(test::sendUntil([&] { pad.play({0x99, 36, 100}); }, played));
    // Taken only after the wait has ended: held during it, the lock would block the services and
    // the played check.
    std::lock_guard<std::mutex> lock(callsMutex);
    // Play makes the sequence the edited one before it displays it. Repeated presses only append,
    // so the first entry still belongs to the first press.
    EXPECT_EQ(calls.first(), "edit 9");
}

INSTANTIATE_TEST_SUITE_P(Threads, MidiEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "RenderThread";
                         });
