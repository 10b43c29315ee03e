// A frame in steady state allocates nothing on the heap: the renderer keeps
// its per-frame lists between frames. Counted with a replaced global
// operator new, switched on only around the frames measured and only on the
// thread that draws them (the program cache's and the driver's own threads
// finish their work when a busy machine lets them).
#include "src/appearance/blankappearance.h"
#include "src/core/coreresources.h"
#include "src/core/glrenderer.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/geometry/geoobject.h"
#include "support/testsupport.h"
#include "support/testmesh.h"
#include "support/heapcount.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QTemporaryDir>

#include <memory>


namespace {

using namespace OV2;

// Builds a small scene that takes the renderer through blending, group, scene and master effects,
// warms it up, then counts heap blocks over five frames, once with multisampling and once without.
TEST(RenderAllocations, SteadyFramesAllocateNothing)
{
    initCoreResources();
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* f = OV2::test::makeOffscreenContext(context, surface, true);
    ASSERT_NE(f, nullptr);
    QTemporaryDir dir;
    const QString invert = dir.filePath("invert.frag");
    // The inverting shader and its descriptor are written to a temporary directory, so the test
    // depends on no installed effect. The descriptor must lie at the path derived from the
    // shader's path.
    OV2::test::writeAll(invert, "#version 330 core\nin vec2 texCoords;\nout vec4 fragColor;\n"
                                "uniform sampler2D processedImage;\n"
                                "void main() { vec4 s = texture(processedImage, texCoords);"
                                " fragColor = vec4(1.0 - s.rgb, s.a); }\n");
    OV2::test::writeAll(GLShaderEffect::descriptorPathFor(invert),
                        "<SHADER><UNIFORM name=\"processedImage\"><LABEL>Image</LABEL></UNIFORM></SHADER>\n");

    auto effects = std::make_unique<GLShaderEffectManager>();
    effects->setRenderingResolution(160, 90);
    effects->initializeGL(&context, &surface);
    // This pointer is static and doesn't own the manager, so it has to be cleared again before the
    // manager goes.
    ShaderEffectStack::setShaderEffectManager(effects.get());
    {
        GLRenderer renderer;
        renderer.initializeGL(&context, &surface);
        renderer.setRenderingResolution(160, 90);
        // Declared outside the manager's block because the scene objects are given plain pointers
        // to these shapes. The shapes are therefore destroyed after the scene that refers to them.
        std::vector<std::unique_ptr<GeoObject>> shapes;
        {
            SceneManager manager;
            manager.initializeGL(&context, &surface);
            manager.setRenderingResolution(160, 90);
            Scene* scene = manager.scene(manager.addScene(SceneID()));
            // Groups that share a layer, one with its own effect, one
            // multiplied, one empty; a scene and a master effect.
            for (int g = 0; g < 5; ++g) {
                const RenderGroupID group = scene->addRenderGroup(RenderGroupID());
                scene->setRenderGroupOrder(group, g);
                if (g == 1)
                    scene->setRenderGroupBlendMode(group, MULTIPLY);
                if (g == 2)
                    scene->addRenderGroupShaderEffect(group, effects->createShaderEffect(invert));
                // Group 3 has been created and ordered by now, so skipping the rest leaves it in
                // the scene without any object.
                if (g == 3)
                    continue;
                auto geo = std::make_unique<TestMesh>();
                geo->setId(GeoObjectID(quint32(g + 1)));
                // Each quad is 0.8 wide but starts only 0.5 further right than the one before, so
                // neighbouring groups overlap and blending has something to work on.
                const float x = -1.5f + 0.5f * float(g);
                geo->setTessellation({{x, -0.5f}, {x + 0.8f, -0.5f}, {x + 0.8f, 0.5f}, {x, 0.5f}}, {0, 1, 2, 0, 2, 3});
                const SceneObjectID id = scene->addSceneObject(group, new SceneGLObject(geo.get()), -1, SceneObjectID());
                auto* look = new BlankAppearance();
                // The channels stay within 0 to 255 for these five groups; group 4 gets 200, 95,
                // 128. From g = 6 on, 50 * g would leave the range. An alpha of 200 keeps the
                // shapes translucent.
                look->setColor(QColor(50 * g, 255 - 40 * g, 128, 200));
                scene->addAppearance(group, id, look);
                shapes.push_back(std::move(geo));
            }
            scene->addShaderEffect(effects->createShaderEffect(invert));
            manager.addMasterShaderEffect(effects->createShaderEffect(invert));

            // One vector serves all the frames. Once it has grown, refilling it can reuse its
            // capacity, which a vector declared inside the loop could not.
            std::vector<GLShaderEffect*> master;
            for (bool msaa : {true, false}) {
                renderer.setMultisampling(msaa);
                // The first frames after a mode switch may still create targets and grow lists.
                // Three uncounted frames let that settle for each mode.
                for (int warm = 0; warm < 3; ++warm) {
                    manager.collectMasterShaderEffects(master);
                    renderer.renderScene(scene, master);
                }
                // Checked before counting starts, so that the measured frames are known to include
                // a master effect.
                ASSERT_EQ(master.size(), 1u);
                const std::uint64_t framesBefore = renderer.outputFrames();
                OV2::test::HeapCount count;
                for (int frame = 0; frame < 5; ++frame) {
                    manager.collectMasterShaderEffects(master);
                    renderer.renderScene(scene, master);
                }
                // Counting stops before the expectations, whose own messages could allocate and be
                // charged to the renderer.
                const long blocks = count.stop();
                // Guards against an empty success: frames that were skipped would allocate nothing
                // either.
                EXPECT_EQ(renderer.outputFrames(), framesBefore + 5) << "the frames were rendered";
                EXPECT_EQ(blocks, 0) << (msaa ? "multisampled" : "single-sampled");
            }
            // The manager is destroyed at the closing brace below, and GL objects can only be
            // deleted while their context is current.
            context.makeCurrent(&surface);
        }
        renderer.releaseGL();
    }
    // Cleared first, so that no effect stack can reach the manager while it is being released and
    // destroyed.
    ShaderEffectStack::setShaderEffectManager(nullptr);
    effects->releaseGL();
}

} // namespace
