// Every program a frame draws a look with is built when the look is
// assigned, never by the frame: the look's own, its shape's default look's
// and the renderer's batches', for every kind of look.
#include "src/appearance/effectappearance.h"
#include "src/appearance/glappearance.h"
#include "src/appearance/textureappearance.h"
#include "src/core/base/glutils.h"
#include "src/core/glrenderer.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/geometry/bilinearpatch.h"
#include "support/scenerenderfixture.h"
#include "support/testmesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test_glappearance_firstframe {

using namespace OV2;

namespace {

// Fixture that owns the image and the meshes the scenes draw. Scene objects are built on raw mesh
// pointers, so the meshes stay here until the releaseMeshes hook clears them, even after a test
// has removed the scene that used them.
class FirstFrame : public OV2::test::SceneRenderFixture
{
protected:
    FirstFrame() : SceneRenderFixture(160, 90) {}

    void SetUp() override
    {
        SceneRenderFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the GL calls below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        const std::vector<unsigned char> pixels(8 * 8 * 4, 200);
        f->glGenTextures(1, &image);
        f->glBindTexture(GL_TEXTURE_2D, image);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Only level 0 is uploaded, while the default minifying filter reads mipmaps. Without this
        // limit the texture would be incomplete and would not sample as the image.
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        f->glBindTexture(GL_TEXTURE_2D, 0);
    }
    void releaseMeshes() override { meshes.clear(); }
    void beforeRendererRelease() override { f->glDeleteTextures(1, &image); }

    // An L-shaped mesh over x0..x1 (canvas units), or a warp grid there.
    GeoObject* addMesh(float x0, float x1, bool grid)
    {
        std::unique_ptr<GeoObject> mesh;
        if (grid) {
            mesh = std::make_unique<BilinearPatch>(Coordinates(x0, 0.8f), Coordinates(x1, 0.8f),
                                                   Coordinates(x0, -0.8f), Coordinates(x1, -0.8f), 3, 3, 4);
        } else {
            auto l = std::make_unique<TestMesh>();
            // The upright of the L takes the left 40% of the width: for -1.5..-0.4 it ends at -1.5
            // + 0.4 * 1.1 = -1.06.
            const float xm = x0 + 0.4f * (x1 - x0);
            l->setTessellation({{x0, -0.8f}, {x1, -0.8f}, {x1, -0.2f}, {xm, -0.2f}, {xm, 0.8f}, {x0, 0.8f}},
                               {1, 2, 3, 1, 3, 4, 1, 4, 5, 1, 5, 0});
            mesh = std::move(l);
        }
        // Within a test the list only grows, so ids run 1, 2, 3 and none comes back, even when a
        // new scene is filled.
        mesh->setId(GeoObjectID(quint32(meshes.size() + 1)));
        meshes.push_back(std::move(mesh));
        // The pointer stays valid as the vector grows, since only the owning unique_ptr moves and
        // not the mesh.
        return meshes.back().get();
    }

    GLuint image = 0;
    std::vector<std::unique_ptr<GeoObject>> meshes;
};

struct Kind
{
    std::string name;
    // Called once per shape, and must return a new look each time, as the result is handed to a
    // scene object.
    std::function<GLAppearance*()> make;
    bool grid = false;
};

TEST_F(FirstFrame, AFirstFrameAfterAssigningEachLookCompilesNothing)
{
    std::vector<Kind> kinds;
    for (int effect = 0; effect < 22; ++effect) {
        // Some numbers may give no look. The probe only finds that out and is destroyed at once;
        // the scene gets looks made afresh by the lambda, which copies the number because the loop
        // variable is gone by then.
        std::unique_ptr<GLAppearance> probe(createEffectAppearance(effect));
        if (probe)
            kinds.push_back({"the look of effect " + std::to_string(effect), [effect] {
                                 return createEffectAppearance(effect);
                             }});
    }
    // Keeps the test from passing on a nearly empty list, should the factory begin to return null
    // for many numbers.
    ASSERT_GE(kinds.size(), 18u);
    kinds.push_back({"an image on warp grids", [] { return new TextureAppearance(); }, true});
    kinds.push_back({"a projection on warp grids", [] { return new TextureAppearance(true); }, true});

    // A frame drawn before the first count keeps whatever it builds itself out of the total
    // compared at the end.
    render();
    const std::size_t buildsAtStart = shaderProgramBuilds();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        scene = manager->scene(manager->addScene(SceneID()));
        const RenderGroupID group = scene->addRenderGroup(RenderGroupID());
        // Two shapes apart, so that the looks that can be batched are.
        std::vector<GLAppearance*> looks;
        // The shapes span -1.5..-0.4 and 0.3..1.4, which leaves a gap of 0.7.
        for (float x0 : {-1.5f, 0.3f}) {
            GeoObject* mesh = addMesh(x0, x0 + 1.1f, kind.grid);
            const SceneObjectID id = scene->addSceneObject(group, new SceneGLObject(mesh), -1, SceneObjectID());
            GLAppearance* look = kind.make();
            scene->addAppearance(group, id, look);
            if (auto* texture = dynamic_cast<TextureAppearance*>(look))
                texture->setTexture(image);
            looks.push_back(look);
        }
        // Checked before any render, so a program found here can only come from the assignment.
        for (GLAppearance* look : looks)
            ASSERT_NE(look->program(), nullptr) << "built when assigned";
        // Counted after both looks are assigned, so the difference covers the render alone.
        const std::size_t before = shaderProgramBuilds();
        render();
        EXPECT_EQ(shaderProgramBuilds(), before) << "the first frame built a program";
        manager->removeScene(scene->id());
    }
    // Shows that the counter does move: if it stood still, every equality in the loop would hold
    // without proving anything.
    EXPECT_GT(shaderProgramBuilds(), buildsAtStart) << "assigning the looks built their programs";
}

// The batches draw on the first frame with the programs the looks hold.
TEST_F(FirstFrame, TheFirstBatchedFrameCompilesNothing)
{
    // Composed on its own, the shapes' layer leaves the players' one its
    // depth marks.
    const RenderGroupID group = scene->addRenderGroup(RenderGroupID());
    scene->setRenderGroupOpacity(group, 90.0f);
    for (int k = 0; k < 3; ++k) {
        // The shapes start at -1.7, -0.5 and 0.7 and are 0.9 wide, so neighbours stay 0.3 apart.
        const float x0 = -1.7f + 1.2f * float(k);
        GeoObject* mesh = addMesh(x0, x0 + 0.9f, false);
        const SceneObjectID id = scene->addSceneObject(group, new SceneGLObject(mesh), -1, SceneObjectID());
        scene->addAppearance(group, id, createEffectAppearance(3));
    }
    const RenderGroupID players = scene->addRenderGroup(RenderGroupID());
    scene->setRenderGroupOrder(players, 1);
    for (int k = 0; k < 2; ++k) {
        // The grids span -1.0..-0.2 and 0.1..0.9: clear of each other, but over parts of the
        // shapes in the first group.
        const float x0 = -1.0f + 1.1f * float(k);
        GeoObject* mesh = addMesh(x0, x0 + 0.8f, true);
        const SceneObjectID id = scene->addSceneObject(players, new SceneGLObject(mesh), -1, SceneObjectID());
        auto* look = new TextureAppearance();
        scene->addAppearance(players, id, look);
        look->setTexture(image);
    }
    const std::size_t before = shaderProgramBuilds();
    render();
    EXPECT_EQ(shaderProgramBuilds(), before);
    // All three shapes and both grids must have gone through the batches; otherwise the unchanged
    // build count would say nothing about the batches' programs.
    EXPECT_EQ(renderer.batchedFills(), 3u);
    EXPECT_EQ(renderer.batchedLooks(), 2u);
}

} // namespace

} // namespace test_glappearance_firstframe
