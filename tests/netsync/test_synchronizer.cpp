#include "support_loopbackpair.h"

#include <QDateTime>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <tuple>

using namespace netsync;

namespace {

const FunctionKey setEdited = makeFunctionKey(QStringLiteral("/setEditedSequence"));

struct Recorder
{
    std::atomic<int> calls {0};
    std::mutex mutex;
    Args last;
    QString sender;
    Function function()
    {
        return [this](const Args& args, const CallInfo& info) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                last = args;
                sender = info.sender;
            }
            ++calls;
        };
    }
};

std::int64_t nowMicros()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

} // namespace

TEST_F(LoopbackPair, ACallRunsOnTheCallerAndItsPeerWithItsArguments)
{
    start();
    Recorder onA, onB;
    a->registerFunction(setEdited, onA.function());
    b->registerFunction(setEdited, onB.function());
    ASSERT_TRUE(a->distributeFunctionCall(setEdited, {std::uint32_t(3000000000u)}, true));
    ASSERT_TRUE(waitFor([&] { return onA.calls == 1 && onB.calls == 1; }));
    std::lock_guard<std::mutex> lock(onB.mutex);
    ASSERT_NE(argumentAs<std::uint32_t>(onB.last, 0), nullptr);
    EXPECT_EQ(*argumentAs<std::uint32_t>(onB.last, 0), 3000000000u);
    EXPECT_EQ(onB.sender, QStringLiteral("A"));
}

TEST_F(LoopbackPair, LeaderOnlyCallsRunOnlyWhenTheLeaderSentThem)
{
    start();
    const FunctionKey restart = makeFunctionKey(QStringLiteral("/restartAllSources"));
    Recorder onA, onB;
    a->registerFunction(restart, onA.function(), true);
    b->registerFunction(restart, onB.function(), true);
    a->setLeader(QStringLiteral("B"));
    b->setLeader(QStringLiteral("B"));

    const int droppedA = a->droppedCount(), droppedB = b->droppedCount();
    ASSERT_TRUE(a->distributeFunctionCall(restart, {}, true));
    ASSERT_TRUE(waitFor([&] { return a->droppedCount() == droppedA + 1 && b->droppedCount() == droppedB + 1; }));
    EXPECT_EQ(onA.calls + onB.calls, 0);

    ASSERT_TRUE(b->distributeFunctionCall(restart, {}, true));
    ASSERT_TRUE(waitFor([&] { return onA.calls == 1 && onB.calls == 1; }));
}

TEST_F(LoopbackPair, WithASessionKeyOnlyItsHoldersAreHeard)
{
    start(QByteArray("key one"), QByteArray("key two"));
    Recorder onA, onB;
    a->registerFunction(setEdited, onA.function());
    b->registerFunction(setEdited, onB.function());
    const int droppedB = b->droppedCount();
    ASSERT_TRUE(a->distributeFunctionCall(setEdited, {std::uint32_t(1)}, true));
    // A hears itself; B, with another key, drops the datagram.
    ASSERT_TRUE(waitFor([&] { return onA.calls == 1 && b->droppedCount() == droppedB + 1; }));
    EXPECT_EQ(onB.calls, 0);
}

TEST_F(LoopbackPair, ForeignAndMalformedDatagramsAreDroppedWithoutRunningAnything)
{
    start(QByteArray("k"), QByteArray("k"));
    Recorder onA;
    a->registerFunction(setEdited, onA.function());
    Call call;
    call.key = setEdited;
    call.targetMicros = nowMicros();
    call.args = {std::uint32_t(5)};
    const QByteArray plain = encode(call);
    const QByteArray forged = encodeSigned(call, makeIdentifier(QStringLiteral("B")), QByteArray("guess"));
    QByteArray truncated = encodeSigned(call, makeIdentifier(QStringLiteral("B")), QByteArray("k"));
    truncated.chop(1);
    const QByteArray unknown = encodeSigned(
        [] {
            Call c;
            c.key = makeFunctionKey(QStringLiteral("/nobody"));
            return c;
        }(),
        makeIdentifier(QStringLiteral("B")), QByteArray("k"));
    const QList<QByteArray> bad = {QByteArray(), plain, forged, truncated, unknown, QByteArray(500, 'x')};

    QUdpSocket raw;
    ASSERT_TRUE(raw.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const int before = a->droppedCount();
    for (const QByteArray& d : bad)
        ASSERT_EQ(raw.writeDatagram(d, QHostAddress(QHostAddress::LocalHost), a->boundPort()), d.size());
    ASSERT_TRUE(waitFor([&] { return a->droppedCount() == before + bad.size(); }));
    EXPECT_EQ(onA.calls, 0);

    raw.writeDatagram(encodeSigned(call, makeIdentifier(QStringLiteral("B")), QByteArray("k")),
                      QHostAddress(QHostAddress::LocalHost), a->boundPort());
    ASSERT_TRUE(waitFor([&] { return onA.calls == 1; }));
}

TEST_F(LoopbackPair, RegisteringANameAgainReplacesItsFunction)
{
    start();
    Recorder first, second;
    a->registerFunction(setEdited, first.function());
    a->registerFunction(setEdited, second.function());
    ASSERT_TRUE(a->distributeFunctionCall(setEdited, {}, true));
    ASSERT_TRUE(waitFor([&] { return second.calls == 1; }));
    EXPECT_EQ(first.calls, 0);

    a->unregisterFunction(setEdited);
    const int dropped = a->droppedCount();
    ASSERT_TRUE(a->distributeFunctionCall(setEdited, {}, true));
    ASSERT_TRUE(waitFor([&] { return a->droppedCount() == dropped + 1; }));
    EXPECT_EQ(second.calls, 1);
}

TEST(Synchronizer, DisabledCallsGoNowhereAndABadInterfaceIsReported)
{
    Synchronizer s;
    EXPECT_FALSE(s.distributeFunctionCall(setEdited, {}, true));

    Config c;
    c.bindAddress = QHostAddress(QStringLiteral("198.51.100.1")); // an address of no local interface
    c.port = 0;
    s.setConfig(c);
    QSignalSpy failed(&s, &Synchronizer::failedToBindToPort);
    s.setEnabled(true);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(s.boundPort(), 0);
    s.setEnabled(false);
    EXPECT_FALSE(s.isEnabled());
}

TEST(Synchronizer, TheDefaultListensOnLoopbackOnly)
{
    const Config c;
    EXPECT_TRUE(c.bindAddress.isLoopback());
    EXPECT_TRUE(c.signedForm);
    EXPECT_EQ(c.port, 8012);
}

// A recorded keyed datagram runs once: sent again at once it is a replay of
// its counter, recorded long ago it is out of the time window, and one that
// claims a time ahead of the clock is refused with or without a key.
TEST_F(LoopbackPair, ReplayedStaleAndFutureDatagramsRunNothing)
{
    using std::chrono::microseconds;
    const QByteArray key("stage key");
    start(key, key);
    Recorder onA;
    a->registerFunction(setEdited, onA.function());
    const std::int64_t now = nowMicros();
    auto keyed = [&](std::int64_t target, std::uint64_t counter, std::uint32_t value) {
        Call call;
        call.key = setEdited;
        call.targetMicros = target;
        call.args = {value};
        return encodeSigned(call, makeIdentifier(QStringLiteral("B")), key, counter);
    };
    const std::int64_t skew = microseconds(maxClockSkew).count();
    const std::int64_t window = microseconds(keyedWindow).count();
    struct Case
    {
        const char* what;
        QByteArray datagram;
        bool runs;
    };
    const QByteArray recorded = keyed(now, 1000, 1);
    const Case cases[] = {
        {"the recorded datagram", recorded, true},
        {"replayed at once", recorded, false},
        {"an older counter not yet seen", keyed(now, 999, 2), true},
        {"that one again", keyed(now, 999, 2), false},
        {"recorded twenty seconds ago, new counter", keyed(now - 20'000'000, 5000, 3), false},
        {"just inside the window", keyed(now - window / 2, 5001, 4), true},
        {"a minute ahead of the clock", keyed(now + 60'000'000, 5002, 5), false},
        {"the latest time there is", keyed(std::numeric_limits<std::int64_t>::max(), 5003, 6), false},
        {"within the clock skew", keyed(now + skew / 2, 5004, 7), true},
        {"a counter far below the greatest", keyed(now, 5004 - 100, 8), false},
    };
    QUdpSocket raw;
    ASSERT_TRUE(raw.bind(QHostAddress(QHostAddress::LocalHost), 0));
    int runs = 0;
    for (const Case& c : cases) {
        const int dropped = a->droppedCount();
        ASSERT_EQ(raw.writeDatagram(c.datagram, QHostAddress(QHostAddress::LocalHost), a->boundPort()),
                  c.datagram.size());
        runs += c.runs ? 1 : 0;
        ASSERT_TRUE(waitFor([&] { return onA.calls == runs && a->droppedCount() == dropped + (c.runs ? 0 : 1); }))
            << c.what << ": " << onA.calls << " runs, " << a->droppedCount() - dropped << " dropped";
    }

    // Calls of the synchronisers themselves keep running, each counter new.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(b->distributeFunctionCall(setEdited, {std::uint32_t(9)}, true));
    ASSERT_TRUE(waitFor([&] { return onA.calls == runs + 3; }));
}

TEST_F(LoopbackPair, WithoutAKeyATimeAheadOfTheClockIsRefusedAndAnOldOneHeard)
{
    start();
    Recorder onA;
    a->registerFunction(setEdited, onA.function());
    QUdpSocket raw;
    ASSERT_TRUE(raw.bind(QHostAddress(QHostAddress::LocalHost), 0));
    auto send = [&](std::int64_t target, bool signedForm) {
        Call call;
        call.key = setEdited;
        call.targetMicros = target;
        call.args = {std::uint32_t(1)};
        const QByteArray d = signedForm ? encodeSigned(call, makeIdentifier(QStringLiteral("B")), {}) : encode(call);
        raw.writeDatagram(d, QHostAddress(QHostAddress::LocalHost), a->boundPort());
    };
    const int dropped = a->droppedCount();
    send(std::numeric_limits<std::int64_t>::max(), true);
    send(nowMicros() + 60'000'000, true);
    ASSERT_TRUE(waitFor([&] { return a->droppedCount() == dropped + 2; }));
    EXPECT_EQ(onA.calls, 0);
    send(1000, true); // a keyless session keeps no window of the past
    ASSERT_TRUE(waitFor([&] { return onA.calls == 1; }));
}

// Two instances on one computer, both on one loopback port: the second is
// told, and the first keeps hearing every datagram.
// Two synchronisers of this computer on one loopback port (two instances of
// the program) both bind it and hear every call sent to the loopback
// broadcast once each, their own included; a program that holds the port
// without sharing it keeps a third out, which is reported.
TEST(Synchronizer, SynchronisersOfOneComputerShareThePortAndAForeignHolderIsReported)
{
    quint16 port = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
        port = probe.localPort();
    }
    Config c;
    c.port = port;
    Synchronizer first, second;
    std::atomic<int> heardFirst {0}, heardSecond {0};
    for (auto [s, id, heard] : {std::tuple {&first, "first", &heardFirst}, std::tuple {&second, "second", &heardSecond}}) {
        c.instanceId = QLatin1String(id);
        s->setConfig(c);
        std::atomic<int>* counter = heard;
        s->registerFunction(setEdited, [counter](const Args&, const CallInfo&) { ++*counter; });
        QSignalSpy failed(s, &Synchronizer::failedToBindToPort);
        s->setEnabled(true);
        EXPECT_EQ(failed.count(), 0) << id;
        EXPECT_EQ(s->boundPort(), port) << id;
        EXPECT_FALSE(s->isPortInUse()) << id;
    }
    constexpr int each = 10;
    for (int i = 0; i < each; ++i) {
        ASSERT_TRUE(first.distributeFunctionCall(setEdited, {std::uint32_t(i)}, true));
        ASSERT_TRUE(second.distributeFunctionCall(setEdited, {std::uint32_t(i)}, true));
    }
    // Each hears the twenty calls once: the one that follows them comes in
    // after any copy would have.
    std::atomic<bool> endFirst {false}, endSecond {false};
    const FunctionKey end = makeFunctionKey(QStringLiteral("/end"));
    first.registerFunction(end, [&](const Args&, const CallInfo&) { endFirst = true; });
    second.registerFunction(end, [&](const Args&, const CallInfo&) { endSecond = true; });
    ASSERT_TRUE(first.distributeFunctionCall(end, {}, true));
    ASSERT_TRUE(waitFor([&] { return endFirst && endSecond; }));
    EXPECT_EQ(heardFirst.load(), 2 * each);
    EXPECT_EQ(heardSecond.load(), 2 * each);

    // A datagram sent from the network to the port is not the loopback
    // session's, even though the socket listens on every address.
    // Unicast, it reaches one of the two sockets.
    auto dropped = [&] { return first.droppedCount() + second.droppedCount(); };
    const int droppedBefore = dropped();
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback())
            continue;
        QUdpSocket outsider;
        ASSERT_TRUE(outsider.bind(a, 0));
        Call call;
        call.key = setEdited;
        call.targetMicros = nowMicros();
        outsider.writeDatagram(encodeSigned(call, makeIdentifier(QStringLiteral("outsider")), {}), a, port);
        ASSERT_TRUE(waitFor([&] { return dropped() > droppedBefore; })) << a.toString().toStdString();
        EXPECT_EQ(heardFirst.load() + heardSecond.load(), 4 * each);
        break;
    }

    OV2::test::MessageCapture log;
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress));
    Synchronizer third;
    c.port = holder.localPort();
    c.instanceId = QStringLiteral("third");
    third.setConfig(c);
    QSignalSpy failed(&third, &Synchronizer::failedToBindToPort);
    third.setEnabled(true);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toInt(), int(holder.localPort()));
    EXPECT_TRUE(third.isPortInUse());
    EXPECT_TRUE(log.contains(QStringLiteral("port %1").arg(holder.localPort())));
    EXPECT_TRUE(log.contains(QStringLiteral("stays out of the session")));
    third.setEnabled(false);
    EXPECT_FALSE(third.isPortInUse());
}

namespace {

quint16 freePort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return 0;
    return probe.localPort();
}

QByteArray keylessCallFrom(const QString& sender, const FunctionKey& key)
{
    Call call;
    call.key = key;
    call.targetMicros = nowMicros();
    return encodeSigned(call, makeIdentifier(sender), {});
}

} // namespace

// A port set while disabled is bound at the enabling; set while enabled,
// both sockets move to it at once and calls sent there are heard; a port
// another program holds without sharing is reported, queued to a receiver
// here, and leaves the synchroniser enabled but out of the session.
TEST(Synchronizer, APortSetWhileEnabledRebindsAtOnceAndOneHeldElsewhereIsReported)
{
    Synchronizer s;
    Config c;
    c.port = 0;
    c.instanceId = QStringLiteral("A");
    s.setConfig(c);
    Recorder heard;
    s.registerFunction(setEdited, heard.function());
    QObject context;
    std::atomic<int> reported {-1};
    QObject::connect(&s, &Synchronizer::failedToBindToPort, &context, [&](int port) { reported = port; },
                     Qt::QueuedConnection);

    const quint16 before = freePort();
    ASSERT_NE(before, 0);
    s.setPort(before);
    EXPECT_EQ(s.config().port, before);
    s.setEnabled(true);
    EXPECT_EQ(s.boundPort(), before);

    const quint16 moved = freePort();
    ASSERT_NE(moved, 0);
    s.setPort(moved);
    ASSERT_TRUE(waitFor([&] { return s.boundPort() == moved; })) << s.boundPort();
    EXPECT_EQ(s.config().port, moved);
    QUdpSocket raw;
    ASSERT_TRUE(raw.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QByteArray datagram = keylessCallFrom(QStringLiteral("B"), setEdited);
    ASSERT_EQ(raw.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), moved), datagram.size());
    ASSERT_TRUE(waitFor([&] { return heard.calls == 1; }));
    // Its own calls go to the new port too.
    ASSERT_TRUE(s.distributeFunctionCall(setEdited, {}, true));
    ASSERT_TRUE(waitFor([&] { return heard.calls == 2; }));

    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress));
    s.setPort(holder.localPort());
    ASSERT_TRUE(OV2::test::spinUntil([&] { return reported != -1; }));
    EXPECT_EQ(reported.load(), int(holder.localPort()));
    EXPECT_TRUE(s.isEnabled());
    EXPECT_TRUE(s.isPortInUse());
}

// The call delay set while enabled moves the target time of the calls sent
// after it; the calls still run as they arrive.
TEST_F(LoopbackPair, ACallDelaySetWhileEnabledMovesTheTargetTimeOfLaterCalls)
{
    start();
    std::mutex mutex;
    std::int64_t lead = 0;
    std::atomic<int> calls {0};
    b->registerFunction(setEdited, [&](const Args&, const CallInfo& info) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            lead = info.targetMicros - nowMicros();
        }
        ++calls;
    });
    ASSERT_TRUE(a->distributeFunctionCall(setEdited, {}, false));
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_LT(lead, 1'000'000) << "the default delay is a millisecond";
    }
    a->setCallDelay(std::chrono::seconds(3));
    ASSERT_TRUE(a->distributeFunctionCall(setEdited, {}, false));
    ASSERT_TRUE(waitFor([&] { return calls == 2; }));
    EXPECT_EQ(a->config().callDelay, std::chrono::seconds(3));
    std::lock_guard<std::mutex> lock(mutex);
    // Three seconds, less what the datagram took to arrive.
    EXPECT_GT(lead, 2'000'000);
    EXPECT_LE(lead, 3'000'000);
}

// With time synchronisation on (switched before the enabling or while
// enabled) a received call waits for its target time and runs on the timer
// thread; switched off, calls run as they arrive, on the network thread.
TEST(Synchronizer, TimeSynchronisedCallsRunAtTheirTargetTimeOnTheTimerThread)
{
    constexpr std::chrono::seconds delay {3};
    for (const bool beforeEnabling : {true, false}) {
        SCOPED_TRACE(beforeEnabling ? "switched on before enabling" : "switched on while enabled");
        Synchronizer s;
        Config c;
        c.port = 0;
        c.instanceId = QStringLiteral("A");
        c.callDelay = delay;
        s.setConfig(c);
        std::mutex mutex;
        std::int64_t ranAt = 0, target = 0;
        QString thread;
        std::atomic<int> calls {0};
        s.registerFunction(setEdited, [&](const Args&, const CallInfo& info) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ranAt = nowMicros();
                target = info.targetMicros;
                thread = QThread::currentThread()->objectName();
            }
            ++calls;
        });
        if (beforeEnabling)
            s.setTimeSynchronized(true);
        s.setEnabled(true);
        if (!beforeEnabling)
            s.setTimeSynchronized(true);

        ASSERT_TRUE(s.distributeFunctionCall(setEdited, {}, true));
        ASSERT_TRUE(waitFor([&] { return calls == 1; }));
        EXPECT_TRUE(s.isTimeSynchronized());
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The clock is read in whole milliseconds.
            EXPECT_GE(ranAt, target - 1000);
            EXPECT_EQ(thread, QStringLiteral("Network Sync Timer Thread"));
        }

        s.setTimeSynchronized(false);
        ASSERT_TRUE(s.distributeFunctionCall(setEdited, {}, true));
        ASSERT_TRUE(waitFor([&] { return calls == 2; }));
        EXPECT_FALSE(s.isTimeSynchronized());
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_LT(ranAt, target);
        EXPECT_EQ(thread, QStringLiteral("Network Sync Thread"));
    }
}

// A function that answers with a call of its own, waiting for it to leave,
// runs on the network thread: the answer leaves at once, and the wait
// returns with it.
TEST_F(LoopbackPair, AnAnswerSentFromARunningFunctionLeavesAtOnce)
{
    start();
    const FunctionKey ping = makeFunctionKey(QStringLiteral("/ping"));
    const FunctionKey pong = makeFunctionKey(QStringLiteral("/pong"));
    std::atomic<int> answered {0}, sent {0}, heard {0};
    a->registerFunction(pong, [&](const Args&, const CallInfo&) {});
    b->registerFunction(pong, [&](const Args&, const CallInfo&) { ++heard; });
    a->registerFunction(ping, [&](const Args&, const CallInfo&) {
        // A wait that ran out would return false.
        if (a->distributeFunctionCall(pong, {}, true))
            ++sent;
        ++answered;
    });
    ASSERT_TRUE(b->distributeFunctionCall(ping, {}, true));
    ASSERT_TRUE(waitFor([&] { return answered == 1 && heard == 1; }));
    EXPECT_EQ(sent.load(), 1);
}
