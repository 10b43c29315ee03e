#pragma once

// A MIDI controller on JACK, for the tests that run a JACK server of their
// own (jackserver.h): what it plays leaves from "<name> (capture):MIDI 1",
// what it is sent arrives at "<name> (playback):MIDI 1" (JACK's names for the
// two directions of a device). Its two ports are JACK clients as the
// application's own (src/ressource/jackmidiclient.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OV2 {
class JackMidiClient;
}

namespace OV2::test {

class JackController
{
public:
    using Bytes = std::vector<std::uint8_t>;

    // A loaded JACK server refuses a new client now and then: the callers
    // ask that many times.
    static constexpr int Attempts = 20;

    explicit JackController(const std::string& name);
    ~JackController();

    JackController(const JackController&) = delete;
    JackController& operator=(const JackController&) = delete;

    bool isReady() const { return m_leds != nullptr; }
    // Why it is not ready.
    const std::string& error() const { return m_error; }
    // The name its input port is listed under.
    std::string device() const { return m_name + " (capture):MIDI 1"; }
    void play(const Bytes& bytes);
    std::vector<Bytes> received() const;

private:
    std::string m_name;
    // Declared before the ports: JACK's process thread may still call in
    // until they close.
    mutable std::mutex m_mutex;
    std::vector<Bytes> m_received;
    std::string m_error;
    std::unique_ptr<JackMidiClient> m_keys;
    std::unique_ptr<JackMidiClient> m_leds;
};

// JACK applies a new port connection to its graph from a later cycle on:
// what is sent before that is lost (a controller's message, or the LED that
// answers it). Sends until something arrived, the event loop running in
// between; false after 30 s.
bool sendUntil(const std::function<void()>& send, const std::function<bool()>& arrived);

} // namespace OV2::test
