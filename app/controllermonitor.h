#pragma once

// The last message each controller protocol received, for the settings
// dialogs to show. The protocol managers' observers record every message on
// the render thread; the GUI thread hears of them through one queued notice
// at a time, so a flood of messages never fills its event queue.

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <mutex>

namespace OV2 {

class ControllerMonitor : public QObject
{
    Q_OBJECT
public:
    enum class Protocol { Midi = 0, Osc = 1, Artnet = 2 };

    // One received message: MIDI fills channel, control and value; OSC the
    // address and value; Art-Net the channel and value. count numbers the
    // messages of the protocol from 1.
    struct Message
    {
        QString address;
        int channel = 0;
        int control = 0;
        float value = 0.0f;
        quint64 count = 0;
    };

    // Made on first use, which must be on the GUI thread.
    static ControllerMonitor& instance();

    // Any thread: the protocol's last message becomes this one.
    void record(Protocol protocol, const Message& message);
    // The protocol's last message (count 0: none yet).
    Message last(Protocol protocol) const;

signals:
    // On the GUI thread, after one or more messages were recorded.
    void received(OV2::ControllerMonitor::Protocol protocol);

private:
    ControllerMonitor() = default;

    struct Slot
    {
        mutable std::mutex mutex;
        Message last;
        std::atomic<bool> noticePending{false};
    };
    std::array<Slot, 3> m_slots;
};

} // namespace OV2
