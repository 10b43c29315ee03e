#pragma once

// A UDP socket that only sends, for any thread at once: each datagram is one
// system call on one descriptor, which the system keeps whole, so a sender
// needs neither an event loop nor a thread of its own, and a value fed back
// on the thread that changed it leaves at once. It binds a port of its own
// (never shared) for each address family at its first datagram to that
// family. A send never blocks: a datagram the system cannot take now is
// dropped, as a full socket buffer drops it on the wire.

#include <QByteArray>
#include <QHostAddress>

#include <mutex>

namespace OV2 {

class DatagramSender
{
public:
    DatagramSender() = default;
    ~DatagramSender();

    DatagramSender(const DatagramSender&) = delete;
    DatagramSender& operator=(const DatagramSender&) = delete;

    // Whether the whole datagram went out; false for a null destination.
    bool send(const QByteArray& datagram, const QHostAddress& destination, quint16 port);

private:
    // The descriptor of the family, made at first use; -1 when none can be.
    int descriptor(bool v6);

    // A leaf: only the descriptors' making and closing take it.
    std::mutex m_mutex;
    int m_v4 = -1;
    int m_v6 = -1;
};

} // namespace OV2
