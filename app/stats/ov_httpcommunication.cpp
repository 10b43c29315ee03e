#include "app/stats/ov_httpcommunication.h"

#include "app/settings.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

int statusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isWebAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

} // namespace

bool OV_HTTPCommunication::Config::isComplete() const
{
    return isWebAddress(apiBase) && !account.isEmpty() && isWebAddress(tokenEndpoint) && credentials.isComplete();
}

OV_HTTPCommunication::Config OV_HTTPCommunication::configFromSettings()
{
    QSettings& store = OV2::currentSettings().store();
    Config config;
    config.apiBase = QUrl(store.value(QStringLiteral("analytics/apiBase")).toString().trimmed());
    config.account = store.value(QStringLiteral("analytics/account")).toString().trimmed();
    config.tokenEndpoint = QUrl(store.value(QStringLiteral("analytics/tokenEndpoint")).toString().trimmed());
    return config;
}

OV_HTTPCommunication::OV_HTTPCommunication(Config config, QObject* parent)
    : QObject(parent), m_config(std::move(config))
{
}

QUrl OV_HTTPCommunication::table(const QString& name) const
{
    QUrl url = m_config.apiBase;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QStringLiteral("api/") + m_config.account + QStringLiteral("/Orvane/") + name;
    url.setPath(path);
    return url;
}

QUrl OV_HTTPCommunication::statisticsTable() const
{
    return table(QStringLiteral("statistiques"));
}

QUrl OV_HTTPCommunication::reviewsTable() const
{
    return table(QStringLiteral("reviews"));
}

QUrlQuery OV_HTTPCommunication::withServiceItems(QUrlQuery form)
{
    form.addQueryItem(QStringLiteral("ZOHO_ACTION"), QStringLiteral("ADDROW"));
    form.addQueryItem(QStringLiteral("ZOHO_OUTPUT_FORMAT"), QStringLiteral("XML"));
    form.addQueryItem(QStringLiteral("ZOHO_ERROR_FORMAT"), QStringLiteral("XML"));
    form.addQueryItem(QStringLiteral("ZOHO_API_VERSION"), QStringLiteral("1.0"));
    return form;
}

QNetworkReply* OV_HTTPCommunication::post(const QUrl& url, const QByteArray& body, const QByteArray& authorization)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    request.setTransferTimeout(m_timeoutMs);
    return m_network.post(request, body);
}

void OV_HTTPCommunication::postRow(const QUrl& table, const QUrlQuery& form, std::function<void(bool)> done)
{
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto report = [finish](bool added) {
        if (*finish) {
            auto call = std::move(*finish);
            *finish = {};
            call(added);
        }
    };
    if (!m_config.isComplete() || !isWebAddress(table)) {
        report(false);
        return;
    }
    QUrlQuery grant;
    grant.addQueryItem(QStringLiteral("refresh_token"), m_config.credentials.refreshToken);
    grant.addQueryItem(QStringLiteral("client_id"), m_config.credentials.clientId);
    grant.addQueryItem(QStringLiteral("client_secret"), m_config.credentials.clientSecret);
    grant.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    QNetworkReply* tokenReply = post(m_config.tokenEndpoint, grant.toString(QUrl::FullyEncoded).toUtf8(), {});
    connect(tokenReply, &QNetworkReply::finished, this, [this, tokenReply, table, form, report] {
        tokenReply->deleteLater();
        if (tokenReply->error() != QNetworkReply::NoError || statusOf(tokenReply) != 200) {
            qWarning().noquote() << "Analytics token request failed:" << tokenReply->errorString();
            report(false);
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(tokenReply->readAll());
        const QString token = document.object().value(QStringLiteral("access_token")).toString();
        // No token, no row.
        if (token.isEmpty()) {
            qWarning().noquote() << "Analytics token reply holds no access token";
            report(false);
            return;
        }
        const QByteArray body = withServiceItems(form).toString(QUrl::FullyEncoded).toUtf8();
        QNetworkReply* rowReply = post(table, body, "Zoho-oauthtoken " + token.toUtf8());
        connect(rowReply, &QNetworkReply::finished, this, [rowReply, report] {
            rowReply->deleteLater();
            const QByteArray answer = rowReply->readAll();
            const bool added = rowReply->error() == QNetworkReply::NoError && statusOf(rowReply) == 200
                && !answer.contains("<error") && !answer.contains("\"error\"");
            if (!added)
                qWarning().noquote() << "Analytics row refused, status" << statusOf(rowReply);
            report(added);
        });
    });
}

void OV_HTTPCommunication::sendStatistics(const QUrlQuery& form, std::function<void(bool)> done)
{
    postRow(statisticsTable(), form, [done = std::move(done)](bool added) {
        if (!added)
            qWarning() << "Could not send statistics";
        if (done)
            done(added);
    });
}

QUrlQuery OV_HTTPCommunication::reviewForm(int reviewNumber, int note, const QString& review, const QString& version)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("note"), QString::number(note));
    form.addQueryItem(QStringLiteral("review"), review);
    form.addQueryItem(QStringLiteral("version"), version);
    form.addQueryItem(QStringLiteral("reviewNumber"), QString::number(reviewNumber));
    return form;
}

void OV_HTTPCommunication::sendReview(int reviewNumber, int note, const QString& review, const QString& version,
                                      std::function<void(bool)> done)
{
    postRow(reviewsTable(), reviewForm(reviewNumber, note, review, version), [done = std::move(done)](bool added) {
        if (!added)
            qWarning() << "Could not send review";
        if (done)
            done(added);
    });
}
