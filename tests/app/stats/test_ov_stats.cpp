// The usage statistics and the analytics client against a token server and
// a table served on loopback: nothing leaves while sending is off (the
// default), a sent row carries the run's figures, the installation's random
// identifier and the service's items last, and a missing token, a refused
// row or an unreachable host end in false and "Could not send statistics".

#include "app/stats/ov_stats.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/settings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

#include <memory>
#include <optional>

namespace test_ov_stats {

using OV2::test::spinUntil;

// This is the same settings store the application code reads, so what a test writes here is what
// the code under test sees, and it outlives the test unless removed.
QSettings& store()
{
    return OV2::currentSettings().store();
}

// The token endpoint and the table on one server: each path answers with
// its own status and body, and every request is kept.
class FakeService
{
public:
    // The parts of a request that the tests check: the target from the request line, the
    // authorization header without its name, and the raw form body.
    struct Request
    {
        QByteArray path;
        QByteArray authorization;
        QByteArray body;
    };

    FakeService()
    {
        // No port is given, so the system picks a free one and several services can exist side by
        // side. An EXPECT is used because an ASSERT returns from its function, which a constructor
        // does not allow.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            auto buffer = std::make_shared<QByteArray>();
            // A request can arrive in several pieces, and readyRead fires for each. The shared
            // buffer belongs to this one connection and lives as long as the lambda, so the pieces
            // add up until the request is complete.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const int end = buffer->indexOf("\r\n\r\n");
                // The blank line that ends the headers has not arrived yet; the next readyRead
                // tries again on the longer buffer.
                if (end < 0)
                    return;
                const QByteArray head = buffer->left(end);
                int length = 0;
                QByteArray authorization;
                for (const QByteArray& line : head.split('\n')) {
                    // Splitting on the line feed leaves a carriage return at the end of each line,
                    // which trimming removes. Header names are compared in lower case because HTTP
                    // does not fix their case; 15 and 14 below are the lengths of the two names
                    // with their colons.
                    const QByteArray l = line.trimmed();
                    if (l.toLower().startsWith("content-length:"))
                        length = l.mid(15).trimmed().toInt();
                    if (l.toLower().startsWith("authorization:"))
                        authorization = l.mid(14).trimmed();
                }
                // The 4 is the blank-line separator. With headers ending at 200 and a content
                // length of 50, nothing is answered before 254 bytes are there; without a content
                // length the body counts as empty.
                if (buffer->size() < end + 4 + length)
                    return;
                // The request line reads method, target, version, so the second word is the path.
                // A malformed line without spaces gives an empty path instead of an out-of-range
                // access.
                Request request {head.split(' ').value(1), authorization, buffer->mid(end + 4, length)};
                // Kept before the answer is written, so a test that has seen the client's result
                // also finds the request that led to it.
                requests.push_back(request);
                // Only the token path is told apart; any other path gets the row's status and
                // body. Both are read at this moment, so a test may change them between two
                // requests.
                const bool token = request.path.endsWith("/oauth/v2/token");
                const int status = token ? tokenStatus : rowStatus;
                const QByteArray answer = token ? tokenBody : rowBody;
                // The content length is computed from the body, so a test can set a body of any
                // size and the client still knows where it ends.
                socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\nContent-Length: "
                              + QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
                // Qt closes the socket only after the pending bytes are written, so the answer is
                // not cut off.
                socket->disconnectFromHost();
            });
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Both addresses point at this server, which lets one list show the order of the token request
    // and the row. The account and credentials are made-up values that the tests look for again in
    // the path and the form.
    OV_HTTPCommunication::Config config() const
    {
        OV_HTTPCommunication::Config c;
        c.apiBase = QUrl(origin());
        c.account = QStringLiteral("stats@example.org");
        c.tokenEndpoint = QUrl(origin() + QStringLiteral("/oauth/v2/token"));
        c.credentials = {QStringLiteral("1000.CLIENT"), QStringLiteral("secret"), QStringLiteral("1000.refresh")};
        return c;
    }

    // The defaults describe a service that accepts everything; a test changes only the part it
    // wants to fail.
    int tokenStatus = 200;
    QByteArray tokenBody = R"({"access_token":"tok123","expires_in":3600})";
    int rowStatus = 200;
    QByteArray rowBody = "<response><result><rows>1</rows></result></response>";
    std::vector<Request> requests;

private:
    QTcpServer m_server;
};

class StatsTest : public ::testing::Test
{
protected:
    // Removing both keys puts sending back to its default and forces a new installation
    // identifier. Running it again in TearDown keeps a test's settings from reaching the next one.
    void SetUp() override
    {
        store().remove(QLatin1String(OV_Stats::enabledKey));
        store().remove(QLatin1String(OV_Stats::installIdKey));
    }
    void TearDown() override { SetUp(); }

    // Sends once and runs the event loop until the callback answers; the fake service lives in the
    // same thread and could not reply otherwise. An empty result means no callback came in time,
    // which differs from false, a send that reported failure. Callers therefore assert the
    // optional first and read its value second.
    std::optional<bool> sendWith(OV_Stats& stats, const OV_HTTPCommunication::Config& config, int timeoutMs = 2000)
    {
        auto client = std::make_unique<OV_HTTPCommunication>(config);
        client->setTimeout(timeoutMs);
        stats.setClient(std::move(client));
        std::optional<bool> sent;
        stats.send([&](bool ok) { sent = ok; });
        spinUntil([&] { return sent.has_value(); });
        return sent;
    }
};

TEST_F(StatsTest, NothingIsSentUnlessTheOperatorAllowsIt)
{
    FakeService service;
    OV_Stats stats;
    EXPECT_FALSE(OV_Stats::isSendingEnabled());
    const auto sent = sendWith(stats, service.config());
    ASSERT_TRUE(sent);
    EXPECT_FALSE(*sent);
    EXPECT_TRUE(service.requests.empty());

    // Allowed, but the service's addresses are not set (the default).
    store().setValue(QLatin1String(OV_Stats::enabledKey), true);
    OV_Stats unconfigured;
    // No client is set here, unlike above, so the refusal comes from the object's own default
    // configuration although the setting now allows sending.
    EXPECT_FALSE(unconfigured.sendAndWait());
    EXPECT_TRUE(service.requests.empty());
}

TEST_F(StatsTest, ASentRowCarriesTheFiguresAndEndsWithTheServiceItems)
{
    store().setValue(QLatin1String(OV_Stats::enabledKey), true);
    FakeService service;
    OV_Stats stats;
    stats.values().clicks[2] = 3;
    stats.values().clicks[4] = 1;
    stats.values().NDIoutput = true;
    stats.setMidiUsed();
    // The private slot is reached as a connection reaches it.
    ASSERT_TRUE(QMetaObject::invokeMethod(&stats, "onSequencerStartedPlaying"));
    const auto sent = sendWith(stats, service.config());
    ASSERT_TRUE(sent);
    EXPECT_TRUE(*sent);
    // One token request, then one row. The assertion also protects the indexing below.
    ASSERT_EQ(service.requests.size(), 2u);

    const QUrlQuery grant(QString::fromUtf8(service.requests[0].body));
    EXPECT_EQ(grant.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    EXPECT_EQ(grant.queryItemValue(QStringLiteral("client_id")), QStringLiteral("1000.CLIENT"));

    const FakeService::Request& row = service.requests[1];
    EXPECT_EQ(row.path, QByteArray("/api/stats@example.org/Orvane/statistiques"));
    // The token is the one the fake service handed out in its default token body, so the row
    // really depends on the first reply.
    EXPECT_EQ(row.authorization, QByteArray("Zoho-oauthtoken tok123"));
    const QUrlQuery form(QString::fromUtf8(row.body));
    const auto items = form.queryItems(QUrl::FullyDecoded);
    // Guards the four indexes counted back from the end.
    ASSERT_GE(items.size(), 4);
    const QStringList lastKeys {items[items.size() - 4].first, items[items.size() - 3].first,
                                items[items.size() - 2].first, items[items.size() - 1].first};
    EXPECT_EQ(lastKeys, (QStringList {"ZOHO_ACTION", "ZOHO_OUTPUT_FORMAT", "ZOHO_ERROR_FORMAT", "ZOHO_API_VERSION"}));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("clicksOnColorFxOn")), QStringLiteral("3"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("clicksOnSnakeFxOn")), QStringLiteral("1"));
    // No click was recorded for this one: it is still sent, as 0, not left out.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("clicksOnBorderFxOn")), QStringLiteral("0"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("NDIoutput")), QStringLiteral("1"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("midiUsed")), QStringLiteral("1"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("sequencerLaunched")), QStringLiteral("1"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("osVersion")), QSysInfo::productVersion());
    // The installation's own random identifier, never the machine's.
    const QString id = form.queryItemValue(QStringLiteral("installID"));
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    EXPECT_EQ(id, OV_Stats::installId()) << "made once, then kept";
    EXPECT_FALSE(form.hasQueryItem(QStringLiteral("hardwareID")));
    // A byte array always contains the empty one, so without this guard the check would fail on a
    // system that reports no machine identifier.
    if (!QSysInfo::machineUniqueId().isEmpty())
        EXPECT_FALSE(row.body.contains(QSysInfo::machineUniqueId()));
    // One item per key.
    QStringList keys;
    for (const auto& item : items)
        keys << item.first;
    EXPECT_EQ(keys.removeDuplicates(), 0);
}

TEST_F(StatsTest, AReplyIsNotSuccessUnlessItSaysSo)
{
    store().setValue(QLatin1String(OV_Stats::enabledKey), true);
    struct Case
    {
        const char* name;
        int tokenStatus;
        QByteArray tokenBody;
        int rowStatus;
        QByteArray rowBody;
        // How many requests must have reached the service: 1 when the token step fails and the row
        // is not tried, 2 when the row itself is refused.
        std::size_t requests;
    };
    // Status and body are each tested alone: the second case has a usable token under status 400,
    // the last an error document under status 200. Neither may pass as success.
    const Case cases[] = {
        {"a token error document", 200, R"({"error":"invalid_code"})", 200, "<response/>", 1},
        {"a token refused with its status", 400, R"({"access_token":"x"})", 200, "<response/>", 1},
        {"a row refused with its status", 200, R"({"access_token":"x"})", 401, "<response/>", 2},
        {"a row answered with an error", 200, R"({"access_token":"x"})", 200,
         "<response><error><code>7103</code></error></response>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case starts with an empty request list, so the count is not
        // carried over.
        FakeService service;
        service.tokenStatus = c.tokenStatus;
        service.tokenBody = c.tokenBody;
        service.rowStatus = c.rowStatus;
        service.rowBody = c.rowBody;
        OV2::test::MessageCapture capture;
        OV_Stats stats;
        const auto sent = sendWith(stats, service.config());
        ASSERT_TRUE(sent);
        EXPECT_FALSE(*sent);
        EXPECT_EQ(service.requests.size(), c.requests) << "no token, no row";
        EXPECT_EQ(capture.count(QStringLiteral("Could not send statistics")), 1);
    }
}

TEST_F(StatsTest, AnUnreachableHostGivesUpWithinTheLimit)
{
    store().setValue(QLatin1String(OV_Stats::enabledKey), true);
    // A port nothing listens on: the server was closed right after binding.
    quint16 port = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    // This server is reachable and only the token address is replaced, so an empty request list at
    // the end shows that no row is attempted without a token.
    FakeService reference;
    OV_HTTPCommunication::Config config = reference.config();
    config.tokenEndpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/oauth/v2/token").arg(port));
    OV2::test::MessageCapture capture;
    OV_Stats stats;
    QElapsedTimer clock;
    clock.start();
    const auto sent = sendWith(stats, config);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(*sent);
    // The client's limit is the 2000 ms default of sendWith; the other 500 ms leave room for the
    // event loop.
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_EQ(capture.count(QStringLiteral("Could not send statistics")), 1);
    EXPECT_TRUE(reference.requests.empty());
}

TEST_F(StatsTest, AResetKeepsOnlyTheRunsDescription)
{
    OV_Stats stats;
    EXPECT_EQ(stats.values().resolutionX, 1920);
    stats.values().graphicsCard = QStringLiteral("llvmpipe");
    stats.values().clicks[3] = 5;
    stats.setResolution(1280, 720);
    stats.reset();
    // A reset gives 0, not the 1920 a new object starts with.
    EXPECT_EQ(stats.values().resolutionX, 0);
    EXPECT_EQ(stats.values().resolutionY, 0);
    // Reading with value gives 0 whether the entry was removed or set to zero, so both ways of
    // resetting pass.
    EXPECT_EQ(stats.values().clicks.value(3), 0);
    EXPECT_EQ(stats.values().graphicsCard, QStringLiteral("llvmpipe"));
    EXPECT_FALSE(stats.values().date.isEmpty());
    EXPECT_EQ(OV_Stats::effectTypeName(6), QStringLiteral("Structure"));
    // 6 still has a name and 7 has none: an unknown number gives an empty string.
    EXPECT_TRUE(OV_Stats::effectTypeName(7).isEmpty());
}

} // namespace test_ov_stats

namespace test_ov_stats {

TEST_F(StatsTest, ReviewsAreNumberedFromOneAndARefusalIsLogged)
{
    // The fixture does not clear this counter, so the test does, here for a known start and at its
    // end for the tests that follow. The sending setting stays removed: reviews go out even when
    // statistics are off.
    store().remove(QStringLiteral("reviewsCounter"));
    FakeService service;
    OV_Stats stats;
    auto client = std::make_unique<OV_HTTPCommunication>(service.config());
    stats.setClient(std::move(client));
    const auto review = [&](int rating, const QString& text) {
        std::optional<bool> sent;
        stats.sendReview(rating, text, [&](bool ok) { sent = ok; });
        spinUntil([&] { return sent.has_value(); });
        return sent;
    };
    EXPECT_EQ(review(4, QStringLiteral("Needs more blend modes")), std::optional<bool>(true));
    EXPECT_EQ(review(5, QString()), std::optional<bool>(true));
    // Each review makes its own token request, so the rows are at 1 and 3.
    ASSERT_EQ(service.requests.size(), 4u);
    EXPECT_EQ(service.requests[1].path, QByteArray("/api/stats@example.org/Orvane/reviews"));
    const QUrlQuery first(QString::fromUtf8(service.requests[1].body));
    const auto items = first.queryItems(QUrl::FullyDecoded);
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ((QStringList {items[0].first, items[1].first, items[2].first, items[3].first}),
              (QStringList {"note", "review", "version", "reviewNumber"}));
    EXPECT_EQ(items[0].second, QStringLiteral("4"));
    EXPECT_EQ(items[1].second, QStringLiteral("Needs more blend modes"));
    EXPECT_EQ(items[2].second, OV2::versionString());
    EXPECT_EQ(items[3].second, QStringLiteral("1"));
    const QUrlQuery second(QString::fromUtf8(service.requests[3].body));
    EXPECT_EQ(second.queryItemValue(QStringLiteral("reviewNumber")), QStringLiteral("2"));
    // The value of a missing key also reads as empty, so the key's presence is checked separately.
    EXPECT_TRUE(second.hasQueryItem(QStringLiteral("review")));
    EXPECT_TRUE(second.queryItemValue(QStringLiteral("review")).isEmpty());

    // A refused row: logged, and the counter stays counted.
    service.rowStatus = 500;
    OV2::test::MessageCapture capture;
    EXPECT_EQ(review(2, QStringLiteral("Crashes at start")), std::optional<bool>(false));
    EXPECT_EQ(capture.count(QStringLiteral("Could not send review")), 1);
    // Two accepted reviews and one refused make 3: a number is used up even when its row fails.
    EXPECT_EQ(store().value(QStringLiteral("reviewsCounter")).toInt(), 3);
    store().remove(QStringLiteral("reviewsCounter"));
}

} // namespace test_ov_stats
