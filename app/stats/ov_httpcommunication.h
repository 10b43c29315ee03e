#pragma once

// The analytics web-service client: adds one row to a table of the service
// (one row of usage statistics per run). Each row is a form post carrying an
// OAuth access token fetched just before it with the refresh-token grant.
//
// Every address and credential is configuration: the addresses are settings
// ("analytics/apiBase", "analytics/account", "analytics/tokenEndpoint"),
// empty by default; the three credentials are never stored by this program
// nor written to the log, they are handed in by whoever holds them. Without
// a complete configuration nothing is sent.
//
// A row counts as added only when the token reply carries an access token
// and the table answers with status 200 and no error in its body.

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class OV_HTTPCommunication : public QObject
{
    Q_OBJECT
public:
    struct Credentials
    {
        QString clientId;
        QString clientSecret;
        QString refreshToken;
        bool isComplete() const { return !clientId.isEmpty() && !clientSecret.isEmpty() && !refreshToken.isEmpty(); }
    };
    struct Config
    {
        QUrl apiBase;
        QString account;
        QUrl tokenEndpoint;
        Credentials credentials;
        bool isComplete() const;
    };

    // The addresses from the settings; no credentials.
    static Config configFromSettings();

    explicit OV_HTTPCommunication(Config config, QObject* parent = nullptr);

    const Config& config() const { return m_config; }
    // The statistics table: the base address, "api", the account, the
    // workspace "Orvane" and the table "statistiques".
    QUrl statisticsTable() const;
    // The same with the table "reviews".
    QUrl reviewsTable() const;
    // The longest each of the two requests waits for its reply.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // The caller's form followed by the service's four items.
    static QUrlQuery withServiceItems(QUrlQuery form);

    // Posts a row; done(added) runs once, on this thread.
    void postRow(const QUrl& table, const QUrlQuery& form, std::function<void(bool)> done);
    // postRow on the statistics table; a failure logs "Could not send
    // statistics".
    void sendStatistics(const QUrlQuery& form, std::function<void(bool)> done);
    // "note", "review", "version", "reviewNumber".
    static QUrlQuery reviewForm(int reviewNumber, int note, const QString& review, const QString& version);
    // postRow of reviewForm on the reviews table; a failure logs "Could not
    // send review".
    void sendReview(int reviewNumber, int note, const QString& review, const QString& version,
                    std::function<void(bool)> done = {});

private:
    QUrl table(const QString& name) const;
    QNetworkReply* post(const QUrl& url, const QByteArray& body, const QByteArray& authorization);

    Config m_config;
    QNetworkAccessManager m_network;
    int m_timeoutMs = 2000;
};
