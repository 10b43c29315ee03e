#include "app/controllermonitor.h"

#include <QDebug>

namespace OV2 {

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
        const quint64 count = slot.last.count + 1;
        slot.last = message;
        slot.last.count = count;
    }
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

QString ControllerMonitor::protocolName(Protocol protocol)
{
    switch (protocol) {
    case Protocol::Midi: return QStringLiteral("MIDI");
    case Protocol::Osc: return QStringLiteral("OSC");
    case Protocol::Artnet: return QStringLiteral("Art-Net");
    }
    return QString();
}

QString ControllerMonitor::describe(Protocol protocol, const Message& message)
{
    if (message.count == 0)
        return QString();
    switch (protocol) {
    case Protocol::Midi:
        return QStringLiteral("Channel %1, note or control %2, value %3")
            .arg(message.channel)
            .arg(message.control)
            .arg(int(message.value));
    case Protocol::Osc:
        return message.address + QLatin1Char(' ') + QString::number(double(message.value), 'g', 6);
    case Protocol::Artnet:
        // Channels are shown from 1, as lighting desks number them.
        return QStringLiteral("Channel %1, value %2").arg(message.channel + 1).arg(int(message.value));
    }
    return QString();
}

} // namespace OV2
