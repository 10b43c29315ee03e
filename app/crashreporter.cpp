#include "app/crashreporter.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"

#include "src/core/base/crashdump.h"
#include "src/core/base/processidentity.h"

#include <QDir>
#include <QSettings>

namespace OV2 {

std::unique_ptr<CrashReportClient> crashReportClient;

namespace {

// Read before the application object exists, so straight from the store
// that the settings object uses.
bool readUploadConsent()
{
    QSettings store(QStringLiteral("Norvik"), QStringLiteral("Orvane"));
    return store.value(QStringLiteral("crashReports/uploadConsent"), false).toBool();
}

} // namespace

bool startCrashReporter()
{
    QString database = logFolderPath();
    QDir().mkpath(database);
    while (database.endsWith(QLatin1Char('/')))
        database.chop(1);

    auto client = std::make_unique<CrashReportClient>();
    client->databasePath = database;
    client->uploadConsent = readUploadConsent();
    client->annotations = {
        {"format", "minidump"},
        {"database", "Norvik"},
        {"product", productName().toStdString()},
        {"version", versionString().toStdString()},
        {"computer_name", std::string(computerNameCStr)},
        {"session_id", std::string(sessionIdCStr)},
    };

    if (!crashdump::install(database))
        return false;
    for (const auto& [key, value] : client->annotations)
        crashdump::setAnnotation(key, value);
    crashReportClient = std::move(client);
    return true;
}

void stopCrashReporter()
{
    crashReportClient.reset();
}

} // namespace OV2
