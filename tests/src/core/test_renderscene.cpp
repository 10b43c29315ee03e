// Pixel tests of scene rendering: groups of plain-colour objects drawn into
// the output target at 320x180, stacked in list order, composed with their
// blend modes and opacities, filled even-odd, run through group, scene and
// master effects and transitions, then read back from the scene's render
// texture.
#include "src/appearance/blankappearance.h"
#include "src/appearance/glappearancebackend.h"
#include "src/appearance/textureappearance.h"
#include "src/core/base/glutils.h"
#include "src/core/base/memoryaccount.h"
#include "src/core/coreresources.h"
#include "src/core/glrenderer.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glrendertexture.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/gltransition.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/geoobject.h"
#include "support/scenerenderfixture.h"
#include "support/testsupport.h"
#include "support/testmesh.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

#include <cstdlib>
#include <memory>

using namespace OV2;

namespace {

// The bytes the memory report counts under a name, of one width or of any.
std::int64_t accountedBytes(const QString& name, int width = -1)
{
    std::int64_t bytes = 0;
    for (const MemoryAccount::Entry& e : MemoryAccount::entries())
        if (e.name == name && (width < 0 || e.width == width))
            bytes += e.bytes;
    return bytes;
}

constexpr int kWidth = 320;
constexpr int kHeight = 180;

class RenderScene : public OV2::test::SceneRenderFixture
{
protected:
    RenderScene() : SceneRenderFixture(kWidth, kHeight) {}
    void SetUp() override
    {
        SceneRenderFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The shared look backends are keyed by the geometry's identifier.
        left.setId(GeoObjectID(1));
        full.setId(GeoObjectID(2));
        // Canvas units are half the frame height: x spans about +-1.78.
        left.setTessellation({{-2, -1}, {0, -1}, {0, 1}, {-2, 1}}, {0, 1, 2, 0, 2, 3});
        full.setTessellation({{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}, {0, 1, 2, 0, 2, 3});
    }
    // Tests install texture looks of their own. The program's table goes
    // back: the texture looks install it only once per process.
    void beforeRendererRelease() override { TextureAppearance::installRendererTable(); }

    RenderGroupID addGroup(int order, int blendMode = NORMAL, float opacity = 100.0f)
    {
        const RenderGroupID id = scene->addRenderGroup(RenderGroupID());
        scene->setRenderGroupOrder(id, order);
        scene->setRenderGroupBlendMode(id, blendMode);
        scene->setRenderGroupOpacity(id, opacity);
        return id;
    }
    // Tests with geometry of their own end its scene objects before it goes.
    void dropScenes()
    {
        context.makeCurrent(&surface);
        manager.reset();
        scene = nullptr;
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

    // A shader effect from a file written into the test's folder; the
    // descriptor beside a GLSL file lists its parameters.
    GLShaderEffect* makeEffect(const char* name, const QByteArray& code, const QByteArray& descriptor = {})
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        OV2::test::writeAll(path, code);
        if (!descriptor.isEmpty())
            OV2::test::writeAll(GLShaderEffect::descriptorPathFor(path), descriptor);
        lastEffectId = effects->createShaderEffect(path);
        GLShaderEffect* effect = effects->shaderEffectUnlocked(lastEffectId);
        EXPECT_TRUE(effect && effect->isSuccessfullyCompiled()) << name;
        return effect;
    }

    // The current scene drawn all red, and a new one drawn all blue, which
    // becomes the current scene and is returned.
    Scene* addRedSceneThenBlueScene()
    {
        addObject(addGroup(0), &full, QColor(255, 0, 0));
        scene = manager->scene(manager->addScene(SceneID()));
        addObject(addGroup(0), &full, QColor(0, 0, 255));
        return scene;
    }
    // The mixing transition written into the test's folder, with its
    // descriptor; returns its path.
    QString writeMixTransition();
    // The two-pass effect made the master chain's one effect; returns the chain.
    std::vector<GLShaderEffect*> addTwoPassMasterEffect();
    // The bytes the memory report counts for the full-size output target,
    // -1 where it counts none.
    static std::int64_t outputTargetBytes()
    {
        std::int64_t bytes = -1;
        for (const MemoryAccount::Entry& e : MemoryAccount::entries())
            if (e.name == QStringLiteral("output render target") && e.width == kWidth)
                bytes = e.bytes;
        return bytes;
    }

    QTemporaryDir dir;
    GLShaderEffectId lastEffectId;
    TestMesh left;
    TestMesh full;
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

// The multisampled images, several times the plain ones, exist only once a
// frame draws something with multisampling on.
TEST_F(RenderScene, MultisampledTargetIsMadeByTheFirstMultisampledDraw)
{
    GLRenderFramebuffer* target = scene->mainRenderTexture()->framebuffer();
    ASSERT_NE(target, nullptr);
    renderer.setMultisampling(true);
    render();
    EXPECT_EQ(target->multisampleFramebuffer(), 0u) << "a scene with nothing to draw";
    const RenderGroupID group = addGroup(0);
    addObject(group, &left, QColor(255, 0, 0));
    renderer.setMultisampling(false);
    expectNear(render().pixelColor(kLeft), QColor(255, 0, 0));
    EXPECT_EQ(target->multisampleFramebuffer(), 0u) << "drawn without multisampling";
    renderer.setMultisampling(true);
    const QImage image = render();
    EXPECT_NE(target->multisampleFramebuffer(), 0u);
    EXPECT_GT(target->samples(), 1);
    expectNear(image.pixelColor(kLeft), QColor(255, 0, 0));
    expectNear(image.pixelColor(kRight), QColor(0, 0, 0, 0));
    EXPECT_EQ(f->glGetError(), 0u);
}

// The multisampled images a frame makes when it first draws with
// multisampling give the picture that images made before the frame give,
// slanted edges and all; the first frame drawn without multisampling frees
// them, and the next multisampled one makes them again.
TEST_F(RenderScene, MultisampledImagesMadeByTheFrameDrawWhatImagesMadeBeforeItDraw)
{
    GLRenderFramebuffer* target = scene->mainRenderTexture()->framebuffer();
    ASSERT_NE(target, nullptr);
    TestMesh slanted;
    slanted.setId(GeoObjectID(3));
    slanted.setTessellation({{-1.5, -0.9}, {1.4, -0.6}, {-0.2, 0.95}}, {0, 1, 2});
    addObject(addGroup(0), &slanted, QColor(255, 255, 0));
    renderer.setMultisampling(true);
    ASSERT_EQ(target->multisampleFramebuffer(), 0u);
    const QImage lazy = render();
    EXPECT_NE(target->multisampleFramebuffer(), 0u) << "made by the frame";
    renderer.setMultisampling(false);
    const QImage single = render();
    EXPECT_EQ(target->multisampleFramebuffer(), 0u) << "freed by the first frame drawn without multisampling";
    EXPECT_FALSE(single == lazy) << "the slanted edges differ with multisampling";
    for (const bool madeBefore : {true, false}) {
        SCOPED_TRACE(madeBefore ? "made before the frame" : "made again by the frame");
        renderer.setMultisampling(false);
        render();
        ASSERT_EQ(target->multisampleFramebuffer(), 0u);
        if (madeBefore) {
            ASSERT_TRUE(context.makeCurrent(&surface));
            ASSERT_NE(target->prepareMultisampled(f), 0u);
        }
        renderer.setMultisampling(true);
        const QImage drawn = render();
        EXPECT_TRUE(drawn == lazy) << firstDifference(drawn, lazy);
        EXPECT_NE(target->multisampleFramebuffer(), 0u);
    }
    EXPECT_EQ(f->glGetError(), 0u);
    dropScenes();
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
    const std::uint64_t sentBefore = renderer.outputFrames();
    renderer.renderScene(scene, {});
    EXPECT_EQ(scene->mainRenderTexture()->writtenCount(), before);
    EXPECT_EQ(scene->mainRenderTexture()->mainTexture(), textureBefore);
    EXPECT_EQ(renderer.outputFrames(), sentBefore) << "nothing goes to the outputs";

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

// A look that fills its shape through the stencil: the renderer first
// marks the even-odd inside of the shape, then draws the look only there.
class EvenOddBackend : public GLAppearanceBackend
{
public:
    using GLAppearanceBackend::GLAppearanceBackend;
    bool usesStencilFill() const override { return true; }
};
class EvenOddLook : public BlankAppearance
{
protected:
    std::unique_ptr<GLAppearanceBackend> createBackend() override
    {
        return std::make_unique<EvenOddBackend>(geometry(), typeId());
    }
};

// A fan from the first point over a closed outline: its triangles overlap
// wherever the outline is not convex from that point.
void setFan(GeoObject& geo, const std::vector<Coordinates>& outline, quint32 id)
{
    geo.setId(GeoObjectID(id));
    std::vector<std::uint32_t> triangles;
    for (std::uint32_t k = 1; k + 1 < outline.size(); ++k)
        triangles.insert(triangles.end(), {0u, k, k + 1});
    geo.setTessellation(outline, triangles);
}

// Canvas point to a pixel of the 320x180 read-back (top row first).
QPoint pixel(float x, float y)
{
    return QPoint(int(std::lround(160.f + x * 90.f)), int(std::lround(90.f - y * 90.f)));
}

TEST_F(RenderScene, EvenOddFillsOfConcaveAndSelfOverlappingOutlines)
{
    // A U open at the top: the fan from its corner covers the notch twice.
    TestMesh cup;
    setFan(cup, {{-1, -0.8f}, {1, -0.8f}, {1, 0.8f}, {0.5f, 0.8f}, {0.5f, -0.3f}, {-0.5f, -0.3f}, {-0.5f, 0.8f},
                 {-1, 0.8f}},
           10);
    // A five-pointed star drawn as one crossing outline: its centre is
    // inside twice.
    TestMesh star;
    std::vector<Coordinates> points;
    for (int k = 0; k < 5; ++k) {
        const double a = M_PI / 2 + (2 * k % 5) * 2 * M_PI / 5;
        points.emplace_back(float(0.8 * std::cos(a)), float(0.8 * std::sin(a)));
    }
    setFan(star, points, 11);

    struct Case {
        GeoObject* geo;
        std::vector<QPoint> inside;
        std::vector<QPoint> outside; // covered by the fan, outside the fill
    };
    const std::vector<Case> cases = {
        {&cup, {pixel(-0.75f, 0), pixel(0, -0.6f), pixel(0.75f, 0.5f)}, {pixel(0, 0.1f), pixel(0.2f, 0.05f)}},
        {&star, {pixel(0, 0.6f), pixel(-0.55f, 0.2f)}, {pixel(0, 0), pixel(0.1f, -0.05f)}},
    };
    for (bool msaa : {false, true}) {
        renderer.setMultisampling(msaa);
        for (const Case& c : cases) {
            SCOPED_TRACE(msaa ? "multisampled" : "single-sampled");
            scene = manager->scene(manager->addScene(SceneID()));
            const RenderGroupID group = addGroup(0);
            auto* object = new SceneGLObject(c.geo);
            const SceneObjectID id = scene->addSceneObject(group, object, -1, SceneObjectID());
            auto* look = new EvenOddLook();
            look->setColor(QColor(255, 255, 0));
            scene->addAppearance(group, id, look);
            QImage image = render();
            for (const QPoint& p : c.inside)
                expectNear(image.pixelColor(p), QColor(255, 255, 0));
            for (const QPoint& p : c.outside) {
                EXPECT_EQ(image.pixelColor(p).alpha(), 0) << p.x() << "," << p.y();
            }

            // The same fan with a plain fill covers those places: the
            // even-odd marking is what keeps them empty.
            auto* plainLook = new BlankAppearance();
            plainLook->setColor(QColor(0, 0, 255));
            scene->addAppearance(group, id, plainLook);
            scene->removeAppearance(group, id, object->appearances().ids().front());
            image = render();
            for (const QPoint& p : c.outside)
                expectNear(image.pixelColor(p), QColor(0, 0, 255));
        }
    }
    dropScenes();
}

TEST_F(RenderScene, EvenOddMarksOfOneObjectDoNotLeakIntoTheNext)
{
    // Two even-odd objects in one group, the second over the first's
    // hole: the clip bit left by the first must not cut the second, and
    // none is left for the next frame (in the multisampled stencil either).
    TestMesh ring;
    ring.setId(GeoObjectID(12));
    // An outer square and an inner one as one fan pair: the inner is a hole.
    ring.setTessellation({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                          {-0.5f, 0.5f}},
                         {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    TestMesh patch;
    patch.setId(GeoObjectID(13));
    patch.setTessellation({{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}, {-0.25f, 0.25f}}, {0, 1, 2, 0, 2, 3});
    const RenderGroupID group = addGroup(0);
    for (GeoObject* geo : {&ring, &patch}) {
        auto* object = new SceneGLObject(geo);
        const SceneObjectID id = scene->addSceneObject(group, object, -1, SceneObjectID());
        auto* look = new EvenOddLook();
        look->setColor(geo == &ring ? QColor(255, 0, 0) : QColor(0, 255, 0));
        scene->addAppearance(group, id, look);
    }
    for (bool msaa : {false, true}) {
        renderer.setMultisampling(msaa);
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            SCOPED_TRACE(msaa ? "multisampled" : "single-sampled");
            const QImage image = render();
            expectNear(image.pixelColor(pixel(-0.75f, 0)), QColor(255, 0, 0));
            EXPECT_EQ(image.pixelColor(pixel(0.4f, 0)).alpha(), 0) << "the ring's hole";
            expectNear(image.pixelColor(pixel(0, 0)), QColor(0, 255, 0));
        }
    }
    dropScenes();
}

// Transition shader: the begin image mixed into the end image by progress.
const QByteArray kMixShader = R"(#version 330 core
in vec2 texCoords;
out vec4 fragColor;
uniform sampler2D transitionBeginImage;
uniform sampler2D transitionEndImage;
uniform bool hasBeginTexture;
uniform float transitionProgress;
void main()
{
    vec4 b = hasBeginTexture ? texture(transitionBeginImage, texCoords) : vec4(0.0);
    fragColor = mix(b, texture(transitionEndImage, texCoords), transitionProgress);
}
)";
const QByteArray kMixDescriptor = "<SHADER><UNIFORM name=\"transitionBeginImage\"><LABEL>Begin</LABEL></UNIFORM>"
                                  "<UNIFORM name=\"transitionEndImage\"><LABEL>End</LABEL></UNIFORM>"
                                  "<UNIFORM name=\"hasBeginTexture\"><LABEL>Has begin</LABEL></UNIFORM></SHADER>\n";

QString RenderScene::writeMixTransition()
{
    const QString path = dir.filePath("mix.frag");
    OV2::test::writeAll(path, kMixShader);
    OV2::test::writeAll(GLShaderEffect::descriptorPathFor(path), kMixDescriptor);
    return path;
}

// Without a default look a mask is not marked, and the scene still draws.
TEST_F(RenderScene, ObjectsWithoutADefaultLookStillDraw)
{
    renderer.setMultisampling(false);
    setDefaultSceneLookFactory({});
    const RenderGroupID group = addGroup(0);
    const SceneObjectID mask = addObject(group, &left, QColor(0, 0, 0));
    addObject(group, &full, QColor(0, 255, 0));
    installDefaultSceneLook();
    scene->setSceneObjectMask(group, mask, true);
    const QImage image = render();
    expectNear(image.pixelColor(kLeft), QColor(0, 255, 0));
    expectNear(image.pixelColor(kRight), QColor(0, 255, 0));
}

TEST_F(RenderScene, TransitionMixesTheTwoScenesAndEnds)
{
    renderer.setMultisampling(false);
    Scene* from = scene;
    Scene* to = addRedSceneThenBlueScene();

    const QString path = writeMixTransition();
    to->setTransition(path, 1000, GLShaderEffectId());
    ASSERT_NE(to->transition(), nullptr);
    to->setTransitionBeginScene(from);
    to->startTransition();
    ASSERT_TRUE(to->transition()->isRunning());
    QSignalSpy ended(to, &Scene::transitionEnded);
    renderer.advanceClockFixedStep(500.0);

    expectNear(render().pixelColor(kRight), QColor(255, 0, 0), 3);
    EXPECT_EQ(to->transition()->elapsed(), 500) << "advanced by the frame step after drawing";
    expectNear(render().pixelColor(kRight), QColor(128, 0, 127), 3);
    EXPECT_FALSE(to->transition()->isRunning());
    EXPECT_EQ(ended.count(), 1);
    expectNear(render().pixelColor(kRight), QColor(0, 0, 255));

    // Clipped to the scene's clip shapes, the rest shows the end scene.
    const SceneObjectID shape = addObject(to->renderGroups().ids().front(), &left, QColor(0, 0, 0, 0));
    to->setSceneObjectClipShape(to->renderGroups().ids().front(), shape, true);
    to->setTransitionClipped(true);
    to->startTransition();
    render();
    QImage clipped = render();
    expectNear(clipped.pixelColor(kLeft), QColor(128, 0, 127), 3);
    expectNear(clipped.pixelColor(kRight), QColor(0, 0, 255), 3);
    EXPECT_EQ(ended.count(), 2);
    to->setTransitionClipped(false);
    to->removeSceneObject(to->renderGroups().ids().front(), shape);

    // Without a begin scene the begin image is empty: the end scene fades in.
    to->clearTransitionBeginScene();
    to->setTransitionDuration(1000);
    to->setTransitionBeginScene(nullptr);
    to->transition()->setEndScene(to);
    to->transition()->start();
    renderer.advanceClockFixedStep(250.0);
    render();
    expectNear(render().pixelColor(kRight), QColor(0, 0, 64, 64), 3);

    // A transition whose shader does not compile is not drawn, yet it ends.
    const QString broken = dir.filePath("broken.frag");
    OV2::test::writeAll(broken, "#version 330 core\nvoid main() { not glsl }\n");
    OV2::test::writeAll(GLShaderEffect::descriptorPathFor(broken), "<SHADER></SHADER>\n");
    to->setTransition(broken, 1000, GLShaderEffectId());
    to->setTransitionBeginScene(from);
    to->startTransition();
    QSignalSpy brokenEnded(to, &Scene::transitionEnded);
    renderer.advanceClockFixedStep(500.0);
    expectNear(render().pixelColor(kRight), QColor(0, 0, 255));
    expectNear(render().pixelColor(kRight), QColor(0, 0, 255));
    EXPECT_EQ(brokenEnded.count(), 1);
}

// The picture a transition leaves of its begin scene is drawn only while a
// transition runs: frames without one make no texture for it, the first
// transition makes it at the target's size, and a resize makes it again at
// the new size. The memory report counts it only once it is made.
TEST_F(RenderScene, TheTransitionsBeginPictureIsMadeByTheFirstTransition)
{
    const auto sceneTextureBytes = [] { return accountedBytes(QStringLiteral("scene render texture")); };
    renderer.setMultisampling(false);
    Scene* from = scene;
    addObject(addGroup(0), &full, QColor(255, 0, 0));
    Scene* to = manager->scene(manager->addScene(SceneID()));
    GLRenderTexture* beginPicture = from->secondRenderTexture();
    ASSERT_NE(beginPicture, nullptr);
    ASSERT_EQ(beginPicture, to->secondRenderTexture()) << "one for every scene";
    expectNear(render().pixelColor(kRight), QColor(255, 0, 0));
    scene = to;
    addObject(addGroup(0), &full, QColor(0, 0, 255));
    expectNear(render().pixelColor(kRight), QColor(0, 0, 255));
    EXPECT_FALSE(beginPicture->hasTexture());
    EXPECT_EQ(beginPicture->mainTexture(), 0u);
    EXPECT_EQ(sceneTextureBytes(), imageBytes(kWidth, kHeight));

    const QString path = writeMixTransition();
    to->setTransition(path, 1000, GLShaderEffectId());
    ASSERT_NE(to->transition(), nullptr);
    to->setTransitionBeginScene(from);
    to->startTransition();
    renderer.advanceClockFixedStep(500.0);
    expectNear(render().pixelColor(kRight), QColor(255, 0, 0), 3);
    ASSERT_TRUE(beginPicture->hasTexture());
    EXPECT_NE(beginPicture->mainTexture(), 0u);
    EXPECT_EQ(sceneTextureBytes(), 2 * imageBytes(kWidth, kHeight));
    expectNear(render().pixelColor(kRight), QColor(128, 0, 127), 3);
    EXPECT_EQ(f->glGetError(), 0u);

    manager->setRenderingResolution(kWidth / 2, kHeight / 2);
    ASSERT_TRUE(context.makeCurrent(&surface));
    EXPECT_TRUE(beginPicture->hasTexture()) << "kept once a transition needed it";
    EXPECT_EQ(sceneTextureBytes(), 2 * imageBytes(kWidth / 2, kHeight / 2));
    GLint width = 0;
    f->glBindTexture(GL_TEXTURE_2D, beginPicture->mainTexture());
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(width, kWidth / 2);
}

// A frame whose groups draw nothing reads no stencil: the output target
// makes its depth-stencil buffer with the first frame that draws, where a
// mask needs it to keep its group out, and again after a resize.
// The memory report counts it only once it is made.
// A frame with nothing to draw hands out its picture cleared, to the
// readers and the outputs, and frees the target's other images; the next
// frame that draws makes them again and gives the picture the first one did.
TEST_F(RenderScene, AFrameThatDrawsNothingLetsTheTargetsImagesGo)
{
    renderer.setMultisampling(false);
    GLRenderTexture* picture = scene->mainRenderTexture();
    GLRenderFramebuffer* target = picture->framebuffer();
    ASSERT_NE(target, nullptr);
    const RenderGroupID group = addGroup(0);
    const SceneObjectID mask = addObject(group, &left, QColor(255, 0, 255));
    scene->setSceneObjectMask(group, mask, true);
    const SceneObjectID object = addObject(group, &full, QColor(0, 255, 0));
    const QImage first = render();
    expectNear(first.pixelColor(kRight), QColor(0, 255, 0));
    EXPECT_EQ(first.pixelColor(kLeft).alpha(), 0);
    ASSERT_NE(target->textureA(), 0u);
    ASSERT_NE(target->textureB(), 0u);
    ASSERT_NE(target->depthStencilBuffer(), 0u);

    QImage transparent(first.size(), first.format());
    transparent.fill(Qt::transparent);
    struct Step
    {
        const char* name;
        bool hidden;
    };
    const Step steps[] = {
        {"hidden", true}, {"hidden, a second frame", true}, {"shown again", false}, {"hidden again", true}, {"shown", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        scene->setSceneObjectHidden(group, mask, step.hidden);
        scene->setSceneObjectHidden(group, object, step.hidden);
        const GLuint held[3] = {target->textureA(), target->textureB(), target->depthStencilBuffer()};
        const std::uint64_t written = picture->writtenCount();
        const QImage image = render();
        EXPECT_GT(picture->writtenCount(), written) << "every frame hands out a picture";
        EXPECT_EQ(renderer.lastOutputTexture(), picture->mainTexture());
        ASSERT_NE(picture->mainTexture(), 0u);
        EXPECT_EQ(target->textureA() != 0, !step.hidden);
        EXPECT_EQ(target->textureB() != 0, !step.hidden);
        EXPECT_EQ(target->depthStencilBuffer() != 0, !step.hidden);
        if (step.hidden) {
            EXPECT_TRUE(image == transparent) << "the picture is cleared";
            for (GLuint name : {held[0], held[1]})
                if (name != 0 && name != picture->mainTexture())
                    EXPECT_FALSE(f->glIsTexture(name)) << "a freed scratch texture";
            if (held[2] != 0)
                EXPECT_FALSE(f->glIsRenderbuffer(held[2]));
        } else {
            EXPECT_TRUE(image == first) << "the images made again give the same picture";
        }
        EXPECT_EQ(f->glGetError(), 0u);
    }
}

// Until a frame draws something, the scene's picture is a transparent
// texture of one pixel, and it becomes one again whenever a frame draws
// nothing: no full-size image is held for a picture of nothing. The name
// stays the same throughout, the frames that draw give it the target's size
// and their picture, and the memory report says which it holds.
TEST_F(RenderScene, APictureOfNothingIsAOnePixelTextureUnderTheSameName)
{
    const auto sceneTextureBytes = [] { return accountedBytes(QStringLiteral("scene render texture")); };
    const auto storedSize = [this](GLuint texture) {
        GLint width = 0, height = 0;
        f->glBindTexture(GL_TEXTURE_2D, texture);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        f->glBindTexture(GL_TEXTURE_2D, 0);
        return QSize(width, height);
    };
    renderer.setMultisampling(false);
    GLRenderTexture* picture = scene->mainRenderTexture();
    EXPECT_EQ(picture->mainTexture(), 0u) << "no picture before the first frame";
    EXPECT_EQ(sceneTextureBytes(), 0);
    const RenderGroupID group = addGroup(0);
    const SceneObjectID object = addObject(group, &left, QColor(0, 255, 0));

    struct Step
    {
        const char* name;
        bool hidden;
    };
    const Step steps[] = {
        {"a first frame of nothing", true}, {"a second one", true}, {"a frame that draws", false},
        {"nothing again", true},           {"drawn again", false},
    };
    GLuint name = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        scene->setSceneObjectHidden(group, object, step.hidden);
        const std::uint64_t written = picture->writtenCount();
        const QImage image = render();
        EXPECT_GT(picture->writtenCount(), written) << "every frame hands out a picture";
        ASSERT_NE(picture->mainTexture(), 0u);
        if (name == 0)
            name = picture->mainTexture();
        EXPECT_EQ(picture->mainTexture(), name) << "readers keep the name they hold";
        EXPECT_EQ(renderer.lastOutputTexture(), name);
        EXPECT_EQ(picture->holdsEmptyPicture(), step.hidden);
        if (step.hidden) {
            EXPECT_EQ(storedSize(name), QSize(1, 1));
            EXPECT_EQ(sceneTextureBytes(), imageBytes(1, 1));
            const QImage stored = GLRenderer::textureToImage(name, f);
            ASSERT_EQ(stored.size(), QSize(1, 1));
            EXPECT_EQ(stored.pixelColor(0, 0).alpha(), 0) << "transparent";
        } else {
            EXPECT_EQ(storedSize(name), QSize(kWidth, kHeight));
            EXPECT_EQ(sceneTextureBytes(), imageBytes(kWidth, kHeight));
            expectNear(image.pixelColor(kLeft), QColor(0, 255, 0));
            EXPECT_EQ(image.pixelColor(kRight).alpha(), 0) << "the full-size image drawn whole, cleared outside";
        }
        EXPECT_EQ(f->glGetError(), 0u);
    }
}

// The programs that compose the groups' layers are built by the first look
// made, neither by the renderer's start nor by a frame, and draw what they
// draw built at the start or by the frame that first needs them.
TEST_F(RenderScene, TheLayerProgramsAreBuiltByTheFirstLookMade)
{
    renderer.setMultisampling(true);
    EXPECT_FALSE(renderer.layerPassesPrepared()) << "the start builds no layer program";
    const RenderGroupID top = addGroup(0, MULTIPLY);
    const RenderGroupID bottom = addGroup(1);
    const std::size_t atStart = shaderProgramBuilds();
    QImage transparent(kWidth, kHeight, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    EXPECT_TRUE(render().convertToFormat(QImage::Format_ARGB32) == transparent);
    EXPECT_FALSE(renderer.layerPassesPrepared()) << "a frame that draws nothing composes no layer";
    EXPECT_EQ(shaderProgramBuilds(), atStart);

    addObject(bottom, &full, QColor(255, 255, 255));
    EXPECT_TRUE(renderer.layerPassesPrepared()) << "built with the first look";
    addObject(top, &left, QColor(128, 255, 0));
    const std::size_t beforeFrame = shaderProgramBuilds();
    const QImage first = render();
    EXPECT_EQ(shaderProgramBuilds(), beforeFrame) << "the first frame that draws built a program";
    EXPECT_GT(renderer.normalComposes(), 0u);
    expectNear(first.pixelColor(kLeft), QColor(128, 255, 0), 3);
    expectNear(first.pixelColor(kRight), QColor(255, 255, 255));

    struct Start
    {
        const char* name;
        bool buildAtStart;
    };
    for (const Start start : {Start{"built by the frame", false}, Start{"built at the start", true}}) {
        SCOPED_TRACE(start.name);
        renderer.releaseGL();
        renderer.initializeGL(&context, &surface);
        ASSERT_FALSE(renderer.layerPassesPrepared());
        if (start.buildAtStart)
            renderer.prepareLayerPasses();
        const QImage image = render();
        EXPECT_TRUE(renderer.layerPassesPrepared());
        EXPECT_TRUE(image == first) << firstDifference(image, first);
    }
}

TEST_F(RenderScene, TheTargetsDepthStencilIsMadeByTheFirstFrameThatDraws)
{
    const auto targetBytes = [](int width) { return accountedBytes(QStringLiteral("output render target"), width); };
    renderer.setMultisampling(false);
    GLRenderFramebuffer* target = scene->mainRenderTexture()->framebuffer();
    ASSERT_NE(target, nullptr);
    const RenderGroupID group = addGroup(0);
    EXPECT_EQ(render().pixelColor(kRight).alpha(), 0);
    EXPECT_EQ(target->depthStencilBuffer(), 0u) << "an empty group draws nothing";
    EXPECT_EQ(target->textureA(), 0u) << "nor holds any image of the target";
    EXPECT_EQ(targetBytes(kWidth), 0);

    const SceneObjectID mask = addObject(group, &left, QColor(255, 0, 255));
    scene->setSceneObjectMask(group, mask, true);
    addObject(group, &full, QColor(0, 255, 0));
    QImage image = render();
    EXPECT_EQ(image.pixelColor(kLeft).alpha(), 0) << "the mask keeps its group out";
    expectNear(image.pixelColor(kRight), QColor(0, 255, 0));
    const GLuint made = target->depthStencilBuffer();
    ASSERT_NE(made, 0u);
    EXPECT_EQ(targetBytes(kWidth), 3 * imageBytes(kWidth, kHeight));
    render();
    EXPECT_EQ(target->depthStencilBuffer(), made) << "made once";
    EXPECT_EQ(f->glGetError(), 0u);

    manager->setRenderingResolution(kWidth / 2, kHeight / 2);
    ASSERT_TRUE(context.makeCurrent(&surface));
    EXPECT_EQ(target->depthStencilBuffer(), 0u) << "a resize lets it go";
    EXPECT_EQ(target->textureB(), 0u) << "and the second scratch texture";
    EXPECT_EQ(target->textureA(), 0u) << "and the first";
    EXPECT_EQ(targetBytes(kWidth / 2), 0);
    render();
    EXPECT_NE(target->depthStencilBuffer(), 0u) << "the next frame that draws makes it again";
    // Its layer, bounded by the renderer's rectangle, is composed into the
    // cleared picture itself: no second scratch texture.
    EXPECT_EQ(target->textureB(), 0u);
    EXPECT_EQ(targetBytes(kWidth / 2), 2 * imageBytes(kWidth / 2, kHeight / 2));
}

// A transition written with the format's names for its images and progress
// is fed as one written with the render side's own names.
TEST_F(RenderScene, AFormatTransitionIsFedItsImagesAndProgress)
{
    renderer.setMultisampling(false);
    Scene* from = scene;
    Scene* to = addRedSceneThenBlueScene();

    to->setTransition(QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/isf/transition.fs"), 1000, GLShaderEffectId());
    ASSERT_NE(to->transition(), nullptr);
    to->setTransitionBeginScene(from);
    to->startTransition();
    renderer.advanceClockFixedStep(500.0);
    expectNear(render().pixelColor(kRight), QColor(255, 0, 0), 3);
    expectNear(render().pixelColor(kRight), QColor(128, 0, 127), 3);
    EXPECT_FALSE(to->transition()->isRunning());
}

TEST_F(RenderScene, ATransitionLeadingIntoAnotherSceneIsFinishedAndTheSceneDrawn)
{
    renderer.setMultisampling(false);
    Scene* from = scene;
    Scene* to = addRedSceneThenBlueScene();
    const QString path = writeMixTransition();
    to->setTransition(path, 1000, GLShaderEffectId());
    to->setTransitionBeginScene(from);
    to->startTransition();
    ASSERT_TRUE(to->transition()->isRunning());
    // The running transition is left leading into the other scene.
    to->transition()->setEndScene(from);
    QSignalSpy ended(to, &Scene::transitionEnded);
    renderer.advanceClockFixedStep(250.0);

    OV2::test::MessageCapture capture;
    expectNear(render().pixelColor(kRight), QColor(0, 0, 255));
    EXPECT_EQ(capture.count(QStringLiteral("Scene should be equal to the transition end scene")), 1);
    EXPECT_FALSE(to->transition()->isRunning());
    EXPECT_EQ(ended.count(), 1);
    expectNear(render().pixelColor(kRight), QColor(0, 0, 255));
    EXPECT_EQ(ended.count(), 1);
}

// Inverts the colour (one pass, GLSL with a descriptor).
const QByteArray kInvert = "#version 330 core\nin vec2 texCoords;\nout vec4 fragColor;\n"
                           "uniform sampler2D processedImage;\n"
                           "void main() { vec4 s = texture(processedImage, texCoords);"
                           " fragColor = vec4(1.0 - s.rgb, s.a); }\n";
const QByteArray kInvertDescriptor = "<SHADER><UNIFORM name=\"processedImage\"><LABEL>Image</LABEL></UNIFORM></SHADER>\n";
// Two passes: the first swaps red and blue into a half-size target, the
// second reads that target and halves the red.
const QByteArray kTwoPasses = R"(/*{"INPUTS":[{"NAME":"inputImage","TYPE":"image"}],
"PASSES":[{"TARGET":"halfsize","WIDTH":"$WIDTH/2","HEIGHT":"$HEIGHT/2"},{}]}*/
void main() {
    if (PASSINDEX == 0) gl_FragColor = vec4(IMG_THIS_PIXEL(inputImage).bgr, 1.0);
    else gl_FragColor = IMG_THIS_PIXEL(halfsize) * vec4(0.5, 1.0, 1.0, 1.0);
})";

std::vector<GLShaderEffect*> RenderScene::addTwoPassMasterEffect()
{
    EXPECT_NE(makeEffect("twopasses.fs", kTwoPasses), nullptr);
    manager->addMasterShaderEffect(lastEffectId);
    return manager->masterShaderEffects();
}

TEST_F(RenderScene, GroupSceneAndMasterEffects)
{
    renderer.setMultisampling(true);
    const RenderGroupID group = addGroup(0);
    addObject(group, &left, QColor(255, 0, 0));
    makeEffect("invert.frag", kInvert, kInvertDescriptor);
    scene->addRenderGroupShaderEffect(group, lastEffectId);
    QImage image = render();
    expectNear(image.pixelColor(kLeft), QColor(0, 255, 255), 3);
    // The inverted transparent rest stays transparent once composed.
    EXPECT_EQ(image.pixelColor(kRight).alpha(), 0);

    GLShaderEffect* twoPasses = makeEffect("twopasses.fs", kTwoPasses);
    ASSERT_NE(twoPasses, nullptr);
    ASSERT_EQ(twoPasses->passes().size(), 2u);
    manager->addMasterShaderEffect(lastEffectId);
    const std::vector<GLShaderEffect*> master = manager->masterShaderEffects();
    ASSERT_EQ(master.size(), 1u);
    image = render(master);
    // Red, inverted by the group to cyan, then blue-red swapped and halved.
    expectNear(image.pixelColor(kLeft), QColor(128, 255, 0), 3);

    // A scene effect runs between the groups and the master chain.
    makeEffect("invert2.frag", kInvert, kInvertDescriptor);
    scene->addShaderEffect(lastEffectId);
    image = render(master);
    // Cyan inverted back to red, swapped to blue, red halved (none left).
    expectNear(image.pixelColor(kLeft), QColor(0, 0, 255), 3);

    // A switched-off effect is left out.
    twoPasses->setActivated(false);
    expectNear(render(master).pixelColor(kLeft), QColor(255, 0, 0), 3);
}

// The target's depth-stencil buffer and multisampled images exist while a
// frame reads them: with multisampling on, the plain depth and stencil only
// where a group's effects or a clipped pass after the groups read the
// resolved stencil; with it off, no multisampled images. A frame drawn with
// every buffer made first, as before any went, shows the same picture as
// the next one without the unread ones, and the memory report follows.
TEST_F(RenderScene, TheTargetsBuffersFollowTheFramesThatReadThem)
{
    GLRenderFramebuffer* target = scene->mainRenderTexture()->framebuffer();
    ASSERT_NE(target, nullptr);
    // A masked group under a group with a clip shape, its own effect and
    // the scene's effect, both switched per case.
    const RenderGroupID top = addGroup(0);
    const RenderGroupID bottom = addGroup(1);
    const SceneObjectID mask = addObject(bottom, &left, QColor(255, 0, 255));
    scene->setSceneObjectMask(bottom, mask, true);
    addObject(bottom, &full, QColor(0, 255, 0, 200));
    TestMesh middle;
    middle.setId(GeoObjectID(30));
    middle.setTessellation({{-1, -0.5}, {1.2, -0.5}, {1.2, 0.7}, {-1, 0.7}}, {0, 1, 2, 0, 2, 3});
    addObject(top, &middle, QColor(255, 0, 0, 160));
    const SceneObjectID clip = addObject(top, &left, QColor(0, 0, 0, 0));
    scene->setSceneObjectClipShape(top, clip, true);
    GLShaderEffect* groupEffect = makeEffect("groupinvert.frag", kInvert, kInvertDescriptor);
    scene->addRenderGroupShaderEffect(top, lastEffectId);
    GLShaderEffect* sceneEffect = makeEffect("sceneinvert.frag", kInvert, kInvertDescriptor);
    scene->addShaderEffect(lastEffectId);
    const std::vector<GLShaderEffect*> master = addTwoPassMasterEffect();
    ASSERT_EQ(master.size(), 1u);

    struct Case
    {
        const char* name;
        bool msaa;
        bool fxaa;
        bool master;
        bool groupEffect;
        bool clippedSceneEffect;
        bool depthStencil;
        // Scratch colour images held: the layer image only while frames
        // resolve a layer or draw into it.
        int scratch;
    };
    // In this order each case follows one that held other buffers.
    const Case cases[] = {
        {"multisampled", true, false, false, false, false, false, 1},
        {"multisampled, FXAA", true, true, false, false, false, false, 1},
        {"multisampled, a master shader", true, false, true, false, false, false, 1},
        {"multisampled, a group effect", true, false, false, true, false, true, 2},
        {"multisampled, FXAA and a master shader", true, true, true, false, false, false, 1},
        {"multisampled, a clipped scene effect", true, false, false, false, true, true, 1},
        {"single-sampled", false, false, false, false, false, true, 2},
        {"single-sampled, FXAA and a master shader", false, true, true, false, false, true, 2},
        {"multisampled again, a group effect", true, true, false, true, false, true, 2},
        {"multisampled again", true, false, false, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.setMultisampling(c.msaa);
        renderer.setFxaaEnabled(c.fxaa);
        groupEffect->setActivated(c.groupEffect);
        sceneEffect->setActivated(c.clippedSceneEffect);
        scene->setShadersClipped(c.clippedSceneEffect);
        const std::vector<GLShaderEffect*> masterChain = c.master ? master : std::vector<GLShaderEffect*>();
        ASSERT_TRUE(context.makeCurrent(&surface));
        ASSERT_NE(target->prepareDepthStencil(f), 0u);
        ASSERT_NE(target->prepareMultisampled(f), 0u);
        const QImage eager = render(masterChain);
        const QImage kept = render(masterChain);
        EXPECT_TRUE(kept == eager) << firstDifference(kept, eager);
        EXPECT_GT(kept.pixelColor(kRight).alpha(), 0) << "the groups draw";
        const QImage settled = render(masterChain);
        EXPECT_TRUE(settled == kept) << "a frame after the buffers settled: " << firstDifference(settled, kept);
        EXPECT_EQ(target->depthStencilBuffer() != 0, c.depthStencil);
        EXPECT_EQ(target->multisampleFramebuffer() != 0, c.msaa);
        const std::int64_t plain = imageBytes(kWidth, kHeight);
        const std::int64_t multisampled = c.msaa ? 2 * imageBytes(kWidth, kHeight, target->samples()) : 0;
        EXPECT_EQ(outputTargetBytes(), (c.scratch + (c.depthStencil ? 1 : 0)) * plain + multisampled);
        EXPECT_EQ(f->glGetError(), 0u);
    }
    dropScenes();
}

// A scene whose groups have nothing to draw is cleared and run through its
// own effects, the final pass and the master chain without the target's
// second scratch texture, and a group with no pass after it composes into
// the picture itself; the first frame whose groups draw under a final pass
// or a master effect makes it, and it stays.
TEST_F(RenderScene, TheSecondScratchTextureIsMadeByTheFirstFrameThatComposesThroughIt)
{
    GLRenderFramebuffer* target = scene->mainRenderTexture()->framebuffer();
    ASSERT_NE(target, nullptr);
    renderer.setMultisampling(false);
    const RenderGroupID group = addGroup(0);
    const SceneObjectID object = addObject(group, &left, QColor(0, 255, 0));
    GLShaderEffect* orange = makeEffect("orange.frag", "#version 330 core\nout vec4 fragColor;\n"
                                                       "void main() { fragColor = vec4(1.0, 0.5, 0.0, 1.0); }\n",
                                        "<SHADER></SHADER>\n");
    scene->addShaderEffect(lastEffectId);
    const std::vector<GLShaderEffect*> master = addTwoPassMasterEffect();
    ASSERT_EQ(master.size(), 1u);

    struct Step
    {
        const char* name;
        bool hidden;
        bool sceneEffect;
        bool fxaaAndMaster;
        QColor left;
        QColor right;
        bool second;
    };
    const QColor clear(0, 0, 0, 0);
    // The master chain's first pass makes every pixel opaque.
    const Step steps[] = {
        {"a hidden object", true, false, false, clear, clear, false},
        {"a hidden object, FXAA and a master shader", true, false, true, QColor(0, 0, 0), QColor(0, 0, 0), false},
        {"a hidden object and a scene effect", true, true, false, QColor(255, 128, 0), QColor(255, 128, 0), false},
        {"a shown object", false, false, false, QColor(0, 255, 0), clear, false},
        {"a shown object, FXAA and a master shader", false, false, true, QColor(0, 255, 0), QColor(0, 0, 0), true},
        {"hidden again, a scene effect", true, true, false, QColor(255, 128, 0), QColor(255, 128, 0), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        scene->setSceneObjectHidden(group, object, step.hidden);
        orange->setActivated(step.sceneEffect);
        renderer.setFxaaEnabled(step.fxaaAndMaster);
        const QImage image = render(step.fxaaAndMaster ? master : std::vector<GLShaderEffect*>());
        expectNear(image.pixelColor(kLeft), step.left, 3);
        expectNear(image.pixelColor(kRight), step.right, 3);
        EXPECT_EQ(target->textureB() != 0, step.second);
        const int depthStencil = target->depthStencilBuffer() != 0 ? 1 : 0;
        // A frame that draws nothing holds no image of the target.
        const bool drawsNothing = step.hidden && !step.sceneEffect && !step.fxaaAndMaster;
        EXPECT_EQ(target->textureA() != 0, !drawsNothing);
        EXPECT_EQ(outputTargetBytes(),
                  drawsNothing ? 0 : (1 + (step.second ? 1 : 0) + depthStencil) * imageBytes(kWidth, kHeight));
        EXPECT_EQ(f->glGetError(), 0u);
    }
}

// A layer composed from its samples is never resolved: such a frame holds
// no layer image (one made before it goes after it, as one made to clear
// the outputs), and its picture is the one the same frame gives with the
// layer image made before it, pixel for pixel. A frame that resolves its
// layer (edge correction, another blend mode, no multisampling) makes it.
TEST_F(RenderScene, TheLayerImageIsMadeByTheFirstFrameThatResolvesALayer)
{
    GLRenderFramebuffer* target = scene->mainRenderTexture()->framebuffer();
    ASSERT_NE(target, nullptr);
    TestMesh slanted;
    slanted.setId(GeoObjectID(3));
    slanted.setTessellation({{-1.5, -0.9}, {1.4, -0.6}, {-0.2, 0.95}}, {0, 1, 2});
    const RenderGroupID group = addGroup(0);
    const SceneObjectID object = addObject(group, &slanted, QColor(255, 255, 0, 200));
    const std::vector<GLShaderEffect*> master = addTwoPassMasterEffect();
    ASSERT_EQ(master.size(), 1u);

    struct Case
    {
        const char* name;
        bool msaa;
        bool fxaa;
        bool master;
        bool layerBounds;
        int blendMode;
        bool correction;
        bool layerImage;
    };
    const Case cases[] = {
        {"multisampled", true, false, false, true, NORMAL, false, false},
        {"multisampled, FXAA", true, true, false, true, NORMAL, false, false},
        {"multisampled, FXAA and a master shader", true, true, true, true, NORMAL, false, false},
        {"multisampled, layers over the whole frame", true, true, false, false, NORMAL, false, false},
        {"multisampled, edge correction", true, true, false, true, NORMAL, true, true},
        {"multisampled, screen", true, false, false, true, SCREEN, false, true},
        {"single-sampled, FXAA", false, true, false, true, NORMAL, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.setMultisampling(c.msaa);
        renderer.setFxaaEnabled(c.fxaa);
        renderer.setLayerBounds(c.layerBounds);
        scene->setRenderGroupBlendMode(group, c.blendMode);
        scene->setRenderGroupMsaaCorrection(group, c.correction);
        const std::vector<GLShaderEffect*> chain = c.master ? master : std::vector<GLShaderEffect*>();
        QImage lazy;
        for (const bool madeBefore : {false, true}) {
            SCOPED_TRACE(madeBefore ? "the layer image made before the frame" : "made by the frame");
            // A frame that draws nothing lets the target's images go.
            scene->setSceneObjectHidden(group, object, true);
            render();
            ASSERT_EQ(target->textureA(), 0u);
            scene->setSceneObjectHidden(group, object, false);
            if (madeBefore) {
                ASSERT_TRUE(context.makeCurrent(&surface));
                ASSERT_NE(target->prepareFirstScratch(f), 0u);
            }
            const QImage first = render(chain);
            // Made before, it goes after the frame when no pass wrote it.
            EXPECT_EQ(target->textureA() != 0, c.layerImage);
            // The groups compose into the picture itself unless a pass
            // after them rewrites it.
            EXPECT_EQ(target->textureB() != 0, c.fxaa || c.master);
            const QImage second = render(chain);
            EXPECT_TRUE(second == first) << "a second frame: " << firstDifference(second, first);
            EXPECT_GT(second.pixelColor(QPoint(151, 90)).alpha(), 0) << "the group draws";
            if (!madeBefore) {
                lazy = first;
            } else {
                EXPECT_TRUE(first == lazy) << firstDifference(first, lazy);
            }
            // The memory report counts what the target holds, and names
            // only images it holds.
            for (const MemoryAccount::Entry& e : MemoryAccount::entries())
                if (e.name == QStringLiteral("output render target") && e.width == kWidth)
                    EXPECT_FALSE(e.holds.contains(QStringLiteral("0 colour"))) << e.holds.toStdString();
            const std::int64_t plain = imageBytes(kWidth, kHeight);
            const std::int64_t samples = imageBytes(kWidth, kHeight, target->samples());
            const int scratch = (target->textureA() != 0 ? 1 : 0) + (target->textureB() != 0 ? 1 : 0);
            EXPECT_EQ(outputTargetBytes(), (scratch + (target->depthStencilBuffer() != 0 ? 1 : 0)) * plain +
                                               (target->multisampleFramebuffer() != 0 ? samples : 0) +
                                               (target->multisampleDepthStencilBuffer() != 0 ? samples : 0));
            EXPECT_EQ(f->glGetError(), 0u);
        }
    }
    dropScenes();
}

// Media shown on a shape: the look's texture is its "processedImage".
class TestTextureLook : public BlankAppearance
{
public:
    unsigned texture = 0;
    ShaderEffectStack* effects = nullptr;
    std::vector<unsigned> texturesSeen; // every texture the renderer set
};
GLuint g_processing[3] = {0, 0, 0}; // frame buffer and two 1024 x 1024 textures

GLRenderer::TextureLooks testTextureLooks()
{
    GLRenderer::TextureLooks looks;
    looks.isTexture = [](const SceneLook* a) { return dynamic_cast<const TestTextureLook*>(a) != nullptr; };
    looks.texture = [](const SceneLook* a) { return static_cast<const TestTextureLook*>(a)->texture; };
    looks.setTexture = [](SceneLook* a, unsigned t) {
        auto* look = static_cast<TestTextureLook*>(a);
        look->texture = t;
        look->texturesSeen.push_back(t);
    };
    looks.effects = [](const SceneLook* a) { return static_cast<const TestTextureLook*>(a)->effects; };
    looks.processingTargets = [](GLuint& fb, GLuint& first, GLuint& second) {
        fb = g_processing[0];
        first = g_processing[1];
        second = g_processing[2];
    };
    return looks;
}
class TestWarpGrid : public TestMesh
{
public:
    bool isWarpGrid() const override { return true; }
    const std::vector<Coordinates>& textureCoordinates() const override { return uv; }
    std::vector<Coordinates> uv;
};

TEST_F(RenderScene, DirectTextureShortcutKeepsMasterFadeAndFxaa)
{
    GLRenderer::setTextureLooks(testTextureLooks());
    renderer.setMultisampling(false);

    // A green media texture and a warp grid that covers the frame exactly.
    QImage green(kWidth, kHeight, QImage::Format_RGBA8888);
    green.fill(QColor(0, 255, 0));
    GLuint media = 0;
    f->glGenTextures(1, &media);
    f->glBindTexture(GL_TEXTURE_2D, media);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, green.constBits());
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const float r = float(kWidth) / float(kHeight);
    TestWarpGrid grid;
    grid.setId(GeoObjectID(14));
    grid.setTessellation({{-r, -1}, {r, -1}, {r, 1}, {-r, 1}}, {0, 1, 2, 0, 2, 3});
    grid.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_TRUE(GLRenderer::meshCoversFrame(&grid, kWidth, kHeight));
    TestWarpGrid warped;
    warped.setId(GeoObjectID(15));
    warped.setTessellation({{-r, -1}, {r, -1}, {r, 1}, {-r + 0.2f, 1}}, {0, 1, 2, 0, 2, 3});
    warped.uv = grid.uv;
    EXPECT_FALSE(GLRenderer::meshCoversFrame(&warped, kWidth, kHeight)) << "a moved corner is not the frame";

    const RenderGroupID group = addGroup(0);
    auto* object = new SceneGLObject(&grid);
    const SceneObjectID id = scene->addSceneObject(group, object, -1, SceneObjectID());
    auto* look = new TestTextureLook();
    // Drawn, the look would show its own colour: red means no shortcut.
    look->setColor(QColor(255, 0, 0));
    look->texture = media;
    scene->addAppearance(group, id, look);
    EXPECT_EQ(renderer.directTexture(scene), media);

    // Nothing to change: the media texture itself goes out, undrawn.
    const unsigned before = scene->mainRenderTexture()->mainTexture();
    render();
    EXPECT_EQ(renderer.lastOutputTexture(), media);
    EXPECT_EQ(scene->mainRenderTexture()->mainTexture(), before);
    // Drawn off the outputs (a snapshot), the picture is the media texture
    // too, not the render texture's image another scene's frame left.
    renderer.renderScene(scene, {}, false);
    EXPECT_EQ(renderer.lastPicture(), media);

    struct Case { float opacity; bool fxaa; QColor expected; const char* what; };
    const Case cases[] = {
        {0.0f, false, QColor(0, 0, 0, 0), "a master fade to black darkens the shortcut"},
        {0.5f, false, QColor(0, 128, 0, 128), "half master opacity halves it"},
        {1.0f, true, QColor(0, 255, 0), "FXAA runs on it and keeps a flat image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer.setMasterOpacity(c.opacity);
        renderer.setFxaaEnabled(c.fxaa);
        const QImage image = render();
        expectNear(image.pixelColor(kRight), c.expected, 3);
        EXPECT_EQ(renderer.lastOutputTexture(), scene->mainRenderTexture()->mainTexture());
        EXPECT_EQ(renderer.lastPicture(), renderer.lastOutputTexture());
        EXPECT_NE(renderer.lastOutputTexture(), media);
    }
    renderer.setMasterOpacity(1.0f);
    renderer.setFxaaEnabled(false);

    // A master effect, a second object or a look without texture end it.
    GLShaderEffect* invert = makeEffect("invert.frag", kInvert, kInvertDescriptor);
    // Drawn, then inverted.
    expectNear(render({invert}).pixelColor(kRight), QColor(0, 255, 255), 3);
    addObject(group, &left, QColor(0, 0, 255));
    EXPECT_EQ(renderer.directTexture(scene), 0u);
    // Drawn, not shortcut.
    expectNear(render().pixelColor(kRight), QColor(255, 0, 0));
    look->texture = 0;
    EXPECT_EQ(render().pixelColor(kRight).alpha(), 0) << "a texture look without texture is skipped";

    // Texture effects run on the media at 1024 x 1024 into the shared
    // processing textures, alternating; the look draws the result and gets
    // its own texture back afterwards.
    f->glGenFramebuffers(1, &g_processing[0]);
    for (int k = 1; k < 3; ++k) {
        f->glGenTextures(1, &g_processing[k]);
        f->glBindTexture(GL_TEXTURE_2D, g_processing[k]);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    ShaderEffectStack stack;
    makeEffect("invert3.frag", kInvert, kInvertDescriptor);
    stack.addShaderEffect(lastEffectId);
    look->effects = &stack;
    look->texture = media;
    EXPECT_TRUE(GLRenderer::hasTextureEffects(look));
    EXPECT_EQ(renderer.directTexture(scene), 0u) << "no shortcut with texture effects";
    look->texturesSeen.clear();
    render();
    ASSERT_EQ(look->texturesSeen.size(), 2u);
    EXPECT_EQ(look->texturesSeen[0], g_processing[1]) << "one effect: its output is the first texture";
    EXPECT_EQ(look->texturesSeen[1], media) << "restored after drawing";
    context.makeCurrent(&surface);
    const QImage processed = GLRenderer::textureToImage(g_processing[1], f);
    ASSERT_EQ(processed.size(), QSize(1024, 1024));
    expectNear(processed.pixelColor(512, 512), QColor(255, 0, 255), 3);
    look->effects = nullptr;
    f->glDeleteFramebuffers(1, &g_processing[0]);
    f->glDeleteTextures(2, &g_processing[1]);
    dropScenes();
    f->glDeleteTextures(1, &media);
}

TEST_F(RenderScene, ClippedSceneEffectFollowsThisFramesClipShapesOnly)
{
    // The scene's clip region (stencil bit 3) lives across groups, also in
    // the multisampled stencil; a clip shape gone must not clip the next
    // frame's effect.
    for (bool msaa : {false, true}) {
        SCOPED_TRACE(msaa ? "multisampled" : "single-sampled");
        renderer.setMultisampling(msaa);
        scene = manager->scene(manager->addScene(SceneID()));
        scene->setShadersClipped(true);
        makeEffect(msaa ? "invertms.frag" : "invert.frag", kInvert, kInvertDescriptor);
        scene->addShaderEffect(lastEffectId);
        const RenderGroupID group = addGroup(0);
        addObject(group, &full, QColor(255, 0, 0));
        const SceneObjectID shape = addObject(group, &left, QColor(0, 0, 0, 0));
        scene->setSceneObjectClipShape(group, shape, true);

        QImage image = render();
        expectNear(image.pixelColor(kLeft), QColor(0, 255, 255), 3);
        // Outside the clip the image is untouched.
        expectNear(image.pixelColor(kRight), QColor(255, 0, 0), 3);

        scene->setSceneObjectClipShape(group, shape, false);
        for (int frame = 0; frame < 2; ++frame) {
            image = render();
            expectNear(image.pixelColor(kLeft), QColor(255, 0, 0), 3);
            expectNear(image.pixelColor(kRight), QColor(255, 0, 0), 3);
        }
    }
}

TEST_F(RenderScene, SharedLayerMatchesGroupsComposedOneByOne)
{
    // Plain groups share one layer; at 99 % opacity each is composed alone.
    TestMesh middle;
    middle.setId(GeoObjectID(20));
    middle.setTessellation({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {0, 1, 2, 0, 2, 3});
    for (bool msaa : {false, true}) {
        SCOPED_TRACE(msaa ? "multisampled" : "single-sampled");
        renderer.setMultisampling(msaa);
        QImage images[2];
        for (int k = 0; k < 2; ++k) {
            scene = manager->scene(manager->addScene(SceneID()));
            const float opacity = k == 0 ? 100.0f : 99.0f;
            addObject(addGroup(0, NORMAL, opacity), &left, QColor(255, 0, 0, 200));
            addObject(addGroup(1, NORMAL, opacity), &middle, QColor(0, 255, 0, 160));
            addGroup(2, NORMAL, opacity); // empty: keeps the layer open
            addObject(addGroup(3, NORMAL, opacity), &full, QColor(0, 0, 255));
            images[k] = render();
        }
        for (const QPoint& p : {kLeft, QPoint(130, 90), QPoint(160, 90), kRight})
            expectNear(images[0].pixelColor(p), images[1].pixelColor(p), 4);
        // Red over green over blue, each at its own alpha.
        expectNear(images[0].pixelColor(QPoint(130, 90)), QColor(200, 35, 20), 4);
    }
    dropScenes();
}

TEST_F(RenderScene, GeneratorEffectRendersIntoATexture)
{
    makeEffect("orange.frag", "#version 330 core\nout vec4 fragColor;\n"
                              "void main() { fragColor = vec4(1.0, 0.5, 0.0, 1.0); }\n",
               "<SHADER></SHADER>\n");
    GLRenderFramebuffer* target = scene->mainRenderTexture()->framebuffer();
    const GLuint output = target->prepareFirstScratch(f);
    renderer.renderEffectToTexture(lastEffectId.value(), target->framebuffer(), output, kWidth, kHeight, f);
    expectNear(GLRenderer::textureToImage(output, f).pixelColor(kRight), QColor(255, 128, 0), 3);
    // An identifier no effect has leaves the texture as it was.
    renderer.renderEffectToTexture(9999, target->framebuffer(), output, kWidth, kHeight, f);
    expectNear(GLRenderer::textureToImage(output, f).pixelColor(kLeft), QColor(255, 128, 0), 3);
    EXPECT_EQ(f->glGetError(), 0u);
}

} // namespace

TEST_F(RenderScene, OnlyTheDisplayedSceneReachesTheOutputs)
{
    renderer.setMultisampling(false);
    addObject(addGroup(0), &full, QColor(255, 0, 0));
    Scene* preview = manager->scene(manager->addScene(SceneID()));
    Scene* displayed = scene;
    scene = preview;
    addObject(addGroup(0), &full, QColor(0, 0, 255));

    const std::uint64_t before = renderer.outputFrames();
    renderer.renderScene(displayed, {});
    const auto sent = renderer.lastOutputTexture();
    renderer.renderScene(preview, {}, false);
    EXPECT_EQ(renderer.outputFrames(), before + 1);
    EXPECT_EQ(renderer.lastOutputTexture(), sent) << "the preview never replaces the output";
    // The preview is still drawn, into its own render texture.
    EXPECT_TRUE(context.makeCurrent(&surface));
    f->glFinish();
    expectNear(GLRenderer::textureToImage(preview->mainRenderTexture()->mainTexture(), f).pixelColor(kRight),
               QColor(0, 0, 255));
}

// A texture look's effects run over the whole processing image, whatever
// was drawn before them: here they swap the media's halves, so a look that
// shows the media unchanged gives the wrong colour on each side.
TEST_F(RenderScene, TextureEffectsCoverTheWholeImageAfterEarlierLooks)
{
    TextureAppearance::installRendererTable();
    // Red on the left half of the media, blue on the right.
    QImage bands(64, 64, QImage::Format_RGBA8888);
    for (int y = 0; y < bands.height(); ++y)
        for (int x = 0; x < bands.width(); ++x)
            bands.setPixelColor(x, y, x < 32 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    GLuint media = 0;
    f->glGenTextures(1, &media);
    f->glBindTexture(GL_TEXTURE_2D, media);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, bands.constBits());
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    const QByteArray swapHalves = "#version 330 core\nin vec2 texCoords;\nout vec4 fragColor;\n"
                                  "uniform sampler2D processedImage;\nvoid main() { fragColor = "
                                  "texture(processedImage, vec2(fract(texCoords.x + 0.5), texCoords.y)); }\n";
    // Both looks lie on the right half of the frame: pixels 160 .. 320.
    const float r = float(kWidth) / float(kHeight);
    BilinearPatch grid(Coordinates(0, 1), Coordinates(r, 1), Coordinates(0, -1), Coordinates(r, -1), 2, 2, 4);
    grid.setId(GeoObjectID(30));

    auto addTextureLook = [&](RenderGroupID group, SceneObjectID object, bool withEffect) {
        auto* look = new TextureAppearance();
        scene->addAppearance(group, object, look);
        look->setTexture(media);
        if (withEffect) {
            makeEffect("swaphalves.frag", swapHalves, kInvertDescriptor);
            look->addShaderEffect(lastEffectId);
        }
        EXPECT_EQ(GLRenderer::textureOfLook(look), media);
    };
    struct Case
    {
        const char* what;
        bool sameShape; // the look with effects is the shape's second look, else a second group's
    };
    const Case cases[] = {
        {"the second texture look of one shape", true},
        {"the texture look of the group drawn second", false},
    };
    for (bool msaa : {false, true}) {
        renderer.setMultisampling(msaa);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (msaa ? ", multisampled" : ", single-sampled"));
            scene = manager->scene(manager->addScene(SceneID()));
            // The group listed first is drawn last, on top.
            const RenderGroupID top = addGroup(0);
            const RenderGroupID below = c.sameShape ? top : addGroup(1);
            const SceneObjectID first = scene->addSceneObject(below, new SceneGLObject(&grid), -1, SceneObjectID());
            addTextureLook(below, first, false);
            const SceneObjectID second =
                c.sameShape ? first : scene->addSceneObject(top, new SceneGLObject(&grid), -1, SceneObjectID());
            addTextureLook(top, second, true);
            for (int frame = 0; frame < 2; ++frame) {
                const QImage image = render();
                expectNear(image.pixelColor(200, 90), QColor(0, 0, 255), 3);
                expectNear(image.pixelColor(280, 90), QColor(255, 0, 0), 3);
                EXPECT_EQ(image.pixelColor(kLeft).alpha(), 0) << "nothing on the left half";
            }
            manager->removeScene(scene->id());
        }
    }
    dropScenes();
    f->glDeleteTextures(1, &media);
}
