// The network session: who takes part, who leads, and where a distributed
// function runs, with several computers on the loopback interface.
#include "app/sequences/netsession.h"

#include "support_netsessions.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <atomic>
#include <limits>

using namespace OV2;
using OV2::test::NetSessions;
using OV2::test::spinUntil;

namespace {

// Switches the sessions on one after the other, each once the previous
// one's arrival has been seen everywhere.
void joinInOrder(NetSessions& net)
{
    for (std::size_t i = 0; i < net.sessions.size(); ++i) {
        net[i].setSynchronizationEnabled(true);
        ASSERT_TRUE(spinUntil([&] {
            for (std::size_t k = 0; k <= i; ++k)
                if (net[k].numberOfComputersInSession() != int(i + 1) || net[k].leaderId() != net[i].instanceId())
                    return false;
            return true;
        }));
    }
}

std::int64_t nowMicros()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

// One datagram as a computer of the session would send it.
void sendTo(NetSession& to, const char* name, netsync::Args args, const char* sender, std::int64_t micros,
            const QByteArray& key = {}, std::uint64_t counter = 0)
{
    netsync::Call call;
    call.key = netsync::makeFunctionKey(QLatin1String(name));
    call.targetMicros = micros;
    call.args = std::move(args);
    const QByteArray datagram = netsync::encodeSigned(call, netsync::makeIdentifier(QLatin1String(sender)), key, counter);
    QUdpSocket socket;
    socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), to.synchronizer().boundPort());
}

} // namespace

// The session messages' keys: their texts, then zero bytes up to 64.
TEST(NetSession, SessionKeysAreTheirTextsPaddedWithZeros)
{
    const struct
    {
        const netsync::FunctionKey& key;
        const char* text;
        int textBytes;
    } cases[] = {
        {markComputerAsLeaderKey(), "/markComputerAsLeader", 21},
        {pingComputersInSessionKey(), "/pingComputersInSessionKey", 26},
        {registerComputerInSessionKey(), "/registerComputerInSession", 26},
    };
    for (const auto& c : cases) {
        const QByteArray bytes(c.key.data(), int(c.key.size()));
        ASSERT_EQ(bytes.size(), 64);
        EXPECT_EQ(bytes.left(c.textBytes), QByteArray(c.text));
        EXPECT_EQ(bytes.mid(c.textBytes), QByteArray(64 - c.textBytes, '\0')) << c.text;
    }
}

TEST(NetSession, OffRunsOnceOnTheCallingThreadAndSendsNothing)
{
    NetSessions net({QStringLiteral("A"), QStringLiteral("B")});
    net[1].setSynchronizationEnabled(true);
    std::atomic<int> onA {0}, onB {0};
    QThread* ranOn = nullptr;
    auto a = net[0].registerDistributedFunction(QStringLiteral("/resetBar"), false, [&](const NetSession::Args&) {
        ++onA;
        ranOn = QThread::currentThread();
    });
    auto b = net[1].registerDistributedFunction(QStringLiteral("/resetBar"), false,
                                                [&](const NetSession::Args&) { ++onB; });
    (*a)();
    EXPECT_EQ(onA, 1);
    EXPECT_EQ(ranOn, QThread::currentThread());
    // B is on and would run a datagram that reached it; its own call
    // comes after A's, so once it is seen nothing of A's is in flight.
    (*b)();
    ASSERT_TRUE(spinUntil([&] { return onB.load() == 1; }));
    EXPECT_EQ(onA, 1);
    EXPECT_EQ(onB, 1);
}

TEST(NetSession, TheLastToJoinLeadsAndLeaderOnlyCallsComeFromIt)
{
    NetSessions net({QStringLiteral("A"), QStringLiteral("B")});
    joinInOrder(net);
    EXPECT_FALSE(net[0].isLeader());
    EXPECT_TRUE(net[1].isLeader());
    // In order of arrival, which differs between computers.
    for (std::size_t i = 0; i < 2; ++i) {
        QStringList listed = net[i].computersInSession();
        listed.sort();
        EXPECT_EQ(listed, (QStringList {"A", "B"}));
    }

    std::atomic<int> onA {0}, onB {0};
    auto a = net[0].registerDistributedFunction(QStringLiteral("step"), true, [&](const NetSession::Args&) { ++onA; });
    auto b = net[1].registerDistributedFunction(QStringLiteral("step"), true, [&](const NetSession::Args&) { ++onB; });
    (*a)(); // dropped: A does not lead
    (*b)(); // runs everywhere, B included
    ASSERT_TRUE(spinUntil([&] { return onA.load() == 1 && onB.load() == 1; }));
    // A second leader call is the marker that nothing else is on its way.
    (*b)();
    ASSERT_TRUE(spinUntil([&] { return onA.load() == 2 && onB.load() == 2; }));
}

TEST(NetSession, ALeaderThatLeavesHandsOverToTheFirstOtherComputer)
{
    NetSessions net({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    joinInOrder(net);
    ASSERT_TRUE(net[2].isLeader());
    QString heir;
    for (const QString& id : net[2].computersInSession())
        if (heir.isEmpty() && id != "C")
            heir = id;
    const std::size_t heirIndex = heir == "A" ? 0 : 1;
    QSignalSpy removed(&net[0], &NetSession::computerRemovedFromSession);
    net[2].setSynchronizationEnabled(false);
    EXPECT_EQ(net[2].numberOfComputersInSession(), 0);
    EXPECT_FALSE(net[2].isLeader());
    ASSERT_TRUE(spinUntil([&] {
        return net[heirIndex].isLeader() && net[0].numberOfComputersInSession() == 2
            && net[1].numberOfComputersInSession() == 2 && net[0].leaderId() == heir && net[1].leaderId() == heir;
    }));
    EXPECT_FALSE(net[1 - heirIndex].isLeader());
    EXPECT_FALSE(net[0].computersInSession().contains("C"));
    EXPECT_FALSE(net[1].computersInSession().contains("C"));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(), "C");
}

TEST(NetSession, CallsStayLocalWhileAProjectLoadsOrOnTheLocalThread)
{
    NetSessions net({QStringLiteral("A"), QStringLiteral("B")});
    joinInOrder(net);
    bool loading = true;
    net[1].setServices({[&] { return loading; }});
    std::atomic<int> onA {0}, onB {0};
    auto a = net[0].registerDistributedFunction(QStringLiteral("/restartAllSources"), false,
                                                [&](const NetSession::Args&) { ++onA; });
    auto b = net[1].registerDistributedFunction(QStringLiteral("/restartAllSources"), false,
                                                [&](const NetSession::Args&) { ++onB; });
    (*b)();
    EXPECT_EQ(onB, 1); // at once, on this thread
    net[1].setLocalThread(QThread::currentThread());
    loading = false;
    (*b)();
    EXPECT_EQ(onB, 2);
    net[1].setLocalThread(nullptr);
    (*b)(); // now broadcast
    ASSERT_TRUE(spinUntil([&] { return onA.load() == 1 && onB.load() == 3; }));
}

TEST(NetSession, AnUnregisteredOrReplacedNameRunsNothingOld)
{
    NetSessions net({QStringLiteral("A")});
    net[0].setSynchronizationEnabled(true);
    std::atomic<int> first {0}, second {0};
    auto old = net[0].registerDistributedFunction(QStringLiteral("/setEditedSequence"), false,
                                                  [&](const NetSession::Args&) { ++first; });
    auto fresh = net[0].registerDistributedFunction(QStringLiteral("/setEditedSequence"), false,
                                                    [&](const NetSession::Args&) { ++second; });
    (*old)(); // inert: its name now belongs to the new function
    old.reset(); // leaves the new registration alone
    (*fresh)();
    ASSERT_TRUE(spinUntil([&] { return second.load() == 1; }));
    EXPECT_EQ(first, 0);
    const netsync::FunctionKey key = fresh->key();
    fresh.reset();
    EXPECT_FALSE(net[0].synchronizer().isRegistered(key));
    const int dropped = net[0].synchronizer().droppedCount();
    net[0].synchronizer().distributeFunctionCall(key, {}, true);
    ASSERT_TRUE(spinUntil([&] { return net[0].synchronizer().droppedCount() == dropped + 1; }));
    EXPECT_EQ(second, 1);
}

// Leader calls sent by hand, in different orders to different computers:
// all end with the same leader.
TEST(NetSession, EveryComputerChoosesTheSameLeaderWhateverTheOrder)
{
    struct Mark
    {
        const char* id;
        std::int64_t micros;
    };
    struct Case
    {
        Mark first, second;
        const char* leader;
    };
    const Case cases[] = {
        {{"X", 1000}, {"Y", 2000}, "Y"}, // the later call wins
        {{"Y", 3000}, {"X", 3000}, "Y"}, // a tie goes to the greater identifier
        {{"X", 5000}, {"A", 4000}, "X"}, // an earlier one that arrives late loses
    };
    for (const Case& c : cases) {
        NetSessions net({QStringLiteral("A"), QStringLiteral("B")});
        auto send = [&](std::size_t to, const Mark& m) {
            netsync::Call call;
            call.key = netsync::makeFunctionKey(QStringLiteral("/markComputerAsLeader"));
            call.targetMicros = m.micros;
            call.args = {netsync::makeIdentifier(QLatin1String(m.id))};
            const QByteArray datagram =
                netsync::encodeSigned(call, netsync::makeIdentifier(QLatin1String(m.id)), {});
            QUdpSocket socket;
            socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost),
                                 net[to].synchronizer().boundPort());
        };
        send(0, c.first);
        send(0, c.second);
        send(1, c.second);
        send(1, c.first);
        const QString leader = QLatin1String(c.leader);
        EXPECT_TRUE(spinUntil([&] { return net[0].leaderId() == leader && net[1].leaderId() == leader; }))
            << c.first.id << " then " << c.second.id << ": A has " << net[0].leaderId().toStdString() << ", B has "
            << net[1].leaderId().toStdString();
    }
}

// A computer may name only itself, unless it leads and hands over; and it
// registers only itself.
TEST(NetSession, ForgedSessionMessagesAreRefused)
{
    NetSessions net({QStringLiteral("A"), QStringLiteral("B")});
    joinInOrder(net);
    ASSERT_EQ(net[0].leaderId(), "B");
    auto forge = [&](const char* name, netsync::Args args) {
        netsync::Call call;
        call.key = netsync::makeFunctionKey(QLatin1String(name));
        call.targetMicros = nowMicros();
        call.args = std::move(args);
        const QByteArray datagram = netsync::encodeSigned(call, netsync::makeIdentifier("M"), {});
        QUdpSocket socket;
        socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), net[0].synchronizer().boundPort());
    };
    forge("/markComputerAsLeader", {netsync::makeIdentifier("A")});
    forge("/registerComputerInSession", {netsync::makeIdentifier("B"), false});
    forge("/registerComputerInSession", {netsync::makeIdentifier("M"), std::uint32_t(1)}); // wrong type
    // M speaking for itself is heard: once it is listed, the forged
    // messages before it have been handled.
    forge("/registerComputerInSession", {netsync::makeIdentifier("M"), true});
    ASSERT_TRUE(spinUntil([&] { return net[0].numberOfComputersInSession() == 3; }));
    EXPECT_EQ(net[0].computersInSession(), (QStringList {"A", "B", "M"}));
    EXPECT_EQ(net[0].leaderId(), "B");
    EXPECT_FALSE(net[0].isLeader());
}

TEST(NetSession, APortInUseIsReported)
{
    QUdpSocket blocker;
    ASSERT_TRUE(blocker.bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress));
    netsync::Config c;
    c.port = blocker.localPort();
    NetSession session(c);
    QSignalSpy failed(&session, &NetSession::failedToBindToPort);
    session.setSynchronizationEnabled(true);
    ASSERT_TRUE(failed.wait(30000) || failed.count() == 1);
    EXPECT_EQ(failed.at(0).at(0).toInt(), int(blocker.localPort()));
    EXPECT_TRUE(session.isEnabled()); // stays on, as the operator chose
}

// A leader claim with a time of its own choosing (the latest there is)
// would win every later comparison: it is refused, and leadership keeps
// moving to whoever joins last.
TEST(NetSession, ALeaderClaimFromTheFarFutureWinsNothing)
{
    NetSessions net({QStringLiteral("A"), QStringLiteral("B")});
    joinInOrder(net);
    ASSERT_EQ(net[0].leaderId(), "B");
    for (std::size_t to : {0u, 1u})
        sendTo(net[to], "/markComputerAsLeader", {netsync::makeIdentifier("A")}, "A",
               std::numeric_limits<std::int64_t>::max());
    // Registered after the claims: once M is listed, they have been handled.
    for (std::size_t to : {0u, 1u})
        sendTo(net[to], "/registerComputerInSession", {netsync::makeIdentifier("M"), true}, "M", nowMicros());
    ASSERT_TRUE(spinUntil([&] { return net[0].numberOfComputersInSession() == 3 && net[1].numberOfComputersInSession() == 3; }));
    EXPECT_EQ(net[0].leaderId(), "B");
    EXPECT_EQ(net[1].leaderId(), "B");
    EXPECT_TRUE(net[1].isLeader());

    // A joining again leads, as the last to join.
    net[0].setSynchronizationEnabled(false);
    net[0].setSynchronizationEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return net[0].isLeader() && net[1].leaderId() == "A"; }));
}

TEST(NetSession, TheListOfComputersIsBoundedAndARefusalIsLogged)
{
    NetSessions net({QStringLiteral("A")});
    net[0].setSynchronizationEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return net[0].numberOfComputersInSession() == 1; }));
    OV2::test::MessageCapture log;
    QElapsedTimer clock;
    clock.start();
    const int offered = NetSession::maxComputers + 20;
    for (int i = 0; i < offered; ++i) {
        const QByteArray id = "computer " + QByteArray::number(i);
        sendTo(net[0], "/registerComputerInSession", {netsync::makeIdentifier(QLatin1String(id)), true}, id.constData(),
               nowMicros());
    }
    ASSERT_TRUE(spinUntil([&] {
        return net[0].numberOfComputersInSession() == NetSession::maxComputers
               && log.contains(QStringLiteral("is refused"));
    }));
    // Twenty refusals, logged once a second at most.
    EXPECT_LE(log.count(QStringLiteral("is refused")), 1 + clock.elapsed() / 1000);
    EXPECT_TRUE(net[0].computersInSession().contains(QStringLiteral("A")));
    // One that leaves makes room for one more.
    sendTo(net[0], "/registerComputerInSession", {netsync::makeIdentifier("computer 0"), false}, "computer 0", nowMicros());
    sendTo(net[0], "/registerComputerInSession", {netsync::makeIdentifier("late"), true}, "late", nowMicros());
    ASSERT_TRUE(spinUntil([&] { return net[0].computersInSession().contains(QStringLiteral("late")); }));
    EXPECT_EQ(net[0].numberOfComputersInSession(), NetSession::maxComputers);
}

// With a session key, a datagram recorded on the network runs once: not
// again when it is replayed, and one signed for a time twenty seconds ago
// runs nothing either.
TEST(NetSession, WithASessionKeyARecordedDatagramRunsOnce)
{
    const QByteArray key("stage-42");
    NetSessions net({QStringLiteral("A"), QStringLiteral("B")}, key);
    joinInOrder(net);
    std::atomic<int> onA {0};
    auto a = net[0].registerDistributedFunction(QStringLiteral("/resetBar"), false,
                                                [&](const NetSession::Args&) { ++onA; });
    auto b = net[1].registerDistributedFunction(QStringLiteral("/resetBar"), false, [](const NetSession::Args&) {});
    // Someone on the network records what B sends.
    QUdpSocket recorder;
    ASSERT_TRUE(recorder.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QList<netsync::Destination> to = net[1].synchronizer().config().destinations;
    to.append({QHostAddress(QHostAddress::LocalHost), recorder.localPort()});
    net[1].synchronizer().setDestinations(to);
    (*b)();
    ASSERT_TRUE(spinUntil([&] { return onA.load() == 1 && recorder.hasPendingDatagrams(); }));
    const QByteArray recorded = recorder.receiveDatagram().data();
    const auto heard = netsync::decodeSigned(recorded, key);
    ASSERT_TRUE(heard);

    const int dropped = net[0].synchronizer().droppedCount();
    QUdpSocket replayer;
    for (int i = 0; i < 2; ++i)
        replayer.writeDatagram(recorded, QHostAddress(QHostAddress::LocalHost), net[0].synchronizer().boundPort());
    sendTo(net[0], "/resetBar", {}, "B", nowMicros() - 20'000'000, key, heard->counter + 1000);
    ASSERT_TRUE(spinUntil([&] { return net[0].synchronizer().droppedCount() == dropped + 3; }));
    EXPECT_EQ(onA.load(), 1);
    // B's own next call still reaches A.
    (*b)();
    ASSERT_TRUE(spinUntil([&] { return onA.load() == 2; }));
}

// On an interface other than loopback a session needs its key; with the
// key, an outsider who has it not takes nothing: a recorded leave of B
// replayed, a leave of B forged without the key or with a guessed one, a
// forged leader claim and a flood of registrations are all refused, and
// the session stays as it was.
TEST(NetSession, AnOutsiderWithoutTheKeyTakesNothing)
{
    for (const QByteArray& key : {QByteArray(), QByteArray("stage-42")}) {
        netsync::Config c;
        c.bindAddress = QHostAddress(QHostAddress::AnyIPv4);
        c.port = 0;
        c.sessionKey = key;
        NetSession network(c);
        QSignalSpy refused(&network, &NetSession::sessionKeyRequired);
        OV2::test::MessageCapture log;
        network.setSynchronizationEnabled(true);
        EXPECT_EQ(network.isEnabled(), !key.isEmpty()) << key.constData();
        EXPECT_EQ(refused.count(), key.isEmpty() ? 1 : 0);
        EXPECT_EQ(log.contains(QStringLiteral("needs its session key")), key.isEmpty());
        network.setSynchronizationEnabled(false);
    }

    const QByteArray key("stage-42");
    NetSessions net({QStringLiteral("A"), QStringLiteral("B")}, key);
    joinInOrder(net);
    ASSERT_EQ(net[0].leaderId(), "B");
    // Someone on the network records what B sends while it leaves and
    // comes back.
    QUdpSocket recorder;
    ASSERT_TRUE(recorder.bind(QHostAddress(QHostAddress::LocalHost), 0));
    netsync::Config withRecorder = net[1].synchronizer().config();
    withRecorder.destinations.append({QHostAddress(QHostAddress::LocalHost), recorder.localPort()});
    net[1].setConfig(withRecorder);
    net[1].setSynchronizationEnabled(false);
    ASSERT_TRUE(spinUntil([&] { return net[0].numberOfComputersInSession() == 1; }));
    net[1].setSynchronizationEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return net.allListed() && net[0].leaderId() == "B"; }));
    QByteArray recordedLeave;
    while (recorder.hasPendingDatagrams()) {
        const QByteArray d = recorder.receiveDatagram().data();
        const auto s = netsync::decodeSigned(d, key);
        const auto* present = s ? netsync::argumentAs<bool>(s->call.args, 1) : nullptr;
        if (s && netsync::keyToString(s->call.key) == "/registerComputerInSession" && present && !*present)
            recordedLeave = d;
    }
    ASSERT_FALSE(recordedLeave.isEmpty());

    const int droppedBefore = net[0].synchronizer().droppedCount();
    int attacks = 0;
    QUdpSocket outsider;
    const quint16 portOfA = net[0].synchronizer().boundPort();
    outsider.writeDatagram(recordedLeave, QHostAddress(QHostAddress::LocalHost), portOfA);
    ++attacks;
    const struct
    {
        const char* what;
        const char* name;
        netsync::Args args;
        const char* sender;
        QByteArray key;
    } forged[] = {
        {"eviction without the key", "/registerComputerInSession", {netsync::makeIdentifier("B"), false}, "B", {}},
        {"eviction with a guessed key", "/registerComputerInSession", {netsync::makeIdentifier("B"), false}, "B", "stage-41"},
        {"leader claim", "/markComputerAsLeader", {netsync::makeIdentifier("M")}, "M", "stage-41"},
        {"leader claim in A's name", "/markComputerAsLeader", {netsync::makeIdentifier("A")}, "A", {}},
    };
    for (const auto& f : forged) {
        sendTo(net[0], f.name, f.args, f.sender, nowMicros(), f.key, std::uint64_t(nowMicros()) + 1'000'000);
        ++attacks;
    }
    for (int i = 0; i < NetSession::maxComputers + 6; ++i) {
        const QByteArray id = "flood " + QByteArray::number(i);
        sendTo(net[0], "/registerComputerInSession", {netsync::makeIdentifier(QLatin1String(id)), true}, id.constData(),
               nowMicros(), i % 2 ? QByteArray() : QByteArray("guess"), std::uint64_t(i + 1));
        ++attacks;
    }
    ASSERT_TRUE(spinUntil([&] { return net[0].synchronizer().droppedCount() >= droppedBefore + attacks; }))
        << net[0].synchronizer().droppedCount() - droppedBefore << " of " << attacks << " refused";
    // B's own next message is still heard, after the attacks.
    std::atomic<int> onA {0};
    auto a = net[0].registerDistributedFunction(QStringLiteral("/resetBar"), false, [&](const NetSession::Args&) { ++onA; });
    auto b = net[1].registerDistributedFunction(QStringLiteral("/resetBar"), false, [](const NetSession::Args&) {});
    (*b)();
    ASSERT_TRUE(spinUntil([&] { return onA.load() == 1; }));
    EXPECT_EQ(net[0].computersInSession(), (QStringList {"A", "B"}));
    EXPECT_EQ(net[0].leaderId(), "B");
    EXPECT_FALSE(net[0].isLeader());
}

// Loopback without a key takes what anyone on this computer sends, but
// never this computer's place: a leave in its name is not heard while it is
// on, and a flood of registrations fills the list around it.
TEST(NetSession, AFloodNeverTakesThisComputersPlaceInItsList)
{
    NetSessions net({QStringLiteral("A")});
    net[0].setSynchronizationEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return net[0].numberOfComputersInSession() == 1; }));
    sendTo(net[0], "/registerComputerInSession", {netsync::makeIdentifier("A"), false}, "A", nowMicros());
    const int offered = NetSession::maxComputers + 6;
    for (int i = 0; i < offered; ++i) {
        const QByteArray id = "flood " + QByteArray::number(i);
        sendTo(net[0], "/registerComputerInSession", {netsync::makeIdentifier(QLatin1String(id)), true}, id.constData(),
               nowMicros());
    }
    ASSERT_TRUE(spinUntil([&] { return net[0].numberOfComputersInSession() == NetSession::maxComputers; }));
    // This computer is still in its own list; the leave that follows the
    // others shows they have all been handled.
    sendTo(net[0], "/registerComputerInSession", {netsync::makeIdentifier("last"), true}, "last", nowMicros());
    sendTo(net[0], "/registerComputerInSession", {netsync::makeIdentifier("flood 1"), false}, "flood 1", nowMicros());
    ASSERT_TRUE(spinUntil([&] { return !net[0].computersInSession().contains("flood 1"); }));
    EXPECT_TRUE(net[0].computersInSession().contains("A")) << net[0].computersInSession().join(' ').toStdString();
    EXPECT_EQ(net[0].numberOfComputersInSession(), NetSession::maxComputers - 1);
    EXPECT_FALSE(net[0].computersInSession().contains("last"));
}
