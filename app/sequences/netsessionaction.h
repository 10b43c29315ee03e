#pragma once

// The "Fendral Sync" entry of the Playback menu: switches the network
// session on and off, and its text says what the session is; the entry
// "Fendral Sync Session..." beside it opens the page where the session is
// set up. Bound to an interface other than loopback without a session key,
// the session does not switch on and the entry says it needs one; while the
// port is held by another program that does not share it, this computer is
// out of the session.

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace netsync {
struct Config;
}

namespace OV2 {

class NetSession;
class NetSessionDialog;

class NetSessionAction : public QObject
{
    Q_OBJECT
public:
    // Adds the checkable entry to the menu, which follows the session's
    // state, and "Fendral Sync Session...", which opens the session's page.
    NetSessionAction(QMenu* menu, NetSession& session);

    QAction* action() const { return m_action; }
    QAction* pageAction() const { return m_page; }
    // Shows the page (made once, with the settings of the program).
    NetSessionDialog* showPage(QWidget* parent);

    // The entry's text and tool tip for a configuration and port state.
    static QString textFor(const netsync::Config& config, bool portInUse);
    static QString toolTipFor(const netsync::Config& config, bool portInUse);

private:
    void refresh();

    NetSession& m_session;
    QAction* m_action;
    QAction* m_page = nullptr;
    QPointer<NetSessionDialog> m_dialog;
};

} // namespace OV2
