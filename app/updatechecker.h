#pragma once

// Checks an appcast feed (the RSS document update feeds publish, one "item"
// per release with its "sparkle:version") for a version newer than this
// build's. The feed's address is the setting "updates/appcastUrl", empty by
// default: without it nothing is asked of any server. The checker only
// reports what it found; installing is left to the operator.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>


namespace OV2 {

class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    enum class Result { NoFeed, UpToDate, NewVersion, Failed };
    Q_ENUM(Result)

    static constexpr const char* feedKey = "updates/appcastUrl";

    explicit UpdateChecker(QObject* parent = nullptr);
    ~UpdateChecker() override;

    // The feed's address from the settings; empty while none is set.
    static QString feedUrl();
    // The newest version the appcast names; empty when it names none or is
    // not an appcast.
    static QString newestVersion(const QByteArray& appcast);
    // Whether candidate (dotted numbers) comes after current.
    static bool isNewer(const QString& candidate, const QString& current);
    // The operator's message for a result.
    static QString message(Result result, const QString& detail);

    // Starts a check against the feed for a build of version current;
    // finished() reports it (at once when no feed is set). A check already
    // running is replaced.
    void check(const QString& current);
    bool isChecking() const { return m_reply != nullptr; }
    // The longest a check waits for the feed.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

signals:
    // detail: the version found for NewVersion and UpToDate, the reason for
    // Failed.
    void finished(OV2::UpdateChecker::Result result, const QString& detail);

private:
    void onReply(QNetworkReply* reply, const QString& current);

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    int m_timeoutMs = 10000;
};

} // namespace OV2
