#pragma once

// The session of computers playing together over the network synchroniser:
// which computers take part (identified by a per-run instance identifier),
// which one leads, and the named distributed functions the rest of the
// program calls through owned handles.
//
// Calling a handle runs its function on this computer alone while
// synchronisation is off (or a project loads, or the call comes from the
// local thread), and on every computer of the session, this one included,
// while it is on. Leader-only functions are called by the leader alone, and
// receivers check that the leader sent them.
//
// The leader is chosen the same way on every computer, whatever order the
// datagrams arrive in: of all "/markComputerAsLeader" calls, the one with
// the latest target time wins, ties going to the greater identifier. A
// computer may only name itself, unless it is the leader handing over.
// The list of computers holds at most maxComputers, this one always among
// them; a computer that would come beyond is refused with a log line, and a
// leave in this computer's name is not heard while it is on. A session on
// an interface other than loopback needs a session key: without one it
// does not switch on (sessionKeyRequired). When another program holds the
// session's port without sharing it this computer stays out of the
// session, and isPortInUse says so.
//
// GUI thread, except for handle calls (any thread) and received calls of
// registered functions (the network thread).

#include "netsync/synchronizer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace OV2 {

// The function keys of the session messages: fixed bytes of the datagram,
// the same on every computer (the ping's text ends in "Key", the others do
// not). Built on first use.
const netsync::FunctionKey& markComputerAsLeaderKey();
const netsync::FunctionKey& pingComputersInSessionKey();
const netsync::FunctionKey& registerComputerInSessionKey();

class NetSession : public QObject
{
    Q_OBJECT
public:
    using Args = netsync::Args;
    using Function = std::function<void(const Args&)>;

    static constexpr int maxComputers = 64;

    // Owned by the caller of registerDistributedFunction. Destroying it
    // unregisters the name; a call that is running on the network thread
    // finishes first, and none starts afterwards.
    class DistributedFunction
    {
    public:
        ~DistributedFunction();
        DistributedFunction(const DistributedFunction&) = delete;
        DistributedFunction& operator=(const DistributedFunction&) = delete;

        void operator()(const Args& args = {}) const { call(args); }
        void call(const Args& args = {}) const;
        const netsync::FunctionKey& key() const { return m_key; }
        QString name() const { return netsync::keyToString(m_key); }
        bool isLeaderOnly() const { return m_leaderOnly; }

    private:
        friend class NetSession;
        struct Shared;
        DistributedFunction(NetSession* owner, netsync::FunctionKey key, bool leaderOnly,
                            std::shared_ptr<Shared> shared);

        QPointer<NetSession> m_owner;
        netsync::FunctionKey m_key;
        bool m_leaderOnly;
        std::shared_ptr<Shared> m_shared;
    };

    struct Services
    {
        // True while a project loads: every call then stays local.
        std::function<bool()> isProjectLoading;
    };

    // instanceId empty: a fresh braced UUID.
    explicit NetSession(const netsync::Config& config = {}, QObject* parent = nullptr);
    ~NetSession() override;

    void setServices(Services services);
    // Takes effect at the next switch on.
    void setConfig(const netsync::Config& config);
    netsync::Synchronizer& synchronizer() { return *m_synchronizer; }

    // Switching on a session that needs its key and has none does nothing
    // but emit sessionKeyRequired.
    void setSynchronizationEnabled(bool on);
    // On an interface other than loopback, without a session key.
    bool needsSessionKey() const;

    // A name registered again replaces the earlier function: the earlier
    // handle is then inert (its destruction leaves the new one alone).
    std::unique_ptr<DistributedFunction> registerDistributedFunction(const QString& name, bool leaderOnly,
                                                                     Function function);

    // While set, handle calls made on that thread run locally only.
    void setLocalThread(QThread* thread) { m_localThread = thread; }

    QString instanceId() const { return m_instanceId; }
    QStringList computersInSession() const { return m_computers; }
    int numberOfComputersInSession() const { return m_computers.size(); }
    bool isEnabled() const { return m_enabled; }
    bool isLeader() const { return m_isLeader; }
    // Switched on, but the port is held by another program or instance.
    bool isPortInUse() const { return m_synchronizer->isPortInUse(); }
    // The instance identifier this computer takes for the leader; empty
    // while none is known.
    QString leaderId() const;

signals:
    void synchronizationToggled(bool toggled);
    void numberOfComputersInSessionChanged();
    void computerAddedToSession(QString instanceId);
    void computerRemovedFromSession(QString instanceId);
    void leaderChanged(bool isLeader);
    void failedToBindToPort(int port);
    // A switch on refused: the session's interface needs a session key.
    void sessionKeyRequired();

private:
    void registerSessionMessages();
    void onRegisterComputer(const QString& id, bool present, const QString& sender);
    void onPing();
    void onMarkAsLeader(const QString& id, std::int64_t targetMicros, const QString& sender);
    void handOverLeadership();
    bool distributeNow(const netsync::FunctionKey& key, const Args& args);
    void callFromHandle(const DistributedFunction& handle, const Args& args) const;

    std::unique_ptr<netsync::Synchronizer> m_synchronizer;
    Services m_services;
    QString m_instanceId;
    QStringList m_computers;
    std::atomic<bool> m_enabled {false};
    std::atomic<bool> m_isLeader {false};
    std::atomic<QThread*> m_localThread {nullptr};
    // When a refusal of a computer beyond maxComputers was last logged.
    qint64 m_lastRefusalLogMs = 0;
    // The winning leader call so far: its target time and identifier.
    std::int64_t m_leaderMicros = 0;
    QString m_leaderId;
    mutable std::mutex m_handlesMutex;
    std::unordered_map<std::string, std::weak_ptr<DistributedFunction::Shared>> m_handles;
};

} // namespace OV2
