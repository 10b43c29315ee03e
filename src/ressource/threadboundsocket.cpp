#include "src/ressource/threadboundsocket.h"

#include <QDebug>
#include <QThread>
#include <QUdpSocket>

namespace OV2 {

ThreadBoundSocket::ThreadBoundSocket(Setup setup)
    : m_setup(std::move(setup))
{
}

ThreadBoundSocket::~ThreadBoundSocket()
{
    retire();
}

QUdpSocket* ThreadBoundSocket::here()
{
    QThread* thread = QThread::currentThread();
    if (m_socket && m_socket->thread() == thread)
        return m_socket;
    QThread* owner = m_socket ? m_socket->thread() : nullptr;
    if (m_socket && owner && owner->isRunning())
        // Its thread still runs and may use it: no second socket on the same
        // port. The render side releases its sockets when it ends, so this
        // only happens when a caller bypasses the render thread.
        qWarning().noquote() << "UDP socket used outside the thread it belongs to";
    if (m_socket && owner && owner->isRunning())
        return m_socket;
    retire();
    m_socket = new QUdpSocket();
    // Closed on its own thread when that thread ends, not later from another.
    QUdpSocket* socket = m_socket;
    m_threadEnd = QObject::connect(thread, &QThread::finished, socket, [socket] { socket->abort(); },
                                   Qt::DirectConnection);
    if (m_setup)
        m_setup(m_socket);
    return m_socket;
}

void ThreadBoundSocket::releaseOnThisThread()
{
    if (m_socket && m_socket->thread() == QThread::currentThread())
        retire();
}

void ThreadBoundSocket::retire()
{
    if (!m_socket)
        return;
    QObject::disconnect(m_threadEnd);
    m_socket->disconnect();
    QThread* owner = m_socket->thread();
    if (owner == QThread::currentThread())
        m_socket->abort();
    // Its own thread, or one that has ended (the socket was aborted there):
    // nothing else can reach it any more.
    if (!owner || owner == QThread::currentThread() || !owner->isRunning())
        delete m_socket;
    else
        m_socket->deleteLater();
    m_socket = nullptr;
}

} // namespace OV2
