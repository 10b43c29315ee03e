#pragma once

// MIDI through RtMidi, on one of its services (ALSA sequencer or JACK); on
// JACK, RtMidi only lists the ports, and each port that opens is a JACK
// client of its own (jackmidiclient.h). The
// driver's errors reach the caller of the call that caused them as a text,
// and are logged when they come from the driver's own thread; nothing is
// thrown out of this class. Not thread-safe: the MIDI manager serialises the
// calls.

#include "src/ressource/midibackend.h"

#include <memory>
#include <string>
#include <vector>

class RtMidiIn;
class RtMidiOut;

namespace OV2 {

class RtMidiBackend : public MidiBackend
{
public:
    enum class Service { Alsa, Jack };

    // The ALSA sequencer when the system has one (no /dev/snd on many build
    // and CI machines, nor in containers), JACK otherwise.
    static std::unique_ptr<MidiBackend> createDefault();
    // Null, with the driver's text in error, when the service cannot be used.
    static std::unique_ptr<RtMidiBackend> create(Service service, std::string& error);

    ~RtMidiBackend() override;

    std::string name() const override;
    std::vector<std::string> inputPortNames() override;
    std::vector<std::string> outputPortNames() override;
    std::unique_ptr<InputPort> createInput(Receiver receiver, std::string& error) override;
    std::unique_ptr<OutputPort> createOutput(std::string& error) override;

private:
    RtMidiBackend(Service service, std::unique_ptr<RtMidiIn> probeIn, std::unique_ptr<RtMidiOut> probeOut);

    Service m_service;
    // Never opened: they list the ports.
    std::unique_ptr<RtMidiIn> m_probeIn;
    std::unique_ptr<RtMidiOut> m_probeOut;
};

} // namespace OV2
