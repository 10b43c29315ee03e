#pragma once

// What the binding tests with real peers share: free loopback ports, a
// group's opacity or a plain fader to drive, and oscdump receiving the OSC
// feedback.

#include "src/core/glmanager.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/legacyanimableparameterbackendimpl.h"
#include "src/ressource/oscmanager.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QUdpSocket>

#include <atomic>
#include <memory>
#include <thread>

namespace OV2::test {

// Without sharing: a port that a sharing socket holds is not handed out,
// so a peer that binds it alone (oscdump) gets it.
inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress);
    return probe.localPort();
}

inline bool udpPortTaken(quint16 port)
{
    QUdpSocket probe;
    return !probe.bind(QHostAddress(QHostAddress::LocalHost), port, QAbstractSocket::DontShareAddress);
}

// A group's opacity, 0 to 100: its value as the parameter takes it; push
// gets every value set, on the thread that sets it.
struct Opacity
{
    explicit Opacity(AnimableParameterClientWrapper::ValuePush push = [](const AnyValue&) {})
        : parameter("Opacity", 0, std::move(push), [](RessourceID) {}, AnyValue(100.0f), AnyValue(0.0f),
                    AnyValue(100.0f)),
          backend(std::make_unique<LegacyAnimableParameterBackendImpl>(&parameter), &parameter,
                  [] { return QStringLiteral("Main / Group"); }, [](AssignableAction*) {}, 0.0f, 100.0f)
    {
    }
    AnimableParameterClientWrapper parameter;
    AnimableParameterBackend backend;
};

// The owner of one float action on 0..100, "Stage / Fader / Value", its
// action 1.
struct Fader
{
    Fader()
    {
        AssignableInterfaceBase::Actions actions;
        actions[1] = std::make_unique<FloatAssignableAction>(
            [](SceneID, int, float) {}, [] { return QStringLiteral("Stage / Fader / Value"); },
            std::make_unique<RangedSettings>(0.0f, 100.0f, 0), FloatAssignableAction::Registration());
        interface = std::make_unique<AssignableInterfaceBase>();
        interface->setActions(std::move(actions));
    }
    int id() const { return interface->globalIdOf(1); }
    std::unique_ptr<AssignableInterfaceBase> interface;
};

// oscdump listening on a free port, and the manager's OSC on, sending its
// feedback there and listening on another free port; returns the dump's port.
// Another process may take a free port before oscdump binds it (oscdump then
// ends at once): another port is tried.
inline quint16 startOscDump(QProcess& dump, GLManager& manager)
{
    quint16 dumpPort = 0;
    for (int attempt = 0; attempt < 5 && dumpPort == 0; ++attempt) {
        const quint16 port = freeUdpPort();
        dump.start(QStringLiteral("oscdump"), {QStringLiteral("-L"), QString::number(port)});
        if (!dump.waitForStarted())
            continue;
        const bool listening = spinUntil([&] { return dump.state() != QProcess::Running || udpPortTaken(port); });
        if (listening && dump.state() == QProcess::Running) {
            dumpPort = port;
        } else {
            dump.kill();
            dump.waitForFinished();
        }
    }
    EXPECT_NE(dumpPort, 0) << "oscdump could not listen";
    manager.setOSCOutputPort(dumpPort);
    manager.setOSCInputPort(freeUdpPort());
    manager.setOSCOutputIp(QStringLiteral("127.0.0.1"));
    manager.setOSCEnabled(true);
    return dumpPort;
}

// Counts the OSC messages the manager takes, where it takes them.
class OscArrivals
{
public:
    explicit OscArrivals(GLManager& manager) : m_manager(manager)
    {
        m_manager.post([this] { OSCManager::instance().setMessageObserver([this](const QString&, float) { ++m_count; }); },
                       true);
    }
    ~OscArrivals()
    {
        m_manager.post([] { OSCManager::instance().setMessageObserver({}); }, true);
    }
    OscArrivals(const OscArrivals&) = delete;
    OscArrivals& operator=(const OscArrivals&) = delete;

    // Until count messages arrived. With a render thread the GUI thread runs
    // none of its tasks meanwhile (a binding's client still on its way is
    // one); single-threaded the messages are read by running them.
    bool waitFor(int count, bool singleThreaded)
    {
        if (singleThreaded)
            return spinUntil([&] { return m_count.load() >= count; });
        QDeadlineTimer deadline(30000);
        while (m_count.load() < count && !deadline.hasExpired())
            std::this_thread::yield();
        return m_count.load() >= count;
    }

private:
    GLManager& m_manager;
    std::atomic<int> m_count{0};
};

} // namespace OV2::test
