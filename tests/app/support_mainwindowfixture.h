#pragma once

// The main window tests' fixture: the start-up settings a window reads set
// to known values, and windows built from a command line as main() does.

#include "app/Help/ov_helperfunction.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/qmlregistration.h"
#include "app/settings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>

#include <memory>

namespace OV2::test {

inline QSettings& store()
{
    return OV2::currentSettings().store();
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store().remove("askConfirmationBeforeQuitting");
        store().remove("openProjectAtStartup");
        store().remove("startupProjectPath");
        store().setValue("lastSessionInfo", 2);
    }

    // The controllers the windows made go with the fabric, after them.
    void TearDown() override
    {
        if (m_ownFabric)
            controllersFabricInstance.reset();
    }

    std::unique_ptr<MainWindow> makeWindow(const QStringList& arguments = {"Orvane"})
    {
        // The QML module, registered once as main() registers it.
        static const bool qmlTypes = (registerQmlTypes(), true);
        (void)qmlTypes;
        // The window's controllers live in the fabric, as in the program.
        if (!ControllersFabric::exists()) {
            installControllersFabric();
            m_ownFabric = true;
        }
        // The window may keep argv: it lives as long as the fixture.
        m_line = std::make_unique<CommandLine>(arguments);
        return std::make_unique<MainWindow>(nullptr, m_line->argc(), m_line->argv());
    }

    static bool showAndInitialize(MainWindow& window)
    {
        window.show();
        return spinUntil([&] { return window.isInitialized(); });
    }

private:
    std::unique_ptr<CommandLine> m_line;
    bool m_ownFabric = false;
};

} // namespace OV2::test
