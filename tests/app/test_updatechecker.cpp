// The update check against a feed served on loopback: nothing is asked
// while no feed is set, a newer release is reported, an answer that is not
// a feed (error status, no version) and an unreachable host are failures.

#include "app/updatechecker.h"

#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

namespace test_updatechecker {

using OV2::UpdateChecker;
using OV2::test::spinUntil;

// Runs UpdateChecker against a small HTTP server that lives in the test's own process and event
// loop. The feed address reaches the checker through the application settings, so a test sets or
// removes that key before it starts a check. runCheck then spins the event loop, which lets the
// server answer and the checker report, and hands back the reported result. The key is removed
// after each fixture test because the settings outlive the test.
QSettings& store()
{
    return OV2::currentSettings().store();
}

// A one-answer HTTP server: every request gets the same status and body.
class FakeFeed
{
public:
    // Listens without naming a port, so the system picks a free one and url() can only be built
    // once this has run.
    FakeFeed(int status, QByteArray body) : m_status(status), m_body(std::move(body))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // A request may arrive in several pieces; they are gathered until the blank line
                // that ends the headers, and nothing is answered before that.
                m_request += socket->readAll();
                if (!m_request.contains("\r\n\r\n"))
                    return;
                // Counted before the answer is written, so the count is already up to date when
                // the checker reports.
                ++requests;
                // The length is the body's size in bytes: "<html><body>hello</body></html>" is
                // sent with Content-Length: 31.
                socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Type: application/xml\r\n"
                              "Connection: close\r\nContent-Length: "
                              + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                // Closes only after the pending bytes are written; an abort here could cut the
                // answer short.
                socket->disconnectFromHost();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(m_server.serverPort()); }
    int requests = 0;

private:
    QTcpServer m_server;
    int m_status;
    QByteArray m_body;
    QByteArray m_request;
};

// Binds the sparkle prefix, so items can carry sparkle:version as an attribute or as an element.
// They are inserted as they are, without escaping.
QByteArray appcast(const QByteArray& items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/"
           "sparkle\"><channel><title>Orvane</title>"
        + items + "</channel></rss>";
}

struct Outcome
{
    UpdateChecker::Result result;
    QString detail;
};

// Connects before check() so that a result reported during the call is caught too. The connection
// refers to the local outcome and lasts as long as the checker, so give each checker to one call
// only. An empty return means that no result came before the wait gave up.
std::optional<Outcome> runCheck(UpdateChecker& checker, const QString& current)
{
    std::optional<Outcome> outcome;
    QObject::connect(&checker, &UpdateChecker::finished,
                     [&](UpdateChecker::Result r, const QString& d) { outcome = Outcome {r, d}; });
    checker.check(current);
    spinUntil([&] { return outcome.has_value(); });
    return outcome;
}

class UpdateCheckerTest : public ::testing::Test
{
protected:
    void TearDown() override { store().remove(QLatin1String(UpdateChecker::feedKey)); }
};

TEST_F(UpdateCheckerTest, WithoutAFeedNothingIsAskedAndTheMessageSaysSo)
{
    // The settings may already hold a feed, so the key is cleared first.
    store().remove(QLatin1String(UpdateChecker::feedKey));
    UpdateChecker checker;
    const auto outcome = runCheck(checker, QStringLiteral("2.12.8"));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, UpdateChecker::Result::NoFeed);
    EXPECT_FALSE(checker.isChecking());
    EXPECT_TRUE(UpdateChecker::message(outcome->result, {}).startsWith(QStringLiteral("No update feed is set")));
}

TEST_F(UpdateCheckerTest, TheFeedsAnswerDecides)
{
    // The title says 2.13 but 2.13.0 is expected, so the version must come from sparkle:version.
    // The second item, 2.12.1, is older than the running 2.12.8 and must not be the one reported.
    const QByteArray newer = appcast("<item><title>2.13</title><enclosure url=\"https://x.example/o.deb\" "
                                     "sparkle:version=\"2.13.0\"/></item><item><sparkle:version>2.12.1</"
                                     "sparkle:version></item>");
    const QByteArray same = appcast("<item><enclosure url=\"u\" sparkle:version=\"2.12.8\"/></item>");
    const struct
    {
        const char* name;
        int status;
        QByteArray body;
        UpdateChecker::Result result;
        // The version expected in the outcome; null accepts any text that is not empty.
        const char* detail;
    } cases[] = {
        {"a newer release", 200, newer, UpdateChecker::Result::NewVersion, "2.13.0"},
        {"this release", 200, same, UpdateChecker::Result::UpToDate, "2.12.8"},
        {"an error status with a feed's body", 500, newer, UpdateChecker::Result::Failed, nullptr},
        {"a page that names no version", 200, "<html><body>hello</body></html>", UpdateChecker::Result::Failed,
         nullptr},
        {"a broken document", 200, "<rss><channel><item><enclosure sparkle:version=\"3.0\"", UpdateChecker::Result::Failed,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFeed feed(c.status, c.body);
        store().setValue(QLatin1String(UpdateChecker::feedKey), feed.url());
        UpdateChecker checker;
        const auto outcome = runCheck(checker, QStringLiteral("2.12.8"));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(feed.requests, 1);
        EXPECT_EQ(outcome->result, c.result);
        if (c.detail)
            EXPECT_EQ(outcome->detail, QLatin1String(c.detail));
        else
            EXPECT_FALSE(outcome->detail.isEmpty()) << "a failure says why";
    }
}

TEST_F(UpdateCheckerTest, AnUnreachableFeedOrABadAddressFails)
{
    // A port nothing listens on: the server was closed right after binding.
    quint16 port = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        // Read while the server still listens, as a closed server reports port 0.
        port = closed.serverPort();
    }
    for (const QString& address :
         {QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(port), QStringLiteral("file:///etc/passwd")}) {
        SCOPED_TRACE(address.toStdString());
        store().setValue(QLatin1String(UpdateChecker::feedKey), address);
        UpdateChecker checker;
        // Bounds the wait in case the connection hangs instead of being refused.
        checker.setTimeout(2000);
        const auto outcome = runCheck(checker, QStringLiteral("2.12.8"));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->result, UpdateChecker::Result::Failed);
        EXPECT_TRUE(UpdateChecker::message(outcome->result, outcome->detail)
                        .startsWith(QStringLiteral("Could not check for updates: ")));
    }
}

// Compared as text, 2.12.10 would sort below 2.12.8 and 2.9 above 2.12.8; as numbers, 10 > 8 and 9
// < 12. "3" wins on its first part although it has fewer parts, and an equal version is not newer.
TEST(UpdateCheckerVersions, DottedNumbersCompareAsNumbers)
{
    EXPECT_TRUE(UpdateChecker::isNewer(QStringLiteral("2.12.10"), QStringLiteral("2.12.8")));
    EXPECT_TRUE(UpdateChecker::isNewer(QStringLiteral("3"), QStringLiteral("2.12.8")));
    EXPECT_FALSE(UpdateChecker::isNewer(QStringLiteral("2.12.8"), QStringLiteral("2.12.8")));
    EXPECT_FALSE(UpdateChecker::isNewer(QStringLiteral("2.9"), QStringLiteral("2.12.8")));
}

} // namespace test_updatechecker
