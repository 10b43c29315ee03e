#include "netsync/synchronizer.h"

#include <QDateTime>
#include <QDebug>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace netsync {

struct Synchronizer::Entry
{
    Function function;
    bool leaderOnly = false;
};

namespace {

// A sender that waits for its datagram to leave.
struct Sent
{
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
};

struct Outgoing
{
    QByteArray datagram;
    QList<Destination> to;
    std::shared_ptr<Sent> sent; // null: nobody waits
};

} // namespace

// The sockets and everything that touches them, on the network thread.
class Synchronizer::Engine : public QObject
{
public:
    // Any thread, while the engine lives. Calls queue up and go in one
    // hand-over to the network thread: a burst costs one wake, not one
    // event per call.
    void post(Outgoing&& out)
    {
        bool first;
        {
            std::lock_guard<std::mutex> lock(m_outMutex);
            first = m_outgoing.empty();
            m_outgoing.push_back(std::move(out));
        }
        if (first)
            QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
    }

    explicit Engine(Synchronizer& owner) : m_owner(owner) {}

    // Returns the bound port, 0 when a bind failed.
    quint16 open(const QHostAddress& address, const QHostAddress& sendAddress, quint16 port)
    {
        m_input = new QUdpSocket(this);
        m_output = new QUdpSocket(this);
        // Shared: every instance of this computer binds the session's port
        // and hears each broadcast call once. A loopback session listens on
        // every address and keeps only what was sent to a loopback one,
        // which no other computer can send: it hears the loopback broadcast
        // and the calls sent to it alone.
        m_loopbackOnly = address.isLoopback();
        const QHostAddress listen = m_loopbackOnly ? QHostAddress(QHostAddress::AnyIPv4) : address;
        if (!m_input->bind(listen, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
            qWarning().noquote() << QStringLiteral("Network sync: could not listen on %1 port %2 (%3): another program "
                                                   "holds it; this computer stays out of the session")
                                        .arg(address.toString())
                                        .arg(port)
                                        .arg(m_input->errorString());
            close();
            return 0;
        }
        // The sending socket binds the same interface, so nothing leaves
        // through another one.
        if (!m_output->bind(sendAddress.isNull() ? address : sendAddress, 0, QAbstractSocket::DontShareAddress)) {
            qWarning().noquote() << QStringLiteral("Network sync: could not send from %1 (%2)")
                                        .arg((sendAddress.isNull() ? address : sendAddress).toString(),
                                             m_output->errorString());
            close();
            return 0;
        }
        connect(m_input, &QUdpSocket::readyRead, this, [this] { read(); });
        return m_input->localPort();
    }

    void close()
    {
        delete m_input;
        delete m_output;
        m_input = m_output = nullptr;
    }

    void send(const QByteArray& datagram, const QList<Destination>& to)
    {
        if (!m_output)
            return;
        for (const Destination& d : to)
            m_output->writeDatagram(datagram, d.first, d.second);
    }

private:
    void flush()
    {
        std::vector<Outgoing> batch;
        {
            std::lock_guard<std::mutex> lock(m_outMutex);
            batch.swap(m_outgoing);
        }
        for (Outgoing& out : batch) {
            send(out.datagram, out.to);
            if (out.sent) {
                std::lock_guard<std::mutex> lock(out.sent->mutex);
                out.sent->done = true;
                out.sent->condition.notify_all();
            }
        }
    }

    void read()
    {
        while (m_input && m_input->hasPendingDatagrams()) {
            const QNetworkDatagram d = m_input->receiveDatagram();
            if (m_loopbackOnly && !d.destinationAddress().isLoopback()) {
                ++m_owner.m_dropped;
                continue;
            }
            m_owner.receive(d.data(), d.senderAddress(), quint16(d.senderPort()));
        }
    }

    Synchronizer& m_owner;
    std::mutex m_outMutex;
    std::vector<Outgoing> m_outgoing;
    QUdpSocket* m_input = nullptr;
    QUdpSocket* m_output = nullptr;
    bool m_loopbackOnly = false;
};

namespace {
std::string keyString(const FunctionKey& key) { return std::string(key.data(), key.size()); }
} // namespace

QHostAddress loopbackBroadcast() { return QHostAddress(QStringLiteral("127.255.255.255")); }

Synchronizer::Synchronizer() = default;

Synchronizer::~Synchronizer() { setEnabled(false); }

void Synchronizer::setConfig(const Config& config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config = config;
}

Config Synchronizer::config() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config;
}

void Synchronizer::setDestinations(const QList<Destination>& destinations)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.destinations = destinations;
}

void Synchronizer::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    if (on) {
        const Config config = this->config();
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("Network Sync Thread"));
        {
            std::lock_guard<std::mutex> lock(m_engineMutex);
            m_engine = new Engine(*this);
        }
        m_engine->moveToThread(m_thread.get());
        QObject::connect(m_thread.get(), &QThread::finished, m_engine, &QObject::deleteLater);
        m_thread->start(QThread::HighestPriority);
        quint16 bound = 0;
        Engine* engine = m_engine;
        QMetaObject::invokeMethod(
            m_engine, [&] { bound = engine->open(config.bindAddress, config.sendBindAddress, config.port); },
            Qt::BlockingQueuedConnection);
        m_boundPort = bound;
        {
            std::lock_guard<std::mutex> lock(m_engineMutex);
            m_enabled = true;
        }
        if (bound == 0)
            emit failedToBindToPort(config.port);
    } else {
        Engine* engine;
        {
            std::lock_guard<std::mutex> lock(m_engineMutex);
            m_enabled = false;
            engine = m_engine;
            m_engine = nullptr;
        }
        QMetaObject::invokeMethod(engine, [engine] { engine->close(); }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
        m_boundPort = 0;
    }
}

void Synchronizer::registerFunction(const FunctionKey& key, Function function, bool leaderOnly)
{
    auto entry = std::make_shared<Entry>();
    entry->function = std::move(function);
    entry->leaderOnly = leaderOnly;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_registry[keyString(key)] = std::move(entry);
}

void Synchronizer::unregisterFunction(const FunctionKey& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_registry.erase(keyString(key));
}

bool Synchronizer::isRegistered(const FunctionKey& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_registry.count(keyString(key)) != 0;
}

void Synchronizer::setLeader(const QString& instanceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_leader = instanceId;
}

QString Synchronizer::leader() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_leader;
}

bool Synchronizer::distributeFunctionCall(const FunctionKey& key, const Args& args, bool wait)
{
    if (!m_enabled)
        return false;
    QByteArray datagram;
    QList<Destination> to;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Call call;
        call.key = key;
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch() * 1000;
        call.targetMicros = now + m_config.callDelay.count();
        call.args = args;
        // Starts from the clock, so that a restarted sender's counters stay
        // above those it sent before, then counts one a datagram: the
        // receiver's replay window is a number of datagrams, and two sent
        // from two threads may arrive in either order.
        m_sendCounter = m_sendCounter == 0 ? std::uint64_t(now) : m_sendCounter + 1;
        datagram = m_config.signedForm ? encodeSigned(call, makeIdentifier(m_config.instanceId),
                                                      m_config.sessionKey, m_sendCounter)
                                       : encode(call);
        to = m_config.destinations;
        if (to.isEmpty()) {
            // Loopback (or "any"): the loopback broadcast, which every
            // instance of this computer on the port hears.
            const QHostAddress a = m_config.bindAddress.isLoopback()
                                           || m_config.bindAddress == QHostAddress(QHostAddress::AnyIPv4)
                                           || m_config.bindAddress == QHostAddress(QHostAddress::Any)
                                       ? loopbackBroadcast()
                                       : m_config.bindAddress;
            to.append({a, m_boundPort ? quint16(m_boundPort) : m_config.port});
        }
    }
    std::shared_ptr<Sent> sent = wait ? std::make_shared<Sent>() : nullptr;
    {
        std::lock_guard<std::mutex> engineLock(m_engineMutex);
        if (!m_engine)
            return false;
        // The bytes move to the network thread: no copy stays here whose
        // reference count would be shared across the threads.
        m_engine->post({std::move(datagram), std::move(to), sent});
    }
    if (!wait)
        return true;
    std::unique_lock<std::mutex> lock(sent->mutex);
    return sent->condition.wait_for(lock, std::chrono::seconds(1), [&] { return sent->done; });
}

void Synchronizer::receive(const QByteArray& datagram, const QHostAddress& from, quint16 port)
{
    std::optional<Call> call;
    CallInfo info;
    info.from = from;
    info.fromPort = port;
    bool signedForm;
    QByteArray key;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        signedForm = m_config.signedForm;
        key = m_config.sessionKey;
    }
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch() * 1000;
    const std::int64_t latest = now + std::chrono::microseconds(maxClockSkew).count();
    const std::int64_t earliest = now - std::chrono::microseconds(keyedWindow).count();
    if (signedForm) {
        if (auto s = decodeSigned(datagram, key)) {
            // A keyed datagram is heard once, and only while it is fresh.
            const bool fresh = key.isEmpty()
                               || (s->call.targetMicros >= earliest && s->call.targetMicros <= latest
                                   && acceptCounter(s->sender, s->counter, now));
            if (fresh) {
                info.sender = identifierToString(s->sender);
                call = std::move(s->call);
            }
        }
    } else {
        call = decode(datagram);
    }
    if (call && call->targetMicros > latest)
        call.reset();
    std::shared_ptr<Entry> entry;
    if (call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_registry.find(keyString(call->key));
        if (it != m_registry.end()
            && (!it->second->leaderOnly || (!info.sender.isEmpty() && info.sender == m_leader)))
            entry = it->second;
    }
    if (!entry) {
        ++m_dropped;
        return;
    }
    info.targetMicros = call->targetMicros;
    entry->function(call->args, info);
}

bool Synchronizer::acceptCounter(const Identifier& sender, std::uint64_t counter, std::int64_t nowMicros)
{
    const std::string name(sender.data(), sender.size());
    auto it = m_seen.find(name);
    if (it == m_seen.end()) {
        if (int(m_seen.size()) >= maxTrackedSenders) {
            // The longest silent sender is forgotten; its old datagrams are
            // then past the time window.
            auto oldest = std::min_element(m_seen.begin(), m_seen.end(), [](const auto& a, const auto& b) {
                return a.second.lastHeardMicros < b.second.lastHeardMicros;
            });
            m_seen.erase(oldest);
        }
        SeenCounters first;
        first.greatest = counter;
        first.lastHeardMicros = nowMicros;
        m_seen.emplace(name, first);
        return true;
    }
    SeenCounters& seen = it->second;
    if (counter > seen.greatest) {
        const std::uint64_t shift = counter - seen.greatest;
        // Bit k - 1 stands for greatest - k: every bit moves up by the
        // shift, and the former greatest takes bit shift - 1.
        seen.below = shift >= 64 ? 0 : seen.below << shift;
        if (shift <= 64)
            seen.below |= std::uint64_t(1) << (shift - 1);
        seen.greatest = counter;
        seen.lastHeardMicros = nowMicros;
        return true;
    }
    const std::uint64_t back = seen.greatest - counter;
    if (back == 0 || back > 64)
        return false;
    const std::uint64_t bit = std::uint64_t(1) << (back - 1);
    if (seen.below & bit)
        return false;
    seen.below |= bit;
    seen.lastHeardMicros = nowMicros;
    return true;
}

} // namespace netsync
