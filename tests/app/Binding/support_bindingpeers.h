#pragma once

// What the binding tests with real peers share: free loopback ports, a
// group's opacity to drive, and oscdump receiving the OSC feedback.

#include "src/core/glmanager.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/legacyanimableparameterbackendimpl.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QUdpSocket>

#include <memory>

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

// A group's opacity, 0 to 100: its value as the parameter takes it.
struct Opacity
{
    Opacity()
        : parameter("Opacity", 0, [](const AnyValue&) {}, [](RessourceID) {}, AnyValue(100.0f), AnyValue(0.0f),
                    AnyValue(100.0f)),
          backend(std::make_unique<LegacyAnimableParameterBackendImpl>(&parameter), &parameter,
                  [] { return QStringLiteral("Main / Group"); }, [](AssignableAction*) {}, 0.0f, 100.0f)
    {
    }
    AnimableParameterClientWrapper parameter;
    AnimableParameterBackend backend;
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

} // namespace OV2::test
