/*
 * Fetches an update feed and reports by signal whether it names a version newer than the given
 * one. check() starts the request, onReply() judges the answer, and newestVersion() and isNewer()
 * do the parsing and comparing. m_reply marks the one request that counts, so an answer to any
 * other is dropped. Some results are emitted before check() returns, so connect to finished()
 * first.
 */
#include "app/updatechecker.h"

#include "app/Help/ov_orvane.h"
#include "app/settings.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QVersionNumber>
#include <QXmlStreamReader>

namespace OV2 {

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent) {}

UpdateChecker::~UpdateChecker()
{
    if (m_reply)
        m_reply->abort();
}

QString UpdateChecker::feedUrl()
{
    return currentSettings().store().value(QLatin1String(feedKey)).toString().trimmed();
}

QString UpdateChecker::newestVersion(const QByteArray& appcast)
{
    QXmlStreamReader xml(appcast);
    QVersionNumber newest;
    QString newestText;
    bool inItem = false;
    auto consider = [&](const QString& text) {
        // Numbers are compared part by part, so 1.10 beats 1.9 wherever they stand in the feed. A
        // suffix is ignored in the comparison but kept in the text, and text without a leading
        // number is skipped.
        const QVersionNumber version = QVersionNumber::fromString(text.trimmed());
        if (!version.isNull() && version > newest) {
            newest = version;
            newestText = text.trimmed();
        }
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("item"))
            inItem = false;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("item")) {
            inItem = true;
            continue;
        }
        if (!inItem)
            continue;
        if (xml.name() == QLatin1String("enclosure")) {
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                if (attribute.name() == QLatin1String("version")
                    || attribute.qualifiedName() == QLatin1String("sparkle:version"))
                    consider(attribute.value().toString());
        } else if (xml.name() == QLatin1String("version")
                   || xml.qualifiedName() == QLatin1String("sparkle:version")) {
            // This moves the reader to the element's end tag; a nested element there counts as a
            // parse error.
            consider(xml.readElementText());
        }
    }
    // An error discards versions already found, so a feed cut off by the size limit in onReply()
    // yields nothing rather than a partial answer.
    if (xml.hasError())
        return QString();
    return newestText;
}

bool UpdateChecker::isNewer(const QString& candidate, const QString& current)
{
    return QVersionNumber::fromString(candidate) > QVersionNumber::fromString(current);
}

QString UpdateChecker::message(Result result, const QString& detail)
{
    switch (result) {
    case Result::NoFeed:
        return tr("No update feed is set, so %1 cannot check for a new version.").arg(productName());
    case Result::UpToDate:
        return tr("%1 %2 is the latest version.").arg(productName(), detail);
    case Result::NewVersion:
        return tr("%1 %2 is available.").arg(productName(), detail);
    case Result::Failed:
        break;
    }
    return tr("Could not check for updates: %1").arg(detail);
}

void UpdateChecker::check(const QString& current)
{
    if (m_reply) {
        QNetworkReply* old = m_reply;
        // Clearing and disconnecting come before abort(), which emits the reply's finished signal
        // at once; otherwise the replaced check would report a failure.
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    const QString address = feedUrl();
    if (address.isEmpty()) {
        emit finished(Result::NoFeed, QString());
        return;
    }
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        emit finished(Result::Failed, tr("the feed's address is not a web address"));
        return;
    }
    QNetworkRequest request(url);
    // The time counts while no data moves; when it runs out the request is aborted and reaches
    // onReply() as an error.
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    m_reply = reply;
    // The version is captured by value because the answer comes after check() has returned.
    connect(reply, &QNetworkReply::finished, this, [this, reply, current] { onReply(reply, current); });
}

void UpdateChecker::onReply(QNetworkReply* reply, const QString& current)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    // Cleared before any signal goes out, so a receiver sees isChecking() as false and may start a
    // new check.
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        emit finished(Result::Failed, reply->errorString());
        return;
    }
    // A status of 0 means that the reply carries no HTTP status.
    if (status != 0 && status != 200) {
        emit finished(Result::Failed, tr("the feed answered with status %1").arg(status));
        return;
    }
    // A feed body is small; anything far larger is not one.
    const QByteArray body = reply->read(4 * 1024 * 1024);
    const QString newest = newestVersion(body);
    if (newest.isEmpty()) {
        emit finished(Result::Failed, tr("the feed names no version"));
        return;
    }
    // A feed whose newest version is older than this build also counts as up to date, and the
    // detail is then the build's own version.
    if (isNewer(newest, current))
        emit finished(Result::NewVersion, newest);
    else
        emit finished(Result::UpToDate, current);
}

} // namespace OV2
