/*
 * Forwards the public interface to the engine object d, which holds the configuration, the
 * registered functions and the network state. This layer keeps no copy of its own, so every getter
 * asks the engine for its present answer. The one thing that travels the other way is the
 * failed-bind signal, which the constructor passes on to this object's own signal.
 */
#include "netsync/synchronizer.h"

#include "netsync/synchronizerprivate.h"

namespace netsync {

QHostAddress loopbackBroadcast() { return QHostAddress(QStringLiteral("127.255.255.255")); }

Synchronizer::Synchronizer() : d(std::make_unique<SynchronizerPrivate>())
{
    // Direct: the engine reports from its network thread, and receivers on
    // other threads connect to this signal queued.
    connect(d.get(), &SynchronizerPrivate::failedToBindToPort, this, &Synchronizer::failedToBindToPort,
            Qt::DirectConnection);
}

// Defaulted here rather than in the header, because deleting d needs the complete
// SynchronizerPrivate, which the header merely declares.
Synchronizer::~Synchronizer() = default;

void Synchronizer::setConfig(const Config& config) { d->setConfig(config); }

Config Synchronizer::config() const { return d->config(); }

void Synchronizer::setDestinations(const QList<Destination>& destinations) { d->setDestinations(destinations); }

void Synchronizer::setEnabled(bool on) { d->setEnabled(on); }

bool Synchronizer::isEnabled() const { return d->isEnabled(); }

quint16 Synchronizer::boundPort() const { return d->boundPort(); }

void Synchronizer::setPort(quint16 port) { d->setPort(port); }

void Synchronizer::setCallDelay(std::chrono::microseconds delay) { d->setCallDelay(delay); }

void Synchronizer::setTimeSynchronized(bool on) { d->setTimeSynchronized(on); }

bool Synchronizer::isTimeSynchronized() const { return d->isTimeSynchronized(); }

void Synchronizer::registerFunction(const FunctionKey& key, Function function, bool leaderOnly)
{
    d->registerFunction(key, std::move(function), leaderOnly);
}

void Synchronizer::unregisterFunction(const FunctionKey& key) { d->unregisterFunction(key); }

bool Synchronizer::isRegistered(const FunctionKey& key) const { return d->isRegistered(key); }

void Synchronizer::setLeader(const QString& instanceId) { d->setLeader(instanceId); }

QString Synchronizer::leader() const { return d->leader(); }

bool Synchronizer::distributeFunctionCall(const FunctionKey& key, const Args& args, bool wait)
{
    return d->distributeFunctionCall(key, args, wait);
}

int Synchronizer::droppedCount() const { return d->droppedCount(); }

// Port 0 alone is ambiguous, since a disabled synchroniser reports it too; the enabled test tells
// the two cases apart.
bool Synchronizer::isPortInUse() const { return d->isEnabled() && d->boundPort() == 0; }

} // namespace netsync
