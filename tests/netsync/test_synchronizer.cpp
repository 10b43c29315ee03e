#include "support_loopbackpair.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QUdpSocket>

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>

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
TEST(Synchronizer, ASecondSynchronizerOnTheSamePortReportsItInUse)
{
    netsync::Synchronizer first;
    Config c;
    c.port = 0;
    c.instanceId = QStringLiteral("first");
    first.setConfig(c);
    first.setEnabled(true);
    ASSERT_NE(first.boundPort(), 0);
    EXPECT_FALSE(first.isPortInUse());
    std::atomic<int> heard {0};
    first.registerFunction(setEdited, [&](const Args&, const CallInfo&) { ++heard; });

    OV2::test::MessageCapture log;
    netsync::Synchronizer second;
    c.port = first.boundPort();
    c.instanceId = QStringLiteral("second");
    second.setConfig(c);
    QSignalSpy failed(&second, &netsync::Synchronizer::failedToBindToPort);
    second.setEnabled(true);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toInt(), int(first.boundPort()));
    EXPECT_EQ(second.boundPort(), 0);
    EXPECT_TRUE(second.isPortInUse());
    EXPECT_TRUE(log.contains(QStringLiteral("port %1").arg(first.boundPort())));
    EXPECT_TRUE(log.contains(QStringLiteral("stays out of the session")));

    QUdpSocket raw;
    ASSERT_TRUE(raw.bind(QHostAddress(QHostAddress::LocalHost), 0));
    Call call;
    call.key = setEdited;
    call.targetMicros = nowMicros();
    call.args = {std::uint32_t(1)};
    const QByteArray d = encodeSigned(call, makeIdentifier(QStringLiteral("B")), {});
    constexpr int count = 20;
    for (int i = 0; i < count; ++i)
        raw.writeDatagram(d, QHostAddress(QHostAddress::LocalHost), first.boundPort());
    ASSERT_TRUE(waitFor([&] { return heard.load() == count; })) << heard.load() << " of " << count;
    second.setEnabled(false);
    EXPECT_FALSE(second.isPortInUse());
}
