#include "jackcontroller.h"

#include "testsupport.h"

#include <QElapsedTimer>

#include <rtmidi/RtMidi.h>

namespace OV2::test {

JackController::JackController(const std::string& name) : m_name(name)
{
    for (int attempt = 0; attempt < Attempts && !m_leds; ++attempt) {
        try {
            auto keys = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, name + " (capture)");
            keys->openVirtualPort("MIDI 1");
            auto leds = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, name + " (playback)", 100);
            leds->setCallback(&JackController::received, this);
            leds->openVirtualPort("MIDI 1");
            m_keys = std::move(keys);
            m_leds = std::move(leds);
        } catch (const RtMidiError& e) {
            m_error = e.what();
        }
    }
}

JackController::~JackController()
{
    if (m_leds)
        m_leds->cancelCallback();
}

void JackController::play(const Bytes& bytes)
{
    if (m_keys)
        m_keys->sendMessage(bytes.data(), bytes.size());
}

std::vector<JackController::Bytes> JackController::received() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_received;
}

void JackController::received(double, std::vector<unsigned char>* message, void* data)
{
    auto* self = static_cast<JackController*>(data);
    std::lock_guard<std::mutex> guard(self->m_mutex);
    self->m_received.emplace_back(message->begin(), message->end());
}

bool sendUntil(const std::function<void()>& send, const std::function<bool()>& arrived)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        send();
        if (spinUntil(arrived, 200))
            return true;
    }
    return false;
}

} // namespace OV2::test
