// GoogleTest entry point shared by the test programs: one QApplication for
// the whole run, so widgets, timers, queued connections and OpenGL contexts
// work inside the tests.
#include "src/appearance/blankappearance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Scenes built by the tests draw their masks with the plain look, as in
    // the application.
    OV2::installDefaultSceneLook();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
