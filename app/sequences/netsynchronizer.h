#pragma once

// The program's one network session (see NetSession), a singleton
// controller. Other controllers register their distributed functions once
// it is initialised:
//
//   fabric->callWhenInitialized<NetSynchronizer>([this] {
//       m_handle = NetSynchronizer::instance()->registerDistributedFunction(
//           "/name", false, [this](const NetSynchronizer::Args& args) { ... });
//   });
//
// Settings: "fendralSyncAtStartup" (bool, switch on once the main window is
// up), "fendralSyncInterface" (the address to listen and send on; loopback
// by default, any other address sends to the broadcast address) and
// "fendralSyncSessionKey" (when not empty, every datagram is authenticated
// with it and the others are dropped).

#include "app/sequences/netsession.h"
#include "src/core/base/singletoncontroller.h"

#include <QString>

#include <functional>
#include <memory>

namespace OV2 {

class Settings;

class NetSynchronizer : public SingletonController<NetSynchronizer>
{
    Q_OBJECT
public:
    using Args = NetSession::Args;
    using Function = NetSession::Function;
    using DistributedFunction = NetSession::DistributedFunction;

    static constexpr quint16 port = 8012;
    static const char* const interfaceKey;       // "fendralSyncInterface"
    static const char* const sessionKeyKey;      // "fendralSyncSessionKey"

    // The synchroniser's configuration from the settings.
    static netsync::Config configFromSettings(const Settings& settings);

    // Reads the configuration from the program's settings.
    NetSynchronizer();
    explicit NetSynchronizer(const netsync::Config& config);
    ~NetSynchronizer() override;

    NetSession& session() { return *m_session; }

    void setSynchronizationEnabled(bool on) { m_session->setSynchronizationEnabled(on); }
    std::unique_ptr<DistributedFunction> registerDistributedFunction(const QString& name, bool leaderOnly,
                                                                     Function function)
    {
        return m_session->registerDistributedFunction(name, leaderOnly, std::move(function));
    }
    void setLocalThread(QThread* thread) { m_session->setLocalThread(thread); }

    int numberOfComputersInSession() const { return m_session->numberOfComputersInSession(); }
    bool isEnabled() const { return m_session->isEnabled(); }
    bool isLeader() const { return m_session->isLeader(); }

    // The dialog shown when the port is taken.
    static void showPortError(int port);

signals:
    void synchronizationToggled(bool toggled);
    void numberOfComputersInSessionChanged();
    void computerAddedToSession(QString instanceId);
    void computerRemovedFromSession(QString instanceId);

private:
    void init();
    std::unique_ptr<NetSession> m_session;
};

} // namespace OV2
