#pragma once

// The last message each controller protocol received, for the settings
// dialogs to show. The protocol managers' observers record every message on
// the render thread; the GUI thread hears of them through one queued notice
// at a time, so a flood of messages never fills its event queue.

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>

namespace OV2 {

class ControllerMonitor : public QObject
{
    Q_OBJECT
public:
    enum class Protocol { Midi = 0, Osc = 1, Artnet = 2 };
    Q_ENUM(Protocol)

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

    // Any thread: the protocol's last message becomes this one. The first
    // message of each protocol in a run is logged.
    void record(Protocol protocol, const Message& message);
    // The protocol's last message (count 0: none yet).
    Message last(Protocol protocol) const;

    // A message as the dialogs show it: MIDI "Channel 1, note or control 7,
    // value 64", OSC "/fader1 0.5", Art-Net "Channel 12, value 255"; empty
    // for a message of count 0.
    static QString describe(Protocol protocol, const Message& message);
    // "MIDI", "OSC", "Art-Net".
    static QString protocolName(Protocol protocol);

    // Hands show the protocol's last message as described ("Nothing
    // received yet" before the first) now and after every later one, while
    // context lives (GUI thread).
    void follow(Protocol protocol, QObject* context, std::function<void(const QString&)> show);

signals:
    // On the GUI thread, after one or more messages were recorded.
    void received(OV2::ControllerMonitor::Protocol protocol);

private:
    ControllerMonitor();

    struct Slot
    {
        mutable std::mutex mutex;
        Message last;
        std::atomic<bool> noticePending{false};
    };
    std::array<Slot, 3> m_slots;
    // GUI thread: whether the protocol's first message was logged.
    std::array<bool, 3> m_logged{};
};

} // namespace OV2
