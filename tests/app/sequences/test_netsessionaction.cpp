// The session's entry of the Playback menu: it switches the session, says
// when a session on a network needs its key, and when
// another program holds its port.
#include "app/sequences/netsessionaction.h"

#include "support_netsessions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QUdpSocket>

#include <atomic>

using namespace OV2;
using OV2::test::NetSessions;
using OV2::test::spinUntil;

// Two instances of this computer on the session's one port, as the entry's
// tool tip promises: both switch on, each lists the other, and a call made
// on either runs once on each. A program that holds the port without
// sharing it keeps a third out, and its entry says so.
TEST(NetSession, TwoInstancesOnOnePortPlayInStepAndAForeignHolderIsReported)
{
    quint16 port = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
        port = probe.localPort();
    }
    netsync::Config c;
    c.port = port;
    c.instanceId = QStringLiteral("A");
    NetSession a(c);
    c.instanceId = QStringLiteral("B");
    NetSession b(c);
    QMenu menuA, menuB;
    NetSessionAction entryA(&menuA, a), entryB(&menuB, b);
    std::atomic<int> onA {0}, onB {0};
    auto callA = a.registerDistributedFunction(QStringLiteral("/resetBar"), false, [&](const NetSession::Args&) { ++onA; });
    auto callB = b.registerDistributedFunction(QStringLiteral("/resetBar"), false, [&](const NetSession::Args&) { ++onB; });
    entryA.action()->trigger();
    entryB.action()->trigger();
    ASSERT_TRUE(spinUntil([&] { return a.numberOfComputersInSession() == 2 && b.numberOfComputersInSession() == 2; }));
    for (NetSessionAction* entry : {&entryA, &entryB}) {
        EXPECT_EQ(entry->action()->text(), QStringLiteral("Fendral Sync"));
        EXPECT_EQ(entry->action()->toolTip(), QStringLiteral("Plays in step with the other Orvane instances of this computer."));
    }
    EXPECT_FALSE(a.isPortInUse());
    EXPECT_FALSE(b.isPortInUse());

    constexpr int each = 5;
    for (int i = 0; i < each; ++i) {
        (*callA)();
        (*callB)();
    }
    // Each instance's last call leaves after its others and comes in after
    // any copy of them would have. The two instances send on their own
    // threads, so one's last call says nothing of the other's calls: both
    // send one, and each instance hears both.
    std::atomic<int> ends {0};
    auto endA = a.registerDistributedFunction(QStringLiteral("/end"), false, [&](const NetSession::Args&) { ++ends; });
    auto endB = b.registerDistributedFunction(QStringLiteral("/end"), false, [&](const NetSession::Args&) { ++ends; });
    (*endA)();
    (*endB)();
    ASSERT_TRUE(spinUntil([&] { return ends == 4; }));
    EXPECT_EQ(onA.load(), 2 * each);
    EXPECT_EQ(onB.load(), 2 * each);

    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress));
    c.port = holder.localPort();
    c.instanceId = QStringLiteral("C");
    NetSession third(c);
    QMenu menu;
    NetSessionAction entry(&menu, third);
    OV2::test::MessageCapture log;
    QSignalSpy failed(&third, &NetSession::failedToBindToPort);
    entry.action()->trigger();
    ASSERT_TRUE(failed.count() == 1 || failed.wait(30000));
    EXPECT_TRUE(third.isPortInUse());
    EXPECT_TRUE(log.contains(QStringLiteral("stays out of the session")));
    ASSERT_TRUE(spinUntil([&] { return entry.action()->text() == QStringLiteral("Fendral Sync (port %1 in use)").arg(c.port); }));
    EXPECT_TRUE(entry.action()->isChecked());
    EXPECT_EQ(third.numberOfComputersInSession(), 0);
    entry.action()->trigger();
    EXPECT_FALSE(third.isEnabled());
    EXPECT_EQ(entry.action()->text(), QStringLiteral("Fendral Sync"));
}

TEST(NetSessionAction, TheEntrySaysWhenTheSessionIsOpenOrItsPortTaken)
{
    struct Case
    {
        const char* bind;
        const char* sendFrom; // "" when it sends from the bind address
        const char* key;
        bool portInUse;
        const char* text;
    };
    const Case cases[] = {
        {"127.0.0.1", "", "", false, "Fendral Sync"},
        {"127.0.0.1", "", "k", false, "Fendral Sync"},
        {"192.168.1.255", "192.168.1.5", "", false, "Fendral Sync (192.168.1.5 needs a session key)"},
        {"0.0.0.0", "", "", false, "Fendral Sync (0.0.0.0 needs a session key)"},
        {"192.168.1.255", "192.168.1.5", "stage-42", false, "Fendral Sync"},
        {"127.0.0.1", "", "", true, "Fendral Sync (port 8012 in use)"},
        {"192.168.1.255", "192.168.1.5", "", true, "Fendral Sync (port 8012 in use)"},
    };
    for (const Case& c : cases) {
        netsync::Config config;
        config.port = 8012;
        config.bindAddress = QHostAddress(QLatin1String(c.bind));
        if (*c.sendFrom)
            config.sendBindAddress = QHostAddress(QLatin1String(c.sendFrom));
        config.sessionKey = QByteArray(c.key);
        EXPECT_EQ(NetSessionAction::textFor(config, c.portInUse), QLatin1String(c.text)) << c.bind << " " << c.key;
        EXPECT_FALSE(NetSessionAction::toolTipFor(config, c.portInUse).isEmpty());
    }
}
