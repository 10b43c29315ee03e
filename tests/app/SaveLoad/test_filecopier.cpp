// The file copier: whole copies on its worker thread, reported in order;
// failed and cut copies are neither reported as copied nor left behind.
#include "app/SaveLoad/filecopier.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace OV2;
using OV2::test::spinUntil;

namespace {

class FileCopierTest : public ::testing::Test
{
protected:
    // Byte i is 'a' + i % 23, so 0 gives 'a', 22 gives 'w' and 23 starts over. A lost or shifted
    // chunk then shows when the copy is compared, unless the shift is a multiple of 23. The size
    // is cast to int and must fit one.
    QString file(const QString& name, qint64 size)
    {
        QByteArray data(int(size), '\0');
        for (qint64 i = 0; i < size; ++i)
            data[int(i)] = char('a' + i % 23);
        const QString path = dir.filePath(QStringLiteral("src/") + name);
        OV2::test::writeAll(path, data);
        return path;
    }
    QString destination(const QString& name) const { return dir.filePath(QStringLiteral("dst/") + name); }

    // Runs the job to its end and records what it reported, in order.
    struct Run
    {
        std::mutex mutex;
        QStringList events;
        std::atomic<bool> done{false};
        void add(const QString& e)
        {
            std::lock_guard<std::mutex> lock(mutex);
            events << e;
        }
    };
    // Connects before copyFiles, so the first signal cannot be missed. The connections are direct,
    // so a signal is recorded the moment it is emitted and keeps its place among the callbacks;
    // queued ones would arrive later. The lambdas hold run by reference, so the caller has to wait
    // for done before run goes away.
    void start(FileCopier& copier, const FileCopier::CopyTable& table, Run& run)
    {
        QObject::connect(&copier, &FileCopier::filesCopyStarted, &copier,
                         [&run](uint n) { run.add(QStringLiteral("started %1").arg(n)); }, Qt::DirectConnection);
        QObject::connect(&copier, &FileCopier::fileCopyStarted, &copier,
                         [&run](const QString& s) { run.add(QStringLiteral("file ") + QFileInfo(s).fileName()); },
                         Qt::DirectConnection);
        QObject::connect(&copier, &FileCopier::filesCopyEnded, &copier, [&run] { run.add(QStringLiteral("ended")); },
                         Qt::DirectConnection);
        QObject::connect(&copier, &FileCopier::filesCopyAborted, &copier,
                         [&run](const QString& d) { run.add(QStringLiteral("aborted ") + QFileInfo(d).fileName()); },
                         Qt::DirectConnection);
        copier.copyFiles(
            table,
            [&run](const QString& s, const QString& d) {
                EXPECT_NE(QThread::currentThread(), qApp->thread()) << "copies are recorded on the worker";
                run.add(QStringLiteral("copied ") + QFileInfo(s).fileName() + QStringLiteral(" -> ")
                        + QFileInfo(d).fileName());
            },
            [&run] {
                run.add(QStringLiteral("done"));
                // Set after the "done" event is added: once a test sees it true, events is
                // complete and can be read without the lock.
                run.done = true;
            });
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("dst"))));
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(FileCopierTest, CopiesEveryFileWholeOffTheGuiThread)
{
    // A file of several chunks, an exact chunk, an empty one.
    const qint64 big = FileCopier::BufferSize * 3 + 17;
    const QString a = file("a.mp4", big);
    const QString b = file("b.png", FileCopier::BufferSize);
    const QString c = file("c.wav", 0);
    FileCopier copier;
    Run run;
    // The copy of b.png has another name than its source, so the copier has to take the name from
    // the table.
    start(copier, {{a, destination("a.mp4")}, {b, destination("b (1).png")}, {c, destination("c.wav")}}, run);
    ASSERT_TRUE(spinUntil([&] { return run.done.load(); }));

    EXPECT_EQ(run.events.first(), "started 3");
    EXPECT_EQ(run.events.filter("copied").size(), 3);
    EXPECT_TRUE(run.events.contains("copied b.png -> b (1).png"));
    // Only the two ends of the list are checked by position, as the test assumes no order of the
    // files between them.
    EXPECT_EQ(run.events.mid(run.events.size() - 2), (QStringList{"ended", "done"}));
    EXPECT_EQ(OV2::test::readAll(destination("a.mp4")), OV2::test::readAll(a));
    EXPECT_EQ(OV2::test::readAll(destination("b (1).png")), OV2::test::readAll(b));
    // An empty source has no chunk to write, yet its copy has to exist.
    EXPECT_TRUE(QFileInfo(destination("c.wav")).isFile());
    EXPECT_EQ(QFileInfo(destination("c.wav")).size(), 0);
    // The copy keeps the source's time, by which a later collection knows
    // it is up to date.
    EXPECT_EQ(QFileInfo(destination("a.mp4")).lastModified(), QFileInfo(a).lastModified());
    // A copy is written to a ".part" file first; none may be left once the job ends.
    EXPECT_TRUE(QDir(dir.filePath("dst")).entryList({"*.part"}, QDir::Files).isEmpty());
}

// Nothing to copy still gives the start and end reports, so a caller that waits for done is not
// left hanging.
TEST_F(FileCopierTest, AnEmptyTableStartsAndEnds)
{
    FileCopier copier;
    Run run;
    start(copier, {}, run);
    ASSERT_TRUE(spinUntil([&] { return run.done.load(); }));
    EXPECT_EQ(run.events, (QStringList{"started 0", "ended", "done"}));
}

TEST_F(FileCopierTest, CancellingTheThirdOfFiveRemovesItsDestinationAndKeepsTheFirstTwo)
{
    FileCopier::CopyTable table;
    for (int i = 1; i <= 5; ++i) {
        const QString name = QStringLiteral("f%1.mp4").arg(i);
        table.emplace(file(name, FileCopier::BufferSize * 4), destination(name));
    }
    FileCopier copier;
    Run run;
    std::atomic<int> started{0};
    // Files are noted as the copier starts them, so the checks below do not rely on the order of
    // the table.
    QStringList order;
    // The request comes from the worker itself as the third file starts,
    // before any of its chunks.
    QObject::connect(&copier, &FileCopier::fileCopyStarted, &copier, [&](const QString& s) {
        order << s;
        // The handler runs directly on the copier's thread, so currentThread is the worker. The
        // request only sets a flag, which the copier has to look at itself while it copies.
        if (++started == 3)
            QThread::currentThread()->requestInterruption();
    }, Qt::DirectConnection);
    QSignalSpy aborted(&copier, &FileCopier::filesCopyAborted);
    start(copier, table, run);
    ASSERT_TRUE(spinUntil([&] { return run.done.load() && aborted.count() == 1; }));

    ASSERT_EQ(order.size(), 3);
    // The report of an abort names the partial file, not the destination. "ended" is missing, but
    // "done" still comes, so a caller learns that the job is over either way.
    const QStringList expected = {"started 5",
                                  "file " + QFileInfo(order[0]).fileName(),
                                  "copied " + QFileInfo(order[0]).fileName() + " -> " + QFileInfo(order[0]).fileName(),
                                  "file " + QFileInfo(order[1]).fileName(),
                                  "copied " + QFileInfo(order[1]).fileName() + " -> " + QFileInfo(order[1]).fileName(),
                                  "file " + QFileInfo(order[2]).fileName(),
                                  "aborted " + QFileInfo(order[2]).fileName() + ".part",
                                  "done"};
    EXPECT_EQ(run.events, expected);
    EXPECT_TRUE(QFileInfo(table.at(order[0])).isFile());
    EXPECT_TRUE(QFileInfo(table.at(order[1])).isFile());
    EXPECT_FALSE(QFileInfo::exists(table.at(order[2])));
    EXPECT_FALSE(QFileInfo::exists(table.at(order[2]) + ".part"));
    // Two whole files and nothing else: the last two of the five were never begun.
    EXPECT_EQ(QDir(dir.filePath("dst")).entryList(QDir::Files).size(), 2);
}

TEST_F(FileCopierTest, AFileThatCannotBeReadOrWrittenIsLoggedAndNotReportedAsCopied)
{
    // A folder named as a media file cannot be read as one; a destination
    // whose partial file would go where a folder is cannot be written.
    const QString unreadable = dir.filePath("src/folder.mp4");
    ASSERT_TRUE(QDir().mkpath(unreadable));
    const QString fine = file("fine.mp4", 1000);
    const QString blocked = file("blocked.mp4", 1000);
    // The folder takes the name of the partial file, so opening that for writing fails.
    ASSERT_TRUE(QDir().mkpath(destination("blocked.mp4.part")));
    // An earlier copy of the unreadable file is not truncated.
    OV2::test::writeAll(destination("folder.mp4"), "earlier copy");

    OV2::test::MessageCapture capture;
    FileCopier copier;
    Run run;
    // One good file among two bad ones: a failure is skipped, and the job goes on to its normal
    // end.
    start(copier,
          {{unreadable, destination("folder.mp4")},
           {fine, destination("fine.mp4")},
           {blocked, destination("blocked.mp4")}},
          run);
    ASSERT_TRUE(spinUntil([&] { return run.done.load(); }));

    EXPECT_EQ(run.events.filter("copied"), QStringList{"copied fine.mp4 -> fine.mp4"});
    EXPECT_TRUE(run.events.contains("ended"));
    EXPECT_EQ(OV2::test::readAll(destination("folder.mp4")), "earlier copy");
    EXPECT_FALSE(QFileInfo(destination("blocked.mp4")).exists());
    const QStringList lines = capture.messages().filter("Could not open file for copy");
    EXPECT_EQ(lines.size(), 2) << capture.messages().join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("(from %1 to %2)").arg(unreadable, destination("folder.mp4"))).size(), 1);
}

// The first job's files are several buffers long, so it is likely still running when the second is
// asked for. Its finished copies may stay; only partial ones are ruled out.
TEST_F(FileCopierTest, ANewJobStopsTheRunningOneAndBothEnd)
{
    FileCopier::CopyTable first;
    for (int i = 1; i <= 4; ++i)
        first.emplace(file(QStringLiteral("first%1.mp4").arg(i), FileCopier::BufferSize * 8),
                      destination(QStringLiteral("first%1.mp4").arg(i)));
    FileCopier copier;
    Run one;
    // This leaves one connected to the copier's signals, so the second job's signals are recorded
    // there too. Its events are therefore not compared; the done flags tell the jobs apart.
    start(copier, first, one);
    Run two;
    FileCopier::CopyTable second{{file("second.mp4", 100), destination("second.mp4")}};
    copier.copyFiles(second, {}, [&two] { two.done = true; });
    // The stopped job has to call its done as well; a caller waiting on it would hang otherwise.
    ASSERT_TRUE(spinUntil([&] { return one.done.load() && two.done.load(); }));
    EXPECT_TRUE(QFileInfo(destination("second.mp4")).isFile());
    EXPECT_TRUE(QDir(dir.filePath("dst")).entryList({"*.part"}, QDir::Files).isEmpty());
}
