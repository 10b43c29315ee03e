#pragma once

// A running render pipeline on its render thread with scenes that each show
// one solid colour, or a colour that follows the render clock (a scene
// effect that paints it): what the export tests render, read back and find
// again in the files they produce.

#include "app/qml/qmldialog.h"
#include "app/exports/exportnames.h"
#include "app/exports/exportqmltypes.h"
#include "app/sharedconstants.h"
#include "app/qmlregistration.h"
#include "src/core/glcoordinates.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "support/drawingrenderside.h"
#include "support/testsupport.h"

#include <QColor>
#include <QDir>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace OV2::test {

class ExportScenes : public ::testing::Test
{
protected:
    void startRendering(QSize size)
    {
        ASSERT_TRUE(shaders.isValid());
        gl = startDrawingRenderSide(size, before);
        ASSERT_NE(gl, nullptr);
        gl->setRenderingResolution(size);
        gl->waitForPendingTasks();
        QDir(exportFolderPath()).removeRecursively();
    }

    // A scene painted in that colour.
    SceneID addColourScene(QColor colour)
    {
        return addPaintedScene(colour.name().mid(1), QStringLiteral("vec4(%1, %2, %3, 1.0)")
                                                         .arg(colour.redF())
                                                         .arg(colour.greenF())
                                                         .arg(colour.blueF()));
    }

    // A scene whose red tells the render clock: none at 0 ms, full at 1 s
    // (the green and blue stay at half).
    SceneID addClockScene()
    {
        return addPaintedScene(QStringLiteral("clock"), QStringLiteral("vec4(clamp(time / 1000.0, 0.0, 1.0), 0.5, 0.5, 1.0)"));
    }

    // A scene painted by a scene effect whose colour is `expression` (GLSL,
    // which may read the clock's "time" in milliseconds); `name` names its
    // shader file.
    SceneID addPaintedScene(const QString& name, const QString& expression)
    {
        std::atomic<quint32> id{0};
        gl->addScene([&](SceneID s) { id = s.value(); });
        EXPECT_TRUE(spinUntil([&] { return id.load() != 0; }));
        // A scene draws only with a group in it.
        std::atomic<quint32> group{0};
        gl->addRenderGroup([&](RenderGroupID g) { group = g.value(); }, SceneID(id.load()));
        EXPECT_TRUE(spinUntil([&] { return group.load() != 0; }));
        // Over the whole frame, not only inside shapes (it has none).
        std::atomic<bool> unclipped{false};
        gl->setSceneShadersClipped(SceneID(id.load()), false, [&] { unclipped = true; });
        EXPECT_TRUE(spinUntil([&] { return unclipped.load(); }));
        paintScene(SceneID(id.load()), name, expression);
        return SceneID(id.load());
    }

    // Another scene effect over the scene's, painting it `expression`.
    void paintScene(SceneID scene, const QString& name, const QString& expression)
    {
        const QString path = shaders.filePath(name + QStringLiteral(".frag"));
        writeAll(path, QStringLiteral("#version 330 core\n"
                                      "uniform sampler2D processedImage;\n"
                                      "uniform float time;\n"
                                      "in vec2 texCoords;\n"
                                      "out vec4 fragColor;\n"
                                      "void main() { fragColor = %1"
                                      " + 0.0 * texture(processedImage, texCoords); }\n")
                           .arg(expression)
                           .toUtf8());
        writeAll(path.chopped(5) + QStringLiteral(".xml"),
                 QByteArrayLiteral("<SHADER><UNIFORM name=\"processedImage\"><LABEL>Image</LABEL></UNIFORM></SHADER>"));
        std::atomic<int> effect{-1};
        gl->addSceneShaderEffect(scene, path, {}, [&](GLShaderEffectId e) { effect = int(e.value()); });
        EXPECT_TRUE(spinUntil([&] { return effect.load() >= 0; }));
        EXPECT_GT(effect.load(), 0);
    }

    void stopRendering()
    {
        if (gl)
            gl->setRenderingEnabled(false);
        stopDrawingRenderSide(gl, before);
        setExportProjectPathSource({});
    }

    void TearDown() override { stopRendering(); }

    // The QML module as the program registers it, with the constants the
    // dialogs read.
    static void registerDialogTypes()
    {
        static SharedConstants* constants = nullptr;
        if (!constants) {
            constants = new SharedConstants();
            qmlRegisterSingletonType<SharedConstants>(qmlModuleUri, qmlModuleMajorVersion, qmlModuleMinorVersion,
                                                      "SharedConstants", [](QQmlEngine*, QJSEngine*) -> QObject* {
                                                          QQmlEngine::setObjectOwnership(constants,
                                                                                         QQmlEngine::CppOwnership);
                                                          return constants;
                                                      });
        }
        registerExportQmlTypes();
    }

    QTemporaryDir shaders;
    RenderSideBefore before;
    std::unique_ptr<GLManager> gl;
};

// The item of that object name in a QML dialog (its root included).
inline QObject* qmlItem(QmlDialog* dialog, const char* name)
{
    QObject* root = dialog && dialog->view() ? dialog->view()->rootObject() : nullptr;
    if (!root || root->objectName() == QLatin1String(name))
        return root;
    return root->findChild<QObject*>(QLatin1String(name), Qt::FindChildrenRecursively);
}

// Whether the pixel at (x, y) of an RGB24 frame of that width is near colour.
inline bool near(const QByteArray& rgb, int width, int x, int y, QColor colour, int tolerance = 40)
{
    const int at = (y * width + x) * 3;
    if (at + 2 >= rgb.size())
        return false;
    return std::abs(int(uchar(rgb[at])) - colour.red()) <= tolerance
           && std::abs(int(uchar(rgb[at + 1])) - colour.green()) <= tolerance
           && std::abs(int(uchar(rgb[at + 2])) - colour.blue()) <= tolerance;
}

} // namespace OV2::test
