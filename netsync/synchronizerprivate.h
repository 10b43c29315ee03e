#pragma once

// The engine behind netsync::Synchronizer. Disabled, it has no thread and
// no socket and lives on the thread that made it. Enabled, it lives on its
// network thread, which owns the sockets, encodes, sends, receives and
// decodes, and runs the received calls; with time synchronisation on, a
// timer thread runs each call at its target time instead.
//
// The request signals ("...Asked") are the only way other threads change
// the engine: while it is enabled each is connected to its slot on the
// network thread (queued from any other thread); disabled, they reach
// nothing, so a call distributed then goes nowhere.
//
// A distributed call is queued for the network thread, and a burst of them
// takes one wake-up: distributeFunctionCallAsked carries the first call
// queued since the network thread last took the queue, and its slot sends
// every call queued by then, in the order they were queued.

#include "netsync/synchronizer.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class QThread;
class QUdpSocket;

namespace netsync {

class AsioThread;

// A registered function, and what the senders that wait for one of its
// calls to leave wait on.
struct FunctionEntry
{
    // Replaced when the name is registered again; both under the registry's
    // lock.
    std::shared_ptr<const Function> function;
    bool leaderOnly = false;
    std::mutex mutex;
    std::condition_variable condition;
    // Calls of this name sent so far.
    std::atomic<int> sent {0};
};

class SynchronizerPrivate : public QObject
{
    Q_OBJECT
public:
    SynchronizerPrivate();
    // Stops the timer and the network thread; what escapes from that is
    // logged and destruction goes on.
    ~SynchronizerPrivate() override;

    // The caller's thread (the thread that made the object).
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    // Any thread.
    void setConfig(const Config& config);
    Config config() const;
    void setDestinations(const QList<Destination>& destinations);
    void registerFunction(const Synchronizer::FunctionKey& key, Function function, bool leaderOnly);
    void unregisterFunction(const Synchronizer::FunctionKey& key);
    bool isRegistered(const Synchronizer::FunctionKey& key) const;
    void setLeader(const QString& instanceId);
    QString leader() const;
    bool distributeFunctionCall(const Synchronizer::FunctionKey& key, const Synchronizer::Args& args, bool wait);
    quint16 boundPort() const { return m_boundPort; }
    int droppedCount() const { return m_dropped; }

    // The caller's thread: enabled, through the request signals; disabled,
    // kept for the next enabling.
    void setPort(quint16 port);
    void setCallDelay(std::chrono::microseconds delay);
    void setTimeSynchronized(bool on);
    bool isTimeSynchronized() const { return m_timeSynchronized; }

signals:
    void distributeFunctionCallAsked(const netsync::Synchronizer::FunctionKey& key,
                                     const netsync::Synchronizer::Args& args);
    void setPortAsked(ushort port);
    void setCallDelayAsked(const std::chrono::microseconds& delay);
    void toggleTimeSynchronizationAsked(bool enabled);
    void failedToBindToPort(int port);

private slots:
    void onInputSocketReadyToRead();
    void onNetworkThreadStarted();
    void onAsioThreadStarted();
    void onNetworkThreadFinished();
    void onDistributeFunctionCallAsked(const netsync::Synchronizer::FunctionKey& key,
                                       const netsync::Synchronizer::Args& args);
    void onSetPortAsked(ushort port);
    void onSetCallDelayAsked(const std::chrono::microseconds& delay);
    void onToggleTimeSynchronizedAsked(bool enabled);

private:
    // The counters seen from one sender: the greatest, and which of the 64
    // below it (bit k - 1 for greatest - k).
    struct SeenCounters
    {
        std::uint64_t greatest = 0;
        std::uint64_t below = 0;
        std::int64_t lastHeardMicros = 0;
    };

    // A request's slot: returns once its emitter has let go of the
    // hand-over lock.
    void awaitHandOver();
    void startNetworkThread();
    void stopNetworkThread();
    void startAsioThread();
    void stopAsioThread();
    // Network thread: makes and binds both sockets; false when a bind failed.
    bool openSockets();
    void closeSockets();
    void receive(const QByteArray& datagram, const QHostAddress& from, quint16 port);
    // The function a call of that name from that sender may run, or null.
    std::shared_ptr<const Function> runnable(const Synchronizer::FunctionKey& key, const QString& sender) const;
    // Whether a keyed datagram's counter is new from that sender; records it.
    bool acceptCounter(const Identifier& sender, std::uint64_t counter, std::int64_t nowMicros);
    // Queues a call for the network thread and wakes it unless a wake-up
    // is already on its way; on the network thread, sends it before
    // returning.
    void ask(const Synchronizer::FunctionKey& key, const Synchronizer::Args& args);
    // Network thread: sends every queued call.
    void sendQueued();

    struct KeyHash
    {
        std::size_t operator()(const FunctionKey& key) const;
    };
    // A queued call; its arguments are `count` values of m_queuedValues
    // from `first`.
    struct QueuedCall
    {
        FunctionKey key;
        std::size_t first;
        std::size_t count;
    };

    // The thread the object goes back to when the network thread stops.
    QThread* const m_home;

    mutable std::mutex m_mutex; // registry, leader, config
    std::unordered_map<FunctionKey, std::shared_ptr<FunctionEntry>, KeyHash> m_registry;
    QString m_leader;
    Config m_config;

    std::atomic<bool> m_enabled {false};
    std::atomic<bool> m_timeSynchronized {false};
    std::atomic<quint16> m_boundPort {0};
    std::atomic<int> m_dropped {0};

    // Hand-shakes with the two threads: each sets its flag as it starts and
    // clears it as its last step, which a stop waits for.
    std::mutex m_startMutex;
    std::condition_variable m_startCondition;
    bool m_networkThreadStarted = false;
    bool m_asioThreadStarted = false;

    // Held by an emitter of a request while Qt copies its arguments and
    // queues them; each request's slot takes it before it reads them. Qt's
    // event queue orders the two under its own lock, which thread checkers
    // (ThreadSanitizer) do not see; this one they do. Recursive: emitted on
    // the network thread, a request runs its slot at once.
    //
    // It also guards the queued calls. Both vectors keep their capacity, so
    // a queued call allocates nothing once the first bursts have passed.
    std::recursive_mutex m_requestMutex;
    std::vector<QueuedCall> m_queuedCalls;
    std::vector<Value> m_queuedValues;
    // A wake-up was posted and its slot has not taken the queue yet.
    bool m_wakeUpPosted = false;

    // Made and stopped on the caller's thread.
    std::unique_ptr<QThread> m_networkThread;
    // The request connections, made on the network thread as it starts and
    // dropped before it stops.
    QList<QMetaObject::Connection> m_connections;
    // Made on the caller's thread at the enabling, or on the network thread
    // when time synchronisation is switched on; stopped after the network
    // thread, which schedules calls on it.
    std::unique_ptr<AsioThread> m_asioThread;

    // Network thread only.
    QUdpSocket* m_inputSocket = nullptr;
    QUdpSocket* m_outputSocket = nullptr;
    bool m_loopbackOnly = false;
    // The next counter this computer sends (keyed form).
    std::uint64_t m_sendCounter = 0;
    // The calls being sent, exchanged with the queued ones (so each pair
    // keeps its capacity), their registry entries, and the datagram each
    // is encoded into in turn.
    std::vector<QueuedCall> m_sendingCalls;
    std::vector<Value> m_sendingValues;
    std::vector<std::shared_ptr<FunctionEntry>> m_sendingEntries;
    QByteArray m_datagram;
    // By sender identifier.
    std::unordered_map<std::string, SeenCounters> m_seen;
};

} // namespace netsync
