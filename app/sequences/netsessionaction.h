#pragma once

// The "Fendral Sync" entry of the Playback menu: switches the network
// session on and off, and its text says what the session is. Bound to an
// interface other than loopback without a session key, the session is open
// to every computer of that network; while the port is held by another
// program or instance, this computer is out of the session.

#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace netsync {
struct Config;
}

namespace OV2 {

class NetSession;

class NetSessionAction : public QObject
{
    Q_OBJECT
public:
    // Adds the checkable entry to the menu; it follows the session's state.
    NetSessionAction(QMenu* menu, NetSession& session);

    QAction* action() const { return m_action; }

    // The entry's text and tool tip for a configuration and port state.
    static QString textFor(const netsync::Config& config, bool portInUse);
    static QString toolTipFor(const netsync::Config& config, bool portInUse);

private:
    void refresh();

    NetSession& m_session;
    QAction* m_action;
};

} // namespace OV2
