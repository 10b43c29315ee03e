/*
 * Opens two JACK ports as a pair, sends through one, and collects what reaches the other under a
 * mutex, as messages come in on JACK's thread.
 */
#include "jackcontroller.h"

#include "testsupport.h"

#include "src/ressource/jackmidiclient.h"

#include <QElapsedTimer>

namespace OV2::test {

JackController::JackController(const std::string& name) : m_name(name)
{
    for (int attempt = 0; attempt < Attempts && !m_leds; ++attempt) {
        m_error.clear();
        auto keys = JackMidiClient::open(name + " (capture)", "MIDI 1", JackMidiClient::Direction::Output, {}, m_error);
        if (!keys)
            continue;
        auto leds = JackMidiClient::open(
            name + " (playback)", "MIDI 1", JackMidiClient::Direction::Input,
            [this](const Bytes& message) {
                std::lock_guard<std::mutex> guard(m_mutex);
                m_received.push_back(message);
            },
            m_error);
        if (!leds)
            continue;
        // Kept only once both are open, so m_leds alone can answer isReady(); a refused second
        // port closes the first before the next attempt.
        m_keys = std::move(keys);
        m_leds = std::move(leds);
    }
}

// Defined here, where JackMidiClient is a complete type, as unique_ptr needs to delete it.
JackController::~JackController() = default;

void JackController::play(const Bytes& bytes)
{
    std::string error;
    if (m_keys)
        m_keys->send(bytes, error);
}

std::vector<JackController::Bytes> JackController::received() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_received;
}

bool sendUntil(const std::function<void()>& send, const std::function<bool()>& arrived)
{
    QElapsedTimer clock;
    clock.start();
    // With nothing arriving, `send` runs up to about 150 times (30000 / 200), so a receiver may
    // see duplicates.
    while (clock.elapsed() < 30000) {
        send();
        if (spinUntil(arrived, 200))
            return true;
    }
    return false;
}

} // namespace OV2::test
