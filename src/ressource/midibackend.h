#pragma once

// The MIDI service the MIDI manager talks to: lists the ports by name and
// opens them by their index in that list. The ports report driver errors as
// texts and never throw; an input port hands every message to its receiver on
// the driver's own thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV2 {

class MidiBackend
{
public:
    // Called on the driver's thread with the bytes of one message.
    using Receiver = std::function<void(const std::vector<std::uint8_t>&)>;

    class InputPort
    {
    public:
        virtual ~InputPort() = default;
        // Opens the port of that index of inputPortNames(); false with the
        // driver's text in error when it did not open.
        virtual bool open(unsigned index, std::string& error) = 0;
        virtual bool isOpen() const = 0;
        virtual void close() = 0;
    };

    class OutputPort
    {
    public:
        virtual ~OutputPort() = default;
        // Opens the port of that index of outputPortNames().
        virtual bool open(unsigned index, std::string& error) = 0;
        virtual bool isOpen() const = 0;
        virtual void close() = 0;
        // False with the driver's text in error when it was not sent.
        virtual bool send(const std::vector<std::uint8_t>& message, std::string& error) = 0;
    };

    virtual ~MidiBackend() = default;

    // The name of the MIDI service ("ALSA", "JACK", ...).
    virtual std::string name() const = 0;
    // Empty when the service is not reachable.
    virtual std::vector<std::string> inputPortNames() = 0;
    virtual std::vector<std::string> outputPortNames() = 0;
    // Null, with the driver's text in error, when the service refuses.
    virtual std::unique_ptr<InputPort> createInput(Receiver receiver, std::string& error) = 0;
    virtual std::unique_ptr<OutputPort> createOutput(std::string& error) = 0;
};

} // namespace OV2
