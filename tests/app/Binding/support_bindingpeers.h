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

inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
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
inline quint16 startOscDump(QProcess& dump, GLManager& manager)
{
    const quint16 dumpPort = freeUdpPort();
    dump.start(QStringLiteral("oscdump"), {QStringLiteral("-L"), QString::number(dumpPort)});
    EXPECT_TRUE(dump.waitForStarted());
    EXPECT_TRUE(spinUntil([&] { return udpPortTaken(dumpPort); }));
    manager.setOSCOutputPort(dumpPort);
    manager.setOSCInputPort(freeUdpPort());
    manager.setOSCOutputIp(QStringLiteral("127.0.0.1"));
    manager.setOSCEnabled(true);
    return dumpPort;
}

} // namespace OV2::test
