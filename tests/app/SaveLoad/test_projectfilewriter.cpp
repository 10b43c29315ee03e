// The project file writer: whole files written on its own thread, failures
// told with the old file left as it was, and writes told in the order asked.

#include "app/SaveLoad/projectfilewriter.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace test_projectfilewriter {

using OV2::ProjectFileWriter;
using OV2::test::readAll;
using OV2::test::spinUntil;
using OV2::test::writeAll;

// The names in a folder, to see that no temporary file is left behind.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Files may grow to `bytes` at most while alive (for every thread of the
// process); a write past it fails with EFBIG instead of a signal.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_signal)(int) = nullptr;
    bool m_set = false;
};

TEST(ProjectFileWriter, WritesTheFileWholeOnItsThreadAndTellsOnTheCallersThread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Gala.ov"));
    writeAll(path, "the old project");
    const QByteArray bytes(300000, 'p');
    ProjectFileWriter writer;
    std::optional<ProjectFileWriter::Result> told;
    QThread* toldOn = nullptr;
    writer.write(path, bytes, [&](const ProjectFileWriter::Result& result) {
        told = result;
        toldOn = QThread::currentThread();
    });
    // Told on a later turn of the caller's loop, never from inside write().
    EXPECT_FALSE(told.has_value());
    EXPECT_TRUE(writer.isBusy());
    ASSERT_TRUE(spinUntil([&] { return told.has_value(); }));
    EXPECT_TRUE(told->ok) << told->error.toStdString();
    EXPECT_TRUE(told->error.isEmpty());
    EXPECT_EQ(toldOn, QThread::currentThread());
    EXPECT_FALSE(writer.isBusy());
    EXPECT_EQ(readAll(path), bytes);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Gala.ov")});
}

TEST(ProjectFileWriter, AFailedWriteIsToldAndLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A regular file where the folder should be: no one may write under it,
    // not even the superuser that runs the tests.
    writeAll(dir.filePath(QStringLiteral("plain")), "not a folder");
    const QByteArray old = "<the old project/>";
    const QString kept = dir.filePath(QStringLiteral("kept/Gala.ov"));
    writeAll(kept, old);

    struct Case
    {
        const char* what;
        QString path;
        // The largest file the process may write while the case runs.
        rlim_t fileSizeLimit;
    };
    const Case cases[] = {
        {"a folder that is a file", dir.filePath(QStringLiteral("plain/Gala.ov")), RLIM_INFINITY},
        {"a folder that does not exist", dir.filePath(QStringLiteral("missing/Gala.ov")), RLIM_INFINITY},
        {"a disk that refuses the bytes half-way", kept, 64 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = entries(QFileInfo(c.path).absolutePath());
        std::optional<ProjectFileWriter::Result> told;
        {
            FileSizeLimit limit(c.fileSizeLimit);
            ASSERT_TRUE(limit.isSet());
            ProjectFileWriter writer;
            writer.write(c.path, QByteArray(1 << 20, 'n'), [&](const ProjectFileWriter::Result& r) { told = r; });
            writer.waitForWrites();
        }
        ASSERT_TRUE(told.has_value());
        EXPECT_FALSE(told->ok);
        EXPECT_FALSE(told->error.isEmpty());
        EXPECT_EQ(entries(QFileInfo(c.path).absolutePath()), before);
    }
    EXPECT_EQ(readAll(kept), old);
}

TEST(ProjectFileWriter, WritesRunAndAreToldInTheOrderAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Gala.ov"));
    const QString other = dir.filePath(QStringLiteral("Encore.ov"));
    ProjectFileWriter writer;
    QStringList told;
    auto tell = [&told](const QString& name) {
        return [&told, name](const ProjectFileWriter::Result& r) {
            told << name + (r.ok ? QStringLiteral(" written") : QStringLiteral(" failed"));
        };
    };
    // A long write, then a short one of the same file: the second save's
    // bytes are the file's, however much sooner they could be written.
    writer.write(path, QByteArray(24 << 20, 'a'), tell(QStringLiteral("first")));
    writer.write(path, "second", tell(QStringLiteral("second")));
    writer.reportFailure(QStringLiteral("the document could not be made"), tell(QStringLiteral("third")));
    // A done that asks for another write: it comes after those asked before.
    writer.write(other, "fourth", [&](const ProjectFileWriter::Result& r) {
        tell(QStringLiteral("fourth"))(r);
        writer.write(other, "fifth", tell(QStringLiteral("fifth")));
    });
    writer.waitForWrites();
    EXPECT_EQ(told, (QStringList{"first written", "second written", "third failed", "fourth written",
                                 "fifth written"}));
    EXPECT_FALSE(writer.isBusy());
    EXPECT_EQ(readAll(path), QByteArray("second"));
    EXPECT_EQ(readAll(other), QByteArray("fifth"));
    EXPECT_EQ(entries(dir.path()), (QStringList{"Encore.ov", "Gala.ov"}));
}

} // namespace test_projectfilewriter
