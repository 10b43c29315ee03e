#include "netsync/synchronizer.h"

#include <QDateTime>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_map>

namespace netsync {

struct Synchronizer::Entry
{
    Function function;
    bool leaderOnly = false;
};

// The sockets and everything that touches them, on the network thread.
class Synchronizer::Engine : public QObject
{
public:
    explicit Engine(Synchronizer& owner) : m_owner(owner) {}

    // Returns the bound port, 0 when a bind failed.
    quint16 open(const QHostAddress& address, const QHostAddress& sendAddress, quint16 port)
    {
        m_input = new QUdpSocket(this);
        m_output = new QUdpSocket(this);
        const auto mode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
        if (!m_input->bind(address, port, mode))
            return 0;
        // The sending socket binds the same interface, so nothing leaves
        // through another one.
        if (!m_output->bind(sendAddress.isNull() ? address : sendAddress, 0, mode))
            return 0;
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
    void read()
    {
        while (m_input && m_input->hasPendingDatagrams()) {
            const QNetworkDatagram d = m_input->receiveDatagram();
            m_owner.receive(d.data(), d.senderAddress(), quint16(d.senderPort()));
        }
    }

    Synchronizer& m_owner;
    QUdpSocket* m_input = nullptr;
    QUdpSocket* m_output = nullptr;
};

namespace {
std::string keyString(const FunctionKey& key) { return std::string(key.data(), key.size()); }
} // namespace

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
        call.targetMicros = QDateTime::currentMSecsSinceEpoch() * 1000 + m_config.callDelay.count();
        call.args = args;
        datagram = m_config.signedForm
                       ? encodeSigned(call, makeIdentifier(m_config.instanceId), m_config.sessionKey)
                       : encode(call);
        to = m_config.destinations;
        if (to.isEmpty()) {
            const QHostAddress a = m_config.bindAddress == QHostAddress(QHostAddress::AnyIPv4)
                                           || m_config.bindAddress == QHostAddress(QHostAddress::Any)
                                       ? QHostAddress(QHostAddress::LocalHost)
                                       : m_config.bindAddress;
            to.append({a, m_boundPort ? quint16(m_boundPort) : m_config.port});
        }
    }
    struct Sent
    {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
    };
    auto sent = std::make_shared<Sent>();
    std::unique_lock<std::mutex> engineLock(m_engineMutex);
    Engine* engine = m_engine;
    if (!engine)
        return false;
    // The bytes move to the network thread: no copy stays here whose
    // reference count would be shared across the threads.
    const bool queued = QMetaObject::invokeMethod(
        engine,
        [engine, datagram = std::move(datagram), to = std::move(to), sent] {
            engine->send(datagram, to);
            std::lock_guard<std::mutex> lock(sent->mutex);
            sent->done = true;
            sent->condition.notify_all();
        },
        Qt::QueuedConnection);
    engineLock.unlock();
    if (!wait || !queued)
        return queued;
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
    if (signedForm) {
        if (auto s = decodeSigned(datagram, key)) {
            info.sender = identifierToString(s->sender);
            call = std::move(s->call);
        }
    } else {
        call = decode(datagram);
    }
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

} // namespace netsync
