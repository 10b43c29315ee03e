#pragma once

// A controller's UDP input socket (OSC, Art-Net). Every such socket lives on
// one thread of their own, "Controller Sockets": it is made, bound, read,
// closed and deleted there, whichever thread asks, so its notifiers and
// signals never meet another thread. The protocol managers are process-wide
// while the render side that binds them comes and goes (a GL manager per
// session, a render thread or none), and a socket that followed its callers
// ended up used from two threads at once.
//
// A bind or a close waits for the sockets' thread, which takes no lock and
// waits for nobody: it only runs socket calls and hands datagrams on. The
// datagrams it reads go, in order, to the thread that bound the socket last,
// through that thread's event queue; a batch read before a later bind or
// close is dropped.

#include <QAbstractSocket>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class QNetworkDatagram;
class QObject;
class QThread;
class QUdpSocket;

namespace OV2 {

class ControllerSocket
{
public:
    // Connects a new socket's signals, on the sockets' thread: its readyRead
    // to a call of readPending, directly; others with the socket as their
    // context, so that they are handled there.
    using Setup = std::function<void(QUdpSocket*)>;
    // A datagram received, on the thread that bound the socket.
    using Receiver = std::function<void(const QNetworkDatagram&)>;

    ControllerSocket(Setup setup, Receiver receiver);
    ~ControllerSocket();

    ControllerSocket(const ControllerSocket&) = delete;
    ControllerSocket& operator=(const ControllerSocket&) = delete;

    // Closes the socket, then binds it: its datagrams reach the calling
    // thread from then on. False with the socket's reason in `error`.
    bool bind(const QHostAddress& address, quint16 port, QAbstractSocket::BindMode mode, QString* error = nullptr);
    // Nothing is received any more and the port is free once it returns.
    void close();
    // Closes only when the calling thread bound the socket last: the render
    // side that used it ends.
    void closeIfBoundHere();

    // Any thread.
    bool isBound() const;
    QHostAddress localAddress() const;
    quint16 localPort() const;

    // On the sockets' thread, when the socket has datagrams: reads them and
    // hands them to the thread that bound it.
    void readPending();

    // The thread all controller sockets live on (started when first needed).
    static QThread* socketsThread();

private:
    // On the sockets' thread.
    void ensureSocket();
    void publishState();
    // On the calling thread: its mailbox takes the datagrams from now on.
    void receiveHere();

    Setup m_setup;
    Receiver m_receiver;
    // Only touched on the sockets' thread (or once it has ended).
    QPointer<QUdpSocket> m_socket;
    // Bumped by each bind and close: a batch read before it is dropped.
    std::atomic<quint64> m_generation{0};

    // A leaf: the published state and the receiving thread's mailbox. The
    // sockets' thread posts to the mailbox under it and the mailbox is
    // deleted under it, so no batch is posted to a mailbox being deleted.
    mutable std::mutex m_mutex;
    bool m_bound = false;
    QHostAddress m_address;
    quint16 m_port = 0;
    QObject* m_mailbox = nullptr;
    QThread* m_binder = nullptr;
    QMetaObject::Connection m_binderEnd;
};

} // namespace OV2
