// Group layers limited to the pixels their objects reach: whole frames drawn
// with bounded layers against the same frames with every layer over the
// whole frame, the composed area that the bounds leave, and the clear of the
// accumulation limited to where the image it held showed anything.
#include "src/appearance/blankappearance.h"
#include "src/core/coreresources.h"
#include "src/core/glrenderer.h"
#include "src/core/glrendertexture.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "support/testmesh.h"
#include "support/scenerenderfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_glrenderer_layerrect {

using namespace OV2;

namespace {

// At 90 pixels high, canvas x and y map to pixels as 80 + 45x and 45 + 45y, so the frame spans
// about -1.78 to 1.78 by -1 to 1. A quad of (-2, -1, 2, 1) therefore covers all of it, which is
// how the tests below ask for a shape over the whole frame.
constexpr int kWidth = 160;
constexpr int kHeight = 90;
// Canvas units are half the frame height.
constexpr float kUnit = 0.5f * float(kHeight);

// Moves the image 12 pixels to the right: the group's colour spreads past
// its shapes.
const QByteArray kShift = "#version 330 core\nin vec2 texCoords;\nout vec4 fragColor;\n"
                          "uniform sampler2D processedImage;\n"
                          "void main() { fragColor = texture(processedImage, texCoords - vec2(12.0 / 160.0, 0.0)); }\n";
// The uniform named here has to be the sampler that the shader above declares; makeEffect writes
// the two as a pair of files.
const QByteArray kShiftDescriptor = "<SHADER><UNIFORM name=\"processedImage\"><LABEL>Image</LABEL></UNIFORM></SHADER>\n";

// Builds scenes of plain quads and draws them with one renderer under different switches. The
// tests compare whole images for exact equality: a reference is drawn with a feature off, the
// shared targets are filled with leftovers, and the same scene is drawn with the feature on. The
// adding helpers work on whatever `scene` points to, so a test sets that before it builds.
class LayerBounds : public OV2::test::SceneRenderFixture
{
protected:
    LayerBounds() : SceneRenderFixture(kWidth, kHeight) {}
    // Scene objects are made from raw pointers to these meshes, so the vector has to keep them
    // until the base fixture asks for their release. Removing a scene between cases leaves its
    // meshes here.
    void releaseMeshes() override { meshes.clear(); }

    // The blend mode first: most groups here differ by it alone.
    RenderGroupID addGroup(int blendMode = NORMAL, float opacity = 100.0f, bool correction = false)
    {
        // The qualified name matters: this overload hides the base one, and an unqualified call
        // with these arguments would convert float to int and back and call itself without end.
        return SceneRenderFixture::addGroup(opacity, blendMode, correction);
    }
    // A quad of canvas units, turned by `degrees` about its centre.
    TestMesh* quad(float x0, float y0, float x1, float y1, float degrees = 0.0f)
    {
        // The id is taken from the size before the mesh is added, so the first mesh gets 1 and ids
        // stay distinct while the vector only grows. The pointer returned stays valid when the
        // vector reallocates, because only the unique_ptr moves and the mesh does not.
        meshes.push_back(turnedQuad(GeoObjectID(quint32(meshes.size() + 1)), x0, y0, x1, y1, degrees));
        return meshes.back().get();
    }
    // Puts one more look on an object that is already in the group. Used on what addObject
    // returned, it gives the shape two looks over the same pixels, which the cases need for
    // blending and for looks that must be tested.
    void addLook(RenderGroupID group, SceneObjectID object, const QColor& colour)
    {
        auto* look = new BlankAppearance();
        look->setColor(colour);
        scene->addAppearance(group, object, look);
    }
    // Both files have to exist before the effect is created from the path. A repeated name
    // overwrites the earlier files, and the caller must use the id from the latest call. A failed
    // compile is reported with EXPECT, since ASSERT cannot be used in a function that returns a
    // value; the id is returned all the same.
    GLShaderEffectId makeEffect(const char* name, const QByteArray& code, const QByteArray& descriptor)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        test::writeAll(path, code);
        test::writeAll(GLShaderEffect::descriptorPathFor(path), descriptor);
        const GLShaderEffectId id = effects->createShaderEffect(path);
        GLShaderEffect* effect = effects->shaderEffectUnlocked(id);
        EXPECT_TRUE(effect && effect->isSuccessfullyCompiled()) << name;
        return id;
    }
    // Takes the scene as an argument, so a test can draw another scene in between without changing
    // `scene`. Both switches are set on each call because the renderer keeps them: a frame drawn
    // with depth coverage off does not affect the next one. Multisampling and layer gathering are
    // left as the test set them.
    QImage render(Scene* which, bool bounded, bool depthCoverage = true)
    {
        renderer.setLayerBounds(bounded);
        renderer.setDepthCoverage(depthCoverage);
        renderer.renderScene(which, {});
        // The context is made current again before the direct GL calls, which need it to wait for
        // the drawing and to read the texture back.
        EXPECT_TRUE(context.makeCurrent(&surface));
        f->glFinish();
        return GLRenderer::textureToImage(which->mainRenderTexture()->mainTexture(), f);
    }
    // Fills the shared layer textures and multisampled target with colour:
    // a bounded layer must not show any of it.
    void dirtyTheTargets()
    {
        Scene* current = scene;
        // The scene is built on the first call and reused by later ones. The adding helpers work
        // on `scene`, so it is pointed at the new scene for the building and then put back, and
        // the caller goes on with its own scene.
        if (!dirty) {
            dirty = manager->scene(manager->addScene(SceneID()));
            scene = dirty;
            addObject(addGroup(NORMAL, 60.0f), quad(-2, -1, 2, 1), QColor(255, 255, 0));
            addObject(addGroup(SCREEN, 80.0f), quad(-2, -1, 2, 1), QColor(0, 0, 255, 200));
            addObject(addGroup(NORMAL, 100.0f), quad(-2, -1, 2, 1), QColor(255, 0, 255));
            scene = current;
        }
        // Drawn on each call, not just the first, because the frames in between overwrite the
        // targets. Its three quads cover the whole frame, so even its bounded layers leave colour
        // everywhere.
        render(dirty, true);
    }

    QTemporaryDir dir;
    // Owns the quads of every scene a test builds, including the scenes already removed.
    std::vector<std::unique_ptr<TestMesh>> meshes;
    // Null until dirtyTheTargets is first called, then kept for the rest of the test.
    Scene* dirty = nullptr;
    // This group and the effect below pass from a case's `build` to its `between`: the two lambdas
    // run at different times and share nothing but the fixture.
    RenderGroupID shifted;
    GLShaderEffectId shift;
};

// `build` fills the scene that `scene` points to at that moment. `between` may stay empty, and an
// empty std::function tests false, so the loop skips it.
struct FrameCase
{
    const char* what;
    std::function<void()> build;
    // A change between the first bounded frame and the next that leaves
    // the scene as it was built.
    std::function<void()> between = {};
};

// Each case draws its reference with whole-frame layers, fills the targets with other colours,
// then draws two bounded frames. The first would show leftovers of another scene, the second
// leftovers of its own frame or bounds kept from before a change.
TEST_F(LayerBounds, BoundedLayersDrawTheSameFramesAsWholeFrameLayers)
{
    const FrameCase cases[] = {
        {"shapes over the frame's edges",
         [this] {
             // Three of these quads run past the frame, so their rectangles must be cut to it. The
             // first spans x -2.2 to -1.0, which is pixels -19 to 35: only 0 to 35 can be drawn.
             addObject(addGroup(NORMAL, 90.0f, true), quad(-2.2f, -1.3f, -1.0f, 0.2f), QColor(255, 0, 0));
             addObject(addGroup(MULTIPLY, 75.0f), quad(1.1f, 0.4f, 2.4f, 1.5f), QColor(0, 255, 128, 230));
             addObject(addGroup(NORMAL, 100.0f), quad(-0.3f, -1.2f, 0.5f, 1.2f), QColor(20, 40, 250));
             addObject(addGroup(NORMAL, 100.0f), quad(-2, -1, 2, 1), QColor(90, 90, 90));
         }},
        {"overlapping groups, shared and composed",
         [this] {
             addObject(addGroup(NORMAL, 90.0f, true), quad(-0.8f, -0.6f, 0.4f, 0.5f), QColor(255, 0, 0, 200));
             addObject(addGroup(NORMAL, 100.0f), quad(-0.2f, -0.2f, 0.9f, 0.8f), QColor(0, 255, 0, 160));
             addObject(addGroup(NORMAL, 100.0f), quad(0.3f, -0.9f, 1.2f, 0.1f), QColor(0, 0, 255, 180));
             addObject(addGroup(SCREEN, 70.0f), quad(-1.4f, -0.4f, 0.1f, 0.9f), QColor(200, 100, 0));
             addObject(addGroup(DIFFERENCE, 50.0f), quad(-1.0f, -1.0f, 1.0f, 0.3f), QColor(60, 200, 255));
         }},
        {"overlapping objects and looks in one layer",
         [this] {
             // Looks over earlier looks of the layer blend; apart they do not.
             const RenderGroupID many = addGroup(NORMAL, 80.0f);
             const SceneObjectID first = addObject(many, quad(-1.2f, -0.5f, 0.0f, 0.5f), QColor(255, 0, 0, 150));
             addLook(many, first, QColor(0, 0, 255, 120));
             addObject(many, quad(-0.3f, -0.8f, 0.8f, 0.2f, 15.0f), QColor(0, 255, 0, 170));
             // Touches no other quad of its group: the nearest one, turned by 15 degrees, reaches
             // x of about 0.91, and this one starts at 1.1. The layer thus holds looks that
             // overlap and one that does not.
             addObject(many, quad(1.1f, 0.3f, 1.6f, 0.9f), QColor(255, 255, 0, 200));
             const SceneObjectID last = addObject(many, quad(-0.6f, 0.1f, 0.3f, 0.9f), QColor(0, 255, 255, 140));
             addLook(many, last, QColor(255, 0, 255, 90));
             addObject(addGroup(NORMAL, 100.0f), quad(0.5f, -0.9f, 1.4f, 0.0f), QColor(255, 128, 0, 200));
             addObject(addGroup(NORMAL, 100.0f), quad(0.9f, -0.6f, 1.7f, 0.5f), QColor(128, 0, 255, 160));
         }},
        {"turned shapes with edge correction",
         [this] {
             // A rectangle from the unturned corners would cut these shapes. The first is 1.2 by
             // 1.0 about x = -0.4; turned by 30 degrees its half width grows from 0.6 to about
             // 0.77, so it reaches from -1.17 to 0.37 and not from -1.0 to 0.2.
             addObject(addGroup(NORMAL, 80.0f, true), quad(-1.0f, -0.5f, 0.2f, 0.5f, 30.0f), QColor(255, 200, 0));
             addObject(addGroup(OVERLAY, 85.0f, true), quad(0.0f, -0.7f, 1.0f, 0.6f, -65.0f),
                         QColor(0, 120, 255, 220));
             addObject(addGroup(NORMAL, 100.0f), quad(-1.5f, -0.9f, 1.5f, 0.9f, 10.0f), QColor(40, 160, 40));
         }},
        {"a group effect that spreads past its shape",
         [this] {
             const RenderGroupID shifted = addGroup(NORMAL, 90.0f);
             // The quad covers pixels 57.5 to 80 across, and the effect moves its colour to 69.5
             // to 92. A layer held to the quad's own rectangle would lose the part beyond 80.
             addObject(shifted, quad(-0.5f, -0.3f, 0.0f, 0.3f), QColor(255, 0, 0));
             scene->addRenderGroupShaderEffect(shifted, makeEffect("shift.frag", kShift, kShiftDescriptor));
             addObject(addGroup(NORMAL, 90.0f), quad(0.6f, -0.3f, 1.0f, 0.3f), QColor(0, 0, 255));
             addObject(addGroup(NORMAL, 100.0f), quad(-2, -1, 2, 1), QColor(30, 30, 30));
         }},
        {"a group effect that spreads, removed and added again between two frames",
         [this] {
             // Kept in the fixture's fields, where the second lambda finds them.
             shifted = addGroup(NORMAL, 90.0f);
             addObject(shifted, quad(-0.5f, -0.3f, 0.0f, 0.3f), QColor(255, 0, 0));
             shift = makeEffect("shift.frag", kShift, kShiftDescriptor);
             scene->addRenderGroupShaderEffect(shifted, shift);
             addObject(addGroup(NORMAL, 90.0f), quad(0.6f, -0.3f, 1.0f, 0.3f), QColor(0, 0, 255));
         },
         [this] {
             // A frame without the effect lets the layer shrink to the shape, so the frame after
             // the effect comes back shows whether the layer is widened again.
             scene->removeRenderGroupShaderEffect(shifted, shift);
             // Without the effect the group's colour stays on its shape,
             // and its layer on the shape's rectangle.
             const QImage without = render(scene, true);
             // Column 86 lies between the quad's right edge at 80 and the shifted edge at 92, so
             // it has colour only while the effect is on. The blue quad starts at 107 and cannot
             // colour it.
             EXPECT_EQ(without.pixelColor(kWidth / 2 + 6, kHeight / 2).alpha(), 0);
             // The limit is 3600 pixels. The two quads cover about 1100 together and stay below it
             // with their margins, while a single layer still kept at the whole frame would count
             // 14400.
             EXPECT_LT(renderer.composedLayerPixels(), std::uint64_t(kWidth * kHeight / 4));
             // A new effect made from the same sources restores the scene as built, so the next
             // frame is compared with the reference drawn before the removal.
             shift = makeEffect("shift.frag", kShift, kShiftDescriptor);
             scene->addRenderGroupShaderEffect(shifted, shift);
         }},
        {"groups off the frame, hidden or empty",
         [this] {
             // Four of the five groups add no colour, each for its own reason: past the right edge
             // (x = 2.5 is pixel 192), hidden, without objects, and below the frame. Their empty
             // rectangles must not disturb the one group that shows.
             addObject(addGroup(NORMAL, 90.0f), quad(2.5f, 0.0f, 3.0f, 0.5f), QColor(255, 0, 0));
             const RenderGroupID hidden = addGroup(NORMAL, 90.0f);
             scene->setSceneObjectHidden(hidden, addObject(hidden, quad(-2, -1, 2, 1), QColor(0, 255, 0)), true);
             addGroup(NORMAL, 90.0f);
             addObject(addGroup(NORMAL, 90.0f), quad(-0.4f, -0.4f, 0.4f, 0.4f), QColor(0, 0, 255));
             addObject(addGroup(NORMAL, 90.0f), quad(-1.0f, -3.0f, 1.0f, -2.0f), QColor(255, 255, 255));
         }},
        {"masks and clip shapes",
         [this] {
             // A mask takes colour away where it lies, so the green quad gets a hole over the left
             // of the centre, through which the backdrop of the last group shows.
             const RenderGroupID masked = addGroup(NORMAL, 90.0f);
             scene->setSceneObjectMask(masked, addObject(masked, quad(-0.5f, -0.5f, 0.0f, 0.5f), QColor(255, 0, 255)),
                                         true);
             addObject(masked, quad(-1.0f, -0.8f, 0.6f, 0.8f), QColor(0, 255, 0));
             const RenderGroupID clipping = addGroup(NORMAL, 85.0f);
             // With an alpha of 0 the shape adds no colour of its own; its turned outline still
             // limits the yellow quad, which would otherwise cover the frame.
             const SceneObjectID shape = addObject(clipping, quad(0.2f, -0.6f, 1.2f, 0.6f, 20.0f), QColor(0, 0, 0, 0));
             scene->setSceneObjectClipShape(clipping, shape, true);
             const SceneObjectID inside = addObject(clipping, quad(-2, -1, 2, 1), QColor(255, 255, 0));
             scene->setSceneObjectClipped(clipping, inside, true);
             addObject(addGroup(NORMAL, 100.0f), quad(-2, -1, 2, 1), QColor(0, 0, 120));
         }},
    };
    for (bool msaa : {false, true}) {
        renderer.setMultisampling(msaa);
        for (const FrameCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (msaa ? ", multisampled" : ", single-sampled"));
            // Each case gets a new scene from the same manager and renderer, so the targets carry
            // over from case to case while the objects do not.
            scene = manager->scene(manager->addScene(SceneID()));
            c.build();
            const QImage whole = render(scene, false);
            ASSERT_FALSE(whole.isNull());
            // Two empty images would compare equal, so the case must show colour at the centre or
            // at column 20, which is x of about -1.33.
            EXPECT_GT(whole.pixelColor(kWidth / 2, kHeight / 2).alpha() + whole.pixelColor(20, 45).alpha(), 0)
                << "the case draws something";
            dirtyTheTargets();
            const QImage bounded = render(scene, true);
            EXPECT_TRUE(bounded == whole) << "differences: " << firstDifference(bounded, whole);
            if (c.between)
                c.between();
            // A second bounded frame starts from its own leftovers.
            const QImage again = render(scene, true);
            // Compared with the whole-frame image and not with the first bounded one, so a fault
            // the two bounded frames share would still show.
            EXPECT_TRUE(again == whole) << "differences: " << firstDifference(again, whole);
            manager->removeScene(scene->id());
        }
    }
}

// With no pass after the groups, each frame composes into the scene's
// picture, which the last frame drew. Where that frame wrote only inside its
// layers' rectangles, the clear reaches those rectangles alone; a frame
// after another scene's, or after a pass that may write anywhere, clears it
// whole. Every frame shows what whole-frame layers draw.
TEST_F(LayerBounds, TheAccumulationIsClearedOnlyWhereItsLastImageShowedAnything)
{
    renderer.setMultisampling(true);
    scene = manager->scene(manager->addScene(SceneID()));
    const RenderGroupID group = addGroup(NORMAL, 80.0f);
    // The two shapes lie on opposite sides, at pixels 8 to 53 and 102.5 to 147.5. Just one is
    // visible at a time, so when they change places the old picture lies entirely outside the new
    // layer, and a clear of the wrong area leaves it in sight.
    const SceneObjectID left = addObject(group, quad(-1.6f, -0.6f, -0.6f, 0.4f), QColor(255, 0, 0));
    const SceneObjectID right = addObject(group, quad(0.5f, -0.2f, 1.5f, 0.8f), QColor(0, 0, 255));
    // Over the whole frame, a layer is composed whole: that frame's pass may
    // write anywhere.
    const RenderGroupID under = addGroup(NORMAL, 90.0f);
    const SceneObjectID backdrop = addObject(under, quad(-2, -1, 2, 1), QColor(0, 255, 0));
    enum Shown { Left, Right, LeftOverAll };
    // Sets all three flags on each call, so the result does not depend on what was shown before.
    // Left and Right leave one shape alone; LeftOverAll shows the left shape with the backdrop
    // behind it.
    const auto show = [&](Shown shown) {
        scene->setSceneObjectHidden(group, left, shown == Right);
        scene->setSceneObjectHidden(group, right, shown != Right);
        scene->setSceneObjectHidden(under, backdrop, shown != LeftOverAll);
    };
    // The pictures whole-frame layers draw; drawn first, as every such frame
    // forgets what the images hold.
    std::map<Shown, QImage> expected;
    for (Shown shown : {Left, Right, LeftOverAll}) {
        show(shown);
        expected[shown] = render(scene, false);
        ASSERT_FALSE(expected[shown].isNull());
    }
    // If the two pictures were equal, a leftover of one would go unnoticed in the other.
    ASSERT_NE(expected[Left], expected[Right]);
    const std::uint64_t frame = std::uint64_t(kWidth) * std::uint64_t(kHeight);
    // One frame of a sequence: each step depends on what the step before it left in the picture,
    // so their order cannot be changed freely.
    struct Step
    {
        const char* what;
        Shown shown;
        bool otherSceneBefore;
        // Cleared whole, else just what the last frame composed: with no
        // pass after the groups the accumulation is the scene's picture.
        bool wholeClear;
    };
    // The clear follows from the frame before, not from the one being drawn. The layer over the
    // whole frame still clears just the rectangle that the right shape left, and it is the step
    // after it that clears everything. The first step clears everything because whole-frame
    // references were drawn before it.
    const Step steps[] = {
        {"the first frame", Left, false, true},
        {"the second, into the picture the first left", Left, false, false},
        {"the shape gone to the right", Right, false, false},
        {"the right again", Right, false, false},
        {"after another scene's frame", Left, true, true},
        {"the next, after a bounded frame of this scene", Left, false, false},
        {"to the right again", Right, false, false},
        {"a layer over the whole frame", LeftOverAll, false, false},
        {"after it", Left, false, true},
        {"into the picture of a bounded frame again", Left, false, false},
        {"then to the right", Right, false, false},
    };
    std::vector<std::uint64_t> composed;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.otherSceneBefore) {
            Scene* current = scene;
            dirtyTheTargets();
            scene = current;
        }
        show(step.shown);
        const QImage shown = render(scene, true);
        EXPECT_TRUE(shown == expected[step.shown]) << "differences: " << firstDifference(shown, expected[step.shown]);
        if (step.wholeClear) {
            EXPECT_EQ(renderer.clearedAccumulationPixels(), frame);
        } else {
            // Guards the call to back(), which is undefined on an empty vector; it would fire if
            // the first step were set to a partial clear.
            ASSERT_GE(composed.size(), 1u);
            EXPECT_EQ(renderer.clearedAccumulationPixels(), composed.back());
            // A shape of 45 by 45 pixels gives a rectangle of about 50 by 50, or 2500 pixels,
            // which is under the limit of 3600.
            EXPECT_LT(renderer.clearedAccumulationPixels(), frame / 4);
        }
        // Stored after every step, also those cleared whole, so that back() is what the previous
        // frame of this scene composed.
        composed.push_back(renderer.composedLayerPixels());
    }
}

// A stencil mark left on the target could cut a hole in the next frame's shape or let a clipped
// shape through. Each case puts marks on the left with one scene and then draws a second scene
// whose picture would change there if a mark survived.
TEST_F(LayerBounds, StencilLeftByAnEarlierFrameDoesNotShowInTheNext)
{
    // An earlier frame writes the stencil on the left (inside 28, 45) where
    // it draws no colour; the next one draws there.
    struct StaleCase
    {
        const char* what;
        std::function<void()> earlier;
        std::function<void()> next;
        // Whether the next frame shows colour at the left, and a pixel it
        // draws.
        bool leftShown;
        // The pixel is read in row 45, the middle of the frame. Column 28 is x of about -1.16,
        // inside the left shapes; column 137 is about 1.27, inside the right clip shape.
        int drawnX;
        // Whether a pass of the next frame tests the depth or stencil: a
        // lone look of one shape tests neither.
        bool tested = true;
    };
    // The mask covers the left and the blue quad starts at x = 0.9, so the mask takes nothing away
    // and shows no colour: its marks are all that is left there. Two cases share this lambda.
    auto earlierMask = [this] {
        const RenderGroupID g = addGroup(NORMAL, 90.0f);
        scene->setSceneObjectMask(g, addObject(g, quad(-1.6f, -0.7f, -0.7f, 0.7f), QColor(9, 9, 9)), true);
        addObject(g, quad(0.9f, -0.3f, 1.5f, 0.3f), QColor(0, 0, 255));
    };
    const StaleCase cases[] = {
        {"a mask, over nothing, then a shape of two looks where it was", earlierMask,
         [this] {
             // The second look lies over the first, so this layer has to be tested, and old mask
             // marks would cut the shape away.
             const RenderGroupID g = addGroup(NORMAL, 90.0f);
             addLook(g, addObject(g, quad(-1.5f, -0.6f, -0.8f, 0.6f), QColor(255, 0, 0)), QColor(0, 255, 0, 120));
         },
         true, 28},
        {"a mask, over nothing, then a shape of one look where it was", earlierMask,
         [this] { addObject(addGroup(NORMAL, 90.0f), quad(-1.5f, -0.6f, -0.8f, 0.6f), QColor(255, 0, 0)); },
         true, 28, false},
        {"a clip shape with no look, then one on the right clipping a shape over the frame",
         [this] {
             // The clip shape is added without a look, so it writes marks and no colour. The blue
             // quad lies wholly outside it and is clipped away, which leaves this frame without
             // any colour.
             const RenderGroupID g = addGroup(NORMAL, 90.0f);
             const SceneObjectID shape = scene->addSceneObject(g, new SceneGLObject(quad(-1.6f, -0.7f, -0.7f, 0.7f)),
                                                              -1, SceneObjectID());
             scene->setSceneObjectClipShape(g, shape, true);
             const SceneObjectID inside = addObject(g, quad(0.9f, -0.3f, 1.5f, 0.3f), QColor(0, 0, 255));
             scene->setSceneObjectClipped(g, inside, true);
         },
         [this] {
             // The green quad spans both sides but may show only inside the clip shape on the
             // right. A clip mark surviving from the earlier frame would let it through at column
             // 28, so here the left must stay empty.
             const RenderGroupID g = addGroup(NORMAL, 90.0f);
             const SceneObjectID shape = scene->addSceneObject(g, new SceneGLObject(quad(0.8f, -0.5f, 1.6f, 0.5f)),
                                                              -1, SceneObjectID());
             scene->setSceneObjectClipShape(g, shape, true);
             const SceneObjectID inside = addObject(g, quad(-1.7f, -0.8f, 1.7f, 0.8f), QColor(0, 255, 0));
             scene->setSceneObjectClipped(g, inside, true);
         },
         false, 137},
    };
    renderer.setMultisampling(true);
    const std::uint64_t frame = std::uint64_t(kWidth) * std::uint64_t(kHeight);
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Two scenes live side by side and share one renderer. The order of drawing is the point:
        // the reference for the second, then the first to leave its marks, then the second again
        // over them.
        Scene* earlier = manager->scene(manager->addScene(SceneID()));
        scene = earlier;
        c.earlier();
        Scene* next = manager->scene(manager->addScene(SceneID()));
        scene = next;
        c.next();
        // Whole-frame layers clear the whole multisampled target.
        const QImage expected = render(next, false);
        ASSERT_FALSE(expected.isNull());
        // Ties the reference to a known state: with all 14400 pixels cleared, no mark of an
        // earlier case can be in it.
        EXPECT_EQ(renderer.clearedDepthStencilPixels(), frame);
        EXPECT_EQ(expected.pixelColor(28, 45).alpha() > 0, c.leftShown);
        EXPECT_GT(expected.pixelColor(c.drawnX, 45).alpha(), 0) << "the case draws something";
        render(earlier, true);
        EXPECT_EQ(renderer.clearedDepthStencilPixels(), frame) << "what the earlier frame wrote is not known";
        const QImage shown = render(next, true);
        EXPECT_TRUE(shown == expected) << "differences: " << firstDifference(shown, expected);
        // The lower limit is the area of the earlier shape on the left, 0.9 by 1.4 canvas units or
        // 40.5 by 63 pixels, which is about 2551. Clearing less could not have covered all its
        // marks.
        if (c.tested) {
            // The clear covered the left, where the earlier frame wrote.
            EXPECT_GE(renderer.clearedDepthStencilPixels(), std::uint64_t(0.9f * kUnit * 1.4f * kUnit));
            EXPECT_LT(renderer.clearedDepthStencilPixels(), frame);
        } else {
            // Nothing read what the earlier frame left, and nothing cleared it.
            EXPECT_EQ(renderer.clearedDepthStencilPixels(), 0u);
            // The zero clear above is right only if the one look really was drawn without tests,
            // so that is checked with it.
            EXPECT_EQ(renderer.untestedLooks(), 1u);
        }
        // A frame after itself clears what it wrote, and shows the same.
        const QImage again = render(next, true);
        EXPECT_TRUE(again == expected) << "differences: " << firstDifference(again, expected);
        EXPECT_LT(renderer.clearedDepthStencilPixels(), frame);
        manager->removeScene(next->id());
        manager->removeScene(earlier->id());
    }
}

// A look that nothing else in its layer can affect may skip the depth and stencil tests. Each case
// compares such a frame with one where every look is tested, and checks how many looks skipped
// them, so a look that wrongly skips or wrongly keeps its tests is found even when the picture
// agrees.
TEST_F(LayerBounds, ALoneLookDrawsWithoutDepthAndStencilTestsTheFrameOfTestedLooks)
{
    struct UntestedCase
    {
        const char* what;
        std::function<void()> build;
        // Looks drawn untested with bounded layers.
        std::uint64_t untested;
    };
    const UntestedCase cases[] = {
        {"one shape", [this] { addObject(addGroup(NORMAL, 70.0f), quad(-1.1f, -0.6f, 0.4f, 0.7f, 17.0f),
                                         QColor(200, 40, 90)); }, 1},
        {"two shapes apart in one layer",
         [this] {
             // Turned by 12 and -8 degrees, the quads still leave a gap from x of about -0.40 to
             // 0.33, or some 33 pixels, so their rectangles stay apart and both looks count as
             // untested.
             const RenderGroupID g = addGroup(NORMAL, 100.0f);
             addObject(g, quad(-1.7f, -0.9f, -0.5f, 0.2f, 12.0f), QColor(20, 90, 250, 160));
             addObject(g, quad(0.4f, -0.2f, 1.6f, 0.9f, -8.0f), QColor(250, 200, 30));
         },
         2},
        {"two shapes of one layer meeting",
         [this] {
             // The quads share x from about -0.3 to 0.2, so the result depends on the first when
             // the second is drawn, and neither look is counted.
             const RenderGroupID g = addGroup(NORMAL, 100.0f);
             addObject(g, quad(-1.2f, -0.5f, 0.2f, 0.5f), QColor(255, 0, 0, 150));
             addObject(g, quad(-0.3f, -0.8f, 0.8f, 0.2f, 15.0f), QColor(0, 255, 0, 170));
         },
         0},
        {"a shape of two looks",
         [this] {
             const RenderGroupID g = addGroup(NORMAL, 100.0f);
             addLook(g, addObject(g, quad(-1.2f, -0.5f, 0.2f, 0.5f), QColor(255, 0, 0, 150)), QColor(0, 0, 255, 120));
         },
         0},
        {"a shape beside a mask of its layer",
         [this] {
             // The mask starts at x = 0.5 and the quad ends at 0.4, so they do not meet. The quad
             // is tested all the same: a mask in the layer is enough to rule it out.
             const RenderGroupID g = addGroup(NORMAL, 100.0f);
             scene->setSceneObjectMask(g, addObject(g, quad(0.5f, -0.5f, 1.0f, 0.5f), QColor(255, 0, 255)), true);
             addObject(g, quad(-1.5f, -0.9f, 0.4f, 0.3f), QColor(0, 120, 255, 160));
         },
         0},
        {"a clipped shape",
         [this] {
             const RenderGroupID g = addGroup(NORMAL, 100.0f);
             const SceneObjectID shape = addObject(g, quad(-0.4f, -0.6f, 0.8f, 0.6f, 20.0f), QColor(0, 0, 0, 0));
             scene->setSceneObjectClipShape(g, shape, true);
             const SceneObjectID inside = addObject(g, quad(-2, -1, 2, 1), QColor(255, 255, 0, 200));
             scene->setSceneObjectClipped(g, inside, true);
         },
         0},
        {"shapes of two layers over one another",
         [this] {
             // These overlap on the frame, but each is the only look of its own layer, and overlap
             // counts within a layer alone: both are untested.
             addObject(addGroup(NORMAL, 80.0f), quad(-1.6f, -0.9f, 0.6f, 0.9f, -17.0f), QColor(20, 90, 250, 200));
             addObject(addGroup(SCREEN, 60.0f), quad(-0.6f, -0.8f, 1.5f, 0.7f, 31.0f), QColor(250, 200, 30));
         },
         2},
    };
    // A frame that leaves stencil marks and depth over the whole target.
    Scene* stale = manager->scene(manager->addScene(SceneID()));
    // The helpers fill this scene once, and the loop then draws it before each untested frame.
    scene = stale;
    const RenderGroupID g = addGroup(NORMAL, 100.0f);
    scene->setSceneObjectMask(g, addObject(g, quad(-2, -1, 2, 1), QColor(9, 9, 9)), true);
    addObject(g, quad(-1.8f, -0.9f, 1.8f, 0.9f), QColor(0, 0, 255));
    addObject(g, quad(-1.9f, -1.0f, 1.9f, 1.0f, 3.0f), QColor(0, 255, 0, 100));
    for (bool msaa : {false, true}) {
        renderer.setMultisampling(msaa);
        for (const UntestedCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (msaa ? ", multisampled" : ", single-sampled"));
            scene = manager->scene(manager->addScene(SceneID()));
            c.build();
            // Drawn with whole-frame layers, where no look skips its tests, so this image is the
            // tested reference.
            const QImage tested = render(scene, false);
            ASSERT_FALSE(tested.isNull());
            EXPECT_EQ(renderer.untestedLooks(), 0u) << "whole-frame layers plan no areas";
            EXPECT_GT(tested.pixelColor(kWidth / 2, kHeight / 2).alpha() + tested.pixelColor(20, 45).alpha(), 0)
                << "the case draws something";
            // Its mask marks cover the whole target. Any look below that is tested against marks
            // not cleared in its area would lose colour and differ from the reference.
            render(stale, true);
            const QImage untested = render(scene, true);
            EXPECT_EQ(renderer.untestedLooks(), c.untested);
            EXPECT_TRUE(untested == tested) << "differences: " << firstDifference(untested, tested);
            manager->removeScene(scene->id());
        }
    }
}

TEST_F(LayerBounds, CoverageMarkedInDepthDrawsTheSameFramesAsStencilMarks)
{
    // A quad whose first triangle is given twice: overlapping triangles of
    // one look combine by maximum, not by blending.
    auto doubled = [this](float x0, float y0, float x1, float y1) {
        // The corners are copied before the mesh gets its new triangles. With the first triangle
        // listed twice, half of the quad is covered two times: at alpha 120, blending would raise
        // that half to about 184, while taking the maximum keeps it at 120 like the other half.
        TestMesh* mesh = quad(x0, y0, x1, y1);
        const std::vector<Coordinates> corners = mesh->vertices();
        mesh->setTessellation(corners, {0, 1, 2, 0, 2, 3, 0, 1, 2});
        return mesh;
    };
    const FrameCase cases[] = {
        {"translucent looks over earlier looks and objects of one layer",
         [this] {
             // Three translucent looks on one object and a second object over them: each look must
             // blend with the ones before it, yet cover each pixel only once itself.
             const RenderGroupID shared = addGroup(NORMAL, 100.0f);
             const SceneObjectID first = addObject(shared, quad(-1.2f, -0.5f, 0.2f, 0.5f), QColor(255, 0, 0, 150));
             addLook(shared, first, QColor(0, 0, 255, 120));
             addLook(shared, first, QColor(0, 255, 0, 60));
             addObject(shared, quad(-0.3f, -0.8f, 0.8f, 0.2f, 15.0f), QColor(0, 255, 0, 170));
             addObject(addGroup(NORMAL, 100.0f), quad(-0.6f, -0.2f, 0.5f, 0.9f), QColor(255, 255, 0, 200));
         }},
        {"self-overlapping triangles under and over other looks",
         [&] {
             // This case captures by reference because it calls the local lambda `doubled`, which
             // lives as long as the test does. The doubled quad lies between a look below it and
             // one above, so a coverage mark confused with a neighbour's would show.
             const RenderGroupID group = addGroup(NORMAL, 100.0f);
             addObject(group, quad(-0.9f, -0.9f, 0.9f, 0.9f), QColor(0, 0, 255, 100));
             const SceneObjectID twice = addObject(group, doubled(-0.5f, -0.5f, 1.2f, 0.6f), QColor(255, 0, 0, 120));
             addLook(group, twice, QColor(0, 255, 0, 90));
         }},
        {"layers of their own, a mask and a clip shape",
         [this] {
             const RenderGroupID masked = addGroup(MULTIPLY, 80.0f);
             scene->setSceneObjectMask(masked, addObject(masked, quad(-0.5f, -0.5f, 0.0f, 0.5f), QColor(255, 0, 255)),
                                         true);
             addObject(masked, quad(-1.0f, -0.8f, 0.6f, 0.8f), QColor(0, 255, 0, 180));
             addObject(masked, quad(-0.2f, -0.4f, 1.0f, 0.4f), QColor(0, 0, 255, 140));
             const RenderGroupID clipping = addGroup(NORMAL, 100.0f);
             const SceneObjectID shape = addObject(clipping, quad(0.2f, -0.6f, 1.2f, 0.6f, 20.0f), QColor(0, 0, 0, 0));
             scene->setSceneObjectClipShape(clipping, shape, true);
             const SceneObjectID inside = addObject(clipping, quad(-2, -1, 2, 1), QColor(255, 255, 0, 200));
             scene->setSceneObjectClipped(clipping, inside, true);
             // Belongs to the group with the clip shape but is not set as clipped, so it must draw
             // outside that shape while the yellow quad beside it does not.
             addObject(clipping, quad(-1.5f, -0.9f, 0.4f, 0.3f), QColor(0, 120, 255, 160));
         }},
    };
    for (bool msaa : {false, true}) {
        renderer.setMultisampling(msaa);
        // The way coverage is marked does not depend on bounded layers, so every case runs with
        // both kinds, each with and without multisampling: twelve comparisons in all.
        for (bool bounded : {false, true}) {
            for (const FrameCase& c : cases) {
                SCOPED_TRACE(std::string(c.what) + (msaa ? ", multisampled" : ", single-sampled")
                             + (bounded ? ", bounded layers" : ", whole-frame layers"));
                scene = manager->scene(manager->addScene(SceneID()));
                c.build();
                // The reference is drawn with depth coverage off; the frame compared with it
                // differs in that switch alone, since `bounded` is the same for both.
                const QImage stencil = render(scene, bounded, false);
                ASSERT_FALSE(stencil.isNull());
                EXPECT_GT(stencil.pixelColor(kWidth / 2, kHeight / 2).alpha(), 0) << "the case draws something";
                dirtyTheTargets();
                const QImage depth = render(scene, bounded, true);
                EXPECT_TRUE(depth == stencil) << "differences: " << firstDifference(depth, stencil);
                manager->removeScene(scene->id());
            }
        }
    }
}

TEST_F(LayerBounds, GatheredLayersDrawTheSameFramesAsLayersOneAtATime)
{
    // Pairs a scene with the fewest layers that must be composed together, so that a renderer that
    // gathers nothing cannot pass by drawing equal pictures.
    struct GatherCase
    {
        const char* what;
        std::function<void()> build;
        // Layers composed in gatherings of several.
        std::uint64_t gathered;
    };
    const GatherCase cases[] = {
        {"a grid of composed groups overlapping their neighbours",
         [this] {
             // Twelve groups in two rows of six. For k = 7 the column is 1 and the row 1: the quad
             // starts at (-1.15, -0.3), uses MULTIPLY at 81 % and is turned by 49 degrees. Quads
             // are 0.75 by 0.8 and stand 0.55 by 0.6 apart, so neighbours overlap and the order of
             // composing shows.
             const int modes[] = {NORMAL, MULTIPLY, SCREEN, OVERLAY, DIFFERENCE, NORMAL};
             for (int k = 0; k < 12; ++k) {
                 const float x = -1.7f + 0.55f * float(k % 6);
                 const float y = -0.9f + 0.6f * float(k / 6);
                 addObject(addGroup(modes[k % 6], 60.0f + 3.0f * float(k), k % 2 == 0),
                           quad(x, y, x + 0.75f, y + 0.8f, 7.0f * float(k)),
                           QColor::fromHsv((k * 47) % 360, 220, 255, 160 + 7 * k));
             }
         },
         2},
        {"shared and composed layers, an effect and a mask between them",
         [this] {
             // Two layers with the same settings, 9 pixels apart, are followed by shared groups
             // that reach over both, so drawing them together must not change what lies over what.
             addObject(addGroup(NORMAL, 80.0f), quad(-1.6f, -0.8f, -0.9f, 0.0f), QColor(255, 0, 0, 200));
             addObject(addGroup(NORMAL, 80.0f), quad(-0.7f, -0.8f, 0.0f, 0.0f), QColor(0, 255, 0, 200));
             addObject(addGroup(NORMAL, 100.0f), quad(-1.0f, -0.3f, 0.4f, 0.5f), QColor(0, 0, 255, 150));
             addObject(addGroup(NORMAL, 100.0f), quad(0.2f, -0.2f, 0.9f, 0.7f), QColor(255, 255, 0, 150));
             const RenderGroupID shifted = addGroup(NORMAL, 90.0f);
             addObject(shifted, quad(0.6f, -0.9f, 1.1f, -0.4f), QColor(255, 0, 255));
             scene->addRenderGroupShaderEffect(shifted, makeEffect("shift.frag", kShift, kShiftDescriptor));
             // A pair with the same blend mode in opposite corners, placed after the effect so
             // that layers before and after it are both tried.
             addObject(addGroup(SCREEN, 70.0f), quad(1.2f, 0.3f, 1.7f, 0.9f), QColor(0, 200, 200));
             addObject(addGroup(SCREEN, 70.0f), quad(-1.7f, 0.4f, -1.1f, 0.9f), QColor(200, 100, 0));
             const RenderGroupID masked = addGroup(NORMAL, 90.0f);
             scene->setSceneObjectMask(masked, addObject(masked, quad(-0.2f, 0.1f, 0.2f, 0.5f), QColor(9, 9, 9)), true);
             addObject(masked, quad(-0.5f, 0.0f, 0.5f, 0.9f), QColor(120, 255, 120));
             addObject(addGroup(DIFFERENCE, 85.0f), quad(1.0f, -0.6f, 1.6f, 0.1f), QColor(90, 90, 250));
             // Lies wholly past the right edge, so a layer with nothing to compose is also in the
             // list.
             addObject(addGroup(NORMAL, 85.0f), quad(2.5f, 0.0f, 3.0f, 0.5f), QColor(255, 255, 255));
         },
         4},
    };
    for (bool msaa : {false, true}) {
        renderer.setMultisampling(msaa);
        for (const GatherCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (msaa ? ", multisampled" : ", single-sampled"));
            scene = manager->scene(manager->addScene(SceneID()));
            nextOrder = 0;
            c.build();
            // The switch stays as set, so it is turned off here for the reference and on again
            // below; the frame that fills the targets in between is drawn with it off.
            renderer.setLayerGathering(false);
            const QImage alone = render(scene, true);
            ASSERT_FALSE(alone.isNull());
            EXPECT_EQ(renderer.gatheredLayers(), 0u);
            EXPECT_GT(alone.pixelColor(kWidth / 2, kHeight / 2).alpha() + alone.pixelColor(20, 45).alpha(), 0)
                << "the case draws something";
            dirtyTheTargets();
            renderer.setLayerGathering(true);
            const QImage gathered = render(scene, true);
            // A lower limit and not an exact count: the case asks that several layers were
            // gathered, while equal images show that it changed nothing.
            EXPECT_GE(renderer.gatheredLayers(), c.gathered);
            EXPECT_TRUE(gathered == alone) << "differences: " << firstDifference(gathered, alone);
            manager->removeScene(scene->id());
        }
    }
}

TEST_F(LayerBounds, ComposedAreaFollowsTheShapes)
{
    renderer.setMultisampling(true);
    // A quad of 0.4 x 0.4 canvas units (18 x 18 pixels) at 90 %.
    const RenderGroupID small = addGroup(NORMAL, 90.0f);
    addObject(small, quad(-0.2f, -0.2f, 0.2f, 0.2f), QColor(255, 0, 0));
    render(scene, true);
    // The quad is 18 by 18 pixels, 324 in all. Composing fewer would cut it, and the upper limit
    // of 25 by 25, or 625, leaves room for margins but not for a layer much larger than the shape.
    const std::uint64_t shape = std::uint64_t(std::lround(0.4f * kUnit) * std::lround(0.4f * kUnit));
    EXPECT_GE(renderer.composedLayerPixels(), shape);
    EXPECT_LE(renderer.composedLayerPixels(), std::uint64_t((18 + 7) * (18 + 7))) << "the shape and its margin";
    render(scene, false);
    EXPECT_EQ(renderer.composedLayerPixels(), std::uint64_t(kWidth * kHeight));

    // `change` gets an empty group at 90 % in a new scene and fills it; `expected` is the exact
    // area composed afterwards.
    struct Case
    {
        const char* what;
        std::function<void(RenderGroupID)> change;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"moved off the frame", [this](RenderGroupID g) {
             // The left edge at x = 2.0 is pixel 170, ten past the frame, so the margin does not
             // bring it back in and nothing is composed.
             addObject(g, quad(2.0f, -0.2f, 2.4f, 0.2f), QColor(0, 255, 0));
         }, 0},
        {"hidden", [this](RenderGroupID g) {
             scene->setSceneObjectHidden(g, addObject(g, quad(-1, -1, 1, 1), QColor(0, 255, 0)), true);
         }, 0},
        {"with an effect, whose reach is the whole frame", [this](RenderGroupID g) {
             // The same quad as in the first case, where the area is 0. An effect may carry colour
             // from outside onto the frame, so the position of the shape no longer limits the
             // layer.
             addObject(g, quad(2.0f, -0.2f, 2.4f, 0.2f), QColor(0, 255, 0));
             scene->addRenderGroupShaderEffect(g, makeEffect("shift.frag", kShift, kShiftDescriptor));
         }, std::uint64_t(kWidth * kHeight)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene = manager->scene(manager->addScene(SceneID()));
        c.change(addGroup(NORMAL, 90.0f));
        render(scene, true);
        EXPECT_EQ(renderer.composedLayerPixels(), c.expected);
    }
}

// One group is filled step by step, and after each object the rectangle is read again: it must
// follow the objects without a frame being drawn in between.
TEST_F(LayerBounds, GroupBoundsAreTheScissorsOfItsVisibleObjectsOnTheFrame)
{
    const RenderGroupID id = addGroup();
    RenderGroup* group = scene->renderGroup(id);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(renderer.groupBounds(group).empty()) << "no objects";
    // 1 x 1 canvas units at the centre: pixels 57.5 .. 102.5 and 22.5 ..
    // 67.5, 2 pixels of margin and one more for the rounding.
    addObject(id, quad(-0.5f, -0.5f, 0.5f, 0.5f), QColor(255, 0, 0));
    // The margin takes 57.5 down to 55.5 and the rounding to 55; on the other side 102.5 becomes
    // 104.5 and then 105. The height goes the same way, from 22.5 and 67.5 to 20 and 70.
    const GLRenderer::PixelRect centre = renderer.groupBounds(group);
    EXPECT_EQ(centre.x0, 55);
    EXPECT_EQ(centre.y0, 20);
    EXPECT_EQ(centre.x1, 55 + 50);
    EXPECT_EQ(centre.y1, 20 + 50);
    // Over the bottom-left corner: cut to the frame.
    addObject(id, quad(-3.0f, -3.0f, -1.5f, -0.5f), QColor(0, 255, 0));
    const GLRenderer::PixelRect corner = renderer.groupBounds(group);
    // The bounds are one rectangle around both quads. The new one reaches from far below and left
    // of the frame to pixels 12.5 and 22.5, so it pulls the lower limits to 0, and the upper ones
    // stay with the centre quad. Here y counts upwards from the bottom.
    EXPECT_EQ(corner.x0, 0);
    EXPECT_EQ(corner.y0, 0);
    EXPECT_EQ(corner.x1, centre.x1);
    EXPECT_EQ(corner.y1, centre.y1);
    // A mask takes colour away and adds nothing.
    scene->setSceneObjectMask(id, addObject(id, quad(-2, -1, 2, 1), QColor(0, 0, 255)), true);
    // The mask covers the whole frame, so counting it would have grown the rectangle to 160 by 90.
    EXPECT_TRUE(renderer.groupBounds(group) == corner);
}

} // namespace

} // namespace test_glrenderer_layerrect
