#pragma once

// Sends one e-mail message through an SMTP server with libcurl's SMTP
// client: EHLO, "STARTTLS" and the TLS handshake, EHLO again over the
// encrypted link, LOGIN authentication, the envelope and the message. The
// transfer runs on a thread of its own; the object follows it from the GUI
// thread through the socket slots below (the socket's states, its errors,
// and each server reply in `readyRead`), so the thread never blocks.
//
// The outcome is reported once through `status` ("Message sent" or "Failed
// to send message") and in the log; the object then deletes itself. With a
// user name the link must be encrypted before any credential is written;
// without one the message goes encrypted where the server offers TLS. No
// credential is logged.
//
// The server is configuration: "mail/host" and "mail/port" (empty by
// default, and then nothing is sent), "mail/user". The password is never
// stored by this program: whoever holds it hands it in. The timeout bounds
// the whole dialogue, the TLS handshake included.

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class OV_Smtp : public QObject
{
    Q_OBJECT
public:
    enum State {
        HandShake = 1,
        Auth = 2,
        User = 3,
        Pass = 4,
        Rcpt = 5,
        Mail = 6,
        Data = 7,
        Init = 8,
        Body = 9,
        Quit = 10,
        Close = 11,
        StartTls = 12,
    };

    struct Server
    {
        QString host;
        quint16 port = 0;
        QString user;
        QString password;
        bool isComplete() const { return !host.isEmpty() && port != 0; }
    };

    static constexpr const char* hostKey = "mail/host";
    static constexpr const char* portKey = "mail/port";
    static constexpr const char* userKey = "mail/user";

    // Host, port and user from the settings; no password.
    static Server serverFromSettings();

    explicit OV_Smtp(Server server, int timeoutMs = 30000, QObject* parent = nullptr);
    ~OV_Smtp() override;

    // Certificates trusted besides the system's, for a server signed by a
    // private authority.
    void addCaCertificates(const QList<QSslCertificate>& certificates);

    // Starts the dialogue. An incomplete server configuration reports the
    // failure at once (queued, so a caller connected after this call hears it).
    void sendMail(const QString& from, const QString& to, const QString& subject, const QString& body);

    State state() const { return m_state; }
    // The message handed over for "DATA": header lines and body, CRLF line
    // ends (the client doubles a dot that starts a line as it sends it).
    static QString composeMessage(const QString& from, const QString& to, const QString& subject, const QString& body);

signals:
    // The dialogue's outcome, once: "Message sent" or the failure.
    void status(const QString&);

private slots:
    void stateChanged(QAbstractSocket::SocketState socketState);
    void errorReceived(QAbstractSocket::SocketError socketError);
    void disconnected();
    void connected();
    void readyRead();

private:
    struct Transfer;

    // What the transfer thread saw, handed to the GUI thread.
    void commandSent(const QByteArray& command);
    void received(const QByteArray& text);
    void transferEnded(int curlCode, const QString& curlError);
    void fail(const QString& reason);
    void finish(const QString& outcome);

    Server m_server;
    int m_timeout;
    QByteArray m_extraCaPem;
    QString m_from;
    QString m_rcpt;
    QString m_response;
    QString m_lastReply;
    QByteArray m_unread;
    QString m_message;
    State m_state = Init;
    bool m_reported = false;
    std::shared_ptr<std::atomic_bool> m_abort = std::make_shared<std::atomic_bool>(false);
    std::thread m_transfer;
};
