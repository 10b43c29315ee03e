// The log file written from many threads at once.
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

#include <iostream>
#include <thread>
#include <vector>

using OV2::test::readAll;
using OV2::test::writeAll;

namespace {

using OV2::test::kBanner;
using OV2::test::kLine;
using OV2::test::LogFileTest;
using OV2::test::sessionLines;

// The thread cases share their fixture with the other tests of the folder
// but form a suite of their own.
using LogFileTestThreads = LogFileTest;

// Eight threads write 300 lines each into one log, and every line read back must match one of two
// whole-line patterns. A line cut short or joined to another would fail its pattern or change the
// total of 2400. Thread and line numbers make each text unique, so the repeat filter has nothing
// to hold back.
TEST_F(LogFileTestThreads, ConcurrentWritersNeverMixLines)
{
    OV2::installLogFile();
    constexpr int threads = 8;
    constexpr int perThread = 300;
    const QByteArray payload(200, 'p');
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, &payload] {
            for (int i = 0; i < perThread; ++i) {
                // Threads 3 and 7 take this branch. Each line goes out in a single insertion, its
                // newline included.
                if (t % 4 == 3) // some threads write through the standard stream
                    std::cerr << (QByteArray("cerr-") + QByteArray::number(t) + "-" + QByteArray::number(i) + "-"
                                  + payload + "\n").toStdString();
                else
                    qDebug().noquote() << QStringLiteral("t%1-%2-").arg(t).arg(i) + payload;
            }
        });
    }
    // All writers must be done before the file is read. The join also keeps payload alive for the
    // threads that refer to it.
    for (auto& w : workers)
        w.join();

    const QStringList lines = sessionLines(OV2::logFilePath());
    ASSERT_EQ(lines.size(), threads * perThread);
    const QRegularExpression handlerText(QStringLiteral("^t\\d+-\\d+-p{200}$"));
    const QRegularExpression cerrText(QStringLiteral("^cerr-\\d+-\\d+-p{200}$"));
    int fromCerr = 0;
    for (const QString& line : lines) {
        // Lines from the stream carry no date or level, so they are recognised before kLine is
        // tried.
        if (cerrText.match(line).hasMatch()) {
            ++fromCerr;
            continue;
        }
        const auto m = kLine.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        ASSERT_EQ(m.captured(1), "DEBUG");
        ASSERT_TRUE(handlerText.match(m.captured(2)).hasMatch()) << line.toStdString();
    }
    // Two of the eight threads, so 600 lines.
    EXPECT_EQ(fromCerr, 2 * perThread);
}

} // namespace
