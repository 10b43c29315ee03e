#pragma once

// The last message each controller protocol received, for the settings
// dialogs to show. The protocol managers' observers record every message on
// the render thread; the GUI thread hears of them through one queued notice
// at a time, so a flood of messages never fills its event queue. What a
// protocol's messages are called and how one reads is its row's
// (ProtocolRow<Record>::monitor, describeMessage; see protocolrow.h).

#include "src/ressource/controllermessage.h"
#include "src/ressource/controllerprotocols.h"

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
    // A protocol's place in the monitor, as its row gives it; the program's
    // protocols by name.
    enum class Protocol { Midi = 0, Osc = 1, Artnet = 2 };
    Q_ENUM(Protocol)

    // One received message (see ControllerMessage).
    using Message = ControllerMessage;

    // Made on first use, which must be on the GUI thread.
    static ControllerMonitor& instance();

    // Any thread: the protocol's last message becomes this one. The first
    // message of each protocol in a run is logged.
    void record(Protocol protocol, const Message& message);
    // The protocol's last message (count 0: none yet).
    Message last(Protocol protocol) const;

    // A message as the dialogs show it, as the row of the protocol of List
    // at that place describes it: MIDI "Channel 1, note or control 7, value
    // 64", OSC "/fader1 0.5", Art-Net "Channel 12, value 255"; empty for a
    // message of count 0.
    template<class List = ControllerProtocolList>
    static QString describe(Protocol protocol, const Message& message);
    // "MIDI", "OSC", "Art-Net".
    template<class List = ControllerProtocolList>
    static QString protocolName(Protocol protocol);

    // Render thread: every protocol of List with a monitor row records here
    // what its manager receives.
    template<class List = ControllerProtocolList>
    void observeProtocols();

    // Hands show the protocol's last message as described ("Nothing
    // received yet" before the first) now and after every later one, while
    // context lives (GUI thread).
    void follow(Protocol protocol, QObject* context, std::function<void(const QString&)> show);

signals:
    // On the GUI thread, after one or more messages were recorded.
    void received(OV2::ControllerMonitor::Protocol protocol);

private:
    ControllerMonitor();

    // f(ProtocolRow<Record>) for the row of List at place, when there is one.
    template<class List, class F>
    static void withRowAt(Protocol protocol, F&& f);

    struct Slot
    {
        mutable std::mutex mutex;
        Message last;
        std::atomic<bool> noticePending{false};
    };
    std::array<Slot, MaxMonitoredProtocols> m_slots;
    // GUI thread: whether the protocol's first message was logged.
    std::array<bool, MaxMonitoredProtocols> m_logged{};
};

template<class List, class F>
void ControllerMonitor::withRowAt(Protocol protocol, F&& f)
{
    List::forEach([&f, protocol](auto tag) {
        using Record = typename decltype(tag)::type;
        if constexpr (HasMonitorRow<Record>::value) {
            if (ProtocolRow<Record>::monitor.place == int(protocol))
                f(ProtocolRow<Record>());
        }
    });
}

template<class List>
QString ControllerMonitor::describe(Protocol protocol, const Message& message)
{
    QString text;
    if (message.count != 0)
        withRowAt<List>(protocol, [&text, &message](auto row) { text = decltype(row)::describeMessage(message); });
    return text;
}

template<class List>
QString ControllerMonitor::protocolName(Protocol protocol)
{
    QString name;
    withRowAt<List>(protocol, [&name](auto row) { name = QLatin1String(decltype(row)::monitor.name); });
    return name;
}

template<class List>
void ControllerMonitor::observeProtocols()
{
    List::forEach([this](auto tag) {
        using Record = typename decltype(tag)::type;
        if constexpr (HasMonitorRow<Record>::value) {
            constexpr int place = ProtocolRow<Record>::monitor.place;
            static_assert(place >= 0 && place < MaxMonitoredProtocols, "a monitor row's place is below MaxMonitoredProtocols");
            ProtocolRow<Record>::observeMessages(
                [this](const ControllerMessage& message) { record(Protocol(place), message); });
        }
    });
}

} // namespace OV2
