#include "src/ressource/actionvalue.h"
#include "src/ressource/artnetfloatressource.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/artnettoggleressource.h"
#include "src/ressource/datagramsender.h"
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/oscfloatressource.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/oscpacket.h"
#include "src/ressource/rangedsettings.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include "support/glmanagerfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace test_protocolsockets {

using namespace OV2;

namespace {

struct Floats
{
    std::vector<float> values;
    RessourceClient client{RessourceClient::Float, [this](const AnyValue& v) { values.push_back(anyCast<float>(v)); }};
};

struct Bools
{
    std::vector<bool> values;
    RessourceClient client{RessourceClient::Bool, [this](const AnyValue& v) { values.push_back(anyCast<bool>(v)); }};
};

// A free UDP port on loopback (bound and released again).
quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// Whether a socket of its own could take the port on loopback.
bool portTaken(quint16 port)
{
    QUdpSocket probe;
    return !probe.bind(QHostAddress(QHostAddress::LocalHost), port, QAbstractSocket::DontShareAddress);
}

// An ArtDmx packet with `length` channel values, one of them set; `size`
// other than -1 cuts or pads the datagram.
QByteArray artDmx(int subUni, int channel, quint8 value, int length = 512, int net = 0, int size = -1)
{
    QByteArray p(size < 0 ? 18 + length : size, '\0');
    std::memcpy(p.data(), "Art-Net\0", 8);
    p[9] = char(0x50);
    p[14] = char(subUni);
    p[15] = char(net);
    p[16] = char(length >> 8);
    p[17] = char(length & 0xff);
    if (18 + channel < p.size())
        p[18 + channel] = char(value);
    return p;
}

// oscsend, the OSC peer of the command line: one message to loopback.
int oscsend(quint16 port, const QStringList& message)
{
    return QProcess::execute(QStringLiteral("oscsend"),
                             QStringList{QStringLiteral("localhost"), QString::number(port)} + message);
}

// oscdump listening on a free port: the lines it prints, as they come.
class OscDump
{
public:
    OscDump()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A port found free may be taken by a test running beside this one
        // before the peer binds it: the peer then ends, and another port is
        // tried.
        for (int attempt = 0; attempt < 5 && !started; ++attempt) {
            port = freePort();
            m_process.start(QStringLiteral("oscdump"), {QStringLiteral("-L"), QString::number(port)});
            if (!m_process.waitForStarted())
                continue;
            test::spinUntil([this] { return portTaken(port) || m_process.state() == QProcess::NotRunning; });
            started = m_process.state() == QProcess::Running && portTaken(port);
            if (!started) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }
    ~OscDump()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QStringList lines()
    {
        m_buffer += QString::fromUtf8(m_process.readAllStandardOutput());
        QStringList out = m_buffer.split(QLatin1Char('\n'));
        out.removeLast(); // a line still being written
        return out;
    }
    // The lines printed so far, one a line, for readable comparisons.
    std::string text() { return lines().join(QLatin1Char('\n')).toStdString(); }
    bool waitForLines(int n)
    {
        return test::spinUntil([&] { return lines().size() >= n; });
    }

    quint16 port = 0;
    bool started = false;

private:
    QProcess m_process;
    QString m_buffer;
};

// The OSC manager on a free input port (off again at the end); the output
// goes to the port given.
struct OscOn
{
    OSCManager& osc = OSCManager::instance();
    RessourceManager manager;
    const quint16 port = freePort();

    explicit OscOn(quint16 output = 0)
    {
        osc.setOutputPort(output ? output : quint16(port + 1));
        osc.setInputPort(port);
        osc.setOutputIp(QStringLiteral("127.0.0.1"));
        listening = osc.setEnabled(true);
    }
    ~OscOn()
    {
        osc.setEnabled(false);
        osc.setCatalogue(nullptr);
        osc.setInputPort(7000);
        osc.setOutputPort(7001);
    }
    // A float input bound to the address, filed under the action id.
    template<class Input = OSCFloatResource>
    Input* bind(const QString& address, int actionId)
    {
        auto* input = new Input();
        ids.push_back(manager.addRessource(input, true));
        manager.setOSCBinding(ids.back(), binding::OSC(address));
        EXPECT_TRUE(osc.addActionInput(actionId, input));
        return input;
    }

    bool listening = false;
    std::vector<RessourceID> ids;
};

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

    // Bundles nest sixteen deep; a message deeper down is dropped, reported
    // once, and the stack of the decoder stays bounded whatever comes.
    auto nested = [&](int depth) {
        QByteArray p = ints;
        for (int i = 0; i < depth; ++i)
            p = bundle({p});
        return p;
    };
    for (const int depth : {16, 17, 5000}) {
        int delivered = 0;
        std::vector<QString> why;
        OSCPacket::decode(
            nested(depth), [&](const OSCPacket::Message&) { ++delivered; }, [&](const QString& e) { why.push_back(e); });
        EXPECT_EQ(delivered, depth <= 16 ? 1 : 0) << depth;
        EXPECT_EQ(why, depth <= 16 ? std::vector<QString>{} : std::vector<QString>{"Bundles nested too deeply"}) << depth;
    }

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
    ASSERT_EQ(osc.sendFeedback("/out", QString(), 0.75f), 1);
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
    auto* fader = new ArtnetFloatResource();
    auto* toggle = new ArtnetToggleResource();
    const RessourceID faderId = manager.addRessource(fader, true);
    const RessourceID toggleId = manager.addRessource(toggle, true);
    manager.setArtnetBinding(faderId, binding::Artnet(3));
    manager.setArtnetBinding(toggleId, binding::Artnet(4));
    ASSERT_TRUE(artnet.addActionInput(9, fader));
    ASSERT_TRUE(artnet.addActionInput(10, toggle));
    Floats faded;
    Bools toggled;
    manager.connect(faderId, &faded.client, false);
    manager.connect(toggleId, &toggled.client, false);
    manager.setArtnetNet(0);
    manager.setArtnetSubnet(1);
    manager.setArtnetUniverse(2);

    const quint16 port = freePort();
    artnet.setListenPort(port);
    QString error;
    manager.setArtnetNetwork(QStringLiteral("127.0.0.1"), [&](const QString& e) { error = e; });
    ASSERT_TRUE(artnet.isListening()) << error.toStdString();
    EXPECT_EQ(artnet.boundAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(artnet.boundPort(), port);

    std::vector<std::pair<int, int>> observed; // every changed channel of an accepted packet
    artnet.setChannelObserver([&](int c, int v) { observed.emplace_back(c, v); });
    QUdpSocket sender;
    ASSERT_TRUE(sender.bind(QHostAddress(QHostAddress::LocalHost), 0));
    auto send = [&](const QByteArray& packet) { sender.writeDatagram(packet, QHostAddress::LocalHost, port); };
    send(artDmx(0x12, 3, 51, 512, 0, 529));  // cut inside its channels
    send(artDmx(0x13, 3, 102));              // universe 3
    send(artDmx(0x02, 3, 102));              // subnet 0
    send(artDmx(0x12, 3, 255));              // SubUni 0x12: subnet 1, universe 2
    send(artDmx(0x12, 3, 255));              // unchanged
    send(artDmx(0x12, 3, 0, 8));             // a short packet of eight channels
    for (const quint8 v : {200, 255, 0})     // the toggle's channel
        send(artDmx(0x12, 4, v, 6));
    // A last packet on an unbound channel: once it is in, every packet
    // before it has been handled (one sender, in order, on loopback).
    send(artDmx(0x12, 20, 9, 22));
    ASSERT_TRUE(test::spinUntil([&] { return artnet.lastValues()[20] == 9; }));
    EXPECT_EQ(faded.values, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(toggled.values, (std::vector<bool>{true, false}));
    artnet.setChannelObserver({});
    EXPECT_EQ(observed, (std::vector<std::pair<int, int>>{{3, 255}, {3, 0}, {4, 200}, {4, 255}, {4, 0}, {20, 9}}));
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x12, 20, 0));

    // Learning takes the changed channel.
    manager.startArtnetLearning(faderId);
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x12, 10, 7));
    EXPECT_EQ(fader->binding().channel, 10);
    manager.stopArtnetLearning();
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x12, 10, 0));

    manager.resetArtnetNetwork();
    EXPECT_FALSE(artnet.isListening());
    EXPECT_TRUE(artnet.networkIp().isEmpty());
    artnet.setListenPort(ArtnetManager::Port);
    manager.removeRessource(faderId);
    manager.removeRessource(toggleId);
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
        artnet.handleDatagram(QHostAddress::LocalHost, artDmx(c.subUni, 7, 0, 512, c.net)); // channel 7 at 0
        const quint8 before = artnet.lastValues()[7];
        artnet.handleDatagram(QHostAddress::LocalHost, artDmx(c.packetSubUni, 7, 99, 512, c.packetNet));
        EXPECT_EQ(artnet.lastValues()[7], c.taken ? 99 : before)
            << "Net " << c.net << " SubUni " << c.subUni << ", packet " << c.packetNet << "/" << c.packetSubUni;
        artnet.handleDatagram(QHostAddress::LocalHost, artDmx(c.subUni, 7, 0, 512, c.net));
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
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 3, 255, 512, 1));
    EXPECT_TRUE(got.values.empty());
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 3, 255, 512, 2));
    EXPECT_EQ(got.values, std::vector<float>{1.0f});
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 3, 0, 512, 2));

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

TEST(ArtnetManager, HonoursTheLengthFieldOfArtDmx)
{
    ArtnetManager& artnet = ArtnetManager::instance();
    artnet.setNetwork(QStringLiteral("127.0.0.1"), [](const QString&) {}); // the port may be taken: the address counts
    artnet.setNet(0);
    artnet.setSubnet(0);
    artnet.setUniverse(0);
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 1, 0)); // every channel at 0
    struct Case
    {
        int length; // the field
        int size;   // the datagram
        bool taken;
    };
    const Case cases[] = {
        {512, 530, true}, {2, 20, true}, {6, 24, true},
        {2, 530, true},                  // bytes after the channels are not channels
        {5, 23, false},                  // odd
        {0, 18, false},  {0, 530, false}, // no channel
        {514, 532, false},               // more than a universe
        {512, 529, false}, {8, 25, false}, // runs past the datagram
        {2, 19, false},                  // shorter than the least packet
    };
    for (const Case& c : cases) {
        // Channel 1 is inside every length of two or more, channel 7 only in
        // the longer ones: a packet of two channels leaves channel 7 alone.
        QByteArray packet = artDmx(0x00, 1, 50, c.length, 0, c.size);
        if (packet.size() > 18 + 7)
            packet[18 + 7] = char(60);
        artnet.handleDatagram(QHostAddress::LocalHost, packet);
        EXPECT_EQ(artnet.lastValues()[1], c.taken ? 50 : 0) << c.length << " in " << c.size;
        EXPECT_EQ(artnet.lastValues()[7], c.taken && c.length > 7 ? 60 : 0) << c.length << " in " << c.size;
        artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 1, 0)); // every channel back to 0
    }
    artnet.resetNetwork();
}

TEST(ArtnetManager, TakesSendersOfTheInterfacesOwnNetmask)
{
    struct Case
    {
        const char* sender;
        const char* ip;
        const char* mask;
        bool in;
    };
    const Case cases[] = {
        {"192.168.1.20", "192.168.1.5", "255.255.255.0", true},
        {"192.168.2.20", "192.168.1.5", "255.255.255.0", false},
        {"192.168.2.20", "192.168.1.5", "255.255.0.0", true},      // a /16 is wider than a /24
        {"192.168.1.200", "192.168.1.5", "255.255.255.128", false}, // a /25 narrower
        {"10.9.8.7", "10.0.0.1", "255.0.0.0", true},
        {"::ffff:192.168.1.20", "192.168.1.5", "255.255.255.0", true}, // IPv4 on an IPv6 socket
        {"fe80::1", "192.168.1.5", "255.255.255.0", false},
        {"192.168.1.20", "192.168.1.5", "", false},                 // no mask known
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArtnetManager::inNetwork(QHostAddress(c.sender), QHostAddress(c.ip), QHostAddress(c.mask)), c.in)
            << c.sender << " " << c.ip << "/" << c.mask;

    // Loopback's real netmask is /8: 127.1.2.3 is in it, though not in the
    // /24 of 127.0.0.1; an address of no interface takes itself alone.
    EXPECT_EQ(ArtnetManager::interfaceNetmask(QHostAddress(QHostAddress::LocalHost)), QHostAddress("255.0.0.0"));
    EXPECT_TRUE(ArtnetManager::interfaceNetmask(QHostAddress("203.0.113.7")).isNull());
    ArtnetManager& artnet = ArtnetManager::instance();
    artnet.setNet(0);
    artnet.setSubnet(0);
    artnet.setUniverse(0);
    artnet.setNetwork(QStringLiteral("127.0.0.1"), [](const QString&) {});
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 2, 0)); // every channel at 0
    EXPECT_EQ(artnet.netmask(), QHostAddress("255.0.0.0"));
    artnet.handleDatagram(QHostAddress("127.1.2.3"), artDmx(0x00, 2, 40));
    EXPECT_EQ(artnet.lastValues()[2], 40);
    artnet.handleDatagram(QHostAddress("128.0.0.1"), artDmx(0x00, 2, 41));
    EXPECT_EQ(artnet.lastValues()[2], 40);
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 2, 0));
    artnet.setNetwork(QStringLiteral("203.0.113.7"), [](const QString&) {});
    EXPECT_EQ(artnet.netmask(), QHostAddress("255.255.255.255"));
    artnet.resetNetwork();
}

TEST(ArtnetManager, LearningAgainKeepsTheRangeAndForceToggle)
{
    ArtnetManager& artnet = ArtnetManager::instance();
    RessourceManager manager;
    auto* input = new ArtnetFloatResource();
    const RessourceID id = manager.addRessource(input, true);
    binding::Artnet bound(3);
    bound.min = 0.2f;
    bound.max = 0.6f;
    bound.forceToggle = false;
    manager.setArtnetBinding(id, bound);
    artnet.setSubnet(0);
    artnet.setUniverse(0);
    artnet.setNet(0);
    artnet.setNetwork(QStringLiteral("127.0.0.1"), [](const QString&) {});
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 10, 0)); // every channel at 0
    // With Art-Net learn mode on, each changed channel is announced.
    std::vector<int> announced;
    const QMetaObject::Connection connection =
        QObject::connect(&artnet, &ArtnetManager::channelReceived, [&](int c) { announced.push_back(c); });
    LearnModeSwitch::artnet().setLearningActive(true);
    manager.startArtnetLearning(id);
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 10, 7));
    manager.stopArtnetLearning();
    LearnModeSwitch::artnet().setLearningActive(false);
    QObject::disconnect(connection);
    EXPECT_EQ(announced, std::vector<int>{10});
    EXPECT_EQ(input->binding().channel, 10);
    EXPECT_EQ(input->binding().min, 0.2f);
    EXPECT_EQ(input->binding().max, 0.6f);
    EXPECT_FALSE(input->binding().forceToggle);
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 10, 0));
    artnet.resetNetwork();
    manager.removeRessource(id);
}

TEST(OSCManager, DeliversWhatOscsendSendsToTheExactAddress)
{
    OscOn on;
    ASSERT_TRUE(on.listening);
    Floats ab, fader;
    on.bind(QStringLiteral("/a/b"), 21);
    on.manager.connect(on.ids.back(), &ab.client, false);
    on.bind(QStringLiteral("/Fader1"), 22);
    on.manager.connect(on.ids.back(), &fader.client, false);

    // The observer sees every message with a number, bound or not.
    std::vector<std::pair<QString, float>> observed;
    on.osc.setMessageObserver([&](const QString& a, float v) { observed.emplace_back(a, v); });
    test::MessageCapture log;
    ASSERT_EQ(oscsend(on.port, {"/a/b", "f", "0.5"}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return ab.values.size() == 1; }));
    EXPECT_EQ(ab.values, std::vector<float>{0.5f});

    // An int32 is a float; a string is no number: refused with the reason,
    // as are the numbers that are none (NaN, infinities).
    ASSERT_EQ(oscsend(on.port, {"/a/b", "s", "loud"}), 0);
    for (const char* v : {"nan", "inf", "-inf"})
        ASSERT_EQ(oscsend(on.port, {"/a/b", "f", v}), 0);
    ASSERT_EQ(oscsend(on.port, {"/fader1", "f", "0.9"}), 0); // another address: case counts
    ASSERT_EQ(oscsend(on.port, {"/a/b", "i", "5"}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return ab.values.size() == 2; }));
    EXPECT_EQ(ab.values, (std::vector<float>{0.5f, 5.0f}));
    EXPECT_EQ(log.count("OSC Error:"), 4);
    EXPECT_EQ(log.count("Cannot convert argument to float"), 1);
    EXPECT_EQ(log.count("Argument is not a finite number"), 3);

    ASSERT_EQ(oscsend(on.port, {"/Fader1", "f", "0.25"}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return fader.values.size() == 1; }));
    EXPECT_EQ(fader.values, std::vector<float>{0.25f}); // /fader1's 0.9 never reached it
    on.osc.setMessageObserver({});
    EXPECT_EQ(observed, (std::vector<std::pair<QString, float>>{
                            {"/a/b", 0.5f}, {"/fader1", 0.9f}, {"/a/b", 5.0f}, {"/Fader1", 0.25f}}));
    for (const RessourceID id : on.ids)
        on.manager.removeRessource(id);
}

TEST(OSCManager, HoldsItsPortAlone)
{
    // Nobody else can bind the port we listen on and read our messages...
    {
        OscOn on;
        ASSERT_TRUE(on.listening);
        QUdpSocket thief;
        EXPECT_FALSE(thief.bind(QHostAddress(QHostAddress::LocalHost), on.port,
                                QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
        EXPECT_FALSE(thief.bind(QHostAddress(QHostAddress::AnyIPv4), on.port, QAbstractSocket::ShareAddress));
    }
    // ...and we do not share a port another socket holds: enabling fails.
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::ShareAddress));
    OSCManager& osc = OSCManager::instance();
    osc.setOutputPort(7001);
    osc.setInputPort(holder.localPort());
    test::MessageCapture log;
    EXPECT_FALSE(osc.setEnabled(true));
    EXPECT_FALSE(osc.isListening());
    osc.setEnabled(false);
    osc.setInputPort(7000);
}

namespace {

// A catalogue that gives two addresses of its own for every command and
// keeps what reaches it.
struct TwoAddresses : OSCCatalogue
{
    std::vector<QString>* dispatched;
    explicit TwoAddresses(std::vector<QString>* seen) : dispatched(seen) {}
    bool dispatch(const OSCPacket::Message& message) override
    {
        dispatched->push_back(message.address);
        return true;
    }
    std::vector<FeedbackArgs> feedback(const FeedbackArgs& command) override
    {
        if (command.address != QLatin1String("Master / Opacity / Value"))
            return {};
        return {{QStringLiteral("/master/opacity"), command.value}, {QString(), 1.0f},
                {QStringLiteral("/master/opacity/percent"), command.value * 100.0f}};
    }
};

} // namespace

TEST(OSCManager, FeedsBackBundlesThatOscdumpPrintsTheInputsAddressFirst)
{
    OscDump dump;
    ASSERT_TRUE(dump.started);
    OscOn on(dump.port);
    ASSERT_TRUE(on.listening);
    std::vector<QString> dispatched;
    on.osc.setCatalogue(std::make_unique<TwoAddresses>(&dispatched));

    // While OSC is off nothing goes out.
    on.osc.setEnabled(false);
    EXPECT_EQ(on.osc.sendFeedback(QStringLiteral("/off"), QStringLiteral("Master / Opacity / Value"), 0.1f), 0);
    EXPECT_EQ(on.osc.feedbackIfNotReceiving(QStringLiteral("/off"), QString(), 0.1f), 0);
    ASSERT_TRUE(on.osc.setEnabled(true));

    EXPECT_EQ(on.osc.sendFeedback(QStringLiteral("/t5/fader"), QStringLiteral("Master / Opacity / Value"), 1.5f), 3);
    EXPECT_EQ(on.osc.sendFeedback(QString(), QStringLiteral("Tempo / BPM"), 0.5f), 0);
    EXPECT_EQ(on.osc.sendFeedback(QStringLiteral("/last"), QString(), 0.25f), 1);
    ASSERT_TRUE(dump.waitForLines(4));
    // Time tag 0 (a bundle, acted on at once); the value unclamped.
    EXPECT_EQ(dump.text(), "00000000.00000000 /t5/fader f 1.500000\n"
                           "00000000.00000000 /master/opacity f 1.500000\n"
                           "00000000.00000000 /master/opacity/percent f 150.000000\n"
                           "00000000.00000000 /last f 0.250000");

    // What learning leaves goes to the catalogue, after the bound inputs.
    Floats got;
    on.bind(QStringLiteral("/t5/fader"), 31);
    on.manager.connect(on.ids.back(), &got.client, false);
    ASSERT_EQ(oscsend(on.port, {"/t5/fader", "f", "0.5"}), 0);
    ASSERT_EQ(oscsend(on.port, {"/sequences/1/play", "f", "1"}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return dispatched.size() == 2; }));
    EXPECT_EQ(dispatched, (std::vector<QString>{"/t5/fader", "/sequences/1/play"}));
    EXPECT_EQ(got.values, std::vector<float>{0.5f});
    // With OSC learn mode on, every address is announced; the learning
    // input takes it and nothing else does.
    std::vector<QString> announced;
    const QMetaObject::Connection connection = QObject::connect(
        &on.osc, &OSCManager::addressReceived, [&](const QString& a) { announced.push_back(a); });
    LearnModeSwitch::osc().setLearningActive(true);
    on.manager.startOSCLearning(on.ids.back());
    ASSERT_EQ(oscsend(on.port, {"/learned", "f", "1"}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return on.osc.actionInput(31)->binding().address == "/learned"; }));
    on.manager.stopOSCLearning();
    LearnModeSwitch::osc().setLearningActive(false);
    QObject::disconnect(connection);
    EXPECT_EQ(announced, std::vector<QString>{"/learned"});
    EXPECT_EQ(dispatched.size(), 2u);
    EXPECT_EQ(got.values, std::vector<float>{0.5f});

    // A bound action's value changed on screen: normalised in the range
    // given, to the input's address, then the catalogue's; the input takes
    // it as its state. No value, nothing sent.
    auto* input = dynamic_cast<OSCFloatResource*>(on.osc.actionInput(31));
    ASSERT_NE(input, nullptr);
    const RangedSettings range(0.0f, 200.0f);
    on.osc.feedback(input, QVariant(), QStringLiteral("Master / Opacity / Value"), &range);
    on.osc.feedback(input, QVariant(50.0), QStringLiteral("Master / Opacity / Value"), &range);
    ASSERT_TRUE(dump.waitForLines(7));
    EXPECT_EQ(dump.lines().mid(4).join(QLatin1Char('\n')).toStdString(),
              "00000000.00000000 /learned f 0.250000\n"
              "00000000.00000000 /master/opacity f 0.250000\n"
              "00000000.00000000 /master/opacity/percent f 25.000000");
    EXPECT_EQ(input->last(), 0.25f);
    for (const RessourceID id : on.ids)
        on.manager.removeRessource(id);
}

TEST(OSCManager, AControlMovedByItsControllerDoesNotEchoTheValue)
{
    OscDump dump;
    ASSERT_TRUE(dump.started);
    OscOn on(dump.port);
    ASSERT_TRUE(on.listening);
    const QString address = QStringLiteral("/t5/fader");

    // A control on the GUI thread that takes the input's values the way a
    // learnable control does: its client hands the value to the GUI thread,
    // where the control feeds every change back unless its address is being
    // received.
    float control = 0.0f;
    int changes = 0;
    auto controlChanged = [&](float v) {
        control = v;
        ++changes;
        if (!on.osc.isReceiving(address))
            on.osc.feedbackIfNotReceiving(address, QString(), v);
    };
    on.bind(address, 41);
    RessourceClient client(RessourceClient::Float, [&](const AnyValue& v) {
        const float value = anyCast<float>(v);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&, value] { controlChanged(value); },
                                  Qt::QueuedConnection);
    });
    on.manager.connect(on.ids.back(), &client, false);

    for (const char* v : {"0.5", "0.75"})
        ASSERT_EQ(oscsend(on.port, {address, "f", v}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return changes == 2 && !on.osc.isReceiving(address); }));
    EXPECT_EQ(control, 0.75f);
    // The user moves the control on screen: that change goes out, and it is
    // the first line oscdump prints.
    controlChanged(0.3f);
    ASSERT_TRUE(dump.waitForLines(1));
    EXPECT_EQ(dump.text(), "00000000.00000000 /t5/fader f 0.300000");
    on.manager.removeRessource(on.ids.back());
}

// The same with the manager on a real render thread (and single-threaded):
// the input's client runs there and hands the value to the GUI thread, where
// the control decides whether to feed back, and hands its feedback to the
// render thread again.
class ControllersOnTheRenderThread : public test::GLManagerTest
{
};

TEST_P(ControllersOnTheRenderThread, AControlMovedByItsControllerDoesNotEchoTheValue)
{
    OscDump dump;
    ASSERT_TRUE(dump.started);
    const quint16 in = freePort();
    manager->setOSCOutputPort(dump.port);
    manager->setOSCInputPort(in);
    manager->setOSCOutputIp(QStringLiteral("127.0.0.1"));
    manager->setOSCEnabled(true);
    const QString address = QStringLiteral("/t5/fader");
    OSCManager& osc = OSCManager::instance();

    float control = 0.0f; // GUI thread only
    int changes = 0;
    auto controlChanged = [&](float v) {
        control = v;
        ++changes;
        if (!osc.isReceiving(address))
            manager->post([&osc, address, v] { osc.feedbackIfNotReceiving(address, QString(), v); }, false);
    };
    auto* input = new OSCFloatResource();
    const RessourceID id = addRessource(input);
    RessourceClient client(RessourceClient::Float, [&](const AnyValue& v) {
        const float value = anyCast<float>(v);
        GLManager::postToGui([&, value] { controlChanged(value); });
    });
    manager->registerClientForRessource(id, &client);
    manager->setOSCBinding(id, binding::OSC(address));
    onRender([&] { osc.addActionInput(51, input); });

    for (const char* v : {"0.5", "0.75"})
        ASSERT_EQ(oscsend(in, {address, "f", v}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return changes == 2 && !osc.isReceiving(address); }));
    EXPECT_EQ(control, 0.75f);
    controlChanged(0.3f);
    ASSERT_TRUE(dump.waitForLines(1));
    EXPECT_EQ(dump.text(), "00000000.00000000 /t5/fader f 0.300000");

    manager->unregisterClientForRessource(id, &client);
    manager->setOSCEnabled(false);
    manager->setOSCInputPort(7000);
    manager->setOSCOutputPort(7001);
    manager->waitForPendingTasks();
}

// Bound the way the binding controller binds an action (one find-or-insert
// on the render thread, the input handed to the render side): an OSC
// message drives a float action's value and an OSC trigger and an Art-Net
// toggle a play action; the float action's change on screen goes back out.
TEST_P(ControllersOnTheRenderThread, OscAndArtnetDriveBoundActionsAndTheValueGoesBack)
{
    OscDump dump;
    ASSERT_TRUE(dump.started);
    manager->useForControllerInputs();
    const quint16 in = freePort();
    const quint16 artnetPort = freePort();
    manager->setOSCOutputPort(dump.port);
    manager->setOSCInputPort(in);
    manager->setOSCOutputIp(QStringLiteral("127.0.0.1"));
    manager->setOSCEnabled(true);
    onRender([&] { ArtnetManager::instance().setListenPort(artnetPort); });
    manager->setArtnetNet(0);
    manager->setArtnetSubnet(1);
    manager->setArtnetUniverse(2);
    manager->setArtnetNetwork(QStringLiteral("127.0.0.1"), [](const QString&) {});

    // The actions: a value of 0..200 and a play, as their handlers see them
    // (on the render thread, where the inputs push).
    const RangedSettings range(0.0f, 200.0f);
    std::mutex mutex;
    std::vector<float> values;
    std::vector<bool> plays;
    RessourceClient setValue(RessourceClient::Float, [&](const AnyValue& v) {
        std::lock_guard<std::mutex> guard(mutex);
        values.push_back(range.denormalize(anyCast<float>(v)));
    });
    RessourceClient play(RessourceClient::Bool, [&](const AnyValue& v) {
        std::lock_guard<std::mutex> guard(mutex);
        plays.push_back(anyCast<bool>(v));
    });
    std::atomic<int> bound{0};
    auto connectTo = [&](RessourceClient* client) {
        return [this, client](Ressource* r) { manager->ressourceManager()->connect(r->id(), client, false); };
    };
    auto done = [&](bool ok) {
        EXPECT_TRUE(ok);
        ++bound;
    };
    onRender([&] {
        OSCManager::instance().bindAction(binding::OSC(QStringLiteral("/a/b")), 61, int(ActionValueType::Float),
                                          &range, connectTo(&setValue), {}, done);
        OSCManager::instance().bindAction(binding::OSC(QStringLiteral("/sequences/play")), 62,
                                          int(ActionValueType::Bool), nullptr, connectTo(&play), {}, done);
        ArtnetManager::instance().bindAction(binding::Artnet(4), 63, int(ActionValueType::Toggle), nullptr,
                                             connectTo(&play), {}, done);
    });
    ASSERT_TRUE(test::spinUntil([&] { return bound == 3; }));

    auto seen = [&] {
        std::lock_guard<std::mutex> guard(mutex);
        return std::make_pair(values, plays);
    };
    ASSERT_EQ(oscsend(in, {"/a/b", "f", "0.25"}), 0);
    ASSERT_EQ(oscsend(in, {"/sequences/play", "f", "1"}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return seen().first.size() == 1 && seen().second.size() == 1; }));
    EXPECT_EQ(seen().first, std::vector<float>{50.0f});
    EXPECT_EQ(seen().second, std::vector<bool>{false}); // a trigger pushes false: one activation

    QUdpSocket desk;
    ASSERT_TRUE(desk.bind(QHostAddress(QHostAddress::LocalHost), 0));
    for (const quint8 v : {200, 255, 0})
        desk.writeDatagram(artDmx(0x12, 4, v, 6), QHostAddress::LocalHost, artnetPort);
    ASSERT_TRUE(test::spinUntil([&] { return seen().second.size() == 3; }));
    EXPECT_EQ(seen().second, (std::vector<bool>{false, true, false}));

    // The value changed on screen to 150: 0.75 goes to the controller.
    onRender([&] {
        OSCManager& osc = OSCManager::instance();
        osc.feedback(osc.actionInput(61), QVariant(150.0), QStringLiteral("Master / Opacity / Value"), &range);
    });
    ASSERT_TRUE(dump.waitForLines(1));
    EXPECT_EQ(dump.text(), "00000000.00000000 /a/b f 0.750000");

    onRender([&] {
        for (int action : {61, 62})
            if (auto* input = OSCManager::instance().actionInput(action))
                manager->ressourceManager()->removeRessource(input->ressourceId());
        if (auto* input = ArtnetManager::instance().actionInput(63))
            manager->ressourceManager()->removeRessource(input->ressourceId());
        ArtnetManager::instance().resetNetwork();
        ArtnetManager::instance().setListenPort(ArtnetManager::Port);
    });
    manager->setOSCEnabled(false);
    manager->setOSCInputPort(7000);
    manager->setOSCOutputPort(7001);
    manager->waitForPendingTasks();
}

// OSC and Art-Net switched on and off in turn from the GUI thread and from
// the render side while a peer keeps sending: every switch binds or frees
// the port at once, the messages reach the thread that switched the input
// on, and no socket is ever touched from a thread it does not belong to
// (which Qt reports as warnings: notifiers, children, queued socket states).
TEST_P(ControllersOnTheRenderThread, SwitchedOnAndOffFromEitherThreadWhileDatagramsArrive)
{
    OSCManager& osc = OSCManager::instance();
    ArtnetManager& artnet = ArtnetManager::instance();
    const quint16 oscPort = freePort();
    const quint16 artnetPort = freePort();
    osc.setOutputPort(oscPort + 1);
    osc.setInputPort(oscPort);
    artnet.setListenPort(artnetPort);
    artnet.setNet(0);
    artnet.setSubUni(0);
    // Channel 5 starts at 0: each step's value is a change the observer sees.
    artnet.setNetwork(QStringLiteral("127.0.0.1"), [](const QString&) {});
    artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 5, 0, 8));
    artnet.resetNetwork();

    // What reached the managers' observers, with the thread it reached.
    struct Seen
    {
        float value;
        QThread* thread;
    };
    std::mutex mutex;
    std::vector<Seen> oscSeen;
    std::vector<Seen> artnetSeen;
    osc.setMessageObserver([&](const QString& address, float value) {
        if (address != QLatin1String("/switch/step"))
            return;
        std::lock_guard<std::mutex> guard(mutex);
        oscSeen.push_back({value, QThread::currentThread()});
    });
    artnet.setChannelObserver([&](int channel, int value) {
        if (channel != 5)
            return;
        std::lock_guard<std::mutex> guard(mutex);
        artnetSeen.push_back({float(value), QThread::currentThread()});
    });
    // Off and forgotten however the test ends, before what the observers
    // write to goes; channel 5 back at 0 for the tests that follow.
    struct Restore
    {
        ~Restore()
        {
            OSCManager::instance().setEnabled(false);
            OSCManager::instance().setMessageObserver({});
            OSCManager::instance().setInputPort(7000);
            OSCManager::instance().setOutputPort(7001);
            ArtnetManager& artnet = ArtnetManager::instance();
            artnet.setChannelObserver({});
            artnet.setNetwork(QStringLiteral("127.0.0.1"), [](const QString&) {});
            artnet.handleDatagram(QHostAddress::LocalHost, artDmx(0x00, 5, 0, 8));
            artnet.resetNetwork();
            artnet.setListenPort(ArtnetManager::Port);
        }
    } restore;
    // Whether a message carrying the step arrived, and on which thread.
    auto reachedOn = [&](std::vector<Seen>& seen, int step, QThread*& thread) {
        return test::spinUntil([&] {
            std::lock_guard<std::mutex> guard(mutex);
            for (const Seen& s : seen)
                if (int(s.value) == step) {
                    thread = s.thread;
                    return true;
                }
            return false;
        });
    };

    // The peer sends the current step to both from a thread of its own,
    // about every fifth of a millisecond, whether anyone listens or not.
    std::atomic<int> step{0};
    struct Peer
    {
        std::atomic<bool> sending{true};
        std::thread thread;
        ~Peer()
        {
            sending = false;
            thread.join();
        }
    } peer;
    peer.thread = std::thread([&] {
        DatagramSender sender;
        const QHostAddress loopback(QHostAddress::LocalHost);
        while (peer.sending) {
            const int now = step;
            sender.send(OSCPacket::floatMessage(QStringLiteral("/switch/step"), float(now)), loopback, oscPort);
            sender.send(artDmx(0x00, 5, quint8(now), 8), loopback, artnetPort);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    QThread* gui = QThread::currentThread();
    test::MessageCapture log;
    for (int i = 1; i <= 12; ++i) {
        const bool fromGui = i % 2 == 1;
        QThread* expected = fromGui ? gui : render;
        bool oscOn = false;
        QString artnetError = QStringLiteral("not run");
        if (fromGui) {
            oscOn = osc.setEnabled(true);
            artnetError.clear();
            artnet.setNetwork(QStringLiteral("127.0.0.1"), [&](const QString& e) { artnetError = e; });
        } else {
            onRender([&] {
                oscOn = osc.setEnabled(true);
                artnetError.clear();
                artnet.setNetwork(QStringLiteral("127.0.0.1"), [&](const QString& e) { artnetError = e; });
            });
        }
        ASSERT_TRUE(oscOn) << "step " << i;
        ASSERT_TRUE(artnetError.isEmpty()) << "step " << i << ": " << artnetError.toStdString();
        EXPECT_EQ(osc.boundPort(), oscPort);
        EXPECT_EQ(artnet.boundPort(), artnetPort);
        step = i;
        QThread* oscThread = nullptr;
        QThread* artnetThread = nullptr;
        ASSERT_TRUE(reachedOn(oscSeen, i, oscThread)) << "step " << i;
        ASSERT_TRUE(reachedOn(artnetSeen, i, artnetThread)) << "step " << i;
        EXPECT_EQ(oscThread, expected) << "step " << i;
        EXPECT_EQ(artnetThread, expected) << "step " << i;

        // Off from the other side: both ports are free once it returns.
        if (fromGui) {
            onRender([&] {
                osc.setEnabled(false);
                artnet.resetNetwork();
            });
        } else {
            osc.setEnabled(false);
            artnet.resetNetwork();
        }
        EXPECT_FALSE(osc.isListening());
        EXPECT_FALSE(artnet.isListening());
        EXPECT_FALSE(portTaken(oscPort)) << "step " << i;
        EXPECT_FALSE(portTaken(artnetPort)) << "step " << i;
    }
    manager->waitForPendingTasks();
    for (const char* crossing : {"outside the thread", "QSocketNotifier", "different thread", "Cannot queue"})
        EXPECT_FALSE(log.contains(QString::fromLatin1(crossing))) << log.messages().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Threads, ControllersOnTheRenderThread, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });

} // namespace test_protocolsockets
