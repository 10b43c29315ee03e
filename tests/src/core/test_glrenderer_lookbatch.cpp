// Texture looks drawn together in one batch: whole frames drawn with the
// batch against the same frames with every look drawn on its own, for
// players that overlap at their edges, several images, other looks in
// between, layers of their own, masks and clipping; a batch made again of
// the same looks keeps the buffers it wrote.
#include "src/appearance/blankappearance.h"
#include "src/appearance/textureappearance.h"
#include "src/appearance/texturelookbatch.h"
#include "src/core/glrenderer.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glrendertexture.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenelook.h"
#include "src/core/scenemanager.h"
#include "src/geometry/bilinearpatch.h"
#include "support/scenerenderfixture.h"
#include "support/testmesh.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test_glrenderer_lookbatch {

using namespace OV2;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;

class LookBatch : public OV2::test::SceneRenderFixture
{
protected:
    LookBatch() : SceneRenderFixture(kWidth, kHeight) {}

    void SetUp() override
    {
        SceneRenderFixture::SetUp();
        if (HasFatalFailure())
            return;
        TextureAppearance::installRendererTable();
        // Two images of translucent bands, with fully transparent texels
        // that the look discards.
        for (int k = 0; k < 2; ++k) {
            std::vector<unsigned char> pixels(32 * 32 * 4);
            for (int i = 0; i < 32 * 32; ++i) {
                const int x = i % 32, y = i / 32;
                pixels[i * 4 + 0] = (unsigned char)(k ? 40 + 6 * y : 8 * x);
                pixels[i * 4 + 1] = (unsigned char)(k ? 200 : 255 - 7 * y);
                pixels[i * 4 + 2] = (unsigned char)(k ? 7 * x : 90);
                pixels[i * 4 + 3] = (unsigned char)((x + y) % 9 == 0 ? 0 : 120 + 4 * ((x * 3 + y) % 32));
            }
            f->glGenTextures(1, &images[k]);
            f->glBindTexture(GL_TEXTURE_2D, images[k]);
            f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        f->glBindTexture(GL_TEXTURE_2D, 0);
    }
    void releaseMeshes() override
    {
        grids.clear();
        meshes.clear();
    }
    void beforeRendererRelease() override
    {
        f->glDeleteTextures(2, images);
        renderer.setLookBatching(true);
    }

    // A warp grid of 3 x 3 cells over x0..x1, y0..y1 (canvas units), its
    // top edge leaning by `lean`, showing image `image`.
    SceneObjectID addPlayer(RenderGroupID group, float x0, float y0, float x1, float y1, int image,
                            float lean = 0.0f)
    {
        auto grid = std::make_unique<BilinearPatch>(Coordinates(x0 + lean, y1), Coordinates(x1 + lean, y1),
                                                    Coordinates(x0, y0), Coordinates(x1, y0), 3, 3, 4);
        grid->setId(GeoObjectID(quint32(grids.size() + meshes.size() + 1)));
        const SceneObjectID id = scene->addSceneObject(group, new SceneGLObject(grid.get()), -1, SceneObjectID());
        auto* look = new TextureAppearance();
        scene->addAppearance(group, id, look);
        looks.push_back({look, image});
        grids.push_back(std::move(grid));
        return id;
    }
    SceneObjectID addShape(RenderGroupID group, float x0, float y0, float x1, float y1, const QColor& colour)
    {
        auto mesh = std::make_unique<TestMesh>();
        mesh->setId(GeoObjectID(quint32(grids.size() + meshes.size() + 1)));
        mesh->setTessellation({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {0, 1, 2, 0, 2, 3});
        const SceneObjectID id = scene->addSceneObject(group, new SceneGLObject(mesh.get()), -1, SceneObjectID());
        auto* look = new BlankAppearance();
        look->setColor(colour);
        scene->addAppearance(group, id, look);
        meshes.push_back(std::move(mesh));
        return id;
    }
    QImage frame(bool batching)
    {
        renderer.setLookBatching(batching);
        // Looks made before their GL state keep no image: it is given now.
        for (const auto& [look, image] : looks)
            if (look->texture() != images[image])
                look->setTexture(images[image]);
        return render();
    }

    GLuint images[2] = {0, 0};
    std::vector<std::unique_ptr<BilinearPatch>> grids;
    std::vector<std::unique_ptr<TestMesh>> meshes;
    std::vector<std::pair<TextureAppearance*, int>> looks;
};

struct BatchCase
{
    const char* what;
    std::function<void()> build;
    // Looks the frame draws through a batch, in how many batches, and how
    // many of those need neither depth nor stencil test (no look of theirs
    // meets another of its layer, and no mask is in it).
    std::uint64_t batched;
    std::uint64_t batches;
    std::uint64_t untested;
};

TEST_F(LookBatch, BatchedLooksDrawTheSameFramesAsLooksDrawnAlone)
{
    const BatchCase cases[] = {
        {"players in rows, overlapping their neighbours",
         [this] {
             for (int k = 0; k < 8; ++k) {
                 const float x = -1.7f + 0.8f * float(k % 4);
                 const float y = -1.0f + 1.0f * float(k / 4);
                 addPlayer(addGroup(), x, y, x + 0.9f, y + 1.1f, 0, 0.08f * float(k % 3 - 1));
             }
         },
         8, 1, 0},
        {"two images and a plain shape between players",
         [this] {
             addPlayer(addGroup(), -1.6f, -0.9f, -0.2f, 0.6f, 0);
             addPlayer(addGroup(), -0.5f, -0.6f, 0.7f, 0.9f, 0);
             addPlayer(addGroup(), 0.3f, -0.9f, 1.5f, 0.3f, 1);
             addShape(addGroup(), -0.3f, -0.3f, 0.9f, 0.5f, QColor(255, 0, 0, 140));
             addPlayer(addGroup(), 0.0f, 0.0f, 1.7f, 1.0f, 1);
             addPlayer(addGroup(), -1.0f, 0.1f, 0.2f, 1.0f, 1);
         },
         5, 3, 0},
        {"one group of overlapping players",
         [this] {
             const RenderGroupID group = addGroup();
             addPlayer(group, -1.2f, -0.8f, 0.4f, 0.6f, 0, 0.2f);
             addPlayer(group, -0.4f, -0.4f, 1.0f, 0.9f, 0, -0.1f);
             addPlayer(group, 0.2f, -0.9f, 1.6f, 0.2f, 0);
         },
         3, 1, 0},
        {"a grid of players apart from one another",
         [this] {
             for (int k = 0; k < 6; ++k) {
                 const float x = -1.6f + 1.1f * float(k % 3);
                 const float y = -0.9f + 0.95f * float(k / 3);
                 addPlayer(addGroup(), x, y, x + 0.9f, y + 0.8f, 0, 0.05f * float(k % 2));
             }
         },
         6, 1, 1},
        {"players apart from one another, one of them masked",
         [this] {
             const RenderGroupID masked = addGroup();
             scene->setSceneObjectMask(masked, addShape(masked, -1.0f, -0.3f, -0.4f, 0.3f, QColor(0, 0, 255)), true);
             addPlayer(masked, -1.5f, -0.8f, -0.1f, 0.7f, 0);
             addPlayer(masked, 0.3f, -0.8f, 1.5f, 0.7f, 0);
         },
         2, 1, 0},
        {"players in layers of their own, over a mask and a clip shape",
         [this] {
             addPlayer(addGroup(90.0f), -1.5f, -0.8f, 0.0f, 0.6f, 0);
             addPlayer(addGroup(75.0f, SCREEN), -0.6f, -0.5f, 0.8f, 0.9f, 1);
             const RenderGroupID masked = addGroup(80.0f);
             scene->setSceneObjectMask(masked, addShape(masked, -0.2f, -0.4f, 0.3f, 0.4f, QColor(0, 0, 255)), true);
             addPlayer(masked, -0.8f, -0.9f, 0.9f, 0.7f, 0);
             addPlayer(masked, 0.1f, -0.2f, 1.4f, 1.0f, 1);
             const RenderGroupID clipping = addGroup();
             const SceneObjectID shape = addShape(clipping, 0.5f, -0.8f, 1.6f, 0.4f, QColor(0, 0, 0, 0));
             scene->setSceneObjectClipShape(clipping, shape, true);
             const SceneObjectID inside = addPlayer(clipping, 0.2f, -1.0f, 1.8f, 0.9f, 0);
             scene->setSceneObjectClipped(clipping, inside, true);
             addPlayer(clipping, -1.8f, 0.2f, -0.6f, 1.0f, 0);
         },
         // The masked group's two players show two images; the clipped
         // one and its unclipped neighbour differ in their stencil test.
         // The players alone in their layers, and the neighbour, which
         // meets no other look of its layer, draw untested.
         6, 6, 3},
    };
    for (bool msaa : {false, true}) {
        renderer.setMultisampling(msaa);
        for (const BatchCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (msaa ? ", multisampled" : ", single-sampled"));
            scene = manager->scene(manager->addScene(SceneID()));
            looks.clear();
            nextOrder = 0;
            c.build();
            // The first frame makes the looks' GL state.
            frame(false);
            const QImage alone = frame(false);
            ASSERT_FALSE(alone.isNull());
            EXPECT_EQ(renderer.batchedLooks(), 0u);
            const QImage batched = frame(true);
            EXPECT_EQ(renderer.batchedLooks(), c.batched);
            EXPECT_EQ(renderer.lookBatches(), c.batches);
            EXPECT_EQ(renderer.untestedLookBatches(), c.untested);
            EXPECT_TRUE(batched == alone) << "differences: " << firstDifference(batched, alone);
            EXPECT_GT(drawnSamples(alone, 5), 20) << "the case draws something";
            manager->removeScene(scene->id());
        }
    }
}

// The looks' area installs the batch when the first texture look is made,
// as the application does when its first player is added: frames drawn
// before that, with plain looks only, must not leave the renderer without
// a batch for the rest of the session.
TEST_F(LookBatch, PlayersAddedAfterTheFirstFramesAreBatched)
{
    struct RestoreLooks
    {
        ~RestoreLooks() { TextureAppearance::installRendererTable(); }
    } restore;
    setSceneLookBatchFactory(nullptr);
    addShape(addGroup(), -1.7f, -1.0f, -1.2f, 1.0f, QColor(0, 200, 0, 180));
    for (bool msaa : {false, true}) {
        renderer.setMultisampling(msaa);
        frame(true);
    }
    ASSERT_EQ(renderer.batchedLooks(), 0u);
    TextureAppearance::installRendererTable();
    for (int k = 0; k < 4; ++k)
        addPlayer(addGroup(), -1.0f + 0.6f * float(k), -0.8f, -0.3f + 0.6f * float(k), 0.8f, 0,
                  0.08f * float(k % 3 - 1));
    for (bool msaa : {false, true}) {
        SCOPED_TRACE(msaa ? "multisampled" : "single-sampled");
        renderer.setMultisampling(msaa);
        frame(false);
        const QImage alone = frame(false);
        const QImage batched = frame(true);
        EXPECT_EQ(renderer.batchedLooks(), 4u);
        EXPECT_EQ(renderer.lookBatches(), 1u);
        EXPECT_TRUE(batched == alone) << "differences: " << firstDifference(batched, alone);
    }
}

// Every frame makes the batch again; made of the same looks in the same
// places it is drawn from the buffers it wrote before. A player that moved
// writes them again and shows where it went, as drawn alone.
TEST_F(LookBatch, TheSameLooksAreNotWrittenAgainAndAMovedPlayerIs)
{
    struct RestoreLooks
    {
        ~RestoreLooks() { TextureAppearance::installRendererTable(); }
    } restore;
    const RenderGroupID group = addGroup();
    for (int k = 0; k < 3; ++k)
        addPlayer(group, -1.2f + 0.8f * float(k), -0.6f, -0.6f + 0.8f * float(k), 0.6f, 0);
    // The looks are made and drawn once alone (the first look made installs
    // the texture looks' own batch factory); the renderer makes its batch at
    // the first batched frame, through this factory.
    frame(false);
    TextureLookBatch* batch = nullptr;
    watchBatches(setSceneLookBatchFactory, batch);
    const QImage first = frame(true);
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(renderer.batchedLooks(), 3u);
    ASSERT_EQ(renderer.lookBatches(), 1u);
    const int written = batch->uploads();
    EXPECT_EQ(written, 1);
    const QImage again = frame(true);
    EXPECT_EQ(batch->uploads(), written) << "nothing changed: the buffers stay";
    EXPECT_TRUE(again == first) << "differences: " << firstDifference(again, first);

    grids[1]->translate(Coordinates(0.1f, 0.25f));
    const QImage moved = frame(true);
    EXPECT_EQ(batch->uploads(), written + 1);
    EXPECT_FALSE(moved == first) << "the player moved";
    const QImage alone = frame(false);
    EXPECT_TRUE(moved == alone) << "differences: " << firstDifference(moved, alone);
    frame(true);
    EXPECT_EQ(batch->uploads(), written + 1);
}

TEST_F(LookBatch, LooksWithoutADepthMarkOrWithEffectsDrawAlone)
{
    addPlayer(addGroup(), -1.2f, -0.8f, 0.4f, 0.6f, 0);
    addPlayer(addGroup(), -0.4f, -0.4f, 1.0f, 0.9f, 0);
    frame(true);
    frame(true);
    ASSERT_EQ(renderer.batchedLooks(), 2u);
    // Stencil marks in place of depth marks: each look draws on its own.
    renderer.setDepthCoverage(false);
    const QImage stencil = frame(true);
    EXPECT_EQ(renderer.batchedLooks(), 0u);
    renderer.setDepthCoverage(true);
    const QImage depth = frame(true);
    EXPECT_EQ(renderer.batchedLooks(), 2u);
    EXPECT_TRUE(stencil == depth) << "differences: " << firstDifference(stencil, depth);
}

// Warp grids are clip shapes from the start: a show of plain players must
// not pay a stencil mark per player, and a frame that reads the marks must
// still get every one of them.
TEST_F(LookBatch, ClipMarksAreDrawnOnlyWhenTheFrameReadsTheirBits)
{
    struct Case
    {
        const char* what;
        // Adds the reader, if any; returns the clip-shape marks expected.
        std::function<std::uint64_t()> reader;
    };
    constexpr int players = 6;
    const Case cases[] = {
        {"players alone", [] { return std::uint64_t(0); }},
        {"a clipped object under a curve clip shape (a bit grids do not write)",
         [this] {
             const RenderGroupID group = addGroup();
             scene->setSceneObjectClipShape(group, addShape(group, -1.9f, -1.0f, -1.5f, 1.0f, QColor(0, 0, 0, 0)), true);
             scene->setSceneObjectClipped(group, addPlayer(group, -1.9f, -1.0f, -1.2f, 1.0f, 1), true);
             return std::uint64_t(1);
         }},
        {"a group's looks clipped to its curves, a bit grids do not write",
         [this] {
             scene->setRenderGroupEffectsClipped(scene->renderGroups().ids().front(), true);
             return std::uint64_t(0);
         }},
        {"the scene's effects clipped",
         [this] {
             scene->setShadersClipped(true);
             return std::uint64_t(players);
         }},
    };
    for (bool msaa : {false, true}) {
        renderer.setMultisampling(msaa);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (msaa ? ", multisampled" : ", single-sampled"));
            scene = manager->scene(manager->addScene(SceneID()));
            looks.clear();
            nextOrder = 0;
            for (int k = 0; k < players; ++k) {
                const float x = -1.4f + 0.5f * float(k % 3);
                const float y = -0.9f + 0.9f * float(k / 3);
                addPlayer(addGroup(90.0f), x, y, x + 0.6f, y + 0.8f, k % 2);
            }
            const std::uint64_t expected = c.reader();
            frame(true);
            const QImage image = frame(true);
            EXPECT_EQ(renderer.stencilMarks(), expected);
            // The players cover about a third of the frame either way.
            EXPECT_GT(drawnSamples(image, 3), (kWidth / 3) * (kHeight / 3) / 5);
            manager->removeScene(scene->id());
            scene = nullptr;
        }
    }
}

TEST_F(LookBatch, AClippedPlayerStillClipsWhenOtherMarksAreSkipped)
{
    // Plain players around, whose marks nobody reads; a player clipped by
    // a curve over the left third of its own area.
    for (int k = 0; k < 4; ++k)
        addPlayer(addGroup(), 0.2f + 0.35f * float(k), -0.9f, 0.5f + 0.35f * float(k), 0.9f, 0);
    const RenderGroupID group = addGroup();
    const SceneObjectID shape = addShape(group, -1.6f, -0.8f, -1.0f, 0.8f, QColor(0, 0, 0, 0));
    scene->setSceneObjectClipShape(group, shape, true);
    scene->setSceneObjectClipped(group, addPlayer(group, -1.6f, -0.8f, 0.0f, 0.8f, 1), true);
    for (bool msaa : {false, true}) {
        SCOPED_TRACE(msaa ? "multisampled" : "single-sampled");
        renderer.setMultisampling(msaa);
        frame(true);
        const QImage image = frame(true);
        EXPECT_EQ(renderer.stencilMarks(), 1u) << "only the curve's mark is read";
        // Canvas x -1.3 (inside the clip) and -0.5 (outside), at mid height;
        // the canvas spans -16/9..16/9 across the frame.
        const auto column = [](float x) { return int((x / (16.0f / 9.0f) + 1.0f) * 0.5f * kWidth); };
        int inside = 0;
        int outside = 0;
        int plain = 0;
        for (int y = kHeight / 2 - 5; y <= kHeight / 2 + 5; ++y) {
            inside += image.pixelColor(column(-1.3f), y).alpha() > 0 ? 1 : 0;
            outside += image.pixelColor(column(-0.5f), y).alpha() > 0 ? 1 : 0;
            plain += image.pixelColor(column(0.35f), y).alpha() > 0 ? 1 : 0;
        }
        EXPECT_GT(inside, 5) << "the clipped player shows inside its clip shape";
        EXPECT_EQ(outside, 0) << "and nowhere outside it";
        EXPECT_GT(plain, 5) << "the plain players still draw";
    }
}

// Frames drawn one after another with bounded layers, each against the same
// frame with whole-frame layers (which clear all of the depth and stencil).
// A frame none of whose passes tests or copies the multisampled depth and
// stencil, as players apart from one another, clears none of them; a later
// frame that uses them clears what the last one that did may have written.
TEST_F(LookBatch, DepthAndStencilAreClearedOnlyForFramesThatUseThem)
{
    struct Frame
    {
        std::function<void()> build;
        bool clears;
    };
    struct SequenceCase
    {
        const char* what;
        std::vector<Frame> frames;
    };
    // Players on a grid of `columns` x `rows` over x0..x1 showing one image,
    // in a group of their own, each `size` of its cell.
    auto players = [this](float x0, float x1, int columns, int rows, int image = 0, float size = 0.6f) {
        const RenderGroupID group = addGroup(70.0f);
        const float w = (x1 - x0) / float(columns);
        const float h = 1.8f / float(rows);
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                addPlayer(group, x0 + w * float(c), -0.9f + h * float(r), x0 + w * (float(c) + size),
                          -0.9f + h * (float(r) + size), image);
    };
    // A mask on the left over nothing, and a player on the right.
    auto maskOnTheLeft = [this] {
        const RenderGroupID masked = addGroup();
        scene->setSceneObjectMask(masked, addShape(masked, -1.6f, -0.7f, -0.6f, 0.7f, QColor(0, 0, 255)), true);
        addPlayer(masked, 0.6f, -0.5f, 1.5f, 0.5f, 0);
    };
    // A mask on the right, and players where the other mask was: their test
    // reads the stencil there.
    auto maskOnTheRight = [this] {
        const RenderGroupID masked = addGroup();
        scene->setSceneObjectMask(masked, addShape(masked, 0.8f, -0.3f, 1.4f, 0.3f, QColor(0, 0, 255)), true);
        addPlayer(masked, -1.7f, -0.8f, -1.1f, 0.8f, 0);
        addPlayer(masked, -1.0f, -0.8f, -0.4f, 0.8f, 1);
        addPlayer(masked, 0.6f, -0.6f, 1.6f, 0.6f, 0);
    };
    // Two players of one layer meeting on the left: the second reads the
    // first's depth mark.
    auto meetingOnTheLeft = [this] {
        const RenderGroupID group = addGroup();
        addPlayer(group, -1.6f, -0.7f, -0.8f, 0.5f, 0);
        addPlayer(group, -1.2f, -0.5f, -0.5f, 0.7f, 1);
    };
    auto twoLayers = [&] {
        players(-1.7f, -0.2f, 3, 3);
        players(0.2f, 1.7f, 3, 3, 1);
    };
    const SequenceCase cases[] = {
        {"one player", {{[&] { players(-0.5f, 0.5f, 1, 1); }, false}, {[&] { players(-0.5f, 0.5f, 1, 1); }, false}}},
        {"64 players apart from one another",
         {{[&] { players(-1.7f, 1.7f, 8, 8, 0, 0.4f); }, false},
          {[&] { players(-1.7f, 1.7f, 8, 8, 0, 0.4f); }, false}}},
        {"a mask, players away from it, then a mask elsewhere and players where the first was",
         {{maskOnTheLeft, true}, {[&] { players(0.5f, 1.7f, 2, 2); }, false}, {maskOnTheRight, true}}},
        {"two layers of players, a mask, the two layers again, then players meeting where the mask was",
         {{twoLayers, false}, {maskOnTheLeft, true}, {twoLayers, false}, {meetingOnTheLeft, true},
          {maskOnTheRight, true}}},
    };
    renderer.setMultisampling(true);
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Scene*> scenes;
        std::vector<QImage> expected;
        looks.clear();
        for (const Frame& each : c.frames) {
            scene = manager->scene(manager->addScene(SceneID()));
            nextOrder = 0;
            each.build();
            scenes.push_back(scene);
        }
        renderer.setLayerBounds(false);
        for (Scene* s : scenes) {
            scene = s;
            // The first frame makes the looks' GL state.
            frame(true);
            expected.push_back(frame(true));
            ASSERT_FALSE(expected.back().isNull());
            EXPECT_GT(drawnSamples(expected.back(), 3), 10) << "the frame draws something";
        }
        renderer.setLayerBounds(true);
        // Made again, the multisampled target holds its colour only until a
        // frame's pass tests or copies depth or stencil.
        GLRenderFramebuffer* target = manager->outputTarget();
        ASSERT_TRUE(context.makeCurrent(&surface));
        target->releaseMultisampled(f);
        bool used = false;
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            scene = scenes[i];
            const QImage shown = frame(true);
            EXPECT_TRUE(shown == expected[i]) << "differences: " << firstDifference(shown, expected[i]);
            if (c.frames[i].clears)
                EXPECT_GT(renderer.clearedDepthStencilPixels(), 0u);
            else
                EXPECT_EQ(renderer.clearedDepthStencilPixels(), 0u);
            used = used || c.frames[i].clears;
            EXPECT_NE(target->multisampleFramebuffer(), 0u);
            EXPECT_EQ(target->multisampleDepthStencilBuffer() != 0, used);
        }
        for (Scene* s : scenes)
            manager->removeScene(s->id());
    }
}

} // namespace

} // namespace test_glrenderer_lookbatch
