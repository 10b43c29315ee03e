// Crash reporting set-up: the dump layer is installed in the log folder with
// the identity annotations, no credential ever reaches a dump, the consent
// setting is only recorded, and stop/restart manage the one client.
#include "app/Help/ov_helperfunction.h"
#include "app/crashreporter.h"
#include "app/settings.h"
#include "src/core/base/crashdump.h"
#include "src/core/base/processidentity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Each test calls startCrashReporter() and then looks at the global crashReportClient, at the
// state of the crashdump layer, or at a dump written on request without a crash. The client, the
// handler, the consent setting and the log folder belong to the whole process. TearDown() resets
// the first three; a test that needs the log folder absent removes it itself. The client is null
// after a stop or a failed start, so a test asserts a successful start before it reads the
// client's fields.
class CrashReporterTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Stopping drops the client but leaves the handler installed, so uninstalling is a step of
        // its own. Without it the next test's isInstalled() check could pass on this test's
        // handler.
        OV2::stopCrashReporter();
        OV2::crashdump::uninstall();
        OV2::currentSettings().store().remove("crashReports/uploadConsent");
    }
};

TEST_F(CrashReporterTest, InstallsInLogFolderWithIdentityAnnotationsOnly)
{
    QDir(OV2::logFolderPath()).removeRecursively();
    ASSERT_TRUE(OV2::startCrashReporter());
    ASSERT_NE(OV2::crashReportClient, nullptr);
    EXPECT_TRUE(OV2::crashdump::isInstalled());
    QString folder = OV2::logFolderPath();
    // logFolderPath() ends in a separator and databasePath does not: "x/Log/" becomes "x/Log".
    folder.chop(1);
    EXPECT_EQ(OV2::crashReportClient->databasePath, folder);
    EXPECT_TRUE(QDir(folder).exists());

    const std::map<std::string, std::string> expected = {
        {"format", "minidump"},
        {"database", "Norvik"},
        {"product", "Orvane"},
        {"version", "2.12.8"},
        {"computer_name", OV2::computerNameCStr},
        {"session_id", OV2::sessionIdCStr},
    };
    // The whole maps are compared, so an additional annotation fails here as surely as a missing
    // one.
    EXPECT_EQ(OV2::crashReportClient->annotations, expected);
    EXPECT_FALSE(OV2::crashReportClient->uploadConsent);

    // What a dump really carries: the annotations, and no account or token.
    const QString dump = OV2::crashdump::writeDumpWithoutCrash(QStringLiteral("test dump"));
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_TRUE(dump.startsWith(folder + "/"));
    QFile file(dump);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const int from = text.indexOf("annotations:\n");
    const int to = text.indexOf("backtrace:\n");
    ASSERT_TRUE(from >= 0 && to > from) << text.toStdString();
    std::map<std::string, std::string> written;
    // The 13 skips "annotations:" and its line break. With from at 100 and to at 180, the section
    // is the 67 bytes starting at 113.
    const QByteArray section = text.mid(from + 13, to - from - 13);
    for (const QByteArray& line : section.split('\n')) {
        if (line.isEmpty())
            continue;
        const int colon = line.indexOf(": ");
        // An entry is two spaces, the key, ": " and the value. In "  format: minidump" the colon
        // is at 8, so the key is the 6 bytes from 2 and the value starts at 10. A colon at 2 would
        // mean an empty key.
        ASSERT_TRUE(line.startsWith("  ") && colon > 2) << line.toStdString();
        written[line.mid(2, colon - 2).toStdString()] = line.mid(colon + 2).toStdString();
    }
    EXPECT_EQ(written, expected);
}

TEST_F(CrashReporterTest, UploadConsentIsRecordedOnly)
{
    // The invalid QVariant stands for a setting that was never stored, which must read as no
    // consent.
    const struct { QVariant stored; bool consent; } cases[] = {{QVariant(), false}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        if (c.stored.isValid())
            OV2::currentSettings().store().setValue("crashReports/uploadConsent", c.stored);
        else
            OV2::currentSettings().store().remove("crashReports/uploadConsent");
        ASSERT_TRUE(OV2::startCrashReporter());
        EXPECT_EQ(OV2::crashReportClient->uploadConsent, c.consent);
        EXPECT_EQ(OV2::crashReportClient->annotations.count("upload"), 0u);
    }
}

TEST_F(CrashReporterTest, RestartReplacesClientAndStopKeepsHandler)
{
    ASSERT_TRUE(OV2::startCrashReporter());
    const OV2::CrashReportClient* first = OV2::crashReportClient.get();
    ASSERT_TRUE(OV2::startCrashReporter());
    // The first client may be destroyed by now, so its address is compared and never dereferenced.
    EXPECT_NE(OV2::crashReportClient.get(), first);

    OV2::stopCrashReporter();
    EXPECT_EQ(OV2::crashReportClient, nullptr);
    // The handler stays: a check failure in the final teardown still dumps.
    EXPECT_TRUE(OV2::crashdump::isInstalled());
    EXPECT_FALSE(OV2::crashdump::writeDumpWithoutCrash(QStringLiteral("after stop")).isEmpty());
}

TEST_F(CrashReporterTest, UnwritableFolderReportsFailure)
{
    // A plain file where the log folder should be.
    QDir(OV2::logFolderPath()).removeRecursively();
    QFile blocker(OV2::documentsFolderPath() + "Log");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(OV2::startCrashReporter());
    EXPECT_EQ(OV2::crashReportClient, nullptr);
    // The file has to go, or later starts could not create the folder.
    QFile::remove(blocker.fileName());
}

} // namespace
