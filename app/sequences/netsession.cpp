/*
 * Keeps the list of computers in a session and its leader by means of three messages, and lets
 * callers register named functions whose calls run here or are distributed. The session messages
 * arrive on the network thread and are posted to this object's thread, which alone changes the
 * list and the leader. Distributed functions run straight from the receiver instead, under the
 * mutex they share with their handle. The newest registration of a name replaces the earlier one.
 * Switching off hands over the lead and says goodbye before the synchronizer stops.
 */
#include "app/sequences/netsession.h"

#include <QDateTime>
#include <QDebug>
#include <QThread>
#include <QUuid>

namespace OV2 {

const netsync::FunctionKey& markComputerAsLeaderKey()
{
    static const netsync::FunctionKey key = netsync::makeFunctionKey(QStringLiteral("/markComputerAsLeader"));
    return key;
}

const netsync::FunctionKey& pingComputersInSessionKey()
{
    // This text identifies the message, "Key" at its end included, so it has to be the same on
    // every computer of the session.
    static const netsync::FunctionKey key = netsync::makeFunctionKey(QStringLiteral("/pingComputersInSessionKey"));
    return key;
}

const netsync::FunctionKey& registerComputerInSessionKey()
{
    static const netsync::FunctionKey key = netsync::makeFunctionKey(QStringLiteral("/registerComputerInSession"));
    return key;
}

// What a handle and its receiver share: the function, and whether it may
// still run. The receiver runs the function under the mutex, so a handle
// that is being destroyed waits for a running call and stops later ones.
struct NetSession::DistributedFunction::Shared
{
    std::mutex mutex;
    bool alive = true;
    Function function;
};

NetSession::DistributedFunction::DistributedFunction(NetSession* owner, netsync::FunctionKey key, bool leaderOnly,
                                                     std::shared_ptr<Shared> shared)
    : m_owner(owner), m_key(key), m_leaderOnly(leaderOnly), m_shared(std::move(shared))
{
}

NetSession::DistributedFunction::~DistributedFunction()
{
    {
        // The mutex is not recursive, so a function that the receiver runs must not destroy its
        // own handle. It is released before m_handlesMutex is taken below, because
        // registerDistributedFunction() locks the two in the opposite order.
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->alive = false;
    }
    NetSession* owner = m_owner.data();
    if (!owner)
        return;
    // The map is keyed by the key's bytes with an explicit length, so a zero byte does not cut the
    // name short.
    const std::string name(m_key.data(), m_key.size());
    std::lock_guard<std::mutex> lock(owner->m_handlesMutex);
    auto it = owner->m_handles.find(name);
    // A replaced handle leaves its successor registered.
    if (it != owner->m_handles.end() && it->second.lock() == m_shared) {
        owner->m_handles.erase(it);
        owner->m_synchronizer->unregisterFunction(m_key);
    }
}

void NetSession::DistributedFunction::call(const Args& args) const
{
    NetSession* owner = m_owner.data();
    if (!owner) {
        // A handle may outlive its session; its calls then simply run here.
        m_shared->function(args);
        return;
    }
    owner->callFromHandle(*this, args);
}

NetSession::NetSession(const netsync::Config& config, QObject* parent)
    : QObject(parent), m_synchronizer(std::make_unique<netsync::Synchronizer>())
{
    netsync::Config c = config;
    // An identifier is made only when the configuration brings none.
    if (c.instanceId.isEmpty())
        c.instanceId = QUuid::createUuid().toString(QUuid::WithBraces);
    m_instanceId = c.instanceId;
    m_synchronizer->setConfig(c);
    // Queued, so the signal is emitted on this object's thread whichever thread reports the
    // failure.
    connect(m_synchronizer.get(), &netsync::Synchronizer::failedToBindToPort, this, &NetSession::failedToBindToPort,
            Qt::QueuedConnection);
    registerSessionMessages();
}

NetSession::~NetSession()
{
    // The regular way out comes first, so that the others still hear the handover and the leave.
    if (m_enabled)
        setSynchronizationEnabled(false);
    // The network thread stops before anything it calls goes.
    m_synchronizer->setEnabled(false);
    std::lock_guard<std::mutex> lock(m_handlesMutex);
    m_handles.clear();
}

void NetSession::setServices(Services services) { m_services = std::move(services); }

void NetSession::setConfig(const netsync::Config& config)
{
    netsync::Config c = config;
    // The identifier chosen at construction outlasts any new configuration: the others list this
    // computer under it, and the comparisons with m_instanceId rely on it.
    c.instanceId = m_instanceId;
    m_synchronizer->setConfig(c);
}

QString NetSession::leaderId() const { return m_leaderId; }

void NetSession::registerSessionMessages()
{
    // Received on the network thread; the session's state lives on this
    // object's thread, so the work goes there with a copy of the arguments.
    QPointer<NetSession> self(this);
    auto post = [self](std::function<void(NetSession&)> work) {
        if (!self)
            return;
        // Queued calls posted by one thread run in the order they were posted, so the messages are
        // handled in their order of arrival.
        QMetaObject::invokeMethod(
            self.data(),
            [self, work = std::move(work)] {
                if (self)
                    work(*self);
            },
            Qt::QueuedConnection);
    };
    m_synchronizer->registerFunction(pingComputersInSessionKey(),
                                     [post](const Args&, const netsync::CallInfo&) {
                                         post([](NetSession& s) { s.onPing(); });
                                     });
    m_synchronizer->registerFunction(
        registerComputerInSessionKey(), [post](const Args& args, const netsync::CallInfo& info) {
            const auto* id = netsync::argumentAs<netsync::Identifier>(args, 0);
            const bool* present = netsync::argumentAs<bool>(args, 1);
            // The count also turns away a message with surplus arguments, which the two pointers
            // alone would let through.
            if (!id || !present || args.size() != 2) {
                qWarning() << "NetSynchronizer: dropped" << netsync::keyToString(registerComputerInSessionKey()) << "with unexpected arguments from"
                           << info.from.toString();
                return;
            }
            const QString text = netsync::identifierToString(*id);
            const bool on = *present;
            const QString sender = info.sender;
            post([text, on, sender](NetSession& s) { s.onRegisterComputer(text, on, sender); });
        });
    m_synchronizer->registerFunction(
        markComputerAsLeaderKey(), [post](const Args& args, const netsync::CallInfo& info) {
            const auto* id = netsync::argumentAs<netsync::Identifier>(args, 0);
            if (!id || args.size() != 1) {
                qWarning() << "NetSynchronizer: dropped" << netsync::keyToString(markComputerAsLeaderKey()) << "with unexpected arguments from"
                           << info.from.toString();
                return;
            }
            const QString text = netsync::identifierToString(*id);
            // The call's target time goes along because onMarkAsLeader() ranks claims by it; the
            // time of arrival would differ from one computer to the next.
            const std::int64_t when = info.targetMicros;
            const QString sender = info.sender;
            post([text, when, sender](NetSession& s) { s.onMarkAsLeader(text, when, sender); });
        });
}

bool NetSession::distributeNow(const netsync::FunctionKey& key, const Args& args)
{
    return m_synchronizer->distributeFunctionCall(key, args, true);
}

bool NetSession::needsSessionKey() const
{
    const netsync::Config c = m_synchronizer->config();
    // The address bound for receiving decides: on loopback a session may do without a key.
    return !c.bindAddress.isLoopback() && c.sessionKey.isEmpty();
}

void NetSession::setSynchronizationEnabled(bool on)
{
    if (on && !m_enabled && needsSessionKey()) {
        // Anyone on that network could replay, forge and evict: the session
        // waits for the key that its computers share.
        const netsync::Config c = m_synchronizer->config();
        qWarning().noquote() << QStringLiteral("NetSynchronizer: a session on %1 needs its session key; it stays off")
                                    .arg((c.sendBindAddress.isNull() ? c.bindAddress : c.sendBindAddress).toString());
        emit sessionKeyRequired();
        return;
    }
    const bool previous = m_enabled;
    // Set before anything is sent. When switching off, this already stops the receivers and makes
    // onPing() answer "not present", while the synchronizer stays up for the goodbyes below.
    m_enabled = on;
    if (on) {
        m_synchronizer->setEnabled(true);
        // A repeated switch-on reaches the synchronizer but is not announced again.
        if (previous)
            return;
        // The ping makes the computers answer with their registration, which fills the list. The
        // claim after it carries the latest time so far, so the newcomer takes the lead until a
        // later claim arrives.
        distributeNow(pingComputersInSessionKey(), {});
        distributeNow(markComputerAsLeaderKey(), {netsync::makeIdentifier(m_instanceId)});
        emit synchronizationToggled(true);
        return;
    }
    if (previous) {
        // Goes before the list is cleared, since the successor is picked from it.
        if (m_isLeader)
            handOverLeadership();
        distributeNow(registerComputerInSessionKey(), {netsync::makeIdentifier(m_instanceId), false});
        // A copy, because a slot connected to the signal could change m_computers during the loop.
        const QStringList computers = m_computers;
        for (const QString& id : computers)
            emit computerRemovedFromSession(id);
        m_computers.clear();
        emit numberOfComputersInSessionChanged();
        // Whoever leads when this computer comes back names itself anew.
        m_leaderMicros = 0;
        m_leaderId.clear();
        m_synchronizer->setLeader(QString());
        // exchange() returns the former value, so the signal is emitted only if this computer was
        // leading.
        if (m_isLeader.exchange(false))
            emit leaderChanged(false);
    }
    // Only now, as the handover and the leave above are sent through it.
    m_synchronizer->setEnabled(false);
    if (previous)
        emit synchronizationToggled(false);
}

std::unique_ptr<NetSession::DistributedFunction> NetSession::registerDistributedFunction(const QString& name,
                                                                                         bool leaderOnly,
                                                                                         Function function)
{
    const netsync::FunctionKey key = netsync::makeFunctionKey(name);
    auto shared = std::make_shared<DistributedFunction::Shared>();
    shared->function = std::move(function);
    const std::atomic<bool>* enabled = &m_enabled;
    // The receiver keeps only a weak reference, so the function and what it captured are freed
    // with the handle and not with the registration.
    std::weak_ptr<DistributedFunction::Shared> weak = shared;
    {
        std::lock_guard<std::mutex> lock(m_handlesMutex);
        const std::string k(key.data(), key.size());
        // Registering a name again retires its earlier handle, after waiting for a call that the
        // receiver is running. A function run that way must therefore not register its own name
        // again, or it would wait for itself.
        if (auto old = m_handles[k].lock()) {
            std::lock_guard<std::mutex> oldLock(old->mutex);
            old->alive = false;
        }
        m_handles[k] = shared;
        // The engine holds the receiver; the session outlives the engine's
        // thread, so reading its flag there is safe.
        m_synchronizer->registerFunction(
            key,
            [weak, enabled](const Args& args, const netsync::CallInfo&) {
                if (!enabled->load())
                    return;
                // Holding the shared state for the length of the call keeps it alive even if the
                // handle lets go of it meanwhile.
                std::shared_ptr<DistributedFunction::Shared> s = weak.lock();
                if (!s)
                    return;
                std::lock_guard<std::mutex> lock(s->mutex);
                if (s->alive)
                    s->function(args);
            },
            leaderOnly);
    }
    return std::unique_ptr<DistributedFunction>(new DistributedFunction(this, key, leaderOnly, std::move(shared)));
}

void NetSession::callFromHandle(const DistributedFunction& handle, const Args& args) const
{
    const std::shared_ptr<DistributedFunction::Shared>& shared = handle.m_shared;
    {
        // Held for the check only: a local run below takes place outside the mutex, unlike one
        // started by the receiver.
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!shared->alive) {
            qWarning() << "NetSynchronizer: call of a replaced function" << handle.name() << "ignored";
            return;
        }
    }
    QThread* local = m_localThread.load();
    // Three cases run the function here alone: a call from the local thread, a session that is off
    // and a project being loaded. While no local thread is set, the first never applies.
    if ((local && QThread::currentThread() == local) || !m_enabled
        || (m_services.isProjectLoading && m_services.isProjectLoading())) {
        shared->function(args);
        return;
    }
    // Comes after the local cases, so a leader-only function still runs on any computer whose
    // session is off; within a session a follower's call is dropped silently.
    if (handle.m_leaderOnly && !m_isLeader)
        return;
    m_synchronizer->distributeFunctionCall(handle.m_key, args, false);
}

void NetSession::onRegisterComputer(const QString& id, bool present, const QString& sender)
{
    // Signed datagrams name their sender: a computer speaks for itself.
    if (!sender.isEmpty() && sender != id) {
        qWarning() << "NetSynchronizer: computer" << sender << "tried to register" << id << "- ignored";
        return;
    }
    if (id.isEmpty())
        return;
    // This computer leaves by switching off, which clears its list: a leave
    // in its name heard while it is on was not its own.
    if (!present && id == m_instanceId) {
        qWarning() << "NetSynchronizer: a leave in the name of this computer ignored";
        return;
    }
    // The index is -1 for an unknown computer. A repeated registration or a leave of a stranger
    // matches neither branch below and emits nothing.
    const int index = m_computers.indexOf(id);
    // This computer always has its place in its own list: the others take
    // at most the rest.
    const bool forThis = id == m_instanceId || m_computers.contains(m_instanceId);
    // If maxComputers were 8, a list that lacks this computer would stop at 7 others, and the
    // eighth place would wait for it.
    if (present && index < 0 && m_computers.size() >= (forThis ? maxComputers : maxComputers - 1)) {
        // Logged at most once a second: a flood of names must not flood the log.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - m_lastRefusalLogMs >= 1000) {
            m_lastRefusalLogMs = now;
            qWarning().noquote() << QStringLiteral("NetSynchronizer: the session already has %1 computers, %2 is refused")
                                        .arg(maxComputers)
                                        .arg(id);
        }
        return;
    }
    if (present && index < 0) {
        m_computers.append(id);
        emit computerAddedToSession(id);
        emit numberOfComputersInSessionChanged();
    } else if (!present && index >= 0) {
        m_computers.removeAt(index);
        if (id == m_leaderId && id != m_instanceId) {
            // m_leaderMicros stays, so a claim older than the departed leader's cannot come into
            // force late. One of the same time can, since any identifier is greater than the empty
            // one.
            m_leaderId.clear();
            m_synchronizer->setLeader(QString());
        }
        emit computerRemovedFromSession(id);
        emit numberOfComputersInSessionChanged();
    }
}

void NetSession::onPing()
{
    // The flag is read when the answer is sent, so a ping handled after switching off does not
    // register this computer again.
    distributeNow(registerComputerInSessionKey(), {netsync::makeIdentifier(m_instanceId), bool(m_enabled)});
}

void NetSession::onMarkAsLeader(const QString& id, std::int64_t targetMicros, const QString& sender)
{
    // A computer may name itself, and the present leader may name another, which is what
    // handOverLeadership() relies on.
    if (!sender.isEmpty() && sender != id && (m_leaderId.isEmpty() || sender != m_leaderId)) {
        qWarning() << "NetSynchronizer: computer" << sender << "tried to name" << id << "leader - ignored";
        return;
    }
    // Every computer sees the same calls, so the latest (then the greatest
    // identifier) wins everywhere, whatever order they arrived in.
    if (targetMicros < m_leaderMicros || (targetMicros == m_leaderMicros && id <= m_leaderId))
        return;
    // Of two claims at time 100, by "a" and by "b", "b" wins in either order: after "a" it is
    // greater, and after "b" the claim of "a" is turned away. A claim heard twice changes nothing.
    m_leaderMicros = targetMicros;
    m_leaderId = id;
    m_synchronizer->setLeader(id);
    const bool leader = id == m_instanceId;
    // Emits only when this computer's own role changes, not when the lead passes between two
    // others.
    if (m_isLeader.exchange(leader) != leader)
        emit leaderChanged(leader);
}

// Names the first other computer in the list, in the order in which they registered here. Alone in
// the session, it sends nothing. It has to precede the leave, on which the others forget a leader
// who goes and would no longer accept its word.
void NetSession::handOverLeadership()
{
    for (const QString& id : m_computers) {
        if (id != m_instanceId) {
            distributeNow(markComputerAsLeaderKey(), {netsync::makeIdentifier(id)});
            return;
        }
    }
}

} // namespace OV2
