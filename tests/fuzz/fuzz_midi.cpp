// Bytes from a MIDI device, as the manager's thread handles them: the first
// input byte chooses learning (bit 0: the learn mode, bit 1: a learning
// target) and the device (bit 2: one that is not open), the rest is one
// message. Only channel messages of three MIDI bytes from the open device
// change a binding or reach the bound inputs, and a learned binding names a
// real channel and control.

#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/midiboolressource.h"
#include "src/ressource/midifloatressource.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/miditoggleressource.h"

#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/fakemidibackend.h"

#include <QCoreApplication>

#include <cmath>
#include <vector>

namespace {

const std::string Device = "Fuzz Pad:Fuzz Pad MIDI 1 20:0";

struct Bound
{
    OV2::MidiFloatRessource fader;
    OV2::MidiToggleRessource toggle;
    OV2::MidiBoolRessource pad;
    OV2::MidiFloatRessource learner;
};

bool isChannelMessage(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 3 && bytes[0] >= 0x80 && bytes[0] < 0xF0 && bytes[1] < 0x80 && bytes[2] < 0x80;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    static int argc = 1;
    static char name[] = "fuzz_midi";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    OV2::MidiManager& midi = OV2::MidiManager::instance();
    static const std::shared_ptr<OV2::test::FakeMidiDevices> devices = [&] {
        auto made = OV2::test::FakeMidiDevices::make({Device}, {Device});
        midi.setBackend(made->backend());
        midi.switchToDevice(Device);
        return made;
    }();
    (void)devices;
    static Bound* bound = [] {
        auto* b = new Bound;
        // Every kind of input on the controls that the seeds play.
        b->fader.setBinding(OV2::binding::MIDI(OV2::MidiMessageInfo{Device, 1, 7, 0xB0}), {});
        b->toggle.setBinding(OV2::binding::MIDI(OV2::MidiMessageInfo{Device, 1, 60, 0x90}), {});
        b->pad.setBinding(OV2::binding::MIDI(OV2::MidiMessageInfo{Device, 10, 36, 0x90}), {});
        return b;
    }();
    static unsigned observed = 0;
    static const bool observing = [&] {
        midi.setMessageObserver([](unsigned, unsigned channel, unsigned control, int value) {
            OV_FUZZ_CHECK(channel >= 1 && channel <= 16 && control < 128 && value >= 0 && value < 128);
            ++observed;
        });
        return true;
    }();
    (void)observing;
    if (size == 0)
        return 0;

    const std::uint8_t mode = data[0];
    const std::vector<std::uint8_t> bytes(data + 1, data + std::min<size_t>(size, 17));
    const std::string device = (mode & 4) ? std::string("Fuzz Other") : Device;
    OV2::LearnModeSwitch::midi().setLearningActive(mode & 1);
    const OV2::binding::MIDI before = bound->learner.binding();
    if (mode & 2)
        midi.startLearning(&bound->learner);
    const unsigned observedBefore = observed;

    midi.handleMessage(device, bytes);

    const bool accepted = isChannelMessage(bytes) && device == Device;
    OV_FUZZ_CHECK(observed == observedBefore + (accepted ? 1u : 0u));
    const float last = bound->fader.last();
    OV_FUZZ_CHECK(std::isfinite(last) && last >= 0.0f && last <= 1.0f);
    if (mode & 2) {
        const OV2::MidiMessageInfo& info = bound->learner.binding().info;
        if (accepted) {
            OV_FUZZ_CHECK(info.device == Device && info.channel == (bytes[0] & 0x0F) + 1 && info.control == bytes[1]);
            OV_FUZZ_CHECK(info.msgType == (bytes[0] & 0xF0));
        } else {
            OV_FUZZ_CHECK(bound->learner.binding() == before);
        }
        midi.takeLearningTarget();
    }
    OV2::LearnModeSwitch::midi().setLearningActive(false);
    return 0;
}
