// The session's entry of the Playback menu: it switches the session, says
// when the session is open to a whole network without a key, and when
// another instance holds its port.
#include "app/sequences/netsessionaction.h"

#include "support_netsessions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

using namespace OV2;
using OV2::test::NetSessions;
using OV2::test::spinUntil;

// Two instances of this version on one computer, both on one port: the
// second reports the port in use, in its state and in its menu entry, and
// the first keeps the session.
TEST(NetSession, ASecondSessionOnTheSamePortReportsItInUseInItsMenu)
{
    NetSessions net({QStringLiteral("A"), QStringLiteral("B")});
    net[0].setSynchronizationEnabled(true);
    net[1].setSynchronizationEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return net.allListed(); }));
    netsync::Config c;
    c.port = net[0].synchronizer().boundPort();
    c.instanceId = QStringLiteral("second");
    NetSession second(c);
    QMenu menu;
    NetSessionAction entry(&menu, second);
    EXPECT_EQ(entry.action()->text(), QStringLiteral("Fendral Sync"));
    OV2::test::MessageCapture log;
    QSignalSpy failed(&second, &NetSession::failedToBindToPort);
    entry.action()->trigger();
    ASSERT_TRUE(failed.count() == 1 || failed.wait(5000));
    EXPECT_TRUE(second.isPortInUse());
    EXPECT_TRUE(log.contains(QStringLiteral("stays out of the session")));
    ASSERT_TRUE(spinUntil([&] { return entry.action()->text() == QStringLiteral("Fendral Sync (port %1 in use)").arg(c.port); }));
    EXPECT_TRUE(entry.action()->isChecked());
    EXPECT_FALSE(net[0].isPortInUse());
    EXPECT_EQ(second.numberOfComputersInSession(), 0);
    EXPECT_EQ(net[0].numberOfComputersInSession(), 2);

    entry.action()->trigger();
    EXPECT_FALSE(second.isEnabled());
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
        {"192.168.1.255", "192.168.1.5", "", false, "Fendral Sync (open session on 192.168.1.5, no session key)"},
        {"0.0.0.0", "", "", false, "Fendral Sync (open session on 0.0.0.0, no session key)"},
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
