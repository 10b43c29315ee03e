// The home page: the recent projects it lists (newest four that exist, the
// first selected), its hidden tab bar without any, selection and opening
// (the Open Recent question first), the start-up box written at once and
// read by the next page, Escape; its look on screen (QScreen::grabWindow).
#include "app/Help/ov_homepage.h"
#include "app/Help/dialogwidgets.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"
#include "app/Interface/ov_widgets/ov_widgetrecentfile.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "support/testsupport.h"
#include "tests/app/Help/support_dialogpixels.h"
#include "tests/app/support_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tests feed OV_HomePage from two sources, the "recentProjects" list in the settings store and
// the project files made in a temporary directory. refreshAndShow() turns them into entry widgets,
// which the tests then read, select and open, with a DialogRecorder catching the questions. The
// store belongs to the whole program rather than to a test, so the fixture removes the two keys
// concerned before and after each test. A list is stored before refreshAndShow() is called, since
// that call builds the entries.
QSettings& store() { return OV2::currentSettings().store(); }

// GoogleTest makes a new fixture object for each test, so the directory and the project manager
// start fresh. The pages are locals of the test bodies and are gone before the manager whose
// address they were given.
class HomePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
        // directory to write to.
        ASSERT_TRUE(dir.isValid());
        store().remove("recentProjects");
        store().remove("showWelcomeWindowAtStartup");
    }
    void TearDown() override
    {
        store().remove("recentProjects");
        store().remove("showWelcomeWindowAtStartup");
    }
    // Ten project paths, newest first; those whose number is in missing are
    // not on disk.
    QStringList makeRecent(std::initializer_list<int> missing)
    {
        QStringList paths;
        for (int i = 1; i <= 10; ++i) {
            const QString path = dir.filePath(QStringLiteral("show%1.ov").arg(i));
            // With missing = {2, 5}, eight empty files are created, but all ten paths still go
            // into the list.
            if (std::find(missing.begin(), missing.end(), i) == missing.end()) {
                QFile f(path);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            }
            paths << path;
        }
        store().setValue("recentProjects", paths);
        return paths;
    }
    static QStringList shownNames(const OV_HomePage& page)
    {
        QStringList names;
        for (OV_WidgetRecentFile* entry : page.recentProjectWidgets())
            names << entry->findChild<QLabel*>("label_projectName")->text();
        return names;
    }
    QTemporaryDir dir;
    OV2::ProjectManager projects;
};

TEST_F(HomePageTest, ListsTheNewestFourThatExistWithTheFirstSelected)
{
    makeRecent({2, 5});
    OV_HomePage page(nullptr, &projects);
    page.refreshAndShow();
    // show2 and show5 are not on disk, so the walk takes 1, 3, 4 and 6 and stops at four; show7 to
    // show10 exist but are left out.
    EXPECT_EQ(shownNames(page), QStringList({"show1", "show3", "show4", "show6"}));
    // Fatal, because the lines below index entries 0 to 3.
    ASSERT_EQ(page.recentProjectWidgets().size(), 4u);
    EXPECT_TRUE(page.recentProjectWidgets()[0]->isSelected());
    for (size_t i = 1; i < 4; ++i)
        EXPECT_FALSE(page.recentProjectWidgets()[i]->isSelected());
    EXPECT_TRUE(page.tabWidget()->tabBar()->isVisible());
    EXPECT_EQ(page.tabWidget()->currentIndex(), 0);

    // A second showing rebuilds, not adds.
    page.refreshAndShow();
    EXPECT_EQ(shownNames(page), QStringList({"show1", "show3", "show4", "show6"}));
    // Counted among the tab's children, not in the page's own list: entries of the first showing
    // that were still attached would make this 8.
    EXPECT_EQ(page.findChild<QWidget*>("tab_recent")->findChildren<QLabel*>("label_projectName").size(), 4);
}

TEST_F(HomePageTest, WithoutAnyProjectTheTabBarIsHiddenAndOpenDoesNothing)
{
    store().setValue("recentProjects", QStringList({dir.filePath("gone.ov")}));
    OV2::test::DialogRecorder dialogs;
    // With unsaved changes an attempt to open would raise a question, so the empty request list
    // below shows that none was made.
    projects.setModified(true);
    OV_HomePage page(nullptr, &projects);
    page.refreshAndShow();
    EXPECT_TRUE(page.recentProjectWidgets().empty());
    EXPECT_FALSE(page.tabWidget()->isTabVisible(0));
    EXPECT_FALSE(page.tabWidget()->tabBar()->isVisible());
    EXPECT_EQ(page.tabWidget()->currentIndex(), 1);
    page.openSelectedProject();
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(page.isVisible());
    projects.setModified(false);
}

TEST_F(HomePageTest, AReleaseSelectsAndOpeningAsksOpenRecentFirst)
{
    const QStringList paths = makeRecent({});
    OV2::test::DialogRecorder dialogs;
    projects.setModified(true);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return projects.isModified(); }));
    OV_HomePage page(nullptr, &projects);
    page.refreshAndShow();
    // With nothing missing, index 2 is show3. The pointer is used only until the next
    // refreshAndShow(), which rebuilds the entries.
    OV_WidgetRecentFile* third = page.recentProjectWidgets()[2];
    QTest::mouseClick(third, Qt::LeftButton);
    EXPECT_TRUE(third->isSelected());
    EXPECT_FALSE(page.recentProjectWidgets()[0]->isSelected());

    page.findChild<QPushButton*>("pb_openSelectedProject")->click();
    // The page goes first, then the question about the unsaved changes;
    // the recorder answers nothing, so nothing opens.
    EXPECT_FALSE(page.isVisible());
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "Open Recent");
    EXPECT_TRUE(projects.currentProjectPath().isEmpty());

    page.refreshAndShow();
    // The entry is fetched again after the rebuild. The double click opens by itself, without the
    // button, and adds the second request.
    QTest::mouseDClick(page.recentProjectWidgets()[1], Qt::LeftButton);
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(dialogs.requests.size(), 2u);
    projects.setModified(false);
}

TEST_F(HomePageTest, TheStartupBoxWritesAtOnceAndTheNextPageReadsIt)
{
    {
        OV_HomePage page(nullptr, &projects);
        EXPECT_TRUE(page.showAtStartupBox()->isChecked());
        EXPECT_FALSE(store().contains("showWelcomeWindowAtStartup")); // construction writes nothing
        page.show();
        page.showAtStartupBox()->click();
        EXPECT_FALSE(store().value("showWelcomeWindowAtStartup").toBool());
    }
    OV_HomePage next(nullptr, &projects);
    // Without the key the box starts checked, as the first page showed, so an unchecked box here
    // means that the click stored false.
    EXPECT_FALSE(next.showAtStartupBox()->isChecked());
    OV2::currentSettings().resetWarnings();
    EXPECT_TRUE(store().value("showWelcomeWindowAtStartup").toBool());
}

TEST_F(HomePageTest, EscapeHidesAndThePanelsHaveTheirColours)
{
    makeRecent({});
    OV_HomePage page(nullptr, &projects);
    page.move(60, 60);
    page.refreshAndShow();
    EXPECT_EQ(page.titleBar()->title(), "Orvane");
    const QWidget* strip = page.titleBar()->findChild<QWidget*>("frame_titleBar");
    const QWidget* right = page.findChild<QWidget*>("widget_right");
    EXPECT_TRUE(OV2::test::waitForColourAt(strip, QPoint(strip->width() / 2, 5), QColor("#343434")));
    EXPECT_TRUE(OV2::test::waitForColourAt(right, QPoint(right->width() / 2, right->height() - 4), QColor("#2c2c2c")));
    QTest::keyClick(&page, Qt::Key_Escape);
    EXPECT_FALSE(page.isVisible());
}

} // namespace
