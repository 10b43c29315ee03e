#pragma once

// The log file tests' fixture: a clean log folder for each test, and the
// standard streams and message handler given back after it.

#include "app/Help/ov_helperfunction.h"
#include "app/logfile.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <iostream>

namespace OV2::test {

inline const QByteArray kBanner = "______________________________  NEW SESSION ______________________________";
inline const QRegularExpression kLine(QStringLiteral(R"(^\d{4}-\d\d-\d\d::\d\d:\d\d:\d\d - ([A-Z]*): (.*)$)"));

// The message lines written after the new session's banner.
inline QStringList sessionLines(const QString& path)
{
    const QByteArray text = readAll(path);
    const int at = text.lastIndexOf(kBanner);
    if (at < 0)
        return {};
    return QString::fromUtf8(text.mid(at + kBanner.size())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class LogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_cout = std::cout.rdbuf();
        m_cerr = std::cerr.rdbuf();
        // The handler the test program runs with, given back afterwards.
        m_handler = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(m_handler);
        QDir(OV2::logFolderPath()).removeRecursively();
        QFile::remove(QDir(OV2::documentsFolderPath()).filePath(QStringLiteral("Log")));
    }
    void TearDown() override
    {
        OV2::closeLogFile();
        qInstallMessageHandler(m_handler);
        std::cout.rdbuf(m_cout);
        std::cerr.rdbuf(m_cerr);
        std::cout.clear();
        std::cerr.clear();
        // A test may leave a plain file where the log folder goes: the
        // tests after it (crash reports, the main window) need the folder.
        QFile::remove(QDir(OV2::documentsFolderPath()).filePath(QStringLiteral("Log")));
    }

    std::streambuf* m_cout = nullptr;
    std::streambuf* m_cerr = nullptr;
    QtMessageHandler m_handler = nullptr;
};

} // namespace OV2::test
