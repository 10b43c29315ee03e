/*
 * Adds an on/off entry and a page entry to a menu and ties the first to the network session.
 * Control runs both ways: a click switches the session, and the session's signals set the check
 * mark, with a comparison against the session's state ending the loop. The entry's texts are then
 * rebuilt from the session's configuration and port state by static functions, one of which the
 * session page also uses.
 */
#include "app/sequences/netsessionaction.h"

#include "app/sequences/netsession.h"
#include "app/sequences/netsessiondialog.h"
#include "app/settings.h"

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
    // With a single interface chosen, bindAddress is the subnet's broadcast address and
    // sendBindAddress the computer's own, which is the one a user recognises.
    return (config.sendBindAddress.isNull() ? config.bindAddress : config.sendBindAddress).toString();
}

} // namespace

NetSessionAction::NetSessionAction(QMenu* menu, NetSession& session)
    : QObject(menu), m_session(session), m_action(menu->addAction(QStringLiteral("Fendral Sync")))
{
    m_action->setObjectName(QStringLiteral("actionNetworkSync"));
    m_action->setCheckable(true);
    connect(m_action, &QAction::toggled, &session, [this](bool on) {
        // A check mark set from the session's own signal also arrives here; it already matches the
        // session and must not switch it again.
        if (on != m_session.isEnabled())
            m_session.setSynchronizationEnabled(on);
        refresh();
    });
    connect(&session, &NetSession::synchronizationToggled, this, [this](bool on) {
        m_action->setChecked(on);
        refresh();
    });
    m_page = menu->addAction(QStringLiteral("Fendral Sync Session..."));
    m_page->setObjectName(QStringLiteral("actionNetworkSyncSession"));
    connect(m_page, &QAction::triggered, this, [this, menu] { showPage(menu->window()); });
    connect(&session, &NetSession::failedToBindToPort, this, &NetSessionAction::refresh);
    // Refused for want of a key: the entry goes back to off.
    connect(&session, &NetSession::sessionKeyRequired, this, [this] {
        // This can run inside the toggled handler that asked for the switch on. The nested
        // toggled(false) matches the session, which stayed off, so nothing is switched.
        m_action->setChecked(false);
        refresh();
    });
    refresh();
}

QString NetSessionAction::textFor(const netsync::Config& config, bool portInUse)
{
    // A held port is reported before a missing key when both apply.
    if (portInUse)
        return QStringLiteral("Fendral Sync (port %1 in use)").arg(config.port);
    if (isOpen(config))
        return QStringLiteral("Fendral Sync (%1 needs a session key)").arg(interfaceOf(config));
    return QStringLiteral("Fendral Sync");
}

QString NetSessionAction::toolTipFor(const netsync::Config& config, bool portInUse)
{
    if (portInUse)
        return QStringLiteral("Another program holds port %1 without sharing it: this computer is not in the "
                              "session.")
            .arg(config.port);
    if (isOpen(config))
        return QStringLiteral("A session on %1 needs a session key, the same on every computer of the session: "
                              "without it, any computer on that network could join and drive this one.")
            .arg(interfaceOf(config));
    if (config.bindAddress.isLoopback())
        return QStringLiteral("Plays in step with the other Orvane instances of this computer.");
    return QStringLiteral("Plays in step with the computers on %1 that hold the session key.").arg(interfaceOf(config));
}

NetSessionDialog* NetSessionAction::showPage(QWidget* parent)
{
    // The parent counts only when the page is made; the QPointer turns null if the page is
    // destroyed, and the next call makes another.
    if (!m_dialog) {
        m_dialog = new NetSessionDialog(m_session, currentSettings(), parent);
        connect(m_dialog, &QDialog::finished, this, &NetSessionAction::refresh);
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
    return m_dialog;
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
