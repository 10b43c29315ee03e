/*
 * Passes controller messages from the recording threads to GUI listeners. record stores the
 * message in its protocol's slot under a mutex and queues at most one notice; the notice, run on
 * the monitor's thread, emits received, and follow's listeners then read the slot again through
 * last.
 */
#include "app/controllermonitor.h"

#include <QDebug>

namespace OV2 {

// The program's protocols are at the places the enumeration names.
static_assert(ProtocolRow<binding::MIDI>::monitor.place == int(ControllerMonitor::Protocol::Midi));
static_assert(ProtocolRow<binding::OSC>::monitor.place == int(ControllerMonitor::Protocol::Osc));
static_assert(ProtocolRow<binding::Artnet>::monitor.place == int(ControllerMonitor::Protocol::Artnet));

ControllerMonitor& ControllerMonitor::instance()
{
    static ControllerMonitor monitor;
    return monitor;
}

ControllerMonitor::ControllerMonitor()
{
    // Listeners may take the notice queued.
    qRegisterMetaType<Protocol>("OV2::ControllerMonitor::Protocol");
}

void ControllerMonitor::record(Protocol protocol, const Message& message)
{
    Slot& slot = m_slots[static_cast<int>(protocol)];
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        // The slot numbers messages itself and ignores the count passed in: after count 4 the next
        // is stored as 5. Any recorded message is thus non-zero, which describe needs to give
        // text.
        const quint64 count = slot.last.count + 1;
        slot.last = message;
        slot.last.count = count;
    }
    // True means a notice is already queued and will read the newer message. A hundred messages
    // before the GUI runs give one notice, showing the hundredth.
    if (slot.noticePending.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this, protocol] {
        // Cleared before the listeners read: a message recorded while they
        // do brings another notice.
        m_slots[static_cast<int>(protocol)].noticePending = false;
        bool& logged = m_logged[static_cast<int>(protocol)];
        if (!logged) {
            logged = true;
            qInfo().noquote() << "First" << protocolName(protocol)
                              << "message received:" << describe(protocol, last(protocol));
        }
        emit received(protocol);
    }, Qt::QueuedConnection);
}

ControllerMonitor::Message ControllerMonitor::last(Protocol protocol) const
{
    const Slot& slot = m_slots[static_cast<int>(protocol)];
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.last;
}

void ControllerMonitor::follow(Protocol protocol, QObject* context, std::function<void(const QString&)> show)
{
    // Reads the slot when called, so a late notice still shows the newest message.
    const auto shown = [this, protocol] {
        const QString text = describe(protocol, last(protocol));
        return text.isEmpty() ? QStringLiteral("Nothing received yet") : text;
    };
    connect(this, &ControllerMonitor::received, context, [protocol, show, shown](Protocol from) {
        if (from == protocol)
            show(shown());
    });
    show(shown());
}

} // namespace OV2
