#include "support_loopbackpair.h"

#include <QSignalSpy>
#include <QUdpSocket>

#include <atomic>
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
