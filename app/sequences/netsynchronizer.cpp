/*
 * Turns the stored settings into a network configuration and wraps the one session made from it.
 * An address that cannot be used falls back to loopback, so a bad setting never opens the session
 * to a network. Both constructors end in init(), which relays the session's signals and only then
 * reports the controller as initialised.
 */
#include "app/sequences/netsynchronizer.h"

#include "app/usermessages.h"
#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "src/core/base/processidentity.h"

#include <QDebug>
#include <QNetworkInterface>

namespace OV2 {

// The session page writes under these names and configFromSettings() reads them back; with a
// changed name, values already stored would no longer be found.
const char* const NetSynchronizer::interfaceKey = "fendralSyncInterface";
const char* const NetSynchronizer::sessionKeyKey = "fendralSyncSessionKey";

namespace {

// The interface was chosen: without a key, anyone on its network could join,
// so the session stays off until it has one.
void warnWhenOpen(const netsync::Config& config, const QString& interfaceText)
{
    if (config.sessionKey.isEmpty())
        qWarning().noquote() << QStringLiteral("NetSynchronizer: the session on %1 needs a session key (\"%2\"); "
                                               "it stays off without one")
                                    .arg(interfaceText, QLatin1String(NetSynchronizer::sessionKeyKey));
}

} // namespace

netsync::Config NetSynchronizer::configFromSettings(const Settings& settings)
{
    netsync::Config config;
    config.port = port;
    // The run's own identifier, the one the log and crash reports name.
    config.instanceId = QString::fromStdString(sessionId);
    const QString text =
        settings.store().value(QLatin1String(interfaceKey), QStringLiteral("127.0.0.1")).toString().trimmed();
    QHostAddress address(text);
    // An IPv6 address is replaced too, even its loopback one. A blank setting falls back without a
    // log line.
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol) {
        if (!text.isEmpty())
            qWarning() << "NetSynchronizer: the interface" << text << "is no IPv4 address; using the loopback one";
        address = QHostAddress(QHostAddress::LocalHost);
    }
    // Set before the branches below, so the key is in the configuration whichever of them returns.
    config.sessionKey = settings.store().value(QLatin1String(sessionKeyKey)).toString().toUtf8();
    if (address.isLoopback()) {
        config.bindAddress = address;
        return config;
    }
    const QHostAddress broadcastAll(QHostAddress::Broadcast);
    // On all interfaces there is no single subnet to address, so datagrams go to the general
    // broadcast address and no sending address is set.
    if (address == QHostAddress(QHostAddress::AnyIPv4)) {
        config.bindAddress = address;
        config.destinations = {{broadcastAll, port}};
        warnWhenOpen(config, text);
        return config;
    }
    // One interface: hear its subnet's broadcasts, send from its address.
    QHostAddress broadcast;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            if (entry.ip() == address)
                broadcast = entry.broadcast();
    // Also reached when the matching entry has no broadcast address. The setting is left as it is,
    // so the address is tried again the next time the configuration is read.
    if (broadcast.isNull()) {
        qWarning() << "NetSynchronizer: no interface has the address" << text << "; using the loopback one";
        config.bindAddress = QHostAddress(QHostAddress::LocalHost);
        return config;
    }
    // For an address ending in .20 on a 24-bit subnet, this listens on the one ending in .255 and
    // sends from .20, since a broadcast address cannot be a datagram's source.
    config.bindAddress = broadcast;
    config.sendBindAddress = address;
    config.destinations = {{broadcast, port}};
    warnWhenOpen(config, text);
    return config;
}

NetSynchronizer::NetSynchronizer() : m_session(std::make_unique<NetSession>(configFromSettings(currentSettings())))
{
    init();
}

NetSynchronizer::NetSynchronizer(const netsync::Config& config) : m_session(std::make_unique<NetSession>(config))
{
    init();
}

void NetSynchronizer::init()
{
    NetSession* s = m_session.get();
    connect(s, &NetSession::synchronizationToggled, this, &NetSynchronizer::synchronizationToggled);
    connect(s, &NetSession::numberOfComputersInSessionChanged, this,
            &NetSynchronizer::numberOfComputersInSessionChanged);
    connect(s, &NetSession::computerAddedToSession, this, &NetSynchronizer::computerAddedToSession);
    connect(s, &NetSession::computerRemovedFromSession, this, &NetSynchronizer::computerRemovedFromSession);
    connect(s, &NetSession::failedToBindToPort, this, &NetSynchronizer::showPortError);
    // Comes last, so that controllers waiting for the initialisation find the session made and its
    // signals connected.
    markAsInitialized();
}

NetSynchronizer::~NetSynchronizer()
{
    // The session says goodbye while this object can still relay it.
    m_session.reset();
}

void NetSynchronizer::showPortError(int port)
{
    DialogChoiceParameters parameters(
        QStringLiteral("Fendral Sync connection error"),
        QStringLiteral("Could not connect to port %1, make sure it is not already in use in another program.")
            .arg(port));
    parameters.width = 322;
    parameters.modal = false;
    parameters.useDontShowAgain = false;
    showDialogChoice(parameters);
}

} // namespace OV2
