// A scene object with a plain look drawn into a small frame buffer on its
// own context, read back pixel by pixel.

#include "src/appearance/blankappearance.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/core/sceneglobject.h"
#include "src/core/shadereffectstack.h"
#include "src/geometry/geoobject.h"
#include "support/testsupport.h"
#include "support/testmesh.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <memory>

using namespace OV2;

namespace {

constexpr int kSize = 32;

// Gives each test a fresh context and a 32 x 32 target. Members are destroyed in reverse order, so
// the context goes before the surface it was made with.
class PlainDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with an fbo that was never created.
        f = OV2::test::makeOffscreenContext(context, surface);
        ASSERT_NE(f, nullptr);
        fbo = std::make_unique<QOpenGLFramebufferObject>(kSize, kSize);
    }
    void TearDown() override
    {
        // Deleting the frame buffer releases GL objects, which needs the context current, so it
        // comes before doneCurrent.
        fbo.reset();
        context.doneCurrent();
    }

    QImage drawFrame(SceneGLObject& object)
    {
        fbo->bind();
        f->glViewport(0, 0, kSize, kSize);
        // Transparent black makes an alpha of 0 mean that nothing was drawn on that pixel, and it
        // wipes the result of an earlier frame.
        f->glClearColor(0, 0, 0, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        for (SceneLook* a : object.appearances())
            a->draw(f);
        f->glFinish();
        // Passing false keeps GL's row order, with row 0 at the bottom. The test shape spans the
        // full height, so its checks depend on columns only.
        return fbo->toImage(false);
    }

    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

// Left half of the canvas, x in [-1, 0].
void leftHalf(GeoObject& geo)
{
    // Two triangles share the diagonal from corner 0 to corner 2. With an identity projection they
    // cover columns 0 to 15 of 32.
    geo.setTessellation({{-1, -1}, {0, -1}, {0, 1}, {-1, 1}}, {0, 1, 2, 0, 2, 3});
}

} // namespace

TEST_F(PlainDraw, ColourFillsOnlyTheShape)
{
    struct Case {
        const char* name;
        bool projectionBeforeInit;
        glm::mat4 projection;
        // Sample columns on row 16. With the halved projection, column 4 must be empty although
        // the unscaled shape would cover it, so a projection that got lost fails the check.
        int insideX, outsideX;
    };
    // Halving x maps the shape to [-0.5, 0] of the frame: columns 8..15.
    const glm::mat4 half = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 1.0f, 1.0f));
    const std::vector<Case> cases = {
        {"identity", false, glm::mat4(1.0f), 4, 24},
        {"projection kept until init", true, half, 12, 4},
        {"projection after init", false, half, 12, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the object that points to it, so the mesh outlives the object.
        TestMesh geo;
        leftHalf(geo);
        SceneGLObject object(&geo);
        auto* look = new BlankAppearance();
        look->setColor(QColor(255, 0, 0));
        object.addAppearance(look);
        // The first setting has to be remembered without GL and applied by initializeGL; the other
        // has to reach a look that is already set up.
        if (c.projectionBeforeInit)
            object.setProjection(c.projection);
        object.initializeGL(&context, &surface);
        ASSERT_TRUE(look->isInitialized());
        ASSERT_NE(look->program(), nullptr) << "the plain-colour program must build";
        if (!c.projectionBeforeInit)
            object.setProjection(c.projection);

        const QImage image = drawFrame(object);
        // The expected colour is opaque, so this compares alpha as well as red, green and blue.
        EXPECT_EQ(image.pixelColor(c.insideX, kSize / 2), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(c.outsideX, kSize / 2).alpha(), 0);
        EXPECT_EQ(image.pixelColor(c.outsideX, kSize / 2).red(), 0);
    }
}

TEST_F(PlainDraw, ColourChangeAndFreeGL)
{
    TestMesh geo;
    leftHalf(geo);
    SceneGLObject object(&geo);
    auto* look = new BlankAppearance();
    object.initializeGL(&context, &surface);
    object.addAppearance(look); // added to an initialised object: initialised at once
    ASSERT_TRUE(look->isInitialized());
    // Set after initialisation, so the new colour has to reach the next draw without another
    // initializeGL.
    look->setColor(QColor(0, 0, 255));
    EXPECT_EQ(drawFrame(object).pixelColor(4, 4), QColor(0, 0, 255));

    // Releases the GL side only: the object keeps its look and the look its colour, which the
    // second initializeGL below relies on.
    object.freeGL();
    EXPECT_FALSE(look->isInitialized());
    EXPECT_EQ(look->vertexBuffer(), 0u);
    EXPECT_EQ(drawFrame(object).pixelColor(4, 4).alpha(), 0) << "a freed look draws nothing";
    object.initializeGL(&context, &surface);
    EXPECT_EQ(drawFrame(object).pixelColor(4, 4), QColor(0, 0, 255)) << "the colour survives re-initialisation";
}

TEST_F(PlainDraw, ResolutionChangeReachesEveryLookOfEveryScene)
{
    TestMesh geo;
    leftHalf(geo);
    SceneManager manager;
    // Initialised before the scene is added, which is why the scene is expected to be ready as
    // soon as addScene returns.
    manager.initializeGL(&context, &surface);
    const SceneID sid = manager.addScene(SceneID());
    Scene* scene = manager.scene(sid);
    ASSERT_TRUE(scene->isInitialized());
    const RenderGroupID gid = scene->addRenderGroup(RenderGroupID());
    auto* object = new SceneGLObject(&geo);
    scene->addSceneObject(gid, object, 0, SceneObjectID());
    auto* look = new BlankAppearance();
    scene->addAppearance(gid, object->id(), look);
    // Added to an initialised 1920 x 1080 scene: projection and size at once.
    EXPECT_FLOAT_EQ(look->projection()[0][0], 0.5625f);
    EXPECT_EQ(look->resolution(), QSize(1920, 1080));

    manager.setRenderingResolution(1080, 1920);
    // The longer side is scaled by short over long, 1080 / 1920 = 0.5625, and the shorter keeps 1.
    // Turning the frame upright therefore moves the factor from x to y.
    EXPECT_FLOAT_EQ(look->projection()[0][0], 1.0f);
    EXPECT_FLOAT_EQ(look->projection()[1][1], 0.5625f);
    EXPECT_EQ(look->resolution(), QSize(1080, 1920));
    // The look the object already had must follow the change too, not just the one added above.
    EXPECT_EQ(static_cast<GLAppearance*>(object->defaultAppearance())->resolution(), QSize(1080, 1920));
    // Width and height swap, so checking one side of each effect stack is enough to tell the new
    // size from the old.
    EXPECT_EQ(manager.masterEffects()->width(), 1080);
    EXPECT_EQ(scene->renderGroup(gid)->effects()->height(), 1920);
}
