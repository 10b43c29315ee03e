#pragma once

// Sends one e-mail message through an SMTP server: greeting, EHLO,
// "STARTTLS", the TLS handshake, EHLO again over the encrypted link, then
// LOGIN authentication, the envelope and the message. Each complete server
// reply moves the dialogue one step; nothing blocks the thread, the
// handshake included (it is limited by a timer).
//
// The outcome is reported once through `status` ("Message sent" or "Failed
// to send message") and in the log; the object then deletes itself. No
// credential is written before the link is encrypted, and none is logged.
//
// The server is configuration: "mail/host" and "mail/port" (empty by
// default, and then nothing is sent), "mail/user". The password is never
// stored by this program: whoever holds it hands it in.

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslSocket>
#include <QString>
#include <QTextStream>
#include <QTimer>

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
    Q_ENUM(State)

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
    // The message as written after "DATA", dot-stuffed, CRLF line ends.
    static QString composeMessage(const QString& from, const QString& to, const QString& subject, const QString& body);

signals:
    void status(const QString& outcome);

private slots:
    void stateChanged(QAbstractSocket::SocketState socketState);
    void errorReceived(QAbstractSocket::SocketError socketError);
    void disconnected();
    void connected();
    void readyRead();

private:
    void act(const QString& code);
    void write(const QString& command);
    void startEncryption();
    void fail(const QString& reason);
    void finish(const QString& outcome);

    Server m_server;
    int m_timeout;
    QSslSocket m_socket;
    QTextStream m_stream;
    QTimer m_handshakeTimer;
    QString m_from;
    QString m_rcpt;
    QString m_response;
    QString m_message;
    State m_state = Init;
    bool m_reported = false;
};
