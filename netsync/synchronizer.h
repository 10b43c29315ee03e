#pragma once

// Runs the same named function with the same arguments on every computer of
// a session: a call is sent as one UDP datagram to each destination, and
// every synchroniser that registered the name runs it when the datagram
// arrives, the sender included (its own datagram comes back to it).
//
// By default the session is this computer's alone: the listening socket
// keeps only the datagrams sent to a loopback address, and calls go to the
// loopback broadcast (127.255.255.255); a session across computers binds
// its network's broadcast address and sends to it. The signed form (the default) carries the sender's
// identifier, so receivers run leader-only functions only when the leader
// sent them; with a session key each datagram also carries an HMAC-SHA256
// and receivers drop those that do not match.
//
// What a datagram may claim is bounded: a target time further ahead of this
// computer's clock than maxClockSkew is refused, whatever the form (a sender
// cannot choose a time that wins every later comparison). With a session
// key, a target time older than keyedWindow is refused too, and so is a
// counter that a sender already used (a window of 64 below its greatest,
// for at most maxTrackedSenders senders, the longest silent forgotten
// first): a recorded datagram replayed at once or later runs nothing.
//
// The listening socket shares its port: every instance of this computer
// that binds it hears each broadcast call, so each call runs once on each.
// A program that holds the port without sharing it keeps the session out
// (failedToBindToPort, a log line).
//
// Registered functions run on the synchroniser's network thread, or on its
// timer thread when time synchronisation is on.

#include "netsync/datagram.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>

#include <chrono>
#include <functional>
#include <memory>

namespace netsync {

struct CallInfo
{
    QHostAddress from;
    quint16 fromPort = 0;
    // The sender's identifier; empty for the plain form.
    QString sender;
    // When the sender meant the call to run, in microseconds since 1970.
    std::int64_t targetMicros = 0;
};

using Function = std::function<void(const Args&, const CallInfo&)>;
// 127.255.255.255: the loopback session's calls go there.
QHostAddress loopbackBroadcast();
using Destination = QPair<QHostAddress, quint16>;

constexpr std::chrono::seconds maxClockSkew {5};
constexpr std::chrono::seconds keyedWindow {10};
constexpr int maxTrackedSenders = 256;

struct Config
{
    QHostAddress bindAddress = QHostAddress(QHostAddress::LocalHost);
    // The address the sending socket binds; null: bindAddress. A socket
    // bound to one interface's address hears no broadcast, so a session on
    // a network listens on the subnet's broadcast address and sends from
    // the interface's own.
    QHostAddress sendBindAddress;
    // 0 binds any free port (see boundPort).
    quint16 port = 8012;
    // Empty: the bind address at the port (the loopback broadcast when it
    // is loopback or "any").
    QList<Destination> destinations;
    // False sends and reads the bare datagram, which names no sender: then
    // leader-only functions never run from the network.
    bool signedForm = true;
    QByteArray sessionKey;
    QString instanceId;
    std::chrono::microseconds callDelay {1000};
};

class SynchronizerPrivate;

class Synchronizer : public QObject
{
    Q_OBJECT
public:
    // The names the request signals and the queued calls carry.
    using FunctionKey = netsync::FunctionKey;
    using Args = netsync::Args;

    Synchronizer();
    // Stops the network and timer threads.
    ~Synchronizer() override;

    // Takes effect at the next enabling.
    void setConfig(const Config& config);
    Config config() const;
    // Where calls go; may change while enabled.
    void setDestinations(const QList<Destination>& destinations);

    // Starts or stops the network thread and its sockets.
    void setEnabled(bool on);
    bool isEnabled() const;
    // The port the listening socket holds; 0 while disabled or unbound.
    quint16 boundPort() const;

    // The setters below take effect at once while enabled, on the network
    // thread, and are kept for the next enabling.
    // Rebinds both sockets to the port (failedToBindToPort when it cannot).
    void setPort(quint16 port);
    // Added to the sending time to form each call's target time.
    void setCallDelay(std::chrono::microseconds delay);
    // On, a received call runs at its target time, on the timer thread,
    // instead of at once on the network thread.
    void setTimeSynchronized(bool on);
    bool isTimeSynchronized() const;

    // A name registered again takes the new function.
    void registerFunction(const FunctionKey& key, Function function, bool leaderOnly = false);
    void unregisterFunction(const FunctionKey& key);
    bool isRegistered(const FunctionKey& key) const;

    // The identifier whose signed calls may run leader-only functions here.
    void setLeader(const QString& instanceId);
    QString leader() const;

    // Sends the call from the network thread. With wait and a registered
    // key, returns once the datagram has left (true) or after one second
    // (false); otherwise returns whether the call was handed over. Disabled,
    // the call goes nowhere.
    bool distributeFunctionCall(const FunctionKey& key, const Args& args, bool wait);

    // Datagrams received and refused (malformed, forged, replayed, out of
    // their time, unknown name, leader-only from another sender).
    int droppedCount() const;
    // Enabled, but the listening port could not be bound.
    bool isPortInUse() const;

signals:
    // Emitted on the network thread.
    void failedToBindToPort(int port);

private:
    std::unique_ptr<SynchronizerPrivate> d;
};

} // namespace netsync
