// Even-odd looks drawn together in one fill batch: whole frames drawn with
// the batch against the same frames with every look drawn on its own, for
// concave shapes, shapes with holes, shapes that overlap within a group and
// across groups, translucent looks over earlier ones, masks, composed
// layers and looks that cannot join; a batch of one look draws it alone.
#include "src/appearance/plaincolorappearance.h"
#include "src/appearance/plaincolorfillbatch.h"
#include "src/core/glrenderer.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenelook.h"
#include "src/core/scenemanager.h"
#include "support/scenerenderfixture.h"
#include "support/testmesh.h"

#include <gtest/gtest.h>

#include <QImage>

#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test_glrenderer_fillbatch {

using namespace OV2;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;

class FillBatch : public OV2::test::SceneRenderFixture
{
protected:
    FillBatch() : SceneRenderFixture(kWidth, kHeight) {}

    void releaseMeshes() override { meshes.clear(); }
    void beforeRendererRelease() override { renderer.setLookBatching(true); }

    SceneObjectID addMesh(RenderGroupID group, std::vector<Coordinates> points, std::vector<std::uint32_t> triangles,
                          const glm::vec4& colour)
    {
        auto mesh = std::make_unique<TestMesh>();
        mesh->setId(GeoObjectID(quint32(meshes.size() + 1)));
        mesh->setTessellation(std::move(points), std::move(triangles));
        const SceneObjectID id = scene->addSceneObject(group, new SceneGLObject(mesh.get()), -1, SceneObjectID());
        auto* look = new PlainColorAppearance();
        scene->addAppearance(group, id, look);
        look->clients().setValue("plainColor", AnyValue(colour));
        lastLook = look;
        meshes.push_back(std::move(mesh));
        return id;
    }
    // An L of six corners over x0..x1, y0..y1, fanned from its second
    // corner: two of the fan's triangles reach outside it, and only the
    // even-odd fill gives its outline.
    SceneObjectID addL(RenderGroupID group, float x0, float y0, float x1, float y1, const glm::vec4& colour)
    {
        const float xm = x0 + 0.4f * (x1 - x0), ym = y0 + 0.4f * (y1 - y0);
        return addMesh(group, {{x0, y0}, {x1, y0}, {x1, ym}, {xm, ym}, {xm, y1}, {x0, y1}},
                       {1, 2, 3, 1, 3, 4, 1, 4, 5, 1, 5, 0}, colour);
    }
    // A square frame: the outer square's two triangles and the inner
    // square's two, whose even-odd inside is the frame with a hole.
    SceneObjectID addFrame(RenderGroupID group, float x0, float y0, float x1, float y1, const glm::vec4& colour)
    {
        const float dx = 0.3f * (x1 - x0), dy = 0.3f * (y1 - y0);
        return addMesh(group,
                       {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1},
                        {x0 + dx, y0 + dy}, {x1 - dx, y0 + dy}, {x1 - dx, y1 - dy}, {x0 + dx, y1 - dy}},
                       {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, colour);
    }
    QImage frame(bool batching)
    {
        renderer.setLookBatching(batching);
        return render();
    }

    std::vector<std::unique_ptr<TestMesh>> meshes;
    PlainColorAppearance* lastLook = nullptr;
};

struct FillCase
{
    const char* what;
    std::function<void()> build;
    // Looks the frame draws through a fill batch, and in how many batches.
    std::uint64_t batched;
    std::uint64_t batches;
};

const glm::vec4 kRed(1.0f, 0.1f, 0.1f, 0.8f);
const glm::vec4 kGreen(0.1f, 0.9f, 0.2f, 0.6f);
const glm::vec4 kBlue(0.2f, 0.3f, 1.0f, 0.7f);
const glm::vec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

TEST_F(FillBatch, BatchedFillsDrawTheSameFramesAsLooksDrawnAlone)
{
    const FillCase cases[] = {
        {"concave shapes apart, in three groups",
         [this] {
             RenderGroupID group;
             for (int k = 0; k < 6; ++k) {
                 if (k % 2 == 0)
                     group = addGroup();
                 const float x = -1.6f + 0.55f * float(k);
                 addL(group, x, -0.8f, x + 0.35f, 0.7f, k % 2 ? kGreen : kRed);
             }
         },
         6, 1},
        {"overlapping shapes in one group, each with one apart",
         [this] {
             const RenderGroupID group = addGroup();
             addL(group, -1.2f, -0.8f, 0.2f, 0.6f, kRed);
             addL(group, 1.0f, -0.9f, 1.7f, 0.0f, kBlue);
             addL(group, -0.6f, -0.4f, 0.8f, 0.9f, kGreen);
             addL(group, 1.0f, 0.2f, 1.7f, 0.9f, kRed);
         },
         // Each object added goes to the front of its group, so the last
         // added draws first: three join, and the first, over the green
         // one, draws alone.
         3, 1},
        {"a frame with a hole, a shape seen through it from a later group, one over its edge",
         [this] {
             const RenderGroupID top = addGroup();
             addFrame(top, -1.0f, -0.8f, 0.4f, 0.8f, kBlue);
             addL(top, 0.6f, -0.8f, 1.5f, 0.5f, kRed);
             const RenderGroupID below = addGroup();
             addL(below, -0.6f, -0.4f, 0.0f, 0.4f, kWhite);
             addL(below, 0.2f, -0.2f, 0.9f, 0.9f, kGreen);
         },
         4, 2},
        {"shapes in composed layers and a mask",
         [this] {
             addL(addGroup(80.0f), -1.5f, -0.8f, 0.0f, 0.6f, kRed);
             addL(addGroup(60.0f), -0.6f, -0.5f, 0.8f, 0.9f, kGreen);
             const RenderGroupID masked = addGroup();
             scene->setSceneObjectMask(masked, addL(masked, -0.2f, -0.4f, 0.4f, 0.4f, kWhite), true);
             addL(masked, -0.8f, -0.9f, 0.3f, 0.7f, kBlue);
             addL(masked, 0.5f, -0.2f, 1.4f, 1.0f, kRed);
         },
         // A layer's only shape draws alone.
         2, 1},
        {"a turning look between others draws alone",
         [this] {
             const RenderGroupID group = addGroup();
             addL(group, -1.6f, -0.8f, -0.9f, 0.7f, kRed);
             addL(group, -0.7f, -0.8f, 0.0f, 0.7f, kGreen);
             RotationSettings turn = lastLook->rotationSettings();
             turn.rotationZActive = true;
             turn.rotationPhaseOffset = 0.1f;
             lastLook->applyRotationSettings(turn);
             addL(group, 0.2f, -0.8f, 0.9f, 0.7f, kBlue);
             addL(group, 1.1f, -0.8f, 1.7f, 0.7f, kRed);
         },
         // The first, left alone by the turning one, is drawn alone too.
         2, 1},
    };
    for (bool msaa : {false, true}) {
        renderer.setMultisampling(msaa);
        for (const FillCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (msaa ? ", multisampled" : ", single-sampled"));
            scene = manager->scene(manager->addScene(SceneID()));
            nextOrder = 0;
            c.build();
            frame(false);
            const QImage alone = frame(false);
            ASSERT_FALSE(alone.isNull());
            EXPECT_EQ(renderer.batchedFills(), 0u);
            const QImage batched = frame(true);
            EXPECT_EQ(renderer.batchedFills(), c.batched);
            EXPECT_EQ(renderer.fillBatches(), c.batches);
            EXPECT_TRUE(batched == alone) << "differences: " << firstDifference(batched, alone);
            EXPECT_GT(drawnSamples(alone, 5), 20) << "the case draws something";
            manager->removeScene(scene->id());
        }
    }
}

// The even-odd fill of the batch: where the fan's triangles reach outside
// the L, and inside a frame's hole, nothing is drawn.
TEST_F(FillBatch, TheBatchFillsEachShapeEvenOdd)
{
    const RenderGroupID group = addGroup();
    addL(group, -1.6f, -0.9f, -0.2f, 0.9f, kWhite);
    addFrame(group, 0.1f, -0.9f, 1.7f, 0.9f, kWhite);
    frame(true);
    const QImage image = frame(true);
    ASSERT_EQ(renderer.batchedFills(), 2u);
    ASSERT_EQ(renderer.fillBatches(), 1u);
    // Canvas units to pixels, top row first.
    auto at = [&](float x, float y) {
        const float half = 0.5f * float(kHeight);
        return image.pixelColor(int(0.5f * kWidth + x * half), int(0.5f * kHeight - y * half)).alpha();
    };
    EXPECT_GT(at(-1.5f, -0.8f), 0) << "the L's corner";
    EXPECT_GT(at(-1.5f, 0.8f), 0) << "the L's upright";
    EXPECT_EQ(at(-0.4f, 0.6f), 0) << "outside the L, inside its fan";
    EXPECT_GT(at(0.2f, 0.0f), 0) << "the frame's side";
    EXPECT_EQ(at(0.9f, 0.0f), 0) << "the frame's hole";
}

// Every frame makes the batch again; made of the same looks in the same
// places it is drawn from the buffers it wrote before. A shape that moved,
// or a look that changed colour, writes them again and shows as drawn
// alone.
TEST_F(FillBatch, TheSameFillsAreNotWrittenAgainAndAMovedShapeIs)
{
    struct RestoreFactory
    {
        ~RestoreFactory() { PlainColorFillBatch::install(); }
    } restore;
    const RenderGroupID group = addGroup();
    for (int k = 0; k < 3; ++k)
        addL(group, -1.6f + 1.1f * float(k), -0.7f, -0.8f + 1.1f * float(k), 0.7f, kGreen);
    frame(false);
    PlainColorFillBatch* batch = nullptr;
    watchBatches(setSceneFillBatchFactory, batch);
    const QImage first = frame(true);
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(renderer.batchedFills(), 3u);
    const int written = batch->uploads();
    EXPECT_EQ(written, 1);
    const QImage again = frame(true);
    EXPECT_EQ(batch->uploads(), written) << "nothing changed: the buffers stay";
    EXPECT_TRUE(again == first) << "differences: " << firstDifference(again, first);

    meshes[1]->translate(Coordinates(0.05f, 0.2f));
    const QImage moved = frame(true);
    EXPECT_EQ(batch->uploads(), written + 1);
    EXPECT_FALSE(moved == first) << "the shape moved";
    const QImage movedAlone = frame(false);
    EXPECT_TRUE(moved == movedAlone) << "differences: " << firstDifference(moved, movedAlone);

    lastLook->clients().setValue("plainColor", AnyValue(kRed));
    const QImage recoloured = frame(true);
    EXPECT_EQ(batch->uploads(), written + 2);
    EXPECT_FALSE(recoloured == moved) << "a look changed colour";
    const QImage recolouredAlone = frame(false);
    EXPECT_TRUE(recoloured == recolouredAlone) << "differences: " << firstDifference(recoloured, recolouredAlone);
}

} // namespace

} // namespace test_glrenderer_fillbatch
