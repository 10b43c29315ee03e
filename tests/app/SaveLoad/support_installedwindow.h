#pragma once

// A main window installed as main() installs it, with the controllers'
// fabric, shown and initialized, and a temporary folder for the test's
// files; the window and the controllers go after the test.

#include "app/Help/ov_helperfunction.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/qmlregistration.h"
#include "app/settings.h"
#include "app/startup.h"
#include "support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace OV2::test {

class InstalledMainWindowTest : public ::testing::Test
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

    QTemporaryDir dir;
    int argc = 1;
    char name[7] = "Orvane";
    char* argv[2] = {name, nullptr};
    MainWindow* window = nullptr;
};

} // namespace OV2::test
