// The log file: banner and layout, session trimming, the size limit, level
// names and standard-stream capture.
#include "app/Help/ov_helperfunction.h"
#include "app/logfile.h"
#include "app/settings.h"
#include "support/logfilefixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <iostream>
#include <vector>

using OV2::test::readAll;
using OV2::test::writeAll;

namespace {

using OV2::test::kBanner;
using OV2::test::kLine;
using OV2::test::LogFileTest;
using OV2::test::sessionLines;

// Sends messages through the Qt handler and the standard streams, then reads the log back from
// disk and checks its bytes or its parsed lines. In a match of kLine, capture 1 is the level and
// capture 2 the text. Old logs and the blocked folder are written before installLogFile() or
// trimLogSessions() runs, because those calls act on what is already on disk. The repeat case also
// replaces the log's clock, which it has to give back.
TEST_F(LogFileTest, FirstStartCreatesFolderWithBannerThenLines)
{
    ASSERT_EQ(OV2::logSessionBanner().toUtf8(), kBanner);
    ASSERT_EQ(kBanner.size(), 74);
    ASSERT_FALSE(QDir(OV2::logFolderPath()).exists());

    OV2::installLogFile();
    EXPECT_EQ(OV2::logFilePath(), OV2::documentsFolderPath() + "Log/orvane.log");
    EXPECT_EQ(readAll(OV2::logFilePath()), kBanner + "\n\n");
    // The session is recorded as "opening its log" before the old log is read.
    EXPECT_EQ(OV2::currentSettings().store().value("lastSessionInfo").toInt(), 4);

    qInfo() << "hello" << 3;
    const QByteArray text = readAll(OV2::logFilePath());
    ASSERT_TRUE(text.startsWith(kBanner + "\n\n"));
    // The 2 skips the newlines after the banner, which leaves the one message line.
    const QString line = QString::fromUtf8(text.mid(kBanner.size() + 2));
    ASSERT_TRUE(line.endsWith('\n'));
    const auto m = kLine.match(line.chopped(1));
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    EXPECT_EQ(m.captured(1), "INFO");
    // QDebug puts a space between streamed items, hence "hello 3".
    EXPECT_EQ(m.captured(2), "hello 3");
}

TEST_F(LogFileTest, LevelNamesAndUnknownType)
{
    OV2::installLogFile();
    const QMessageLogContext context;
    const struct { QtMsgType type; const char* level; } cases[] = {
        {QtDebugMsg, "DEBUG"}, {QtInfoMsg, "INFO"}, {QtWarningMsg, "WARNING"},
        {QtCriticalMsg, "CRITICAL"}, {QtFatalMsg, "FATAL"},
    };
    // The handler is called directly, which lets the fatal level be checked: a real qFatal() would
    // end the program. Each text differs, so none is held back as a repeat.
    for (const auto& c : cases)
        OV2::logMessageHandler(c.type, context, QStringLiteral("msg-") + c.level);
    // 7 lies in the enumeration's range of values but names no type.
    OV2::logMessageHandler(static_cast<QtMsgType>(7), context, QStringLiteral("strange"));

    const QStringList lines = sessionLines(OV2::logFilePath());
    // Five known levels give one line each. The unknown type gives two: a warning about the type,
    // then the message itself with an empty level.
    ASSERT_EQ(lines.size(), 7);
    for (int i = 0; i < 5; ++i) {
        const auto m = kLine.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(m.captured(1), cases[i].level);
        EXPECT_EQ(m.captured(2), QStringLiteral("msg-") + cases[i].level);
    }
    const auto warning = kLine.match(lines[5]);
    const auto unknown = kLine.match(lines[6]);
    ASSERT_TRUE(warning.hasMatch() && unknown.hasMatch());
    EXPECT_EQ(warning.captured(1), "WARNING");
    EXPECT_EQ(warning.captured(2), "non-existing log message type");
    EXPECT_EQ(unknown.captured(1), "");
    EXPECT_EQ(unknown.captured(2), "strange");
}

TEST_F(LogFileTest, KeepsThirtyEarlierSessionsAndLeadingText)
{
    QByteArray old = "text before any banner\n";
    // Sessions 0 to 30 make 31, one more than is kept.
    for (int i = 0; i < 31; ++i)
        old += kBanner + "\n\n" + "line of session " + QByteArray::number(i) + "\n";
    writeAll(OV2::logFilePath(), old);

    OV2::installLogFile();
    const QByteArray text = readAll(OV2::logFilePath());
    // Session 0 goes and 1 to 30 stay, which with the new session's banner makes 31.
    EXPECT_EQ(text.count(kBanner), 31);
    EXPECT_TRUE(text.startsWith("text before any banner\n" + kBanner));
    EXPECT_FALSE(text.contains("line of session 0\n"));
    // The newline in the search text matters: "line of session 1" alone would also match sessions
    // 10 to 19.
    EXPECT_TRUE(text.contains("line of session 1\n"));
    // The old text ends with its own newline, and three more set it apart from the new banner.
    EXPECT_TRUE(text.endsWith("line of session 30\n\n\n\n" + kBanner + "\n\n"));
}

TEST_F(LogFileTest, SizeLimitDecidesWhetherOldTextSurvives)
{
    // The limit itself is already too large: a file of exactly that size loses its old text, one
    // byte less keeps it.
    const struct { qint64 size; bool kept; } cases[] = {
        {OV2::logFileSizeLimit, false},
        {OV2::logFileSizeLimit - 1, true},
    };
    for (const auto& c : cases) {
        QByteArray old = kBanner + "\n\nfirst line\n";
        // Pads with one long line. The 1 taken off leaves room for the final newline, so the file
        // has exactly c.size bytes.
        old += QByteArray(int(c.size - old.size() - 1), 'x') + "\n";
        ASSERT_EQ(old.size(), c.size);
        writeAll(OV2::logFilePath(), old);

        const QByteArray kept = OV2::trimLogSessions(OV2::logFilePath(), 30);
        if (c.kept) {
            // Three separating newlines, the banner and its two newlines are added: with a banner
            // of 74 bytes, that is 79 more than the old file.
            EXPECT_EQ(kept.size(), c.size + 3 + kBanner.size() + 2);
            EXPECT_TRUE(kept.startsWith(kBanner + "\n\nfirst line\n"));
        } else {
            EXPECT_EQ(kept, kBanner + "\n\n");
        }
    }
}

TEST_F(LogFileTest, StandardStreamsLandWithoutDateOrLevel)
{
    OV2::installLogFile();
    std::cout << "plain cout text " << 42 << std::endl;
    std::cerr << "plain cerr text\n";
    const QStringList lines = sessionLines(OV2::logFilePath());
    // The two insertions into cout form one line, and a line may end with std::endl or a plain
    // newline.
    EXPECT_EQ(lines, QStringList({"plain cout text 42", "plain cerr text"}));
}

TEST_F(LogFileTest, MessagesBeforeInstallAndAfterCloseAreDropped)
{
    // A handler that discards everything takes the first marker, as the log's own handler is not
    // in place yet.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    qWarning("before-install-marker");
    OV2::installLogFile();
    qWarning("while-open-marker");
    OV2::closeLogFile();
    EXPECT_FALSE(OV2::isLogFileOpen());
    qWarning("after-close-marker");
    std::cout << "cout-after-close" << std::endl;
    std::cerr << "cerr-after-close" << std::endl;

    const QByteArray text = readAll(OV2::logFilePath());
    EXPECT_TRUE(text.contains("while-open-marker"));
    EXPECT_FALSE(text.contains("before-install-marker"));
    EXPECT_FALSE(text.contains("after-close-marker"));
    // This shorter text covers both streams, as it is part of "cout-after-close" and
    // "cerr-after-close".
    EXPECT_FALSE(text.contains("after-close"));
}

// The clock function below captures nothing, so the time it returns has to live outside the test.
// Being atomic, it can be read from any thread that logs.
std::atomic<std::int64_t> g_nowMs{0};

TEST_F(LogFileTest, ARepeatedMessageIsWrittenOnceASecondWithItsCount)
{
    OV2::setLogClock([] { return g_nowMs.load(); });
    g_nowMs = 100000;
    OV2::installLogFile();
    for (int i = 0; i < 50; ++i)
        qWarning("QWidget::setWindowModified: The window title does not contain a '[*]' placeholder");
    qInfo("different");
    // The first "different" was written at 100000. At 101001 its second is over, so the next one
    // is written again and the one after it is held until the close.
    g_nowMs += 1001;
    qInfo("different");
    qInfo("different");
    OV2::closeLogFile();
    // Gives the log its usual clock back, so that the frozen time does not reach later cases.
    OV2::setLogClock(nullptr);

    QStringList texts;
    for (const QString& line : sessionLines(OV2::logFilePath())) {
        const auto m = kLine.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        texts << m.captured(1) + ": " + m.captured(2);
    }
    // Of the 50 warnings one is written and 49 are counted. The count comes out before the first
    // "different", so it stands next to the message it belongs to.
    EXPECT_EQ(texts, QStringList({
                         "WARNING: QWidget::setWindowModified: The window title does not contain a '[*]' placeholder",
                         "WARNING: last message repeated 49 times",
                         "INFO: different",
                         "INFO: different",
                         "INFO: last message repeated 1 time",
                     }));
}

TEST_F(LogFileTest, UnopenableFileLeavesTheProgramRunningWithoutLog)
{
    // A plain file where the log folder should be: the log cannot be created.
    writeAll(QDir(OV2::documentsFolderPath()).filePath(QStringLiteral("Log")), "not a folder");
    OV2::installLogFile();
    EXPECT_FALSE(OV2::isLogFileOpen());
    qWarning("dropped");
    std::cout << "dropped too" << std::endl;
    // The file in the way is left as it was, neither replaced nor written to.
    EXPECT_EQ(readAll(QDir(OV2::documentsFolderPath()).filePath(QStringLiteral("Log"))), "not a folder");
}

} // namespace
