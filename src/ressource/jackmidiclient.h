#pragma once

// One JACK client with one MIDI port, either direction. Its port is
// registered before the client is activated, and the client is deactivated
// before its port goes and its queue is freed: libjack walks a client's port
// list on its notification thread (the latency updates that follow every
// change of the graph) without a lock, so a port registered or unregistered
// on an active client can meet that walk and crash, and a process cycle may
// still be running until the client is deactivated.
// An input hands every message to its receiver on JACK's process thread;
// an output queues what it is given and sends it in the next cycle.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV2 {

class JackMidiClient
{
public:
    enum class Direction { Input, Output };
    // Called on JACK's process thread with the bytes of one message.
    using Receiver = std::function<void(const std::vector<std::uint8_t>&)>;

    // The client <clientName> with the port <portName>, active; null, with
    // the reason in error, when the server refuses it or is not running.
    // JACK may give the client another name when the name is taken:
    // portName() is the port's full name.
    static std::unique_ptr<JackMidiClient> open(const std::string& clientName, const std::string& portName,
                                                Direction direction, Receiver receiver, std::string& error);
    // No message reaches the receiver after this.
    ~JackMidiClient();

    JackMidiClient(const JackMidiClient&) = delete;
    JackMidiClient& operator=(const JackMidiClient&) = delete;

    Direction direction() const;
    // "<client>:<port>".
    std::string portName() const;
    // The full names of the other MIDI ports this port can connect to (the
    // sources of an input, the destinations of an output), this client's
    // own excluded.
    std::vector<std::string> peers() const;
    // Connects the port of that full name to this one (to an input) or this
    // one to it (from an output); an existing connection counts as made.
    bool connect(const std::string& peer, std::string& error);
    // An output's message, sent in the next cycle; false with the reason in
    // error on an input, for an empty message or when the queue is full.
    // Calls to it are serialised by the caller.
    bool send(const std::vector<std::uint8_t>& message, std::string& error);

private:
    struct State;
    explicit JackMidiClient(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

} // namespace OV2
