#include "src/ressource/controllersocket.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

#include <memory>
#include <utility>

namespace OV2 {

namespace {

// The sockets' thread and the object its sockets hang from. It starts at the
// first socket call and stops when the application object goes (or at the
// program's end without one), deleting the sockets there.
class SocketsThread
{
public:
    static SocketsThread& instance()
    {
        static SocketsThread thread;
        return thread;
    }
    ~SocketsThread() { stop(); }

    // The sockets' parent, on the running thread.
    QObject* context()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_thread) {
            m_thread = std::make_unique<QThread>();
            m_thread->setObjectName(QStringLiteral("Controller Sockets"));
            m_context = new QObject();
            m_context->moveToThread(m_thread.get());
            m_thread->start();
            qAddPostRoutine(&SocketsThread::stopRoutine);
        }
        return m_context;
    }
    // Null while the thread is not running (it is not started for this).
    QObject* existingContext()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_context;
    }

    void stop()
    {
        std::unique_ptr<QThread> thread;
        QObject* context = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            thread = std::move(m_thread);
            context = std::exchange(m_context, nullptr);
        }
        if (!thread)
            return;
        // Deleted on its own thread, with the sockets, before it ends.
        context->deleteLater();
        thread->quit();
        thread->wait();
    }

private:
    static void stopRoutine() { instance().stop(); }

    // A leaf: the thread's start and stop.
    std::mutex m_mutex;
    std::unique_ptr<QThread> m_thread;
    QObject* m_context = nullptr;
};

// Runs fn on the sockets' thread and waits for it (at once when called
// there).
void onSocketsThread(const std::function<void()>& fn)
{
    QObject* context = SocketsThread::instance().context();
    if (context->thread() == QThread::currentThread())
        fn();
    else
        QMetaObject::invokeMethod(context, fn, Qt::BlockingQueuedConnection);
}

} // namespace

QThread* ControllerSocket::socketsThread()
{
    return SocketsThread::instance().context()->thread();
}

ControllerSocket::ControllerSocket(Setup setup, Receiver receiver)
    : m_setup(std::move(setup)), m_receiver(std::move(receiver))
{
    // Made first, so that it outlives every socket at the program's end.
    SocketsThread::instance();
}

ControllerSocket::~ControllerSocket()
{
    if (QObject* context = SocketsThread::instance().existingContext()) {
        if (context->thread() == QThread::currentThread())
            delete m_socket.data();
        else
            QMetaObject::invokeMethod(context, [this] { delete m_socket.data(); }, Qt::BlockingQueuedConnection);
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    QObject::disconnect(m_binderEnd);
    if (m_mailbox) {
        if (m_mailbox->thread() == QThread::currentThread())
            delete m_mailbox;
        else
            m_mailbox->deleteLater();
    }
}

bool ControllerSocket::bind(const QHostAddress& address, quint16 port, QAbstractSocket::BindMode mode, QString* error)
{
    receiveHere();
    bool bound = false;
    QString reason;
    onSocketsThread([&] {
        ensureSocket();
        ++m_generation;
        m_socket->abort();
        bound = m_socket->bind(address, port, mode);
        if (!bound)
            reason = m_socket->errorString();
        publishState();
    });
    if (error)
        *error = reason;
    return bound;
}

void ControllerSocket::close()
{
    if (!SocketsThread::instance().existingContext()) {
        // Never started, or stopped with every socket.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bound = false;
        return;
    }
    onSocketsThread([this] {
        ++m_generation;
        if (m_socket)
            m_socket->abort();
        publishState();
    });
}

void ControllerSocket::closeIfBoundHere()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_binder != QThread::currentThread())
            return;
    }
    close();
}

bool ControllerSocket::isBound() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bound;
}

QHostAddress ControllerSocket::localAddress() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bound ? m_address : QHostAddress();
}

quint16 ControllerSocket::localPort() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_bound ? m_port : 0;
}

void ControllerSocket::ensureSocket()
{
    if (m_socket)
        return;
    m_socket = new QUdpSocket(SocketsThread::instance().existingContext());
    if (m_setup)
        m_setup(m_socket.data());
}

void ControllerSocket::readPending()
{
    if (!m_socket || m_socket->thread() != QThread::currentThread())
        return;
    std::vector<QNetworkDatagram> batch;
    while (m_socket && m_socket->hasPendingDatagrams()) {
        QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (datagram.isValid())
            batch.push_back(std::move(datagram));
    }
    if (batch.empty())
        return;
    const quint64 generation = m_generation.load();
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_mailbox)
        return;
    QMetaObject::invokeMethod(
        m_mailbox,
        [this, batch = std::move(batch), generation] {
            for (const QNetworkDatagram& datagram : batch) {
                if (m_generation.load() != generation)
                    return;
                m_receiver(datagram);
            }
        },
        Qt::QueuedConnection);
}

void ControllerSocket::publishState()
{
    const bool bound = m_socket && m_socket->state() == QAbstractSocket::BoundState;
    const QHostAddress address = bound ? m_socket->localAddress() : QHostAddress();
    const quint16 port = bound ? m_socket->localPort() : 0;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bound = bound;
    m_address = address;
    m_port = port;
}

void ControllerSocket::receiveHere()
{
    QThread* here = QThread::currentThread();
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_mailbox && m_binder == here)
        return;
    QObject::disconnect(m_binderEnd);
    if (m_mailbox) {
        // Its thread still runs (an ended one took its mailbox along): it
        // deletes it, after the batches already handed to it.
        m_mailbox->deleteLater();
    }
    m_mailbox = new QObject();
    m_binder = here;
    // The thread that bound the socket ends: nothing reads what arrives any
    // more, so the socket closes and the port is free again.
    QObject* mailbox = m_mailbox;
    m_binderEnd = QObject::connect(here, &QThread::finished, mailbox, [this, mailbox] {
        bool current = false;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            current = m_mailbox == mailbox;
            if (current) {
                m_mailbox = nullptr;
                m_binder = nullptr;
            }
        }
        mailbox->deleteLater();
        if (current)
            close();
    }, Qt::DirectConnection);
}

} // namespace OV2
