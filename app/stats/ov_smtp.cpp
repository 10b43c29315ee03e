#include "app/stats/ov_smtp.h"

#include "app/settings.h"

#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QMetaObject>
#include <QSslConfiguration>

namespace {

// Header values lose their line breaks: a subject or an address can never
// start a header of its own.
QString headerValue(const QString& value)
{
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat.trimmed();
}

QString encodedWord(const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() > 126)
            return QStringLiteral("=?utf-8?B?") + QString::fromLatin1(value.toUtf8().toBase64()) + QStringLiteral("?=");
    }
    return value;
}

} // namespace

OV_Smtp::Server OV_Smtp::serverFromSettings()
{
    QSettings& store = OV2::currentSettings().store();
    Server server;
    server.host = store.value(QLatin1String(hostKey)).toString().trimmed();
    const int port = store.value(QLatin1String(portKey)).toInt();
    server.port = port > 0 && port < 65536 ? quint16(port) : 0;
    server.user = store.value(QLatin1String(userKey)).toString();
    return server;
}

OV_Smtp::OV_Smtp(Server server, int timeoutMs, QObject* parent)
    : QObject(parent), m_server(std::move(server)), m_timeout(timeoutMs), m_stream(&m_socket)
{
    m_stream.setCodec("UTF-8");
    m_handshakeTimer.setSingleShot(true);
    connect(&m_handshakeTimer, &QTimer::timeout, this, [this] {
        if (m_state == StartTls && !m_socket.isEncrypted()) {
            qWarning() << "SMTP: the TLS handshake did not finish in" << m_timeout << "ms";
            fail(QStringLiteral("handshake timed out"));
        }
    });
    connect(&m_socket, &QSslSocket::stateChanged, this, &OV_Smtp::stateChanged);
    connect(&m_socket, &QSslSocket::errorOccurred, this, &OV_Smtp::errorReceived);
    connect(&m_socket, &QSslSocket::disconnected, this, &OV_Smtp::disconnected);
    connect(&m_socket, &QSslSocket::connected, this, &OV_Smtp::connected);
    connect(&m_socket, &QSslSocket::readyRead, this, &OV_Smtp::readyRead);
    connect(&m_socket, &QSslSocket::encrypted, this, [this] {
        m_handshakeTimer.stop();
        if (m_state != StartTls)
            return;
        qDebug() << "SMTP: encrypted";
        write(QStringLiteral("EHLO localhost"));
        m_state = Auth;
    });
    connect(&m_socket, qOverload<const QList<QSslError>&>(&QSslSocket::sslErrors), this,
            [](const QList<QSslError>& errors) {
                for (const QSslError& error : errors)
                    qWarning().noquote() << "SMTP: TLS error:" << error.errorString();
            });
}

OV_Smtp::~OV_Smtp()
{
    m_socket.disconnect(this);
    m_socket.abort();
}

void OV_Smtp::addCaCertificates(const QList<QSslCertificate>& certificates)
{
    QSslConfiguration configuration = m_socket.sslConfiguration();
    QList<QSslCertificate> all = configuration.caCertificates();
    all += certificates;
    configuration.setCaCertificates(all);
    m_socket.setSslConfiguration(configuration);
}

QString OV_Smtp::composeMessage(const QString& from, const QString& to, const QString& subject, const QString& body)
{
    QString message;
    message += QStringLiteral("From: <") + headerValue(from) + QStringLiteral(">\r\n");
    message += QStringLiteral("To: <") + headerValue(to) + QStringLiteral(">\r\n");
    message += QStringLiteral("Subject: ") + encodedWord(headerValue(subject)) + QStringLiteral("\r\n");
    message += QStringLiteral("Date: ")
        + QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
        + QStringLiteral(" +0000\r\n");
    message += QStringLiteral("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n");
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // A line that starts with a dot gets a second one, so that no line
        // of the body ends the data.
        if (lines[i].startsWith(QLatin1Char('.')))
            message += QLatin1Char('.');
        message += lines[i];
        if (i + 1 < lines.size())
            message += QStringLiteral("\r\n");
    }
    return message;
}

void OV_Smtp::sendMail(const QString& from, const QString& to, const QString& subject, const QString& body)
{
    m_from = headerValue(from);
    m_rcpt = headerValue(to);
    m_message = composeMessage(from, to, subject, body);
    m_state = Init;
    if (!m_server.isComplete()) {
        qWarning() << "SMTP: no mail server is set";
        QMetaObject::invokeMethod(this, [this] { fail(QStringLiteral("no server")); }, Qt::QueuedConnection);
        return;
    }
    m_socket.setPeerVerifyName(m_server.host);
    m_socket.connectToHost(m_server.host, m_server.port);
}

void OV_Smtp::stateChanged(QAbstractSocket::SocketState socketState)
{
    qDebug() << "stateChanged " << socketState;
}

void OV_Smtp::errorReceived(QAbstractSocket::SocketError socketError)
{
    qDebug() << "error " << socketError;
    qDebug().noquote() << "error " << m_socket.errorString();
    if (m_state == Close) {
        deleteLater();
        return;
    }
    qWarning().noquote() << "SMTP:" << m_socket.errorString();
    fail(m_socket.errorString());
}

void OV_Smtp::disconnected()
{
    qDebug() << "disconneted";
    qDebug().noquote() << "error " << m_socket.errorString();
    if (m_state != Close)
        fail(QStringLiteral("the server closed the connection"));
    deleteLater();
}

void OV_Smtp::connected()
{
    qDebug() << "Connected ";
}

void OV_Smtp::readyRead()
{
    qDebug() << "readyRead";
    // One reply may span several lines (a hyphen after the code on every
    // line but the last), and several may arrive in one read.
    while (m_socket.canReadLine()) {
        const QString line = QString::fromUtf8(m_socket.readLine());
        m_response += line;
        if (line.size() > 3 && line.at(3) == QLatin1Char('-'))
            continue;
        const QString code = line.left(3);
        qDebug() << "Server response code:" << code;
        qDebug().noquote() << "Server response: " << m_response;
        if (m_state == Close) {
            deleteLater();
            return;
        }
        act(code);
        m_response.clear();
        // The rest of the stream, if any, comes through the TLS layer.
        if (m_state == StartTls || m_state == Close)
            return;
    }
}

void OV_Smtp::act(const QString& code)
{
    const auto expect = [&](const char* wanted) { return code == QLatin1String(wanted); };
    switch (m_state) {
    case Init:
        if (!expect("220"))
            break;
        write(QStringLiteral("EHLO localhost"));
        m_state = HandShake;
        return;
    case HandShake:
        if (!expect("250"))
            break;
        write(QStringLiteral("STARTTLS"));
        m_state = StartTls;
        return;
    case StartTls:
        if (!expect("220"))
            break;
        startEncryption();
        return;
    case Auth:
        if (!expect("250"))
            break;
        qDebug() << "Auth";
        write(QStringLiteral("AUTH LOGIN"));
        m_state = User;
        return;
    case User:
        if (!expect("334"))
            break;
        qDebug() << "Username";
        write(QString::fromLatin1(m_server.user.toUtf8().toBase64()));
        m_state = Pass;
        return;
    case Pass:
        if (!expect("334"))
            break;
        qDebug() << "Pass";
        write(QString::fromLatin1(m_server.password.toUtf8().toBase64()));
        m_state = Mail;
        return;
    case Mail:
        if (!expect("235"))
            break;
        qDebug() << "MAIL FROM:<" << m_from << ">";
        write(QStringLiteral("MAIL FROM:<") + m_from + QLatin1Char('>'));
        m_state = Rcpt;
        return;
    case Rcpt:
        if (!expect("250"))
            break;
        write(QStringLiteral("RCPT TO:<") + m_rcpt + QLatin1Char('>'));
        m_state = Data;
        return;
    case Data:
        if (!expect("250"))
            break;
        write(QStringLiteral("DATA"));
        m_state = Body;
        return;
    case Body:
        if (!expect("354"))
            break;
        write(m_message + QStringLiteral("\r\n."));
        m_state = Quit;
        return;
    case Quit:
        if (!expect("250"))
            break;
        write(QStringLiteral("QUIT"));
        m_state = Close;
        finish(tr("Message sent"));
        return;
    case Close:
        return;
    }
    qWarning().noquote() << QStringLiteral("Unexpected reply from SMTP server:\n\n") + m_response;
    fail(QStringLiteral("unexpected reply"));
}

void OV_Smtp::write(const QString& command)
{
    m_stream << command << "\r\n";
    m_stream.flush();
}

void OV_Smtp::startEncryption()
{
    // The handshake runs on the event loop; the timer ends a server that
    // never completes it, before any credential is written.
    m_handshakeTimer.start(m_timeout);
    m_socket.startClientEncryption();
}

void OV_Smtp::fail(const QString& reason)
{
    if (m_reported)
        return;
    qWarning().noquote() << "SMTP: sending failed:" << reason;
    m_state = Close;
    m_handshakeTimer.stop();
    finish(tr("Failed to send message"));
    m_socket.abort();
    deleteLater();
}

void OV_Smtp::finish(const QString& outcome)
{
    if (m_reported)
        return;
    m_reported = true;
    emit status(outcome);
}
