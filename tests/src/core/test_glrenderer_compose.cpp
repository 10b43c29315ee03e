// The compose of a layer with the normal blend mode and no edge correction,
// drawn by the program of that case alone: whole frames against the same
// frames composed by the program of every blend mode.
#include "src/appearance/blankappearance.h"
#include "src/core/glrenderer.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "support/scenerenderfixture.h"
#include "support/testmesh.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test_glrenderer_compose {

using namespace OV2;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;

class NormalCompose : public OV2::test::SceneRenderFixture
{
protected:
    NormalCompose() : SceneRenderFixture(kWidth, kHeight) {}
    void releaseMeshes() override { meshes.clear(); }

    // A quad of canvas units turned by `degrees` about its centre: its
    // edges cross pixels, and multisampling leaves part-covered ones.
    TestMesh* quad(float x0, float y0, float x1, float y1, float degrees)
    {
        meshes.push_back(turnedQuad(GeoObjectID(quint32(meshes.size() + 1)), x0, y0, x1, y1, degrees));
        return meshes.back().get();
    }
    // The scenes the compose tables draw, each made of turned quads.
    void turnedLayer(float opacity)
    {
        addObject(addGroup(opacity), quad(-1.1f, -0.7f, 0.9f, 0.8f, 23.0f), QColor(200, 40, 90));
    }
    void translucentLayer()
    {
        addObject(addGroup(33.0f), quad(-1.5f, -0.9f, 1.2f, 0.6f, 11.0f), QColor(30, 220, 140, 150));
    }
    // A normal layer over one of `underMode`, partly covering it.
    void overlappingLayers(float underOpacity, int underMode, float overOpacity)
    {
        addObject(addGroup(underOpacity, underMode), quad(-1.6f, -0.9f, 0.6f, 0.9f, -17.0f), QColor(20, 90, 250, 200));
        addObject(addGroup(overOpacity), quad(-0.6f, -0.8f, 1.5f, 0.7f, 31.0f), QColor(250, 200, 30));
    }
    void layersApart()
    {
        addObject(addGroup(60.0f), quad(-1.7f, -0.9f, -0.5f, 0.2f, 12.0f), QColor(20, 90, 250));
        addObject(addGroup(45.0f), quad(0.4f, -0.2f, 1.6f, 0.9f, -8.0f), QColor(250, 200, 30, 180));
    }
    void maskedLayer()
    {
        const RenderGroupID group = addGroup(70.0f);
        const SceneObjectID mask = addObject(group, quad(-0.4f, -0.5f, 0.5f, 0.4f, 40.0f), QColor(255, 0, 255));
        scene->setSceneObjectMask(group, mask, true);
        addObject(group, quad(-1.3f, -0.8f, 1.2f, 0.8f, 9.0f), QColor(90, 230, 60));
    }
    void edgeCorrectedLayer()
    {
        addObject(addGroup(60.0f, NORMAL, true), quad(-1.1f, -0.7f, 0.9f, 0.8f, 23.0f), QColor(200, 40, 90));
    }
    QImage renderWith(bool normalProgram)
    {
        renderer.setNormalCompose(normalProgram);
        return render();
    }
    // The largest difference of one channel of one pixel.
    static int largestDifference(const QImage& a, const QImage& b)
    {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y);
                const QColor q = b.pixelColor(x, y);
                largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
            }
        return largest;
    }
    static bool anyColour(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() != 0)
                    return true;
        return false;
    }

    std::vector<std::unique_ptr<TestMesh>> meshes;
};

struct ComposeCase
{
    const char* what;
    std::function<void()> build;
    // Layers composed by the normal program, multisampled and not: an edge
    // correction is applied to multisampled layers only.
    std::uint64_t normalMultisampled;
    std::uint64_t normalSingleSampled;
};

TEST_F(NormalCompose, TheNormalProgramDrawsTheFramesOfTheProgramOfEveryMode)
{
    const ComposeCase cases[] = {
        {"one layer at full opacity",
         [this] { turnedLayer(100.0f); }, 1, 1},
        {"one layer at half opacity",
         [this] { turnedLayer(50.0f); }, 1, 1},
        {"one layer at no opacity",
         [this] { turnedLayer(0.0f); }, 1, 1},
        {"a translucent look at a third of opacity",
         [this] { translucentLayer(); },
         1, 1},
        {"two layers, the normal one over a screen one",
         [this] { overlappingLayers(80.0f, SCREEN, 50.0f); },
         1, 1},
        {"two normal layers overlapping",
         [this] { overlappingLayers(70.0f, NORMAL, 40.0f); },
         2, 2},
        {"two normal layers apart, composed together",
         [this] { layersApart(); },
         2, 2},
        {"a masked layer",
         [this] { maskedLayer(); },
         1, 1},
        {"an edge-corrected layer keeps the program of every mode",
         [this] { edgeCorrectedLayer(); },
         0, 1},
    };
    for (bool msaa : {true, false}) {
        renderer.setMultisampling(msaa);
        for (const ComposeCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (msaa ? ", multisampled" : ", single-sampled"));
            scene = manager->scene(manager->addScene(SceneID()));
            c.build();
            const QImage general = renderWith(false);
            EXPECT_EQ(renderer.normalComposes(), 0u);
            const QImage normal = renderWith(true);
            EXPECT_EQ(renderer.normalComposes(), msaa ? c.normalMultisampled : c.normalSingleSampled);
            EXPECT_LE(largestDifference(normal, general), 1) << firstDifference(normal, general);
            // A frame drawn after the other program's frame, into targets it
            // left behind, is the same.
            EXPECT_LE(largestDifference(renderWith(true), renderWith(false)), 1);
        }
    }
}

struct SampleCase
{
    const char* what;
    std::function<void()> build;
    // Layers composed straight from their samples.
    std::uint64_t fromSamples;
    bool shows = true;
};

TEST_F(NormalCompose, ALayerComposedFromItsSamplesGivesTheFrameOfItsResolvedCopy)
{
    const SampleCase cases[] = {
        {"a turned layer at full opacity",
         [this] { turnedLayer(100.0f); }, 1},
        {"a turned layer at half opacity",
         [this] { turnedLayer(50.0f); }, 1},
        {"a turned layer at no opacity",
         [this] { turnedLayer(0.0f); }, 1,
         false},
        {"an upright layer between pixels",
         [this] { addObject(addGroup(50.0f), quad(-1.13f, -0.71f, 0.87f, 0.64f, 0.0f), QColor(60, 240, 10)); }, 1},
        {"a translucent look",
         [this] { translucentLayer(); },
         1},
        {"two overlapping layers, the second over the first's picture",
         [this] { overlappingLayers(70.0f, NORMAL, 40.0f); },
         2},
        {"two layers apart, composed together",
         [this] { layersApart(); },
         2},
        {"a masked layer",
         [this] { maskedLayer(); },
         1},
        {"a normal layer over a screen layer, which is resolved",
         [this] { overlappingLayers(80.0f, SCREEN, 50.0f); },
         1},
        {"an edge-corrected layer, which is resolved",
         [this] { edgeCorrectedLayer(); },
         0},
    };
    for (bool msaa : {true, false}) {
        for (bool bounded : {true, false}) {
            renderer.setMultisampling(msaa);
            renderer.setLayerBounds(bounded);
            for (const SampleCase& c : cases) {
                SCOPED_TRACE(std::string(c.what) + (msaa ? ", multisampled" : ", single-sampled")
                             + (bounded ? ", bounded layers" : ", whole-frame layers"));
                scene = manager->scene(manager->addScene(SceneID()));
                c.build();
                renderer.setSampleCompose(false);
                const QImage resolved = render();
                EXPECT_EQ(renderer.sampleComposes(), 0u);
                renderer.setSampleCompose(true);
                const QImage fromSamples = render();
                // Without multisampling the layer is its own texture.
                EXPECT_EQ(renderer.sampleComposes(), msaa ? c.fromSamples : 0u);
                // The resolved texel is read through the filter at its centre,
                // which the rasteriser may round by one step of eight bits.
                EXPECT_LE(largestDifference(fromSamples, resolved), 1) << firstDifference(fromSamples, resolved);
                EXPECT_EQ(anyColour(fromSamples), c.shows);
                // The general program's frame, which reads the resolved layer,
                // is the same too.
                EXPECT_LE(largestDifference(fromSamples, renderWith(false)), 1);
                renderer.setNormalCompose(true);
            }
        }
    }
}

TEST_F(NormalCompose, AFrameOfTheNormalProgramShowsItsLayers)
{
    // The comparison above holds for two programs that both draw nothing:
    // this frame is checked against its own colours.
    renderer.setMultisampling(false);
    addObject(addGroup(50.0f), quad(-2.0f, -1.0f, 0.0f, 1.0f, 0.0f), QColor(200, 40, 90));
    const QImage image = renderWith(true);
    ASSERT_EQ(renderer.normalComposes(), 1u);
    ASSERT_TRUE(anyColour(image));
    const QColor inside = image.pixelColor(20, 45);
    // Half opacity over a clear frame: the colour at half strength, half
    // covering.
    EXPECT_NEAR(inside.red(), 100, 2);
    EXPECT_NEAR(inside.green(), 20, 2);
    EXPECT_NEAR(inside.blue(), 45, 2);
    EXPECT_NEAR(inside.alpha(), 128, 2);
    EXPECT_EQ(image.pixelColor(140, 45).alpha(), 0) << "outside the shape nothing is drawn";
}

} // namespace

} // namespace test_glrenderer_compose
