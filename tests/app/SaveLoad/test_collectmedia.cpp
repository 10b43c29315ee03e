// "Collect Media Files & Save" and "Media Loading Error" in the main window:
// the manager the window makes, its collect dialog shown while the copy runs
// and closed after it, and the missing files of a load in a dialog of the
// window.
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/support_dialogpixels.h"
#include "app/Help/ov_helperfunction.h"
#include "app/SaveLoad/assetdialog.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/SaveLoad/collectmedia.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/qmlregistration.h"
#include "app/settings.h"
#include "app/startup.h"
#include "support/testsupport.h"
#include "support_assetfixture.h"
#include "support_installedwindow.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace OV2;
using namespace OV2::test;

namespace {

class CollectInTheMainWindow : public InstalledMainWindowTest
{
protected:
    QString file(const QString& relative, int size)
    {
        writeAll(dir.filePath(relative), QByteArray(size, 'm'));
        return dir.filePath(relative);
    }
};

} // namespace

TEST_F(CollectInTheMainWindow, TheCollectDialogShowsWhileTheFilesAreCopied)
{
    ASSERT_TRUE(AssetManager::exists());
    AssetManager* manager = AssetManager::instance();
    QDialog* dialog = manager->collectDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), window);
    EXPECT_TRUE(dialog->isModal());

    FileAsset a(file("media/a.mp4", 4000), VideoAssetKind);
    FileAsset b(file("media/b.png", 4000), ImageAssetKind);
    std::vector<bool> shownWhileCopying;
    QObject::connect(manager, &AssetManager::beginToCopyAsset, dialog,
                     [&] { shownWhileCopying.push_back(dialog->isVisible()); });
    std::vector<DialogChoiceParameters> asked;
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& p) {
        asked.push_back(p);
        return false;
    });
    QString saved;
    const QString project = dir.filePath("show/show.ov");
    collectMediaFilesAndSave(project, {}, [&](const QString& path) { saved = path; });
    setDialogChoiceInterceptor({});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.startsWith("Copy 2 media files (0.01 MB)")) << asked[0].text.toStdString();
    asked[0].onRight();
    ASSERT_TRUE(spinUntil([&] { return saved == project; }));
    EXPECT_EQ(shownWhileCopying, (std::vector<bool>{true, true}));
    EXPECT_FALSE(dialog->isVisible());
    // The operator cannot close it while it runs.
    dialog->show();
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    dialog->done(QDialog::Rejected);
}

TEST_F(CollectInTheMainWindow, TheFilesALoadDidNotFindShowInTheWindowsDialog)
{
    // The window's own project, written and opened again; the clip is asked
    // for while the load runs.
    ProjectManager* projects = window->projectManager();
    const QString path = dir.filePath("p/show.ov");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("p")));
    ASSERT_TRUE(projects->writeProjectFile(path));
    AssetController controller;
    const auto request = QObject::connect(projects, &ProjectManager::projectLoadingStarted, window, [&] {
        controller.createAssetFromFile(dir.filePath("old/clip.mp4"), std::make_shared<RecordingFactory>(VideoAssetKind), {});
    });
    bool loaded = false;
    projects->openProject(path, [&] { loaded = true; });
    ASSERT_TRUE(spinUntil([&] { return loaded; }));
    QObject::disconnect(request);
    AssetDialog* dialog = existingAssetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), window);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    ASSERT_NE(dialog->backend(), nullptr);
    EXPECT_EQ(dialog->backend()->rowCount(), 1);
    dialog->close();
}

namespace {

std::vector<OV_DialogChoice*> shownQuestions()
{
    std::vector<OV_DialogChoice*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<OV_DialogChoice*>(w); d && d->isVisible())
            out.push_back(d);
    return out;
}

} // namespace

// A project file beside a marker that names another project: "Collect &&
// Save" closes its question before it asks to move the file, so the move
// question stands alone, drawn; Escape answers only that question: the file
// stays where it is and the collect question comes back, where Escape
// cancels the collect.
TEST_F(CollectInTheMainWindow, EscapeOnTheMoveQuestionStepsBackToTheCollectQuestion)
{
    const QByteArray modal = qgetenv("ORVANE_NO_MODAL_DIALOGS");
    qunsetenv("ORVANE_NO_MODAL_DIALOGS");
    ProjectManager* projects = window->projectManager();
    ASSERT_TRUE(ProjectManager::createProjectFolder(dir.filePath("p"), QStringLiteral("other")));
    const QString path = dir.filePath("p/show.ov");
    ASSERT_TRUE(projects->writeProjectFile(path));
    ASSERT_FALSE(ProjectManager::isInProjectFolder(path));
    const QByteArray before = readAll(path);

    QStringList answered;
    bool together = false;
    bool moveDrawn = false;
    QList<QPointer<OV_DialogChoice>> handled;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        const std::vector<OV_DialogChoice*> shown = shownQuestions();
        if (shown.size() > 1)
            together = true;
        if (shown.size() != 1 || handled.contains(shown.front()))
            return;
        OV_DialogChoice* d = shown.front();
        const QString title = d->windowTitle();
        if (title == QStringLiteral("Save Project")) {
            // Answered once its panel is on the screen.
            const QWidget* panel = d->findChild<QWidget*>(QStringLiteral("widget_content"));
            const QColor c = panel ? screenColourAt(panel, QPoint(8, panel->height() - 8)) : QColor();
            if (c != QColor(QStringLiteral("#2c2c2c")))
                return;
            moveDrawn = true;
        }
        handled << d;
        answered << title;
        if (answered.size() == 1)
            QTest::mouseClick(static_cast<QWidget*>(d->rightButtonWidget()), Qt::LeftButton);
        else
            QTest::keyClick(d, Qt::Key_Escape);
    });
    driver.start();
    projects->collectAndSaveProject();
    EXPECT_TRUE(spinUntil([&] { return answered.size() == 3 && shownQuestions().empty(); }))
        << answered.join(QStringLiteral(", ")).toStdString();
    driver.stop();
    if (!modal.isNull())
        qputenv("ORVANE_NO_MODAL_DIALOGS", modal);

    EXPECT_EQ(answered, (QStringList{QStringLiteral("Collect Media Files & Save..."), QStringLiteral("Save Project"),
                                     QStringLiteral("Collect Media Files & Save...")}));
    EXPECT_FALSE(together) << "one question at a time";
    EXPECT_TRUE(moveDrawn);
    // Nothing moved, nothing saved.
    EXPECT_EQ(projects->currentProjectPath(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(readAll(path), before);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("p/show")));
}
