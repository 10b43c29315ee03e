#include "app/controllermonitor.h"

namespace OV2 {

ControllerMonitor& ControllerMonitor::instance()
{
    static ControllerMonitor monitor;
    return monitor;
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
        emit received(protocol);
    }, Qt::QueuedConnection);
}

ControllerMonitor::Message ControllerMonitor::last(Protocol protocol) const
{
    const Slot& slot = m_slots[static_cast<int>(protocol)];
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.last;
}

} // namespace OV2
