/*
 * Checks the session id and computer name that the process exposes both as strings and as C
 * strings. To show that the id differs between runs while the computer name does not, one test
 * starts this same executable as a child, filtered to the printing test and with an environment
 * variable that enables it, then parses the line the child prints.
 */
#include "src/core/base/processidentity.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

#include <cstdio>
#include <cstring>

// Run as a child by SessionIdIsNewPerRun: prints this run's identity.
TEST(ProcessIdentity, PrintForParent)
{
    if (qEnvironmentVariableIsEmpty("ORVANE_PRINT_IDENTITY"))
        GTEST_SKIP() << "only runs as the child of another test";
    std::printf("identity:%s|%s\n", OV2::sessionIdCStr, OV2::computerNameCStr);
    std::fflush(stdout);
}

TEST(ProcessIdentity, SessionIdIsABracedLowerCaseUuid)
{
    const QString id = QString::fromStdString(OV2::sessionId);
    // 32 hex digits, 4 hyphens and 2 braces make 38.
    EXPECT_EQ(id.size(), 38);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"))
                    .match(id)
                    .hasMatch())
        << OV2::sessionId;
    // Compares the pointers, not the text: the C string has to be the buffer of the std::string
    // itself.
    EXPECT_EQ(OV2::sessionIdCStr, OV2::sessionId.c_str());
    EXPECT_EQ(std::strlen(OV2::sessionIdCStr), 38u);
    EXPECT_EQ(QString::fromUtf8(OV2::computerNameCStr), QSysInfo::machineHostName());
}

TEST(ProcessIdentity, SessionIdIsNewPerRun)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_PRINT_IDENTITY"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ProcessIdentity.PrintForParent")});
    ASSERT_TRUE(child.waitForFinished(30000));
    // The child's output also holds the test framework's own lines, so the pattern is searched for
    // anywhere in it.
    const auto match = QRegularExpression(QStringLiteral("identity:(\\{[^|]*\\})\\|(.*)\n")).match(QString::fromUtf8(child.readAllStandardOutput()));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_NE(match.captured(1), QString::fromStdString(OV2::sessionId));
    EXPECT_EQ(match.captured(2), QString::fromStdString(OV2::computerName));
}
