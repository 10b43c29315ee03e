// "Collect Media Files & Save" and "Media Loading Error" in the main window:
// the manager the window makes, its collect dialog shown while the copy runs
// and closed after it, and the missing files of a load in a dialog of the
// window.
#include "app/Help/ov_dialogchoice.h"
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

#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace OV2;
using namespace OV2::test;

namespace {

class CollectInTheMainWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerMetaTypes();
        registerQmlTypes();
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        currentSettings().store().setValue("lastSessionInfo", 2);
        installControllersFabric();
        installMainWindow(new MainWindow(nullptr, argc, argv));
        window = installedMainWindow();
        window->show();
        ASSERT_TRUE(spinUntil([&] { return window->isInitialized(); }));
    }
    void TearDown() override
    {
        applicationPostRoutine();
        controllersFabricInstance.reset();
    }

    QString file(const QString& relative, int size)
    {
        writeAll(dir.filePath(relative), QByteArray(size, 'm'));
        return dir.filePath(relative);
    }

    QTemporaryDir dir;
    int argc = 1;
    char name[7] = "Orvane";
    char* argv[2] = {name, nullptr};
    MainWindow* window = nullptr;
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
    EXPECT_TRUE(asked[0].text.startsWith("Copy 2 media files (0.01 Mo)")) << asked[0].text.toStdString();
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
