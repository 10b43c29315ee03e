// Pixel tests of scene rendering: groups of plain-colour objects drawn into
// the output target at 320x180, stacked in list order, composed with their
// blend modes and opacities, then read back from the scene's render texture.
#include "src/appearance/blankappearance.h"
#include "src/core/coreresources.h"
#include "src/core/glrenderer.h"
#include "src/core/glrendertexture.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/geometry/geoobject.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <cstdlib>
#include <memory>

using namespace OV2;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

class RenderScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initCoreResources();
        f = OV2::test::makeOffscreenContext(context, surface, true);
        ASSERT_NE(f, nullptr);
        renderer.initializeGL(&context, &surface);
        renderer.setRenderingResolution(kWidth, kHeight);
        renderer.setFxaaEnabled(false);
        manager = std::make_unique<SceneManager>();
        manager->initializeGL(&context, &surface);
        manager->setRenderingResolution(kWidth, kHeight);
        scene = manager->scene(manager->addScene(SceneID()));
        ASSERT_NE(scene, nullptr);
        // Canvas units are half the frame height: x spans about +-1.78.
        left.setTessellation({{-2, -1}, {0, -1}, {0, 1}, {-2, 1}}, {0, 1, 2, 0, 2, 3});
        full.setTessellation({{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}, {0, 1, 2, 0, 2, 3});
    }
    void TearDown() override
    {
        context.makeCurrent(&surface);
        manager.reset();
        renderer.releaseGL();
        context.doneCurrent();
    }

    RenderGroupID addGroup(int order, int blendMode = NORMAL, float opacity = 100.0f)
    {
        const RenderGroupID id = scene->addRenderGroup(RenderGroupID());
        scene->setRenderGroupOrder(id, order);
        scene->setRenderGroupBlendMode(id, blendMode);
        scene->setRenderGroupOpacity(id, opacity);
        return id;
    }
    SceneObjectID addObject(RenderGroupID group, GeoObject* geo, const QColor& colour)
    {
        auto* object = new SceneGLObject(geo);
        const SceneObjectID id = scene->addSceneObject(group, object, -1, SceneObjectID());
        auto* look = new BlankAppearance();
        look->setColor(colour);
        scene->addAppearance(group, id, look);
        return id;
    }
    QImage render()
    {
        renderer.renderScene(scene, {});
        EXPECT_TRUE(context.makeCurrent(&surface));
        f->glFinish();
        return GLRenderer::textureToImage(scene->mainRenderTexture()->mainTexture(), f);
    }
    static void expectNear(const QColor& actual, const QColor& expected, int tolerance = 2)
    {
        EXPECT_LE(std::abs(actual.red() - expected.red()), tolerance) << actual.name(QColor::HexArgb).toStdString();
        EXPECT_LE(std::abs(actual.green() - expected.green()), tolerance)
            << actual.name(QColor::HexArgb).toStdString();
        EXPECT_LE(std::abs(actual.blue() - expected.blue()), tolerance) << actual.name(QColor::HexArgb).toStdString();
        EXPECT_LE(std::abs(actual.alpha() - expected.alpha()), tolerance)
            << actual.name(QColor::HexArgb).toStdString();
    }

    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    GLRenderer renderer;
    GeoObject left;
    GeoObject full;
    std::unique_ptr<SceneManager> manager;
    Scene* scene = nullptr;
};

const QPoint kLeft(40, 90);
const QPoint kRight(280, 90);

TEST_F(RenderScene, FirstGroupEndsOnTopWithAndWithoutMultisampling)
{
    const RenderGroupID top = addGroup(0);
    const RenderGroupID bottom = addGroup(1);
    addObject(top, &left, QColor(255, 0, 0));
    addObject(bottom, &full, QColor(0, 0, 255));
    for (bool msaa : {false, true}) {
        SCOPED_TRACE(msaa ? "multisampled" : "single-sampled");
        renderer.setMultisampling(msaa);
        const QImage image = render();
        ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
        expectNear(image.pixelColor(kLeft), QColor(255, 0, 0));
        expectNear(image.pixelColor(kRight), QColor(0, 0, 255));
    }
}

TEST_F(RenderScene, BlendModeAndOpacityOfAGroup)
{
    renderer.setMultisampling(false);
    struct Case {
        const char* name;
        int blendMode;
        float opacity;
        QColor top;
        QColor expectedLeft;
    };
    const std::vector<Case> cases = {
        {"multiply over white gives the group's colour", MULTIPLY, 100.0f, QColor(128, 255, 0),
         QColor(128, 255, 0)},
        {"half opacity mixes with the backdrop", NORMAL, 50.0f, QColor(0, 0, 0), QColor(128, 128, 128)},
        {"zero opacity leaves the backdrop", NORMAL, 0.0f, QColor(0, 0, 0), QColor(255, 255, 255)},
        {"screen of black leaves white", SCREEN, 100.0f, QColor(0, 0, 0), QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = manager->scene(manager->addScene(SceneID()));
        const RenderGroupID top = addGroup(0, c.blendMode, c.opacity);
        const RenderGroupID bottom = addGroup(1);
        addObject(top, &left, c.top);
        addObject(bottom, &full, QColor(255, 255, 255));
        const QImage image = render();
        expectNear(image.pixelColor(kLeft), c.expectedLeft, 3);
        expectNear(image.pixelColor(kRight), QColor(255, 255, 255));
    }
}

TEST_F(RenderScene, HiddenObjectsAndEmptyScenes)
{
    renderer.setMultisampling(false);
    // No group: the render texture is not written.
    const std::uint64_t before = scene->mainRenderTexture()->writtenCount();
    const unsigned textureBefore = scene->mainRenderTexture()->mainTexture();
    renderer.renderScene(scene, {});
    EXPECT_EQ(scene->mainRenderTexture()->writtenCount(), before);
    EXPECT_EQ(scene->mainRenderTexture()->mainTexture(), textureBefore);

    const RenderGroupID group = addGroup(0);
    const SceneObjectID object = addObject(group, &left, QColor(0, 255, 0));
    expectNear(render().pixelColor(kLeft), QColor(0, 255, 0));
    EXPECT_GT(scene->mainRenderTexture()->writtenCount(), before);

    scene->setSceneObjectHidden(group, object, true);
    const QImage hidden = render();
    EXPECT_EQ(hidden.pixelColor(kLeft).alpha(), 0) << "a hidden object draws nothing";
    EXPECT_EQ(hidden.pixelColor(kRight).alpha(), 0);
}

TEST_F(RenderScene, FinalPassAppliesTheMasterOpacity)
{
    renderer.setMultisampling(false);
    addObject(addGroup(0), &full, QColor(255, 255, 255));
    renderer.setMasterOpacity(0.5f);
    expectNear(render().pixelColor(kRight), QColor(128, 128, 128, 128), 3);
    renderer.setMasterOpacity(1.0f);
    expectNear(render().pixelColor(kRight), QColor(255, 255, 255));
}

TEST_F(RenderScene, MasksAndClipShapesLimitTheGroupsObjects)
{
    for (bool msaa : {false, true}) {
        SCOPED_TRACE(msaa ? "multisampled" : "single-sampled");
        renderer.setMultisampling(msaa);
        scene = manager->scene(manager->addScene(SceneID()));
        const RenderGroupID masked = addGroup(0);
        const SceneObjectID mask = addObject(masked, &left, QColor(255, 0, 255));
        scene->setSceneObjectMask(masked, mask, true);
        addObject(masked, &full, QColor(0, 255, 0));

        QImage image = render();
        EXPECT_EQ(image.pixelColor(kLeft).alpha(), 0) << "nothing is drawn inside a mask, not even the mask";
        expectNear(image.pixelColor(kRight), QColor(0, 255, 0));

        // The same group with the shape as a clip shape: a clipped object
        // draws only inside it, an unclipped one everywhere.
        scene->setSceneObjectMask(masked, mask, false);
        scene->setSceneObjectClipShape(masked, mask, true);
        scene->setSceneObjectHidden(masked, mask, false);
        const RenderGroupID clippedGroup = addGroup(1);
        // The shape is in the other group: it clips only its own group's objects.
        const SceneObjectID clipped = addObject(clippedGroup, &full, QColor(0, 0, 255));
        scene->setSceneObjectClipped(clippedGroup, clipped, true);
        image = render();
        expectNear(image.pixelColor(kRight), QColor(0, 255, 0));
        const RenderGroupID ownGroup = addGroup(2);
        // A transparent shape, so that only the clipped object shows.
        const SceneObjectID shape = addObject(ownGroup, &left, QColor(255, 0, 0, 0));
        scene->setSceneObjectClipShape(ownGroup, shape, true);
        const SceneObjectID inside = addObject(ownGroup, &full, QColor(255, 255, 0));
        scene->setSceneObjectClipped(ownGroup, inside, true);
        scene->removeRenderGroup(masked);
        scene->removeRenderGroup(clippedGroup);
        image = render();
        expectNear(image.pixelColor(kLeft), QColor(255, 255, 0));
        EXPECT_EQ(image.pixelColor(kRight).alpha(), 0) << "a clipped object draws only inside the clip shape";
    }
}

} // namespace
