#pragma once

// A scene manager, renderer and effect manager on an offscreen GL context at
// a small resolution, with one scene to draw into: the set-up of the pixel
// tests that render whole scenes and read them back.

#include "src/appearance/blankappearance.h"
#include "src/core/coreresources.h"
#include "src/core/glrenderer.h"
#include "src/core/glrendertexture.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "support/testmesh.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <QColor>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace OV2::test {

class SceneRenderFixture : public ::testing::Test
{
protected:
    SceneRenderFixture(int width, int height) : m_width(width), m_height(height) {}

    void SetUp() override
    {
        initCoreResources();
        f = makeOffscreenContext(context, surface, true);
        ASSERT_NE(f, nullptr);
        // Stacks take the effect manager when they are made: it comes first.
        effects = std::make_unique<GLShaderEffectManager>();
        effects->setRenderingResolution(m_width, m_height);
        effects->initializeGL(&context, &surface);
        ShaderEffectStack::setShaderEffectManager(effects.get());
        renderer.initializeGL(&context, &surface);
        renderer.setRenderingResolution(m_width, m_height);
        renderer.setFxaaEnabled(false);
        manager = std::make_unique<SceneManager>();
        // Sized before its GL start, as the render pipeline does: its
        // buffers are made once.
        manager->setRenderingResolution(m_width, m_height);
        manager->initializeGL(&context, &surface);
        scene = manager->scene(manager->addScene(SceneID()));
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        context.makeCurrent(&surface);
        manager.reset();
        // The meshes of the scene objects outlive them.
        releaseMeshes();
        ShaderEffectStack::setShaderEffectManager(nullptr);
        effects->releaseGL();
        effects.reset();
        beforeRendererRelease();
        renderer.releaseGL();
        context.doneCurrent();
    }
    virtual void releaseMeshes() {}
    virtual void beforeRendererRelease() {}

    // Renders the scene and reads its render texture back, top row first.
    QImage render(const std::vector<GLShaderEffect*>& master = {})
    {
        renderer.renderScene(scene, master);
        EXPECT_TRUE(context.makeCurrent(&surface));
        f->glFinish();
        const QImage image = GLRenderer::textureToImage(scene->mainRenderTexture()->mainTexture(), f);
        // While the scene's frames draw nothing, its picture is a one-pixel
        // stand-in, which readers sample as that pixel everywhere.
        if (scene->mainRenderTexture()->holdsEmptyPicture() && image.size() == QSize(1, 1))
            return image.scaled(m_width, m_height);
        return image;
    }

    // A group drawn over the ones added before it.
    RenderGroupID addGroup(float opacity = 100.0f, int blendMode = NORMAL, bool msaaCorrection = false)
    {
        const RenderGroupID id = scene->addRenderGroup(RenderGroupID());
        scene->setRenderGroupOrder(id, nextOrder++);
        scene->setRenderGroupBlendMode(id, blendMode);
        scene->setRenderGroupOpacity(id, opacity);
        scene->setRenderGroupMsaaCorrection(id, msaaCorrection);
        return id;
    }

    // An object of `geo` in `group`, drawn by a plain look of `colour`.
    SceneObjectID addObject(RenderGroupID group, GeoObject* geo, const QColor& colour)
    {
        const SceneObjectID id = scene->addSceneObject(group, new SceneGLObject(geo), -1, SceneObjectID());
        auto* look = new BlankAppearance();
        look->setColor(colour);
        scene->addAppearance(group, id, look);
        return id;
    }

    // A quad of canvas units turned by `degrees` about its centre: turned,
    // its edges cross pixels, and multisampling leaves part-covered ones.
    static std::unique_ptr<TestMesh> turnedQuad(GeoObjectID id, float x0, float y0, float x1, float y1,
                                                float degrees)
    {
        auto mesh = std::make_unique<TestMesh>();
        mesh->setId(id);
        const float cx = 0.5f * (x0 + x1);
        const float cy = 0.5f * (y0 + y1);
        const float c = std::cos(degrees * 3.14159265f / 180.0f);
        const float s = std::sin(degrees * 3.14159265f / 180.0f);
        std::vector<Coordinates> corners = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (Coordinates& p : corners) {
            const float dx = p.x - cx;
            const float dy = p.y - cy;
            p = Coordinates(cx + c * dx - s * dy, cy + s * dx + c * dy);
        }
        mesh->setTessellation(corners, {0, 1, 2, 0, 2, 3});
        return mesh;
    }

    // Where two frames first differ, for the message of a failed check.
    static std::string firstDifference(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return "the sizes differ";
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): "
                           + a.pixelColor(x, y).name(QColor::HexArgb).toStdString() + " against "
                           + b.pixelColor(x, y).name(QColor::HexArgb).toStdString();
        return "none";
    }

    // How many of the frame's pixels on a grid `step` apart are drawn (not
    // fully transparent).
    static int drawnSamples(const QImage& image, int step)
    {
        int drawn = 0;
        for (int y = 0; y < image.height(); y += step)
            for (int x = 0; x < image.width(); x += step)
                drawn += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
        return drawn;
    }

    // Installs through `setFactory` a factory of `Batch` that points `made`
    // at each batch it makes: the renderer makes its batch at its next
    // batched frame.
    template<class Batch, class SetFactory>
    static void watchBatches(SetFactory setFactory, Batch*& made)
    {
        setFactory([&made] {
            auto batch = std::make_unique<Batch>();
            made = batch.get();
            return batch;
        });
    }

    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    std::unique_ptr<GLShaderEffectManager> effects;
    GLRenderer renderer;
    std::unique_ptr<SceneManager> manager;
    Scene* scene = nullptr;
    // The order addGroup gives the next group.
    int nextOrder = 0;

private:
    int m_width;
    int m_height;
};

} // namespace OV2::test
