// Shader load errors reported from another thread reach the user on the GUI
// thread, after the call returns.
#include "src/core/glshadereffect.h"
#include "src/core/glnonpersistentframebufferspool.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/base/threadawarelocker.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <glm/vec4.hpp>

#include <array>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "support_shadereffectgl.h"

// The thread cases share their fixture with the other tests of the folder
// but form a suite of their own.
using ShaderEffectGLThreads = ShaderEffectGL;

TEST_F(ShaderEffectGLThreads, LoadErrorsReachTheUserWithoutBlockingTheCaller)
{
    struct Shown
    {
        QString title;
        QString text;
    };
    std::vector<Shown> shown;
    GLShaderEffect::setShaderErrorPresenter([&](const QString& title, const QString& text) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        shown.push_back({title, text});
    });

    write("plain.vert", PlainVertex);
    write("broken.vert", PlainVertex);
    write("locked.vert", PlainVertex);
    const QString broken = write("broken.frag", "#version 330 core\nout vec4 c; void main() { c = vec4(1.0) }\n");
    // A folder where the file should be: it exists but cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked.frag"));
    const QString locked = dir.filePath("locked.frag");
    const QString absent = dir.filePath("absent.frag");
    write("absent.vert", PlainVertex);

    auto manager = std::make_unique<GLShaderEffectManager>();
    manager->initializeGL(&context, &surface);
    GLShaderEffectId brokenId, lockedId, absentId;
    {
        OV2::test::MessageCapture capture;
        brokenId = manager->createShaderEffect(broken);
        lockedId = manager->createShaderEffect(locked);
        absentId = manager->createShaderEffect(absent);
        EXPECT_TRUE(capture.contains("Shader did not compile : "));
        EXPECT_TRUE(capture.contains("File cannot be read: " + locked));
    }

    // Reported on the GUI thread after the call returns, even when called
    // from another thread; done runs there in every case.
    auto report = [&](GLShaderEffectId id) {
        int done = 0;
        auto callback = GLShaderEffect::wrapCreationCallback([id] { return id; }, [&] {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            ++done;
        }, manager.get());
        std::thread renderSide(callback);
        renderSide.join();
        EXPECT_EQ(done, 0);
        EXPECT_TRUE(OV2::test::spinUntil([&] { return done == 1; }));
    };
    OV2::test::MessageCapture log;
    report(brokenId);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Shader error");
    // The file's name, then why.
    EXPECT_TRUE(shown[0].text.startsWith("There was an issue loading this shader :\nbroken.frag\n\n"))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains("Shader did not compile : " + broken)) << shown[0].text.toStdString();
    EXPECT_TRUE(log.contains("There was an issue loading this shader :\nbroken.frag"));
    report(lockedId);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].text.startsWith("There was an issue loading this shader :\nlocked.frag"))
        << shown[1].text.toStdString();
    // A missing file is the asset registry's report, not a shader error.
    report(absentId);
    report(GLShaderEffectId());
    report(GLShaderEffectId(999));
    EXPECT_EQ(shown.size(), 2u);

    // Fixed and reloaded: it compiles, nothing more is reported.
    write("broken.frag", SolidFragment);
    manager->reloadShaderEffect(brokenId, broken, GLShaderEffectManager::vertexShaderPathFor(broken));
    EXPECT_TRUE(manager->shaderEffectUnlocked(brokenId)->isSuccessfullyCompiled());
    report(brokenId);
    EXPECT_EQ(shown.size(), 2u);

    // The manager went away before the report ran: done still runs.
    int done = 0;
    auto late = GLShaderEffect::wrapCreationCallback([&] { return lockedId; }, [&] { ++done; }, manager.get());
    late();
    manager.reset();
    EXPECT_TRUE(OV2::test::spinUntil([&] { return done == 1; }));
    EXPECT_EQ(shown.size(), 2u);
    GLShaderEffect::setShaderErrorPresenter({});
}
