/*
 * Exercises the two kinds of check: a failed ov_verify logs, writes a dump and returns false so
 * that the caller goes on, while a failed ov_assert logs, dumps and aborts the process. Dumps
 * appear only while the crash reporter is installed, so tests that expect one first install it
 * into the fixture's temporary folder. Messages of the test process are read through a capture,
 * dump texts from the files themselves.
 */
#include "src/core/base/ovcheck.h"

#include "src/core/base/crashdump.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <vector>

namespace test_checks {

namespace {

using OV2::test::readText;

// Picks dumps by the word in their file name: ov_verify leaves "dump" files, ov_assert "crash"
// files.
QStringList dumps(const QString& folder, const QString& kind)
{
    return QDir(folder).entryList({QStringLiteral("orvane-%1-*.dmp").arg(kind)}, QDir::Files, QDir::Name);
}

class ChecksTest : public testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the reporter lets go of the folder
    // before QTemporaryDir removes it.
    void TearDown() override { OV2::crashdump::uninstall(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ChecksTest, MessageNamesUnitAndLine)
{
    // The macro must stay on the very next line, or the + 1 no longer matches the line it reports.
    const int line = __LINE__ + 1;
    const QString msg = OV_CHECK_MSG("src/core/glworker", QStringLiteral("Invalid ID"));
    EXPECT_EQ(msg, QStringLiteral("src/core/glworker %1 Invalid ID").arg(line));
}

TEST_F(ChecksTest, PassingChecksAreSilent)
{
    ASSERT_TRUE(OV2::crashdump::install(dir.path()));
    OV2::test::MessageCapture capture;
    EXPECT_TRUE(ov_verify(true, QStringLiteral("u 1 never")));
    EXPECT_TRUE(ov_assert(true, QStringLiteral("u 2 never")));
    EXPECT_TRUE(capture.messages().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ChecksTest, FailedVerifyLogsOnceWritesADumpAndGoesOn)
{
    ASSERT_TRUE(OV2::crashdump::install(dir.path()));
    OV2::test::MessageCapture capture;
    EXPECT_FALSE(ov_verify(false, QStringLiteral("src/core/glmanager 42 Invalid sceneID")));
    ASSERT_EQ(capture.messages().size(), 1);
    EXPECT_EQ(capture.messages().first(), QStringLiteral("ov_verify failed : src/core/glmanager 42 Invalid sceneID"));

    const QStringList files = dumps(dir.path(), QStringLiteral("dump"));
    ASSERT_EQ(files.size(), 1);
    const QString text = readText(dir.filePath(files.first()));
    EXPECT_TRUE(text.contains(QStringLiteral("reason: ov_verify failed : src/core/glmanager 42 Invalid sceneID")));
    EXPECT_TRUE(text.contains(QStringLiteral("backtrace:")));
}

TEST_F(ChecksTest, RepeatedVerifyFailuresDoNotFloodTheDumpFolder)
{
    ASSERT_TRUE(OV2::crashdump::install(dir.path()));
    OV2::test::MessageCapture capture;
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(ov_verify(false, QStringLiteral("src/core/midi 7 Res is nullptr")));
    }
    EXPECT_FALSE(ov_verify(false, QStringLiteral("src/core/midi 9 Invalid aid")));
    // Every failure is logged; one dump per check message.
    EXPECT_EQ(capture.count(QStringLiteral("ov_verify failed : src/core/midi 7 Res is nullptr")), 5);
    EXPECT_EQ(dumps(dir.path(), QStringLiteral("dump")).size(), 2);
}

TEST_F(ChecksTest, VerifyWithoutCrashReporterStillFails)
{
    OV2::test::MessageCapture capture;
    EXPECT_FALSE(ov_verify(false, QStringLiteral("app/singletoncontroller 3 not installed")));
    EXPECT_EQ(capture.count(QStringLiteral("ov_verify failed : ")), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ChecksTest, FailedAssertLogsDumpsOnceAndAborts)
{
    const QString folder = dir.path();
    // The block runs in a child process, so the install and the abort leave this process
    // untouched. The last argument is matched against the child's stderr, which is why no message
    // capture is used; the dump is found afterwards because both processes use the same folder.
    EXPECT_EXIT(
        {
            OV2::crashdump::install(folder);
            ov_assert(false, QStringLiteral("app/singletoncontroller 77 Controller has already been created"));
        },
        testing::KilledBySignal(SIGABRT),
        "ov_assert failed : app/singletoncontroller 77 Controller has already been created");
    // One dump from the check itself, none from the abort that follows it.
    const QStringList files = dumps(folder, QStringLiteral("crash"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(readText(QDir(folder).filePath(files.first()))
                    .contains(QStringLiteral("reason: ov_assert failed : app/singletoncontroller 77")));
    EXPECT_TRUE(dumps(folder, QStringLiteral("dump")).isEmpty());
}

} // namespace test_checks
