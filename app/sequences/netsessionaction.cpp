#include "app/sequences/netsessionaction.h"

#include "app/sequences/netsession.h"

#include <QAction>
#include <QMenu>

namespace OV2 {

namespace {

bool isOpen(const netsync::Config& config)
{
    return !config.bindAddress.isLoopback() && config.sessionKey.isEmpty();
}

QString interfaceOf(const netsync::Config& config)
{
    return (config.sendBindAddress.isNull() ? config.bindAddress : config.sendBindAddress).toString();
}

} // namespace

NetSessionAction::NetSessionAction(QMenu* menu, NetSession& session)
    : QObject(menu), m_session(session), m_action(menu->addAction(QStringLiteral("Fendral Sync")))
{
    m_action->setObjectName(QStringLiteral("actionNetworkSync"));
    m_action->setCheckable(true);
    connect(m_action, &QAction::toggled, &session, [this](bool on) {
        if (on != m_session.isEnabled())
            m_session.setSynchronizationEnabled(on);
        refresh();
    });
    connect(&session, &NetSession::synchronizationToggled, this, [this](bool on) {
        m_action->setChecked(on);
        refresh();
    });
    connect(&session, &NetSession::failedToBindToPort, this, &NetSessionAction::refresh);
    refresh();
}

QString NetSessionAction::textFor(const netsync::Config& config, bool portInUse)
{
    if (portInUse)
        return QStringLiteral("Fendral Sync (port %1 in use)").arg(config.port);
    if (isOpen(config))
        return QStringLiteral("Fendral Sync (open session on %1, no session key)").arg(interfaceOf(config));
    return QStringLiteral("Fendral Sync");
}

QString NetSessionAction::toolTipFor(const netsync::Config& config, bool portInUse)
{
    if (portInUse)
        return QStringLiteral("Another program or another Orvane on this computer holds port %1: this computer is "
                              "not in the session.")
            .arg(config.port);
    if (isOpen(config))
        return QStringLiteral("The session on %1 has no session key: any computer on that network can join it and "
                              "drive this one.")
            .arg(interfaceOf(config));
    if (config.bindAddress.isLoopback())
        return QStringLiteral("Plays in step with the other Orvane instances of this computer.");
    return QStringLiteral("Plays in step with the computers on %1 that hold the session key.").arg(interfaceOf(config));
}

void NetSessionAction::refresh()
{
    const netsync::Config config = m_session.synchronizer().config();
    const bool portInUse = m_session.isPortInUse();
    m_action->setText(textFor(config, portInUse));
    m_action->setToolTip(toolTipFor(config, portInUse));
    m_action->setStatusTip(m_action->toolTip());
}

} // namespace OV2
