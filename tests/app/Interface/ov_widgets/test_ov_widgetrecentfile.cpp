/*
 * Checks one entry of a recent files list: which folder text it shows for a path, how it looks
 * when selected, and which mouse events it reports. Paths are built to an exact length so that
 * both sides of the shortening limit are tested.
 */
#include "app/Interface/ov_widgets/ov_widgetrecentfile.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QCoreApplication>
#include <QMouseEvent>

namespace {

QString pathOfLength(const QString& folder, int length)
{
    const QString tail = QStringLiteral(".ov");
    // For the 33-character folder and a length of 80, the name gets 80 - 33 - 1 - 3 = 43 letters.
    // The length must exceed the folder's by more than four, or no letters are left.
    return folder + QLatin1Char('/') + QString(length - folder.size() - 1 - tail.size(), QLatin1Char('x')) + tail;
}

TEST(WidgetRecentFile, ALongPathShowsItsFolderShortenedUnlessTheFolderIsShort)
{
    const QString folder = QStringLiteral("/home/name/Documents/Shows/Winter");
    struct Case
    {
        QString path;
        QString shown;
    };
    // A path of 80 characters still shows its whole folder; at 81 only the last two folders
    // remain. The length of the full path decides, yet a short folder stays whole even at 120.
    const Case cases[] = {
        {pathOfLength(folder, 80), folder},
        {pathOfLength(folder, 81), QStringLiteral("/.../Shows/Winter")},
        {pathOfLength(QStringLiteral("/a/b"), 120), QStringLiteral("/a/b")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.path.size() == 80 || c.path.size() == 81 || c.path.size() == 120);
        OV_WidgetRecentFile entry;
        entry.setFileInfo(QFileInfo(c.path));
        EXPECT_EQ(entry.pathLabel()->text(), c.shown) << c.path.size();
        EXPECT_EQ(entry.filePath(), c.path);
        EXPECT_EQ(entry.nameLabel()->text(), QFileInfo(c.path).completeBaseName());
    }
}

TEST(WidgetRecentFile, SelectionShowsTheAccentAndClicksAreReported)
{
    OV_WidgetRecentFile entry;
    const QString plain = entry.styleSheet();
    entry.setSelected(true);
    // Selecting twice must not stack the accent, since one deselection has to restore the plain
    // style sheet exactly.
    entry.setSelected(true);
    EXPECT_TRUE(entry.styleSheet().contains(QStringLiteral("border-left : 2px solid #ffb11b")));
    entry.setSelected(false);
    EXPECT_EQ(entry.styleSheet(), plain);
    QSignalSpy released(&entry, &OV_WidgetRecentFile::releaseEvent);
    QSignalSpy doubled(&entry, &OV_WidgetRecentFile::doubleClickEvent);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent() delivers at once, so the entry need not be shown.
    QCoreApplication::sendEvent(&entry, &release);
    EXPECT_EQ(released.count(), 1) << "any button";
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(4, 4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&entry, &twice);
    EXPECT_EQ(doubled.count(), 1);
}

} // namespace
