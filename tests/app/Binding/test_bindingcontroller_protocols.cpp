// The binding controller with the real OSC and Art-Net managers on real
// loopback sockets: a group opacity's SetValue and a sequence's Play, bound
// with applyBinding, are driven by oscsend and by an Art-Net sender, and the
// opacity's change on screen goes back to oscdump.

#include "app/Binding/bindingcontroller.h"
#include "app/sequences/sequenceactions.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencesgrid.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/binding.h"
#include "src/ressource/legacyanimableparameterbackendimpl.h"
#include "src/ressource/oscmanager.h"

#include "support/glmanagerfixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QUdpSocket>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>

using namespace OV2;
using SequenceAction = SharedConstants::SequenceAction;

namespace {

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

bool udpPortTaken(quint16 port)
{
    QUdpSocket probe;
    return !probe.bind(QHostAddress(QHostAddress::LocalHost), port, QAbstractSocket::DontShareAddress);
}

int oscsendTo(quint16 port, const QStringList& message)
{
    return QProcess::execute(QStringLiteral("oscsend"),
                             QStringList{QStringLiteral("localhost"), QString::number(port)} + message);
}

// Eight channels, with the values given.
QByteArray artDmxPacket(int subUni, std::initializer_list<std::pair<int, quint8>> values)
{
    QByteArray p(18 + 8, '\0');
    std::memcpy(p.data(), "Art-Net\0", 8);
    p[9] = char(0x50);
    p[14] = char(subUni);
    p[17] = char(8);
    for (const auto& [channel, value] : values)
        p[18 + channel] = char(value);
    return p;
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

class ControllerProtocols : public test::GLManagerTest
{
protected:
    void SetUp() override
    {
        GLManagerTest::SetUp();
        manager->useForControllerInputs();
        GLManager* gl = manager.get();
        BindingController::instance().setGLManagerSource([gl] { return gl; });
    }
    void TearDown() override
    {
        manager->setOSCEnabled(false);
        manager->setOSCInputPort(7000);
        manager->setOSCOutputPort(7001);
        manager->post(
            [] {
                ArtnetManager::instance().resetNetwork();
                ArtnetManager::instance().setListenPort(ArtnetManager::Port);
            },
            true);
        BindingController::instance().setGLManagerSource([] { return nullptr; });
        GLManagerTest::TearDown();
    }
    bool apply(const Binding& binding, int actionId)
    {
        std::optional<bool> result;
        BindingController::instance().applyBinding(binding, actionId, [&](bool ok) { result = ok; });
        EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }
};

} // namespace

TEST_P(ControllerProtocols, OscAndArtnetDriveAParameterAndAPlayAndTheValueGoesBack)
{
    // The peers: oscdump gets the feedback, oscsend and a desk send.
    const quint16 dumpPort = freeUdpPort();
    QProcess dump;
    dump.start(QStringLiteral("oscdump"), {QStringLiteral("-L"), QString::number(dumpPort)});
    ASSERT_TRUE(dump.waitForStarted());
    ASSERT_TRUE(test::spinUntil([&] { return udpPortTaken(dumpPort); }));
    const quint16 in = freeUdpPort();
    const quint16 artnetPort = freeUdpPort();
    manager->setOSCOutputPort(dumpPort);
    manager->setOSCInputPort(in);
    manager->setOSCOutputIp(QStringLiteral("127.0.0.1"));
    manager->setOSCEnabled(true);
    manager->post([artnetPort] { ArtnetManager::instance().setListenPort(artnetPort); }, true);
    manager->setArtnetNet(0);
    manager->setArtnetSubnet(1);
    manager->setArtnetUniverse(2);
    manager->setArtnetNetwork(QStringLiteral("127.0.0.1"), [](const QString&) {});
    // The channels start at 0, whatever an earlier test left.
    manager->post([] { ArtnetManager::instance().handleDatagram(QHostAddress::LocalHost, artDmxPacket(0x12, {})); },
                  true);

    Opacity opacity;
    const int setValue = opacity.backend.assignableInterface()->globalIdOf(AnimableParameterBackend::SetValue);
    ASSERT_NE(setValue, 0);
    SequenceBackend sequence(SceneID(4));
    sequence.setName(QStringLiteral("Intro"));
    SequencesGrid grid(SequencesGridID(1), QSize(2, 2));
    grid.setName(QStringLiteral("Main"));
    std::atomic<int> plays{0}; // counted where the action runs
    SequenceActions::Services services;
    services.gridName = [&grid](SceneID) { return grid.name(); };
    services.displayQuantized = [&plays](SequenceBackend*, Beats) { ++plays; };
    auto sequenceActions = SequenceActions::createInterface(&sequence, &grid, services);
    const int play = sequenceActions->globalIdOf(int(SequenceAction::Play));
    ASSERT_NE(play, 0);

    Binding fader;
    fader.command = opacity.backend.assignableInterface()->actionByGlobalId(setValue)->commandName();
    fader.osc = binding::OSC(QStringLiteral("/group/opacity"));
    fader.artnet = binding::Artnet(3);
    ASSERT_TRUE(apply(fader, setValue));
    Binding button;
    button.command = sequenceActions->actionByGlobalId(play)->commandName();
    button.osc = binding::OSC(QStringLiteral("/sequences/intro/play"));
    button.artnet = binding::Artnet(5);
    ASSERT_TRUE(apply(button, play));

    ASSERT_EQ(oscsendTo(in, {"/group/opacity", "f", "0.25"}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return opacity.backend.value() == 25.0f; }));
    ASSERT_EQ(oscsendTo(in, {"/sequences/intro/play", "f", "1"}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return plays == 1; }));

    QUdpSocket desk;
    desk.writeDatagram(artDmxPacket(0x12, {{3, 255}}), QHostAddress::LocalHost, artnetPort);
    ASSERT_TRUE(test::spinUntil([&] { return opacity.backend.value() == 100.0f; }));
    desk.writeDatagram(artDmxPacket(0x12, {{3, 255}, {5, 200}}), QHostAddress::LocalHost, artnetPort);
    ASSERT_TRUE(test::spinUntil([&] { return plays == 2; }));

    // The opacity changed on screen: its value, normalised, goes out.
    BindingController::instance().feedback(setValue, QVariant(75.0));
    ASSERT_TRUE(test::spinUntil([&] { return dump.canReadLine(); }));
    EXPECT_EQ(QString::fromUtf8(dump.readLine()).trimmed().toStdString(), "00000000.00000000 /group/opacity f 0.750000");

    BindingController::instance().removeOscBinding(setValue);
    BindingController::instance().removeOscBinding(play);
    BindingController::instance().removeArtnetBinding(setValue);
    BindingController::instance().removeArtnetBinding(play);
    manager->waitForPendingTasks();
    dump.kill();
    dump.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Threads, ControllerProtocols, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });
