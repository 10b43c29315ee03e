#include "src/ressource/artnetfloatressource.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/oscfloatressource.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/oscpacket.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QSettings>
#include <QUdpSocket>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace test_protocolsockets {

using namespace OV2;

namespace {

struct Floats
{
    std::vector<float> values;
    RessourceClient client{RessourceClient::Float, [this](const AnyValue& v) { values.push_back(anyCast<float>(v)); }};
};

// A free UDP port on loopback (bound and released again).
quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

QByteArray artDmx(int subUni, int channel, quint8 value, int size = 530, int net = 0)
{
    QByteArray p(size, '\0');
    std::memcpy(p.data(), "Art-Net\0", 8);
    p[9] = char(0x50);
    p[14] = char(subUni);
    p[15] = char(net);
    if (18 + channel < size)
        p[18 + channel] = char(value);
    return p;
}

QByteArray message(const QByteArray& address, const QByteArray& tags, const QByteArray& args)
{
    auto pad = [](QByteArray s) {
        s.append('\0');
        while (s.size() % 4)
            s.append('\0');
        return s;
    };
    return pad(address) + pad(tags) + args;
}

QByteArray be32(quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray bundle(const std::vector<QByteArray>& elements)
{
    QByteArray b("#bundle", 8);
    b.append(QByteArray(8, '\x7f')); // a time tag far in the future: acted on at once all the same
    for (const QByteArray& e : elements)
        b += be32(quint32(e.size())) + e;
    return b;
}

} // namespace

TEST(OSCPacket, DecodesMessagesAndBundlesDropsMalformedOnes)
{
    std::vector<QString> addresses;
    std::vector<float> values;
    std::vector<QString> errors;
    auto onMessage = [&](const OSCPacket::Message& m) {
        float v = 0;
        QString error;
        addresses.push_back(m.address);
        values.push_back(m.firstFloat(v, error) ? v : -1.0f);
        if (!error.isEmpty())
            errors.push_back(error);
    };
    auto onError = [&](const QString& e) { errors.push_back(e); };

    const QByteArray ints = message("/a/b", ",i", be32(5));
    const QByteArray twoFloats = message("/x", ",ff", be32(0x3e4ccccd) + be32(0x3f666666)); // 0.2, 0.9
    ASSERT_TRUE(OSCPacket::decode(ints, onMessage, onError));
    ASSERT_TRUE(OSCPacket::decode(bundle({twoFloats, bundle({ints})}), onMessage, onError));
    EXPECT_EQ(addresses, (std::vector<QString>{"/a/b", "/x", "/a/b"}));
    EXPECT_EQ(values, (std::vector<float>{5.0f, 0.2f, 5.0f}));
    EXPECT_TRUE(errors.empty());

    addresses.clear();
    values.clear();
    OSCPacket::decode(message("/s", ",s", QByteArray("hi\0\0", 4)), onMessage, onError);
    EXPECT_EQ(errors, std::vector<QString>{"Cannot convert argument to float"});
    errors.clear();
    EXPECT_FALSE(OSCPacket::decode(message("/t", "f", be32(1)), onMessage, onError));
    EXPECT_EQ(errors, std::vector<QString>{"Tag string doesn't start with ','"});

    // A second element claiming more than is left drops it and the rest.
    addresses.clear();
    QByteArray cut = bundle({ints});
    cut += be32(400) + ints;
    OSCPacket::decode(cut, onMessage, onError);
    EXPECT_EQ(addresses, std::vector<QString>{"/a/b"});
    // A message cut at any length is refused and delivers nothing, and a
    // bundle cut inside its second element delivers the first alone.
    const QByteArray tagged =
        message("/t", ",ifsb", be32(1) + be32(2) + QByteArray("abc\0", 4) + be32(3) + QByteArray("xyz\0", 4));
    ASSERT_TRUE(OSCPacket::decode(tagged, [](const OSCPacket::Message&) {}));
    for (const QByteArray& whole : {tagged, twoFloats, ints}) {
        for (int n = 0; n < whole.size(); ++n) {
            int delivered = 0;
            int reported = 0;
            EXPECT_FALSE(OSCPacket::decode(
                whole.left(n), [&](const OSCPacket::Message&) { ++delivered; }, [&](const QString&) { ++reported; }))
                << n;
            EXPECT_EQ(delivered, 0) << n;
            EXPECT_EQ(reported, 1) << n;
        }
    }
    const QByteArray two = bundle({ints, twoFloats});
    for (int n = 16 + 4 + int(ints.size()) + 1; n < two.size(); ++n) {
        std::vector<QString> got;
        EXPECT_TRUE(OSCPacket::decode(two.left(n), [&](const OSCPacket::Message& m) { got.push_back(m.address); }))
            << n;
        EXPECT_EQ(got, std::vector<QString>{"/a/b"}) << n;
    }

    // Thousands of empty elements in one bundle: one report for the datagram.
    std::vector<QString> reports;
    EXPECT_FALSE(OSCPacket::decode(bundle(std::vector<QByteArray>(16000)), onMessage,
                                   [&](const QString& e) { reports.push_back(e); }));
    EXPECT_EQ(reports, std::vector<QString>{"16000 malformed elements, the first: Malformed address"});

    const QByteArray feedback = OSCPacket::feedbackBundle("/fb", 1.5f);
    ASSERT_EQ(feedback.size(), 16 + 4 + 4 + 4 + 4);
    EXPECT_TRUE(OSCPacket::feedbackBundle("/" + QString(1100, 'a'), 1.0f).isEmpty()); // over 1024 bytes: not sent
    values.clear();
    OSCPacket::decode(feedback, onMessage, onError);
    EXPECT_EQ(values, std::vector<float>{1.5f});
}

TEST(OSCManager, ReceivesARealPacketOnLoopback)
{
    OSCManager& osc = OSCManager::instance();
    EXPECT_EQ(osc.listenAddress(), QHostAddress(QHostAddress::LocalHost)); // the default
    RessourceManager manager;
    auto* input = new OSCFloatResource();
    const RessourceID id = manager.addRessource(input, true);
    manager.setOSCBinding(id, binding::OSC(QStringLiteral("/Fader1")));
    ASSERT_TRUE(osc.addActionInput(7, input));
    Floats got;
    manager.connect(id, &got.client, false);

    const quint16 port = freePort();
    osc.setOutputPort(port + 1);
    manager.setOSCInputPort(port);
    ASSERT_TRUE(manager.setOSCEnabled(true));
    EXPECT_TRUE(osc.isListening());
    EXPECT_EQ(osc.boundPort(), port);

    test::MessageCapture log;
    QUdpSocket sender;
    sender.writeDatagram(QByteArray("garbage"), QHostAddress::LocalHost, port);
    sender.writeDatagram(message("/Fader1", ",s", QByteArray("x\0\0\0", 4)), QHostAddress::LocalHost, port);
    sender.writeDatagram(OSCPacket::floatMessage("/fader1", 0.9f), QHostAddress::LocalHost, port); // case differs
    sender.writeDatagram(bundle({OSCPacket::floatMessage("/Fader1", 0.25f), message("/Fader1", ",i", be32(1))}),
                         QHostAddress::LocalHost, port);
    ASSERT_TRUE(test::spinUntil([&] { return got.values.size() >= 2; }));
    EXPECT_EQ(got.values, (std::vector<float>{0.25f, 1.0f}));
    EXPECT_TRUE(log.contains("OSC Error:"));

    // Learning binds the next address instead of delivering it.
    manager.startOSCLearning(id);
    sender.writeDatagram(OSCPacket::floatMessage("/learned", 0.5f), QHostAddress::LocalHost, port);
    ASSERT_TRUE(test::spinUntil([&] { return input->binding().address == "/learned"; }));
    EXPECT_EQ(got.values.size(), 2u);
    manager.stopOSCLearning();

    // Feedback goes out as a one-float bundle.
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, port + 1));
    manager.setOSCOutputIp(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(osc.sendFeedback("/out", 0.75f));
    ASSERT_TRUE(test::spinUntil([&] { return listener.hasPendingDatagrams(); }));
    std::vector<float> fed;
    OSCPacket::decode(listener.receiveDatagram().data(), [&](const OSCPacket::Message& m) {
        float v = 0;
        QString e;
        if (m.address == "/out" && m.firstFloat(v, e))
            fed.push_back(v);
    });
    EXPECT_EQ(fed, std::vector<float>{0.75f});

    // Ports never equal; off aborts the socket.
    osc.setOutputPort(port);
    EXPECT_EQ(osc.outputPort(), port + 1);
    manager.setOSCEnabled(false);
    EXPECT_FALSE(osc.isListening());
    manager.removeRessource(id);
}

TEST(ArtnetManager, ReceivesArtDmxOnLoopbackAndDropsForeignPackets)
{
    ArtnetManager& artnet = ArtnetManager::instance();
    RessourceManager manager;
    auto* input = new ArtnetFloatResource();
    const RessourceID id = manager.addRessource(input, true);
    manager.setArtnetBinding(id, binding::Artnet(3));
    ASSERT_TRUE(artnet.addActionInput(9, input));
    Floats got;
    manager.connect(id, &got.client, false);
    manager.setArtnetSubnet(1);
    manager.setArtnetUniverse(2);

    QString error;
    manager.setArtnetNetwork(QStringLiteral("127.0.0.1"), [&](const QString& e) { error = e; });
    if (!artnet.isListening())
        GTEST_SKIP() << "port 6454 is not free here: " << error.toStdString();
    EXPECT_EQ(artnet.boundAddress(), QHostAddress(QHostAddress::LocalHost));

    QUdpSocket sender;
    ASSERT_TRUE(sender.bind(QHostAddress(QHostAddress::LocalHost), 0));
    sender.writeDatagram(artDmx(0x12, 3, 51, 529), QHostAddress::LocalHost, ArtnetManager::Port); // too short
    sender.writeDatagram(artDmx(0x13, 3, 102), QHostAddress::LocalHost, ArtnetManager::Port); // other universe
    sender.writeDatagram(artDmx(0x12, 3, 255), QHostAddress::LocalHost, ArtnetManager::Port);
    sender.writeDatagram(artDmx(0x12, 3, 255), QHostAddress::LocalHost, ArtnetManager::Port); // unchanged
    sender.writeDatagram(artDmx(0x12, 3, 0), QHostAddress::LocalHost, ArtnetManager::Port);
    // A last packet on an unbound channel: once it is in, every packet
    // before it has been handled (one sender, in order, on loopback).
    sender.writeDatagram(artDmx(0x12, 20, 9), QHostAddress::LocalHost, ArtnetManager::Port);
    ASSERT_TRUE(test::spinUntil([&] { return artnet.lastValues()[20] == 9; }));
    EXPECT_EQ(got.values, (std::vector<float>{1.0f, 0.0f}));
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x12, 20, 0));

    // Senders outside the chosen /24 network are dropped.
    artnet.handleDatagram(QHostAddress("192.168.2.20"), artDmx(0x12, 3, 128));
    EXPECT_EQ(got.values.size(), 2u);

    // Learning takes the changed channel.
    manager.startArtnetLearning(id);
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x12, 10, 7));
    EXPECT_EQ(input->binding().channel, 10);
    manager.stopArtnetLearning();

    manager.resetArtnetNetwork();
    EXPECT_FALSE(artnet.isListening());
    EXPECT_TRUE(artnet.networkIp().isEmpty());
    manager.removeRessource(id);
}

TEST(OSCManager, ReportsABundleOfBrokenElementsOnce)
{
    std::vector<QByteArray> noNumbers(2000, message("/n", ",", QByteArray()));
    struct Case
    {
        QByteArray datagram;
        QString line;
    };
    const Case cases[] = {
        {bundle(std::vector<QByteArray>(16000)), "OSC packet dropped:"},
        {bundle(noNumbers), "OSC Error:"},
    };
    for (const Case& c : cases) {
        test::MessageCapture log;
        OSCManager::instance().handleDatagram(c.datagram);
        EXPECT_EQ(log.count(c.line), 1) << c.line.toStdString();
        EXPECT_LE(log.messages().size(), 1) << c.line.toStdString();
    }
}

TEST(ArtnetManager, TakesOnlyArtDmxPackets)
{
    ArtnetManager& artnet = ArtnetManager::instance();
    artnet.setNetwork(QStringLiteral("127.0.0.1"), [](const QString&) {}); // the port may be taken: the address counts
    artnet.setSubnet(0);
    artnet.setUniverse(0);
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 5, 0));
    ASSERT_EQ(artnet.lastValues()[5], 0);

    QByteArray plain(530, '\0'); // the size of a DMX packet, nothing else
    plain[18 + 5] = char(11);
    QByteArray poll = artDmx(0x00, 5, 22); // an Art-Net packet, but ArtPoll
    poll[8] = char(0x00);
    poll[9] = char(0x20);
    QByteArray unterminated = artDmx(0x00, 5, 33);
    unterminated[7] = 'X';
    QByteArray bigEndian = artDmx(0x00, 5, 44); // the opcode's bytes the wrong way round
    bigEndian[8] = char(0x50);
    bigEndian[9] = char(0x00);
    for (const QByteArray& foreign : {plain, poll, unterminated, bigEndian}) {
        artnet.handleDatagram(QHostAddress::LocalHost, foreign);
        EXPECT_EQ(artnet.lastValues()[5], 0) << int(quint8(foreign[18 + 5]));
    }
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 5, 77));
    EXPECT_EQ(artnet.lastValues()[5], 77);

    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 5, 0));
    artnet.resetNetwork();
}

TEST(ArtnetManager, TakesOnlyPacketsOfItsNetSubnetAndUniverse)
{
    ArtnetManager& artnet = ArtnetManager::instance();
    RessourceManager manager;
    artnet.setNetwork(QStringLiteral("127.0.0.1"), [](const QString&) {}); // the port may be taken: the address counts
    struct Case
    {
        int net; // listened to
        int subUni;
        int packetNet;
        int packetSubUni;
        bool taken;
    };
    const Case cases[] = {
        {0, 0x00, 0, 0x00, true},
        {0, 0x00, 1, 0x00, false},     // another Net, same sub-net and universe
        {3, 0x12, 3, 0x12, true},
        {3, 0x12, 2, 0x12, false},
        {3, 0x12, 3, 0x13, false},     // another universe
        {3, 0x12, 3, 0x02, false},     // another sub-net
        {0x7f, 0xff, 0x7f, 0xff, true}, // the highest port address
        {5, 0x00, 0x85, 0x00, true},   // the Net is seven bits: the top bit is not part of it
    };
    for (const Case& c : cases) {
        manager.setArtnetNet(c.net);
        manager.setArtnetSubUni(c.subUni);
        artnet.handleDatagram(QHostAddress::LocalHost, artDmx(c.subUni, 7, 0, 530, c.net)); // channel 7 at 0
        const quint8 before = artnet.lastValues()[7];
        artnet.handleDatagram(QHostAddress::LocalHost, artDmx(c.packetSubUni, 7, 99, 530, c.packetNet));
        EXPECT_EQ(artnet.lastValues()[7], c.taken ? 99 : before)
            << "Net " << c.net << " SubUni " << c.subUni << ", packet " << c.packetNet << "/" << c.packetSubUni;
        artnet.handleDatagram(QHostAddress::LocalHost, artDmx(c.subUni, 7, 0, 530, c.net));
    }
    EXPECT_EQ(artnet.net(), 5);
    EXPECT_EQ(artnet.subnet(), 0);
    EXPECT_EQ(artnet.universe(), 0);
    manager.setArtnetSubUni(0x4b);
    EXPECT_EQ(artnet.subnet(), 4);
    EXPECT_EQ(artnet.universe(), 11);

    // A bound input sees only its own Net's values.
    auto* input = new ArtnetFloatResource();
    const RessourceID id = manager.addRessource(input, true);
    manager.setArtnetBinding(id, binding::Artnet(3));
    ASSERT_TRUE(artnet.addActionInput(10, input));
    Floats got;
    manager.connect(id, &got.client, false);
    got.values.clear();
    manager.setArtnetNet(2);
    manager.setArtnetSubUni(0x00);
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 3, 255, 530, 1));
    EXPECT_TRUE(got.values.empty());
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 3, 255, 530, 2));
    EXPECT_EQ(got.values, std::vector<float>{1.0f});
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 3, 0, 530, 2));

    manager.removeRessource(id);
    manager.setArtnetNet(0);
    manager.setArtnetSubUni(0);
    artnet.resetNetwork();
}

TEST(ArtnetManager, BindsTheChosenInterfaceNotEveryOne)
{
    ArtnetManager& artnet = ArtnetManager::instance();
    QString error;
    artnet.setNetwork(QStringLiteral("not an address"), [&](const QString& e) { error = e; });
    EXPECT_FALSE(artnet.isListening());
    EXPECT_FALSE(error.isEmpty());
    // An address of another machine cannot be bound: reported, not silently
    // widened to every interface.
    error.clear();
    artnet.setNetwork(QStringLiteral("203.0.113.7"), [&](const QString& e) { error = e; });
    EXPECT_FALSE(artnet.isListening());
    EXPECT_FALSE(error.isEmpty());
    artnet.resetNetwork();
}

} // namespace test_protocolsockets
