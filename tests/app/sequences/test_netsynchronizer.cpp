// Where the program's network session listens and sends, from the settings.
#include "app/Help/ov_helperfunction.h"
#include "app/sequences/netsynchronizer.h"
#include "app/settings.h"
#include "src/core/base/processidentity.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace OV2;

TEST(NetSynchronizerSettings, InterfaceAndSessionKey)
{
    // The store is shared with the rest of the program, so the old values are kept here and put
    // back by the last loop.
    QSettings& store = currentSettings().store();
    const QVariant oldInterface = store.value(QLatin1String(NetSynchronizer::interfaceKey));
    const QVariant oldKey = store.value(QLatin1String(NetSynchronizer::sessionKeyKey));
    struct Case
    {
        const char* interface; // null: not set
        const char* bind;
        const char* sendTo;    // "" when it sends to its own address
    };
    const Case cases[] = {
        {nullptr, "127.0.0.1", ""},
        {"127.0.0.1", "127.0.0.1", ""},
        {"not an address", "127.0.0.1", ""},
        {"::1", "127.0.0.1", ""},         // IPv6 is not the session's
        {"0.0.0.0", "0.0.0.0", "255.255.255.255"},
        {"203.0.113.9", "127.0.0.1", ""}, // on no interface of this computer
    };
    for (const Case& c : cases) {
        // A null pointer removes the setting, so the first row tests a missing value and not an
        // empty one.
        if (c.interface)
            store.setValue(QLatin1String(NetSynchronizer::interfaceKey), QLatin1String(c.interface));
        else
            store.remove(QLatin1String(NetSynchronizer::interfaceKey));
        const netsync::Config config = NetSynchronizer::configFromSettings(currentSettings());
        EXPECT_EQ(config.bindAddress.toString(), QLatin1String(c.bind)) << (c.interface ? c.interface : "unset");
        EXPECT_EQ(config.port, 8012);
        // The first character decides: "" begins with the terminator and takes the else branch,
        // where the list of destinations must be empty.
        if (*c.sendTo) {
            // This has to be an ASSERT, since the next lines read element 0 and must not run on an
            // empty list.
            ASSERT_EQ(config.destinations.size(), 1);
            EXPECT_EQ(config.destinations[0].first.toString(), QLatin1String(c.sendTo));
            EXPECT_EQ(config.destinations[0].second, 8012);
        } else {
            EXPECT_TRUE(config.destinations.isEmpty());
        }
        EXPECT_TRUE(config.sessionKey.isEmpty());
    }
    store.setValue(QLatin1String(NetSynchronizer::sessionKeyKey), QStringLiteral("stage-42"));
    EXPECT_EQ(NetSynchronizer::configFromSettings(currentSettings()).sessionKey, QByteArray("stage-42"));
    // The session knows this computer by the run's identifier.
    EXPECT_EQ(NetSynchronizer::configFromSettings(currentSettings()).instanceId, QString::fromStdString(sessionId));

    // A chosen interface without a key needs one, and the log says so.
    store.setValue(QLatin1String(NetSynchronizer::interfaceKey), QStringLiteral("0.0.0.0"));
    // The configuration itself is dropped here; only what the call logs counts. With "" the first
    // character is zero, so !*key is true and the message must appear; with "stage-42" it must be
    // absent.
    for (const char* key : {"", "stage-42"}) {
        store.setValue(QLatin1String(NetSynchronizer::sessionKeyKey), QLatin1String(key));
        // A new capture in each round keeps the message of the keyless round out of the next one.
        OV2::test::MessageCapture log;
        NetSynchronizer::configFromSettings(currentSettings());
        EXPECT_EQ(log.contains(QStringLiteral("the session on 0.0.0.0 needs a session key")), !*key) << key;
    }

    for (auto [key, value] : {std::pair {NetSynchronizer::interfaceKey, oldInterface},
                              std::pair {NetSynchronizer::sessionKeyKey, oldKey}}) {
        // A setting that was absent before is removed, not written back as an invalid value.
        if (value.isValid())
            store.setValue(QLatin1String(key), value);
        else
            store.remove(QLatin1String(key));
    }
}
