// Export file names: the stamp, the project's name, the numbered variants
// and the folder under the documents.
#include "app/exports/exportnames.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace OV2;

namespace {

// Checks how an export's path is put together from folder, project name, stamp and suffix, using
// one fixed moment so that whole names can be written out. Its month, day, hour, minute and second
// all have one digit, so a missing zero shows at once. The first tests pass everything in or work
// in temporary folders. The last one uses the real export folder, the current time and the project
// path source, a setting that outlives the call and has to be cleared again.
const QDateTime kWhen(QDate(2024, 3, 5), QTime(9, 5, 3));

// An empty file is enough to make a name taken. A failed ASSERT here leaves only this helper, and
// the calling test runs on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(ExportNames, TheStampHasTwoDigitsEverywhere)
{
    EXPECT_EQ(exportStamp(kWhen), QStringLiteral("2024-03-05_09-05-03"));
    EXPECT_EQ(exportStamp(QDateTime(QDate(2031, 12, 24), QTime(23, 59, 58))), QStringLiteral("2031-12-24_23-59-58"));
}

TEST(ExportNames, TheProjectsBaseNameOrAnUnderscoreLeadTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QString project;
        // Only the last suffix is dropped, so "Hall A.v2.ov" keeps its ".v2". An empty project
        // path leaves just the underscore before the stamp.
        QString expected;
    } cases[] = {
        {QStringLiteral("/shows/Hall A.v2.ov"), QStringLiteral("Hall A.v2_2024-03-05_09-05-03.mov")},
        {QStringLiteral("/shows/plain"), QStringLiteral("plain_2024-03-05_09-05-03.mov")},
        {QString(), QStringLiteral("_2024-03-05_09-05-03.mov")},
    };
    for (const auto& c : cases) {
        const QString path = exportFilePathIn(dir.path(), c.project, kWhen, QStringLiteral("mov"));
        EXPECT_EQ(path, dir.path() + QLatin1Char('/') + c.expected) << c.project.toStdString();
        // The path is used as it is: no separator is turned into '\'.
        EXPECT_FALSE(path.contains(QLatin1Char('\\')));
    }
}

TEST(ExportNames, ExportsOfTheSameSecondAreNumbered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        const QString path = exportFilePathIn(folder, QStringLiteral("/p/show.ov"), kWhen, QStringLiteral("jpg"));
        // The file has to exist before the next round: numbers are given by what is on disk, and
        // without it all three paths would be the same.
        touch(path);
        made << QFileInfo(path).fileName();
    }
    EXPECT_EQ(made, (QStringList{QStringLiteral("show_2024-03-05_09-05-03.jpg"),
                                 QStringLiteral("show_2024-03-05_09-05-03 (1).jpg"),
                                 QStringLiteral("show_2024-03-05_09-05-03 (2).jpg")}));
    // Without a suffix the number goes at the end; a dot in the folder's
    // name is not the suffix's.
    const QString dotted = folder + QStringLiteral("a.b/");
    ASSERT_TRUE(QDir().mkpath(dotted));
    touch(dotted + QStringLiteral("name"));
    EXPECT_EQ(uniqueFilePath(dotted + QStringLiteral("name")), dotted + QStringLiteral("name (1)"));
    EXPECT_EQ(uniqueFilePath(dotted + QStringLiteral("free.mov")), dotted + QStringLiteral("free.mov"));
}

TEST(ExportNames, TheExportFolderIsUnderTheDocumentsAndFollowsTheProject)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = exportFolderPath();
    EXPECT_TRUE(folder.startsWith(documents + QLatin1Char('/'))) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Export/"))) << folder.toStdString();
    // Deletes the folder with all it holds, so that finding it afterwards proves
    // ensureExportFolder() made it.
    QDir(folder).removeRecursively();
    ensureExportFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir());

    setExportProjectPathSource([] { return QStringLiteral("/somewhere/Gala.ov"); });
    const QString path = exportFilePath(QStringLiteral("jpg"));
    // Cleared before the checks, since the last expectation needs a name made without a source.
    setExportProjectPathSource({});
    EXPECT_TRUE(path.startsWith(folder + QStringLiteral("Gala_"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".jpg")));
    // The stamp is the current time's.
    const QDateTime stamp = QDateTime::fromString(path.mid(folder.size() + 5, 19), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    ASSERT_TRUE(stamp.isValid()) << path.toStdString();
    EXPECT_LE(std::abs(stamp.secsTo(QDateTime::currentDateTime())), 5);
    // No main window, no source: the name of an unsaved project.
    EXPECT_TRUE(exportFilePath(QStringLiteral("mov")).startsWith(folder + QLatin1Char('_')));
}

} // namespace
