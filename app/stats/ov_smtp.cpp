#include "app/stats/ov_smtp.h"

#include "app/settings.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QLocale>
#include <QMetaObject>
#include <QStringList>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unistd.h>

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
    : QObject(parent), m_server(std::move(server)), m_timeout(timeoutMs)
{
}

OV_Smtp::~OV_Smtp()
{
    // The transfer sees the flag in its progress callback (at least once a
    // second) and ends; what it posts afterwards dies with this object.
    m_abort->store(true);
    if (m_transfer.joinable())
        m_transfer.join();
}

void OV_Smtp::addCaCertificates(const QList<QSslCertificate>& certificates)
{
    for (const QSslCertificate& certificate : certificates)
        m_extraCaPem += certificate.toPem();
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
        message += lines[i];
        if (i + 1 < lines.size())
            message += QStringLiteral("\r\n");
    }
    return message;
}

namespace {

// The system's trusted authorities, read once, so that certificates added
// for a private authority come besides them rather than instead.
const QByteArray& systemCaBundle()
{
    static const QByteArray bundle = [] {
        for (const char* path : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
            QFile file(QString::fromLatin1(path));
            if (file.open(QIODevice::ReadOnly))
                return file.readAll();
        }
        return QByteArray();
    }();
    return bundle;
}

QAbstractSocket::SocketError socketErrorOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QAbstractSocket::HostNotFoundError;
    case CURLE_COULDNT_CONNECT:
        return QAbstractSocket::ConnectionRefusedError;
    case CURLE_OPERATION_TIMEDOUT:
        return QAbstractSocket::SocketTimeoutError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QAbstractSocket::SslHandshakeFailedError;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return QAbstractSocket::RemoteHostClosedError;
    default:
        return QAbstractSocket::UnknownSocketError;
    }
}

} // namespace

// Everything the transfer thread owns: the easy handle's inputs, kept alive
// for the length of the transfer, and the way back to the object.
struct OV_Smtp::Transfer
{
    // Alive while the transfer runs: its destructor waits for the thread.
    OV_Smtp* owner = nullptr;
    std::shared_ptr<std::atomic_bool> abort;
    std::string url;
    std::string user;
    std::string password;
    std::string from;
    std::string rcpt;
    QByteArray message;
    qsizetype sent = 0;
    QByteArray caBundle;
    bool requireTls = true;
    long timeoutMs = 30000;

    // Runs on the owner's thread; dropped when the owner is gone by then.
    template <typename F>
    void post(F f) const
    {
        OV_Smtp* target = owner;
        QMetaObject::invokeMethod(target, [target, f] { f(target); }, Qt::QueuedConnection);
    }

    static size_t read(char* buffer, size_t size, size_t count, void* data)
    {
        auto* t = static_cast<Transfer*>(data);
        const qsizetype n = std::min<qsizetype>(qsizetype(size * count), t->message.size() - t->sent);
        std::memcpy(buffer, t->message.constData() + t->sent, size_t(n));
        t->sent += n;
        return size_t(n);
    }

    // Commands sent and replies received, as the SMTP client writes and
    // reads them; never the message itself.
    static int debug(CURL*, curl_infotype type, char* text, size_t size, void* data)
    {
        auto* t = static_cast<Transfer*>(data);
        const QByteArray bytes(text, int(size));
        if (type == CURLINFO_HEADER_IN)
            t->post([bytes](OV_Smtp* o) { o->received(bytes); });
        else if (type == CURLINFO_HEADER_OUT)
            t->post([bytes](OV_Smtp* o) { o->commandSent(bytes); });
        return 0;
    }

    static int progress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Transfer*>(data)->abort->load() ? 1 : 0;
    }

    static int opened(void* data, curl_socket_t, curlsocktype)
    {
        static_cast<Transfer*>(data)->post(
            [](OV_Smtp* o) { o->stateChanged(QAbstractSocket::ConnectingState); });
        return CURL_SOCKOPT_OK;
    }

    static int ready(void* data, char*, char*, int, int)
    {
        static_cast<Transfer*>(data)->post([](OV_Smtp* o) {
            o->stateChanged(QAbstractSocket::ConnectedState);
            o->connected();
        });
        return CURL_PREREQFUNC_OK;
    }

    static int closed(void* data, curl_socket_t socket)
    {
        static_cast<Transfer*>(data)->post([](OV_Smtp* o) {
            o->stateChanged(QAbstractSocket::UnconnectedState);
            o->disconnected();
        });
        return ::close(socket);
    }

    void run()
    {
        static std::once_flag global;
        std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        CURL* curl = curl_easy_init();
        if (!curl) {
            post([](OV_Smtp* o) { o->transferEnded(CURLE_FAILED_INIT, QStringLiteral("no SMTP client")); });
            return;
        }
        char error[CURL_ERROR_SIZE] = {};
        curl_slist* recipients = curl_slist_append(nullptr, rcpt.c_str());
        curl_blob ca {caBundle.data(), size_t(caBundle.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        if (!caBundle.isEmpty())
            curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &ca);
        if (!user.empty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
            curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
        }
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Transfer::read);
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Transfer::debug);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &Transfer::opened);
        curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, this);
        curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &Transfer::ready);
        curl_easy_setopt(curl, CURLOPT_PREREQDATA, this);
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &Transfer::closed);
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        const CURLcode code = curl_easy_perform(curl);
        curl_slist_free_all(recipients);
        curl_easy_cleanup(curl);
        const QString text = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
        post([code, text](OV_Smtp* o) { o->transferEnded(int(code), text); });
    }
};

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
    if (m_transfer.joinable())
        return;
    auto transfer = std::make_shared<Transfer>();
    transfer->owner = this;
    transfer->abort = m_abort;
    // Port 465 speaks TLS from the first byte; others start plain and
    // switch with STARTTLS. The path names the EHLO domain.
    const QString scheme = m_server.port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp");
    const QString host = m_server.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + m_server.host + QLatin1Char(']')
                                                                   : m_server.host;
    transfer->url = QStringLiteral("%1://%2:%3/localhost").arg(scheme, host).arg(m_server.port).toStdString();
    transfer->user = m_server.user.toStdString();
    transfer->password = m_server.password.toStdString();
    transfer->from = (QLatin1Char('<') + m_from + QLatin1Char('>')).toStdString();
    transfer->rcpt = (QLatin1Char('<') + m_rcpt + QLatin1Char('>')).toStdString();
    transfer->message = m_message.toUtf8();
    if (!m_extraCaPem.isEmpty())
        transfer->caBundle = systemCaBundle() + '\n' + m_extraCaPem;
    // A credential never crosses a plain link; a message with none goes
    // encrypted where the server offers it.
    transfer->requireTls = !m_server.user.isEmpty();
    transfer->timeoutMs = m_timeout;
    m_transfer = std::thread([transfer] { transfer->run(); });
}

void OV_Smtp::stateChanged(QAbstractSocket::SocketState socketState)
{
    qDebug() << "stateChanged " << socketState;
}

void OV_Smtp::errorReceived(QAbstractSocket::SocketError socketError)
{
    qDebug() << "error " << socketError;
}

void OV_Smtp::disconnected()
{
    qDebug() << "disconneted";
}

void OV_Smtp::connected()
{
    qDebug() << "Connected ";
}

void OV_Smtp::commandSent(const QByteArray& command)
{
    // The step the dialogue has reached, from the command the client wrote.
    // Credentials are written between AUTH and the server's 235: they are
    // counted, never kept.
    const QByteArray verb = command.trimmed().toUpper();
    if (verb.startsWith("EHLO"))
        m_state = m_state == Init ? HandShake : Auth;
    else if (verb == "STARTTLS")
        m_state = StartTls;
    else if (verb.startsWith("AUTH"))
        m_state = User;
    else if (m_state == User)
        m_state = Pass;
    else if (m_state == Pass)
        m_state = Mail;
    else if (verb.startsWith("MAIL FROM"))
        m_state = Rcpt;
    else if (verb.startsWith("RCPT TO"))
        m_state = Data;
    else if (verb == "DATA")
        m_state = Body;
    else if (verb == "QUIT")
        m_state = Close;
}

void OV_Smtp::received(const QByteArray& text)
{
    m_unread += text;
    readyRead();
}

void OV_Smtp::readyRead()
{
    qDebug() << "readyRead";
    // One reply may span several lines (a hyphen after the code on every
    // line but the last).
    int end = 0;
    while ((end = m_unread.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_unread.left(end + 1));
        m_unread.remove(0, end + 1);
        m_response += line;
        if (line.size() > 3 && line.at(3) == QLatin1Char('-'))
            continue;
        qDebug() << "Server response code:" << line.left(3);
        qDebug().noquote() << "Server response: " << m_response;
        m_lastReply = m_response.trimmed();
        m_response.clear();
    }
}

void OV_Smtp::transferEnded(int curlCode, const QString& curlError)
{
    if (m_transfer.joinable())
        m_transfer.join();
    const auto code = CURLcode(curlCode);
    if (code == CURLE_OK) {
        m_state = Close;
        finish(tr("Message sent"));
        deleteLater();
        return;
    }
    errorReceived(socketErrorOf(code));
    if (code == CURLE_OPERATION_TIMEDOUT && m_state == StartTls)
        qWarning() << "SMTP: the TLS handshake did not finish in" << m_timeout << "ms";
    else if (!m_lastReply.isEmpty() && !m_lastReply.startsWith(QLatin1Char('2')) && !m_lastReply.startsWith(QLatin1Char('3')))
        qWarning().noquote() << QStringLiteral("Unexpected reply from SMTP server:\n\n") + m_lastReply;
    fail(curlError);
}

void OV_Smtp::fail(const QString& reason)
{
    if (m_reported)
        return;
    qWarning().noquote() << "SMTP: sending failed:" << reason;
    m_state = Close;
    finish(tr("Failed to send message"));
    deleteLater();
}

void OV_Smtp::finish(const QString& outcome)
{
    if (m_reported)
        return;
    m_reported = true;
    emit status(outcome);
}
