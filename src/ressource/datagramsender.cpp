/*
 * Sends each datagram through a lazily opened IPv4 or IPv6 socket, chosen by the destination.
 * send() builds the socket address, gets the family's descriptor under the lock, then calls sendto
 * without it, so concurrent senders do not wait for each other's system call. Failures come back
 * as false, and only a failed bind is logged.
 */
#include "src/ressource/datagramsender.h"

#include <QDebug>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OV2 {

namespace {

int openBound(bool v6)
{
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int bound = -1;
    if (v6) {
        // Only IPv6 here: an IPv4 destination has a socket of its own.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 any {};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any);
    } else {
        sockaddr_in any {};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any);
    }
    if (bound != 0) {
        qWarning().noquote() << "Could not bind a UDP socket to send from:" << std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// The lock does not cover a sendto in progress, so the object must outlive every send.
DatagramSender::~DatagramSender()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_v4 >= 0)
        ::close(m_v4);
    if (m_v6 >= 0)
        ::close(m_v6);
}

int DatagramSender::descriptor(bool v6)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    int& fd = v6 ? m_v6 : m_v4;
    // A failed open leaves -1 in place, so the next datagram to that family tries again.
    if (fd < 0)
        fd = openBound(v6);
    return fd;
}

bool DatagramSender::send(const QByteArray& datagram, const QHostAddress& destination, quint16 port)
{
    if (destination.isNull() || datagram.isEmpty())
        return false;
    // IPv4-mapped IPv6 addresses convert too and take the IPv4 socket, since the IPv6 one is
    // IPv6-only.
    bool isV4 = false;
    const quint32 v4 = destination.toIPv4Address(&isV4);
    sockaddr_storage to {};
    socklen_t length = 0;
    if (isV4) {
        auto* in = reinterpret_cast<sockaddr_in*>(&to);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        // toIPv4Address gives host byte order, hence the swap; the IPv6 bytes below are already in
        // network order.
        in->sin_addr.s_addr = htonl(v4);
        length = sizeof(sockaddr_in);
    } else {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&to);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR address = destination.toIPv6Address();
        std::memcpy(&in6->sin6_addr, &address, sizeof in6->sin6_addr);
        // A link-local destination names its interface by number or name.
        const QString scope = destination.scopeId();
        bool numbered = false;
        // Scope "3" gives 3 directly; a name such as "eth0" fails the conversion and is looked up
        // instead. An empty scope or unknown name leaves 0, meaning no interface is given.
        in6->sin6_scope_id = scope.toUInt(&numbered);
        if (!numbered && !scope.isEmpty())
            in6->sin6_scope_id = ::if_nametoindex(scope.toLocal8Bit().constData());
        length = sizeof(sockaddr_in6);
    }
    const int fd = descriptor(!isV4);
    if (fd < 0)
        return false;
    const ssize_t sent = ::sendto(fd, datagram.constData(), std::size_t(datagram.size()), MSG_DONTWAIT | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&to), length);
    return sent == ssize_t(datagram.size());
}

} // namespace OV2
