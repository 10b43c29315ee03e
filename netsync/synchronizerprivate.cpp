#include "netsync/synchronizerprivate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QNetworkDatagram>
#include <QProcess>
#include <QThread>
#include <QUdpSocket>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <exception>
#include <limits>
#include <string_view>

namespace netsync {

// Runs the timers of the time-synchronised calls: an I/O context kept
// running by a work guard until the guard is released, then until its last
// timer has fired.
class AsioThread : public QThread
{
public:
    AsioThread() : m_guard(boost::asio::make_work_guard(m_context)) {}
    boost::asio::io_context& context() { return m_context; }
    void releaseWork() { m_guard.reset(); }

protected:
    void run() override { m_context.run(); }

private:
    boost::asio::io_context m_context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_guard;
};

namespace {

std::int64_t nowMicros() { return QDateTime::currentMSecsSinceEpoch() * 1000; }

} // namespace

std::size_t SynchronizerPrivate::KeyHash::operator()(const FunctionKey& key) const
{
    return std::hash<std::string_view>()(std::string_view(key.data(), key.size()));
}

SynchronizerPrivate::SynchronizerPrivate() : m_home(QThread::currentThread())
{
    // The requests carry these across threads, queued by their names.
    qRegisterMetaType<Synchronizer::Args>("netsync::Synchronizer::Args");
    qRegisterMetaType<Synchronizer::FunctionKey>("netsync::Synchronizer::FunctionKey");
    qRegisterMetaType<std::chrono::microseconds>("std::chrono::microseconds");
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
}

SynchronizerPrivate::~SynchronizerPrivate()
{
    try {
        m_enabled = false;
        stopNetworkThread();
        stopAsioThread();
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("~SynchronizerPrivate exception were thrown : ") + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << QStringLiteral("~SynchronizerPrivate unknown exception were thrown");
    }
}

void SynchronizerPrivate::setConfig(const Config& config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config = config;
}

Config SynchronizerPrivate::config() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config;
}

void SynchronizerPrivate::setDestinations(const QList<Destination>& destinations)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.destinations = destinations;
}

void SynchronizerPrivate::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    if (on) {
        // Enabled before the sockets are bound, so that a report of a port
        // in use finds the synchroniser enabled.
        m_enabled = true;
        if (m_timeSynchronized)
            startAsioThread();
        startNetworkThread();
    } else {
        m_enabled = false;
        // The network thread first: it schedules calls on the timer thread.
        stopNetworkThread();
        stopAsioThread();
        m_boundPort = 0;
    }
}

void SynchronizerPrivate::setPort(quint16 port)
{
    if (m_enabled) {
        std::lock_guard<std::recursive_mutex> handOver(m_requestMutex);
        emit setPortAsked(port);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.port = port;
}

void SynchronizerPrivate::setCallDelay(std::chrono::microseconds delay)
{
    if (m_enabled) {
        std::lock_guard<std::recursive_mutex> handOver(m_requestMutex);
        emit setCallDelayAsked(delay);
    } else {
        onSetCallDelayAsked(delay);
    }
}

void SynchronizerPrivate::setTimeSynchronized(bool on)
{
    if (m_enabled) {
        std::lock_guard<std::recursive_mutex> handOver(m_requestMutex);
        emit toggleTimeSynchronizationAsked(on);
    } else {
        m_timeSynchronized = on;
    }
}

void SynchronizerPrivate::startNetworkThread()
{
    stopNetworkThread();
    m_networkThread = std::make_unique<QThread>();
    m_networkThread->setObjectName(QStringLiteral("Network Sync Thread"));
    moveToThread(m_networkThread.get());
    // Both run on the network thread itself, the first before its event
    // loop, the second after it.
    connect(m_networkThread.get(), &QThread::started, this, &SynchronizerPrivate::onNetworkThreadStarted,
            Qt::DirectConnection);
    connect(m_networkThread.get(), &QThread::finished, this, &SynchronizerPrivate::onNetworkThreadFinished,
            Qt::DirectConnection);
    std::unique_lock<std::mutex> lock(m_startMutex);
    m_networkThread->start(QThread::HighestPriority);
    m_startCondition.wait(lock, [this] { return m_networkThreadStarted; });
}

void SynchronizerPrivate::stopNetworkThread()
{
    if (!m_networkThread)
        return;
    {
        // A call queued from here on waits for the thread's last step.
        std::lock_guard<std::recursive_mutex> handOver(m_requestMutex);
        for (const QMetaObject::Connection& c : qAsConst(m_connections))
            disconnect(c);
        m_connections.clear();
    }
    m_networkThread->quit();
    m_networkThread->wait();
    {
        // Cleared by the thread's last step: what it did is seen from here on.
        std::unique_lock<std::mutex> lock(m_startMutex);
        m_startCondition.wait(lock, [this] { return !m_networkThreadStarted; });
    }
    m_networkThread.reset();
}

void SynchronizerPrivate::startAsioThread()
{
    stopAsioThread();
    m_asioThread = std::make_unique<AsioThread>();
    m_asioThread->setObjectName(QStringLiteral("Network Sync Timer Thread"));
    connect(m_asioThread.get(), &QThread::started, this, &SynchronizerPrivate::onAsioThreadStarted,
            Qt::DirectConnection);
    // The thread's last step, which the stop waits for.
    connect(
        m_asioThread.get(), &QThread::finished, this,
        [this] {
            // Woken under the lock: the stop may destroy the condition
            // as soon as it has the lock again.
            std::lock_guard<std::mutex> lock(m_startMutex);
            m_asioThreadStarted = false;
            m_startCondition.notify_all();
        },
        Qt::DirectConnection);
    std::unique_lock<std::mutex> lock(m_startMutex);
    m_asioThread->start(QThread::HighestPriority);
    m_startCondition.wait(lock, [this] { return m_asioThreadStarted; });
}

void SynchronizerPrivate::stopAsioThread()
{
    if (!m_asioThread)
        return;
    // The timers still pending fire before the context runs out of work;
    // none is further ahead than the clock skew a datagram may claim.
    m_asioThread->releaseWork();
    m_asioThread->quit();
    m_asioThread->wait();
    {
        std::unique_lock<std::mutex> lock(m_startMutex);
        m_startCondition.wait(lock, [this] { return !m_asioThreadStarted; });
    }
    m_asioThread.reset();
}

void SynchronizerPrivate::onNetworkThreadStarted()
{
    if (!openSockets())
        emit failedToBindToPort(config().port);
    // Automatic: a request from another thread is queued to this one.
    std::unique_lock<std::recursive_mutex> handOver(m_requestMutex);
    // Calls queued while the thread was stopped or starting had no
    // connection to wake it: they go nowhere, as a call distributed while
    // disabled does.
    m_queuedCalls.clear();
    m_queuedValues.clear();
    m_wakeUpPosted = false;
    m_connections << connect(this, &SynchronizerPrivate::distributeFunctionCallAsked, this,
                             &SynchronizerPrivate::onDistributeFunctionCallAsked)
                  << connect(this, &SynchronizerPrivate::setPortAsked, this, &SynchronizerPrivate::onSetPortAsked)
                  << connect(this, &SynchronizerPrivate::setCallDelayAsked, this,
                             &SynchronizerPrivate::onSetCallDelayAsked)
                  << connect(this, &SynchronizerPrivate::toggleTimeSynchronizationAsked, this,
                             &SynchronizerPrivate::onToggleTimeSynchronizedAsked);
    handOver.unlock();
    {
        std::lock_guard<std::mutex> lock(m_startMutex);
        m_networkThreadStarted = true;
    }
    m_startCondition.notify_all();
}

void SynchronizerPrivate::onAsioThreadStarted()
{
    {
        std::lock_guard<std::mutex> lock(m_startMutex);
        m_asioThreadStarted = true;
    }
    m_startCondition.notify_all();
}

void SynchronizerPrivate::onNetworkThreadFinished()
{
    // Requests queued before their connections were dropped still run
    // here: a call distributed while enabled leaves before the sockets go.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // And so do the calls queued after the connections were dropped.
    sendQueued();
    closeSockets();
    moveToThread(m_home);
    // Woken under the lock: the stop may destroy the condition as soon as
    // it has the lock again.
    std::lock_guard<std::mutex> lock(m_startMutex);
    m_networkThreadStarted = false;
    m_startCondition.notify_all();
}

bool SynchronizerPrivate::openSockets()
{
    closeSockets();
    const Config config = this->config();
    m_inputSocket = new QUdpSocket(this);
    m_outputSocket = new QUdpSocket(this);
    // Shared: every instance of this computer binds the session's port
    // and hears each broadcast call once. A loopback session listens on
    // every address and keeps only what was sent to a loopback one,
    // which no other computer can send: it hears the loopback broadcast
    // and the calls sent to it alone.
    m_loopbackOnly = config.bindAddress.isLoopback();
    const QHostAddress listen = m_loopbackOnly ? QHostAddress(QHostAddress::AnyIPv4) : config.bindAddress;
    if (!m_inputSocket->bind(listen, config.port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        qWarning().noquote() << QStringLiteral("Network sync: could not listen on %1 port %2 (%3): another program "
                                               "holds it; this computer stays out of the session")
                                    .arg(config.bindAddress.toString())
                                    .arg(config.port)
                                    .arg(m_inputSocket->errorString());
        closeSockets();
        return false;
    }
    // The sending socket binds the same interface, so nothing leaves
    // through another one.
    const QHostAddress sendAddress = config.sendBindAddress.isNull() ? config.bindAddress : config.sendBindAddress;
    if (!m_outputSocket->bind(sendAddress, 0, QAbstractSocket::DontShareAddress)) {
        qWarning().noquote() << QStringLiteral("Network sync: could not send from %1 (%2)")
                                    .arg(sendAddress.toString(), m_outputSocket->errorString());
        closeSockets();
        return false;
    }
    connect(m_inputSocket, &QUdpSocket::readyRead, this, &SynchronizerPrivate::onInputSocketReadyToRead);
    m_boundPort = m_inputSocket->localPort();
    return true;
}

void SynchronizerPrivate::closeSockets()
{
    delete m_inputSocket;
    delete m_outputSocket;
    m_inputSocket = m_outputSocket = nullptr;
    m_boundPort = 0;
}

void SynchronizerPrivate::awaitHandOver()
{
    std::lock_guard<std::recursive_mutex> handOver(m_requestMutex);
}

void SynchronizerPrivate::onSetPortAsked(ushort port)
{
    awaitHandOver();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_config.port = port;
    }
    if (!openSockets())
        emit failedToBindToPort(port);
}

void SynchronizerPrivate::onSetCallDelayAsked(const std::chrono::microseconds& delay)
{
    awaitHandOver();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.callDelay = delay;
}

void SynchronizerPrivate::onToggleTimeSynchronizedAsked(bool enabled)
{
    awaitHandOver();
    m_timeSynchronized = enabled;
    // Enabled, the timer thread starts at once; it stays until disabling.
    if (enabled && m_networkThread && !m_asioThread)
        startAsioThread();
}

void SynchronizerPrivate::registerFunction(const Synchronizer::FunctionKey& key, Function function, bool leaderOnly)
{
    auto callable = std::make_shared<const Function>(std::move(function));
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<FunctionEntry>& entry = m_registry[key];
    // A name registered again keeps its entry, so that the senders waiting
    // for one of its calls are still woken.
    if (!entry)
        entry = std::make_shared<FunctionEntry>();
    entry->function = std::move(callable);
    entry->leaderOnly = leaderOnly;
}

void SynchronizerPrivate::unregisterFunction(const Synchronizer::FunctionKey& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_registry.erase(key);
}

bool SynchronizerPrivate::isRegistered(const Synchronizer::FunctionKey& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_registry.count(key) != 0;
}

void SynchronizerPrivate::setLeader(const QString& instanceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_leader = instanceId;
}

QString SynchronizerPrivate::leader() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_leader;
}

bool SynchronizerPrivate::distributeFunctionCall(const Synchronizer::FunctionKey& key,
                                                 const Synchronizer::Args& args, bool wait)
{
    if (!m_enabled)
        return false;
    std::shared_ptr<FunctionEntry> entry;
    if (wait) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_registry.find(key);
        if (it != m_registry.end())
            entry = it->second;
    }
    // On the network thread itself the call is sent at once: it has left
    // when this returns.
    if (!entry || QThread::currentThread() == thread()) {
        ask(key, args);
        return true;
    }
    // The network thread counts each call of the name it sends: this one
    // has left once the count passes the one read before asking.
    std::unique_lock<std::mutex> lock(entry->mutex);
    const int awaited = entry->sent + 1;
    ask(key, args);
    return entry->condition.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::seconds(1),
                                       [&] { return entry->sent >= awaited; });
}

void SynchronizerPrivate::ask(const Synchronizer::FunctionKey& key, const Synchronizer::Args& args)
{
    const bool here = QThread::currentThread() == thread();
    {
        std::lock_guard<std::recursive_mutex> handOver(m_requestMutex);
        m_queuedCalls.push_back({key, m_queuedValues.size(), args.size()});
        m_queuedValues.insert(m_queuedValues.end(), args.begin(), args.end());
        if (!here) {
            if (m_wakeUpPosted)
                return;
            m_wakeUpPosted = true;
            emit distributeFunctionCallAsked(key, args);
            return;
        }
    }
    // Emitted without the hand-over: the slot runs now, and it takes the
    // registered functions' locks as it sends.
    emit distributeFunctionCallAsked(key, args);
}

void SynchronizerPrivate::onDistributeFunctionCallAsked(const netsync::Synchronizer::FunctionKey& key,
                                                        const netsync::Synchronizer::Args& args)
{
    // The call carried is the first of those queued.
    Q_UNUSED(key)
    Q_UNUSED(args)
    sendQueued();
}

void SynchronizerPrivate::sendQueued()
{
    {
        std::lock_guard<std::recursive_mutex> handOver(m_requestMutex);
        m_sendingCalls.swap(m_queuedCalls);
        m_sendingValues.swap(m_queuedValues);
        m_wakeUpPosted = false;
    }
    if (m_sendingCalls.empty())
        return;
    QList<Destination> to;
    std::chrono::microseconds delay;
    bool signedForm;
    Identifier sender;
    QByteArray sessionKey;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        delay = m_config.callDelay;
        signedForm = m_config.signedForm;
        sender = makeIdentifier(m_config.instanceId);
        sessionKey = m_config.sessionKey;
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
        for (const QueuedCall& call : m_sendingCalls) {
            auto it = m_registry.find(call.key);
            m_sendingEntries.push_back(it != m_registry.end() ? it->second : nullptr);
        }
    }
    if (m_datagram.capacity() == 0)
        m_datagram.reserve(1024);
    for (std::size_t i = 0; i < m_sendingCalls.size(); ++i) {
        const QueuedCall& call = m_sendingCalls[i];
        const Value* args = m_sendingValues.data() + call.first;
        const std::int64_t now = nowMicros();
        const std::int64_t target = now + delay.count();
        // Starts from the clock, so that a restarted sender's counters stay
        // above those it sent before, then counts one a datagram in the
        // order they leave.
        m_sendCounter = m_sendCounter == 0 ? std::uint64_t(now) : m_sendCounter + 1;
        if (signedForm)
            encodeSignedInto(m_datagram, call.key, target, args, call.count, sender, sessionKey, m_sendCounter);
        else
            encodeInto(m_datagram, call.key, target, args, call.count);
        if (m_outputSocket)
            for (const Destination& d : qAsConst(to))
                m_outputSocket->writeDatagram(m_datagram, d.first, d.second);
        if (const std::shared_ptr<FunctionEntry>& entry = m_sendingEntries[i]) {
            {
                std::lock_guard<std::mutex> lock(entry->mutex);
                ++entry->sent;
            }
            entry->condition.notify_all();
        }
    }
    m_sendingCalls.clear();
    m_sendingValues.clear();
    m_sendingEntries.clear();
}

void SynchronizerPrivate::onInputSocketReadyToRead()
{
    while (m_inputSocket && m_inputSocket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_inputSocket->receiveDatagram();
        if (m_loopbackOnly && !d.destinationAddress().isLoopback()) {
            ++m_dropped;
            continue;
        }
        receive(d.data(), d.senderAddress(), quint16(d.senderPort()));
    }
}

std::shared_ptr<const Function> SynchronizerPrivate::runnable(const Synchronizer::FunctionKey& key,
                                                              const QString& sender) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_registry.find(key);
    if (it == m_registry.end() || (it->second->leaderOnly && (sender.isEmpty() || sender != m_leader)))
        return nullptr;
    return it->second->function;
}

void SynchronizerPrivate::receive(const QByteArray& datagram, const QHostAddress& from, quint16 port)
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
    const std::int64_t now = nowMicros();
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
    const std::shared_ptr<const Function> function = call ? runnable(call->key, info.sender) : nullptr;
    if (!function) {
        ++m_dropped;
        return;
    }
    info.targetMicros = call->targetMicros;
    if (m_timeSynchronized && m_asioThread) {
        // Bounded by the clock skew a datagram may claim.
        const std::int64_t wait = call->targetMicros - now;
        if (wait > 0) {
            auto timer = std::make_shared<boost::asio::steady_timer>(m_asioThread->context(),
                                                                     std::chrono::microseconds(wait));
            timer->async_wait([this, timer, key = call->key, args = std::move(call->args),
                               info](const boost::system::error_code& error) {
                if (error)
                    return;
                // Looked up again: the name may have gone meanwhile.
                if (const std::shared_ptr<const Function> f = runnable(key, info.sender))
                    (*f)(args, info);
            });
            return;
        }
    }
    (*function)(call->args, info);
}

bool SynchronizerPrivate::acceptCounter(const Identifier& sender, std::uint64_t counter, std::int64_t nowMicros)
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
