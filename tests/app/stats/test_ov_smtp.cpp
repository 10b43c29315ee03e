// The mail client against an SMTP server on loopback that speaks STARTTLS
// with a certificate made for the test: the whole dialogue, a refused login,
// a server without TLS or one that never finishes the handshake (no
// credential leaves in either), a message without credentials (encrypted
// where the server offers TLS), an unset or unreachable server. Every
// outcome arrives once through `status`; no window opens.

#include "app/stats/ov_smtp.h"

#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace test_ov_smtp {

using OV2::test::spinUntil;

// The certificate is shown by the server and trusted by the client, and the key is its private
// half. Both ends read them from identity(), so they match.
struct Identity
{
    QSslCertificate certificate;
    QSslKey key;
};

// A self-signed certificate for 127.0.0.1, made once by openssl.
const Identity& identity()
{
    // A function-local static runs the lambda on the first call only, so openssl starts once and
    // later tests reuse the same pair.
    static const Identity made = [] {
        Identity id;
        QTemporaryDir dir;
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
        // returns an Identity.
        EXPECT_TRUE(openssl.waitForFinished(30000));
        EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        // Both files are loaded into objects here, before dir goes out of scope and removes them.
        // QSsl::Ec has to agree with the "ec" key requested above.
        id.certificate = QSslCertificate(OV2::test::readAll(cert), QSsl::Pem);
        id.key = QSslKey(OV2::test::readAll(key), QSsl::Ec, QSsl::Pem);
        EXPECT_FALSE(id.certificate.isNull());
        EXPECT_FALSE(id.key.isNull());
        return id;
    }();
    return made;
}

// One SMTP session at a time; each command is kept with whether the link
// was encrypted when it came.
class FakeSmtp : public QTcpServer
{
public:
    struct Command
    {
        QByteArray text;
        bool encrypted;
    };

    // The defaults lead through a complete, successful dialogue. A test that wants another course
    // changes them before the client connects.
    QByteArray startTlsReply = "220 2.0.0 Ready to start TLS";
    bool completeHandshake = true;
    QByteArray passwordReply = "235 2.7.0 Authentication successful";

    std::vector<Command> commands;
    // The message as it came over the wire: line ends and doubled dots are kept, the closing lone
    // dot is not.
    QByteArray data;

    // Without a port argument the system picks a free one; serverOf() reads it back with
    // serverPort().
    FakeSmtp() { EXPECT_TRUE(listen(QHostAddress::LocalHost)); }

    bool received(const QByteArray& prefix) const
    {
        for (const Command& c : commands)
            if (c.text.startsWith(prefix))
                return true;
        return false;
    }

protected:
    // Overridden so that the connection becomes a QSslSocket, which starts in plain text and can
    // switch to TLS later on the same link. Certificate and key are set now but only come into use
    // at startServerEncryption().
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(identity().certificate);
        socket->setPrivateKey(identity().key);
        // Shared ownership, because the lambda outlives this call and has to keep the flag from
        // one readyRead to the next.
        auto inData = std::make_shared<bool>(false);
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, inData] {
            // A server that never completes the handshake stays silent after
            // its go-ahead.
            while (!m_stalled && socket->canReadLine()) {
                // One readyRead may bring several lines or part of one; canReadLine() leaves an
                // unfinished line in the buffer for the next signal.
                const QByteArray line = socket->readLine();
                if (*inData) {
                    // Only a line that is a single dot ends the message. A body line such as
                    // "..hidden dot" differs and is stored with both dots.
                    if (line == ".\r\n") {
                        *inData = false;
                        socket->write("250 2.0.0 Ok: queued\r\n");
                    } else {
                        data += line;
                    }
                    continue;
                }
                const QByteArray command = line.trimmed();
                // Recorded before answer() runs, since answer() may start the encryption: STARTTLS
                // itself is therefore kept as unencrypted, and the EHLO after the handshake as
                // encrypted.
                commands.push_back({command, socket->isEncrypted()});
                answer(socket, command, *inData);
            }
        });
        // In SMTP the server speaks first; the client waits for this greeting before its EHLO.
        socket->write("220 fake.example ESMTP\r\n");
    }

private:
    bool m_stalled = false;

    void answer(QSslSocket* socket, const QByteArray& command, bool& inData)
    {
        // The current command is already the last element, so the one before it is at size - 2.
        // With EHLO, STARTTLS, EHLO, AUTH LOGIN and the user name stored, size is 5 and index 3
        // gives AUTH LOGIN.
        const QByteArray previous = commands.size() > 1 ? commands[commands.size() - 2].text : QByteArray();
        if (command.startsWith("EHLO")) {
            // A multi-line reply written at once.
            socket->write("250-fake.example\r\n250-PIPELINING\r\n250-STARTTLS\r\n250 AUTH LOGIN PLAIN\r\n");
        } else if (command == "STARTTLS") {
            // The go-ahead has to leave in plain text, so it is written before the encryption
            // starts.
            socket->write(startTlsReply + "\r\n");
            if (startTlsReply.startsWith("220") && completeHandshake)
                socket->startServerEncryption();
            // With a 220 and no handshake the read loop stops, so the client's TLS bytes are not
            // taken for commands. With a 454 the flag stays false and the dialogue goes on in
            // plain text.
            m_stalled = startTlsReply.startsWith("220") && !completeHandshake;
        } else if (command == "AUTH LOGIN") {
            socket->write("334 VXNlcm5hbWU6\r\n");
        } else if (previous == "AUTH LOGIN") {
            // The line after AUTH LOGIN is the user name and the one after that the password.
            // Neither has a keyword, so both are known only by their distance from AUTH LOGIN.
            socket->write("334 UGFzc3dvcmQ6\r\n");
        } else if (commands.size() > 2 && commands[commands.size() - 3].text == "AUTH LOGIN") {
            socket->write(passwordReply + "\r\n");
        } else if (command.startsWith("MAIL FROM") || command.startsWith("RCPT TO")) {
            socket->write("250 2.1.0 Ok\r\n");
        } else if (command == "DATA") {
            // Refers to the flag held by the readyRead lambda, so the loop treats the very next
            // line as message text.
            inData = true;
            socket->write("354 End data with <CR><LF>.<CR><LF>\r\n");
        } else if (command == "QUIT") {
            socket->write("221 2.0.0 Bye\r\n");
            socket->disconnectFromHost();
        } else {
            socket->write("500 5.5.2 Error\r\n");
        }
    }
};

struct Outcome
{
    QStringList statuses;
    // Becomes null when the client is destroyed. Nothing in the tests deletes it, so a null
    // pointer means that the client has finished and deleted itself.
    QPointer<OV_Smtp> client;
};

std::unique_ptr<Outcome> send(OV_Smtp::Server server, int timeoutMs = 10000)
{
    auto outcome = std::make_unique<Outcome>();
    auto* client = new OV_Smtp(std::move(server), timeoutMs);
    client->addCaCertificates({identity().certificate});
    outcome->client = client;
    // The lambda keeps a plain pointer to the Outcome, which has to outlive the client. Returning
    // the unique_ptr moves only the ownership; the object stays at its address.
    QObject::connect(client, &OV_Smtp::status, [o = outcome.get()](const QString& s) { o->statuses << s; });
    // The second body line begins with a dot to exercise dot-stuffing, and the bare \n line ends
    // have to become \r\n.
    client->sendMail(QStringLiteral("orvane@example.org"), QStringLiteral("support@example.org"),
                     QStringLiteral("Feedback"), QStringLiteral("First line\n.hidden dot\nLast line"));
    return outcome;
}

OV_Smtp::Server serverOf(const FakeSmtp& fake)
{
    return {QStringLiteral("127.0.0.1"), fake.serverPort(), QStringLiteral("user@example.org"),
            QStringLiteral("s3cret")};
}

// Lets the event loop run a little past an outcome, to show that nothing
// more comes.
void settle()
{
    // The condition turns true at its 51st evaluation, or the wait ends at the time limit; the
    // result does not matter here.
    int turns = 0;
    spinUntil([&] { return ++turns > 50; }, 2000);
}

TEST(OV_Smtp, SendsAfterStartTlsAndAuthenticatesOnlyOverTheEncryptedLink)
{
    ASSERT_TRUE(QSslSocket::supportsSsl());
    FakeSmtp fake;
    const auto outcome = send(serverOf(fake));
    ASSERT_TRUE(spinUntil([&] { return outcome->client.isNull(); }));
    settle();
    // Comparing the whole list also catches a second status, not just a wrong one.
    EXPECT_EQ(outcome->statuses, QStringList {QStringLiteral("Message sent")});

    QList<QByteArray> texts;
    for (const auto& c : fake.commands)
        texts << c.text;
    // EHLO comes twice because what the server announced before TLS no longer counts after it.
    // Body lines are absent, as the server stores them in data.
    const QList<QByteArray> expected {"EHLO localhost",
                                      "STARTTLS",
                                      "EHLO localhost",
                                      "AUTH LOGIN",
                                      QByteArray("user@example.org").toBase64(),
                                      QByteArray("s3cret").toBase64(),
                                      "MAIL FROM:<orvane@example.org>",
                                      "RCPT TO:<support@example.org>",
                                      "DATA",
                                      "QUIT"};
    EXPECT_EQ(texts, expected);
    // Ends the test on a wrong count, so that the indexes below exist.
    ASSERT_EQ(fake.commands.size(), size_t(expected.size()));
    EXPECT_FALSE(fake.commands[0].encrypted);
    EXPECT_FALSE(fake.commands[1].encrypted);
    for (size_t i = 2; i < fake.commands.size(); ++i)
        EXPECT_TRUE(fake.commands[i].encrypted) << fake.commands[i].text.toStdString();
    EXPECT_TRUE(fake.data.contains("Subject: Feedback\r\n"));
    // The leading empty line marks the end of the headers, so the match begins at the first body
    // line.
    EXPECT_TRUE(fake.data.contains("\r\n\r\nFirst line\r\n..hidden dot\r\nLast line\r\n")) << "dot-stuffed body";
}

TEST(OV_Smtp, FailuresReachStatusAndTheLogOnceWithoutAWindow)
{
    struct Case
    {
        const char* name;
        QByteArray startTlsReply;
        bool completeHandshake;
        QByteArray passwordReply;
        const char* logged;
        bool credentialsSent;
    };
    // Only the first case gets as far as the password; in the other two passwordReply is never
    // sent.
    const Case cases[] = {
        {"refused login", "220 Go ahead", true, "535 5.7.8 Authentication credentials invalid",
         "535 5.7.8 Authentication credentials invalid", true},
        {"no TLS on the server", "454 4.7.0 TLS not available", true, "235 Ok", "454 4.7.0 TLS not available", false},
        {"handshake never finishes", "220 Go ahead", false, "235 Ok", "the TLS handshake did not finish", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSmtp fake;
        fake.startTlsReply = c.startTlsReply;
        fake.completeHandshake = c.completeHandshake;
        fake.passwordReply = c.passwordReply;
        OV2::test::MessageCapture capture;
        // The server that goes silent gives the client nothing to react to, so only this short
        // timeout ends that case.
        const auto outcome = send(serverOf(fake), 500);
        ASSERT_TRUE(spinUntil([&] { return outcome->client.isNull(); }));
        settle();
        EXPECT_EQ(outcome->statuses, QStringList {QStringLiteral("Failed to send message")});
        bool logged = false;
        for (const QString& m : capture.messages())
            logged = logged || m.contains(QLatin1String(c.logged));
        EXPECT_TRUE(logged) << capture.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(fake.received("AUTH LOGIN"), c.credentialsSent);
        EXPECT_FALSE(fake.received("MAIL FROM"));
        EXPECT_FALSE(capture.contains(QStringLiteral("s3cret"))) << "the password is never logged";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }
}

TEST(OV_Smtp, WithoutCredentialsTheMessageGoesEncryptedWhereTheServerOffersTls)
{
    struct Case
    {
        const char* name;
        QByteArray startTlsReply;
        bool encrypted;
    };
    const Case cases[] = {
        {"server with TLS", "220 Go ahead", true},
        {"server without TLS", "454 4.7.0 TLS not available", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSmtp fake;
        fake.startTlsReply = c.startTlsReply;
        const auto outcome = send({QStringLiteral("127.0.0.1"), fake.serverPort(), {}, {}});
        ASSERT_TRUE(spinUntil([&] { return outcome->client.isNull(); }));
        settle();
        EXPECT_EQ(outcome->statuses, QStringList {QStringLiteral("Message sent")});
        // The prefix alone covers every AUTH mechanism, not only LOGIN.
        EXPECT_FALSE(fake.received("AUTH"));
        bool mailed = false;
        for (const auto& command : fake.commands) {
            if (command.text.startsWith("MAIL FROM")) {
                mailed = true;
                EXPECT_EQ(command.encrypted, c.encrypted);
            }
        }
        // Without this check the loop would pass even if no MAIL FROM had arrived.
        EXPECT_TRUE(mailed);
        EXPECT_TRUE(fake.data.contains("Subject: Feedback\r\n"));
    }
}

TEST(OV_Smtp, AnUnsetOrUnreachableServerFails)
{
    // Clears stored values first, so that the defaults are what is read.
    OV2::currentSettings().store().remove(QStringLiteral("mail"));
    const OV_Smtp::Server unset = OV_Smtp::serverFromSettings();
    EXPECT_FALSE(unset.isComplete()) << "no mail server by default";

    quint16 closedPort = 0;
    {
        // Listening yields a port that was free, and leaving the scope closes it again, so a
        // connection to that number finds no listener.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        closedPort = closed.serverPort();
    }
    for (const OV_Smtp::Server& server : {unset, OV_Smtp::Server {QStringLiteral("127.0.0.1"), closedPort, {}, {}}}) {
        const auto outcome = send(server);
        ASSERT_TRUE(spinUntil([&] { return outcome->client.isNull(); }));
        settle();
        EXPECT_EQ(outcome->statuses, QStringList {QStringLiteral("Failed to send message")});
    }

    OV2::currentSettings().store().setValue(QLatin1String(OV_Smtp::hostKey), QStringLiteral("smtp.example.org"));
    OV2::currentSettings().store().setValue(QLatin1String(OV_Smtp::portKey), 587);
    const OV_Smtp::Server set = OV_Smtp::serverFromSettings();
    EXPECT_EQ(set.host, QStringLiteral("smtp.example.org"));
    EXPECT_EQ(set.port, 587);
    EXPECT_TRUE(set.password.isEmpty());
    // Removes the values written above, so that later tests do not find a mail server set.
    OV2::currentSettings().store().remove(QStringLiteral("mail"));
}

} // namespace test_ov_smtp
