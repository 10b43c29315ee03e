#pragma once

// A UDP socket that lives on the thread that uses it. The protocol managers
// are process-wide while render threads come and go (a GL manager per
// session, per test): a socket made on an ended thread, or released by the
// render side that made it, is replaced by a new one on the calling thread
// the next time it is needed, so its notifiers always belong to a thread
// with a running event loop. Its signals are connected with the socket as
// their context: they are handled on the socket's thread.

#include <QMetaObject>

#include <functional>

class QUdpSocket;

namespace OV2 {

class ThreadBoundSocket
{
public:
    // Connects a new socket's signals.
    using Setup = std::function<void(QUdpSocket*)>;

    explicit ThreadBoundSocket(Setup setup);
    ~ThreadBoundSocket();

    ThreadBoundSocket(const ThreadBoundSocket&) = delete;
    ThreadBoundSocket& operator=(const ThreadBoundSocket&) = delete;

    // The socket to use on the calling thread (a fresh, unbound one when the
    // previous one belonged to a thread that has ended or let it go).
    QUdpSocket* here();
    // The current socket for state queries; null when there is none.
    QUdpSocket* current() const { return m_socket; }
    // On the socket's own thread: closes and deletes it (the render side
    // ending). Nothing from another thread.
    void releaseOnThisThread();

private:
    void retire();

    Setup m_setup;
    QUdpSocket* m_socket = nullptr;
    QMetaObject::Connection m_threadEnd;
};

} // namespace OV2
