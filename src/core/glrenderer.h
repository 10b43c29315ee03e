#pragma once

// The renderer turns scenes into the output image and owns every full-screen
// pass that image goes through afterwards: the compose pass laying one layer
// over the ones below with a blend mode, and the final pass (FXAA and master
// opacity). It also owns the render clock whose values every shader receives,
// and the objects all full-screen passes share (quad, pass-through program,
// fallback texture). It lives on the render thread.

#include <QDateTime>
#include <QObject>
#include <QImage>
#include <QPixmap>
#include <QVector4D>

#include <cstdint>
#include <functional>
#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QOpenGLContext;
class QOpenGLShaderProgram;
class QOpenGLFunctions_3_3_Core;
class QSurface;

namespace OV2 {

class AbstractTextureSender;

class SceneGeometry;
class SceneLook;
class SceneLookBatch;
class SceneFillBatch;
class GLShaderEffect;
class GLRenderFramebuffer;
class ShaderEffectStack;
class RenderGroup;
class Scene;
class SceneGLObject;

class GLRenderer
{
public:
    using Functions = QOpenGLFunctions_3_3_Core;
    using GLName = unsigned int;

    // Number of compose modes, 0 normal .. 25 luminosity.
    static constexpr int blendModeCount = 26;

    GLRenderer();
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Creates the GL state once (later calls do nothing) and remembers the
    // context and surface; releaseGL gives it back.
    void initializeGL(QOpenGLContext* context, QSurface* surface);
    void releaseGL();
    bool isInitialised() const { return m_initialised; }
    // The four programs that compose the groups' layers into the frame
    // (every blend mode, the normal one alone, and the two that read a
    // multisampled layer). A show with nothing drawn never composes a
    // layer, and each holds the rasteriser's compiled code, so they are not
    // built with the rest: the first look made on the renderer's thread
    // builds them (SceneGLObject), before any frame draws it. A frame with
    // something to draw that finds them missing (a group drawn by effects
    // alone) builds them before its first layer. Later calls do nothing.
    void prepareLayerPasses();
    bool layerPassesPrepared() const;
    // prepareLayerPasses of the live, initialised renderer, when called on
    // the thread of its context; nothing else.
    static void prepareLiveLayerPasses();
    QOpenGLContext* context() const { return m_context; }
    QSurface* surface() const { return m_surface; }

    void setRenderingResolution(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    void setFxaaEnabled(bool enabled);
    bool fxaaEnabled() const { return m_fxaa; }
    void setMasterOpacity(float opacity);
    float masterOpacity() const { return m_masterOpacity; }
    void setMasterShadersClipping(bool clipped) { m_masterShadersClipped = clipped; }
    bool masterShadersClipped() const { return m_masterShadersClipped; }
    void setMultisampling(bool enabled) { m_multisampling = enabled; }
    bool multisampling() const { return m_multisampling; }
    void setDirectTextureShortcut(bool enabled) { m_directTextureShortcut = enabled; }
    bool directTextureShortcut() const { return m_directTextureShortcut; }
    // On (the default), a group layer is cleared, drawn, resolved and
    // composed only over the pixels its objects can reach; off, every layer
    // covers the whole frame. Both give the same image.
    void setLayerBounds(bool enabled) { m_layerBounds = enabled; }
    bool layerBounds() const { return m_layerBounds; }
    // On (the default), a layer whose looks need no even-odd fill marks the
    // pixels each look covered in the depth buffer while it draws them, so
    // that no separate marking pass runs per look; off, every look marks
    // stencil bit 0 in a pass of its own. Both give the same image.
    void setDepthCoverage(bool enabled) { m_depthCoverage = enabled; }
    bool depthCoverage() const { return m_depthCoverage; }
    // On (the default), consecutive objects of a layer whose one look can
    // join the installed look batch (texture looks of one image, with
    // coverage marked in depth) are drawn together, one draw per pass for
    // the lot, and so are consecutive objects whose one look fills even-odd
    // and can join the installed fill batch, as long as their shapes share
    // no pixel (the stencil of each, its colour passes and its mark, one
    // draw each for the lot); off, each look draws on its own. Both give
    // the same image.
    void setLookBatching(bool enabled) { m_lookBatching = enabled; }
    bool lookBatching() const { return m_lookBatching; }
    // On (the default, with bounded layers), the layers of groups that share
    // no pixel with one another, nor with a layer drawn between them, are
    // cleared, drawn, resolved and composed together, as one target; off,
    // one layer after the other. Both give the same image. Layers holding a
    // mask, a clip shape, a clipped object or a group effect, and frames
    // whose stencil is read after the groups, go one at a time.
    void setLayerGathering(bool enabled) { m_layerGathering = enabled; }
    bool layerGathering() const { return m_layerGathering; }
    // On (the default), a layer composed with the normal blend mode and no
    // edge correction is drawn by a program of that case alone; off, by the
    // program of every blend mode. Both give the same image.
    void setNormalCompose(bool enabled) { m_normalCompose = enabled; }
    bool normalCompose() const { return m_normalCompose; }
    // Layers the last renderScene composed with the program of the normal
    // blend mode alone.
    std::uint64_t normalComposes() const { return m_normalComposes; }
    // On (the default, with the normal program), a multisampled layer
    // composed with the normal blend mode and no edge correction is read by
    // the compose straight from its samples, which it averages as the
    // resolve does: no resolved copy of the layer is written and read again.
    // Off, the layer is resolved first. Both give the same image.
    void setSampleCompose(bool enabled) { m_sampleCompose = enabled; }
    bool sampleCompose() const { return m_sampleCompose; }
    // Of the normal composes of the last renderScene, the ones read from
    // the layer's samples.
    std::uint64_t sampleComposes() const { return m_sampleComposes; }
    // Layers the last renderScene composed in a gathering of several.
    std::uint64_t gatheredLayers() const { return m_gatheredLayers; }
    // Looks the last renderScene drew through a batch, and the batches.
    std::uint64_t batchedLooks() const { return m_batchedLooks; }
    std::uint64_t lookBatches() const { return m_lookBatches; }
    // Of those batches, the ones drawn with neither depth nor stencil test:
    // nothing of their layer marked what the tests would read.
    std::uint64_t untestedLookBatches() const { return m_untestedLookBatches; }
    // Looks the last renderScene drew on their own with neither depth nor
    // stencil test: the one look of an object that no other object of its
    // layer meets, in a layer without masks.
    std::uint64_t untestedLooks() const { return m_untestedLooks; }
    // Even-odd looks the last renderScene drew through a fill batch, and
    // the fill batches.
    std::uint64_t batchedFills() const { return m_batchedFills; }
    std::uint64_t fillBatches() const { return m_fillBatches; }
    // Mask and clip-shape marks the last renderScene drew into the stencil.
    // A clip shape's mark is drawn only when something in the frame reads
    // one of the bits it writes (a clipped object, a group whose effects or
    // shaders are clipped, a clipped pass after the groups): warp grids are
    // clip shapes by default, and a show of plain players would pay a mark
    // each.
    std::uint64_t stencilMarks() const { return m_stencilMarks; }

    // Full-screen passes. Each one draws into `output`, attached as colour
    // attachment 0 of `framebuffer`, at width x height. The context must be
    // current (render-thread work).
    // Runs a shader effect (all its passes) on `input` into `output`; an
    // effect that did not compile is skipped and the output keeps its content.
    // Whether the effect drew its output (see GLShaderEffect::renderPasses).
    bool applyEffect(Functions* f, GLShaderEffect* effect, GLName framebuffer, GLName input, GLName output,
                     int width, int height);
    // Generator shaders (shader media): draws the effect alone into
    // `output` and builds its mipmaps; an unknown or uncompiled effect
    // leaves the texture as it was.
    // Whether the effect drew: one switched off leaves the texture as it was,
    // one switched off by this draw's trial leaves it cleared.
    bool renderEffectToTexture(unsigned effectId, GLName framebuffer, GLName output, int width, int height,
                               Functions* f);
    void composeLayer(Functions* f, GLName framebuffer, GLName layer, GLName backdrop, GLName output,
                      int width, int height, int blendMode, float opacity, bool msaaCorrection);
    void applyFinalPass(Functions* f, GLName framebuffer, GLName input, GLName output, int width, int height);
    void passThrough(Functions* f, GLName framebuffer, GLName input, GLName output, int width, int height,
                     bool hFlip = false, bool vFlip = false);

    // Resolves the multisampled twin into `texture` through `framebuffer`:
    // colour and stencil, nearest filtering.
    static void resolveMultisample(Functions* f, GLName framebuffer, GLName texture, GLName multisampledFramebuffer,
                                   int width, int height, bool withStencil = true);

    // A rectangle of whole pixels, bottom-left origin, ends excluded.
    struct PixelRect
    {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        int width() const { return x1 - x0; }
        int height() const { return y1 - y0; }
        bool operator==(const PixelRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
        // The smallest rectangle holding both; an empty one adds nothing.
        void unite(const PixelRect& o);
        PixelRect intersected(const PixelRect& o) const;
        // Grown by `margin` on every side, then cut to a width x height frame.
        PixelRect grownWithin(int margin, int width, int height) const;
    };
    // The pixels the group's visible objects can colour at the rendering
    // size: the union of their scissor rectangles, cut to the frame (empty
    // when nothing visible lies on it).
    PixelRect groupBounds(const RenderGroup* group) const;
    // An object's scissor cut to the frame.
    PixelRect objectBounds(const SceneGLObject* object) const;
    // Whether drawSceneObject puts colour down for the object.
    static bool drawsColour(const SceneGLObject* object);

    // Whether the final pass changes the image at all (FXAA on or a master
    // opacity below 1).
    bool finalPassNeeded() const;
    // The direct-texture shortcut: a single full-frame texture is shown
    // without drawing the scene. The final pass still applies so that a
    // master fade or FXAA is not lost: the texture itself is returned when the
    // final pass would not change it, else the pass runs into `spare`, which
    // is returned.
    GLName presentDirectTexture(Functions* f, GLName framebuffer, GLName texture, GLName spare,
                                int width, int height);

    // Draws the scene's groups (the last of the list first, so the first ends
    // on top), composes each with its blend mode and opacity, applies the
    // scene's effects, a running transition from another scene, the active
    // master effects and the final pass, and leaves the image as the main
    // texture of the scene's render texture. A scene without groups is left
    // untouched. Makes the renderer's context current for the duration.
    // Only the displayed scene goes out (toOutputs): a scene rendered beside
    // it, for a preview, must never reach the output senders.
    void renderScene(Scene* scene, const std::vector<GLShaderEffect*>& masterEffects, bool toOutputs = true);
    // Draws and composes the groups into `framebuffer`; the result becomes
    // the main texture of the scene's main (or, toSecond, second) render texture.
    void renderSceneGroups(Scene* scene, GLRenderFramebuffer* framebuffer, Functions* f, bool toSecond);
    // Draws every appearance of a visible object into the bound frame buffer
    // (`framebuffer` is bound again after texture effects ran).
    void drawSceneObject(RenderGroup* group, SceneGLObject* object, Functions* f, GLName framebuffer, int width,
                         int height);
    // Marks a mask (bit 1) or clip shape (bits 2/3/4) of the object in the
    // stencil with its default appearance; colour writes must be off.
    void drawClipMasks(SceneGLObject* object, Functions* f);
    // Whether the frame being drawn reads a bit the clip shape's mark writes.
    bool clipMarkRead(const SceneGLObject* object) const;
    // Marks the even-odd inside of the object's shape in the clip bit.
    void drawEvenOddShape(Functions* f, SceneGLObject* object);
    // Draws every instance of the look under the stencil test (reference,
    // mask); an even-odd look limits only its first instance to the clip bit.
    void drawInstances(SceneLook* appearance, int reference, int mask, Functions* f, bool evenOdd);
    // The texture a scene can be shown by without drawing, or 0: one group,
    // no effects, one visible unclipped object whose first look is a texture
    // look without texture effects on a warp grid that maps the texture
    // unchanged onto the whole frame.
    GLName directTexture(Scene* scene) const;
    // Clears the clip bit inside the rectangle (pixels, bottom-left origin).
    void clearClipBit(Functions* f, const int rect[4]);
    // On: the stencil test passes only inside the scene's clip shapes (bit 3).
    void setMasterClipStencil(Functions* f, bool on);
    // Runs the texture effects of a texture look on its media texture at
    // 1024 x 1024 and points the look at the result; leaves the scissor test
    // off.
    void processTextureEffects(Functions* f, SceneLook* appearance, GLName input, GLName framebuffer, int width,
                               int height);
    // Whether the look fills its shape through the stencil (even-odd).
    static bool needsEvenOddFill(const SceneLook* appearance);
    // Scissor rectangle of the object's shape at the rendering size (x, y,
    // width, height in pixels, bottom-left origin, 2 pixels of margin).
    void objectScissor(const SceneGLObject* object, int rect[4]) const;
    // Whether the mesh maps its texture space unchanged onto the whole frame
    // of width x height: each vertex sits, within 2 pixels, where its texture
    // coordinate falls on the frame, and the frame's corners are covered.
    static bool meshCoversFrame(const SceneGeometry* geometry, int width, int height);

    // What the renderer needs of texture looks (media drawn on a shape). The
    // texture looks install it once; without it no look is a texture look.
    struct TextureLooks
    {
        bool (*isTexture)(const SceneLook*) = nullptr;
        // The look's "processedImage" input; 0 while it has no media texture.
        GLName (*texture)(const SceneLook*) = nullptr;
        void (*setTexture)(SceneLook*, GLName) = nullptr;
        // The look's own effect stack, null when it has none.
        ShaderEffectStack* (*effects)(const SceneLook*) = nullptr;
        // The processing frame buffer and the two 1024 x 1024 textures the
        // texture looks share.
        void (*processingTargets)(GLName& framebuffer, GLName& first, GLName& second) = nullptr;
    };
    static void setTextureLooks(const TextureLooks& looks);
    static bool isTextureLook(const SceneLook* appearance);
    static GLName textureOfLook(const SceneLook* appearance);
    static bool hasTextureEffects(const SceneLook* appearance);
    static bool effectActive(const GLShaderEffect* effect);

    // Makes the context current, clears `texture` to transparent black
    // through `framebuffer`, calls `then`, gives the previous context back.
    void clearToTexture(GLName framebuffer, GLName texture, const std::function<void(GLName, GLName)>& then);
    // The form used when no scene is displayed any more: the cleared texture
    // goes to every output sender that is on.
    void clearToTextureAndSend(GLName framebuffer, GLName texture);

    // Output senders: entry 0 publishes through Spout, entry 1 through NDI.
    // Before initializeGL only the flag is stored.
    enum OutputSenderEntry { SpoutSenderEntry = 0, NdiSenderEntry = 1, OutputSenderCount = 2 };
    void setOutputSenderEnabled(int entry, bool enabled);
    bool isOutputSenderEnabled(int entry) const;
    // A sender that is set up keeps the normal frame period.
    bool hasInitializedOutputSender() const;
    AbstractTextureSender* outputSender(int entry) const;

    // Level 0 of a 2D texture as an RGBA8888 image, top row first. Any
    // thread with a current context; the pixmap form only on the GUI thread.
    static QImage textureToImage(GLName texture, Functions* f);
    static QPixmap textureToPixmap(GLName texture, Functions* f);
    // Level 0 of a 2D RGBA texture at size, top row first. Reduced, each
    // pixel is the mean of the texels it covers, read in bands of a few rows
    // so that no copy of the full picture is made; a smaller texture is read
    // whole and enlarged. A null image when the texture is empty or cannot
    // be read.
    static QImage textureToReducedImage(GLName texture, QSize size, Functions* f);

    // Render clock. The clock counts from its first tick (or the last reset),
    // in double precision, so long sessions keep millisecond steps.
    void resetClock();
    void tickClock();
    void tickClockAt(std::int64_t steadyNowNs);
    void countFrame();
    void advanceClockFixedStep(double stepMs);
    double time() const { return m_time; }
    double timeDelta() const { return m_timeDelta; }
    int frameIndex() const { return m_frameIndex; }
    QDateTime date() const { return m_date; }
    // (year, month, day, seconds of the day): the "date" shader uniform.
    static QVector4D dateUniform(const QDateTime& date);

    // Stencil protocol of scene rendering (8-bit stencil): bit 0 covered by
    // an earlier appearance of the object, bit 1 inside a mask of the group,
    // bit 2 inside a curve clip shape of the group, bit 3 inside any clip
    // shape of the scene, bit 4 inside a clip shape of the group, bit 7 the
    // even-odd fill of the shape being drawn.
    struct StencilTest
    {
        int reference = 0;
        int mask = 0;
        bool operator==(const StencilTest& o) const { return reference == o.reference && mask == o.mask; }
    };
    // Test of the first drawing pass of one appearance.
    static StencilTest appearanceStencil(bool evenOddFill, bool textureAppearance, bool groupEffectsClipped,
                                         bool objectClipped, bool objectIsClipShape, unsigned clipBit = 128);
    // Bits a clip shape writes: 3 and 4 for a warp grid, 2, 3 and 4 for a curve.
    static int clipShapeBits(bool warpGrid) { return warpGrid ? 24 : 28; }
    // Test of the last effect of a group (limited to the group's clip shapes
    // when its shaders are clipped; never inside a mask).
    static StencilTest groupEffectStencil(bool shadersClipped);

    // What a scene's group loop does with each group. Groups are drawn from
    // the last of the list to the first; consecutive simple groups share one
    // layer and one compose.
    struct GroupTraits
    {
        bool drawable = false;       // has an object that is not hidden and has an appearance
        bool activeEffect = false;   // has an enabled, compiled effect
        bool plainBlend = false;     // blend mode normal and opacity above 99 %
        bool needsOwnLayer = false;  // a visible mask, or a clipped texture appearance without texture
    };
    struct GroupStep
    {
        int group = 0;              // index in the scene's list
        bool draw = false;          // draws its objects (or is the last one drawn)
        bool clearLayer = false;    // starts a new layer
        bool compose = false;       // composes the layer over the accumulation
        bool flushOpenLayer = false; // an empty group that closes the open layer
    };
    static bool isSimpleGroup(int index, const GroupTraits& group);
    // Steps in drawing order; `steps` is reused so that a frame allocates
    // nothing once it has grown.
    static void planGroups(const std::vector<GroupTraits>& groups, std::vector<GroupStep>& steps);

    // The texture the last frame handed to the output senders, and how many
    // frames were handed on since construction.
    GLName lastOutputTexture() const { return m_lastOutputTexture; }
    // The image the last renderScene ended in, whether or not it went to
    // the outputs: every scene draws into the same render texture, whose
    // images take turns as the picture, and a scene shown through its one
    // full-frame texture ends in that texture. 0 after a call that drew no
    // picture (a scene without groups).
    GLName lastPicture() const { return m_lastPicture; }
    std::uint64_t outputFrames() const { return m_outputFrames; }
    // Whether a frame drawn since the last call draws a look that moves with
    // time or runs a transition or an effect that reads the clock, so that
    // the next frame differs by time alone; clears the mark.
    bool takeMovedWithTime()
    {
        const bool moved = m_movedWithTime;
        m_movedWithTime = false;
        return moved;
    }
    // Pixels the group layers of the last renderScene were composed over
    // (a layer over the whole frame counts every pixel).
    std::uint64_t composedLayerPixels() const { return m_composedLayerPixels; }
    // Pixels of the multisampled depth and stencil the last renderScene
    // cleared before drawing its groups (none when no pass of its groups
    // tested, wrote or copied them).
    std::uint64_t clearedDepthStencilPixels() const { return m_clearedDepthStencilPixels; }
    // Pixels of the groups' accumulation the last renderScene cleared before
    // composing into it (the whole frame, or where the image it held last
    // could show anything).
    std::uint64_t clearedAccumulationPixels() const { return m_clearedAccumulationPixels; }

    // Shared by every full-screen pass (valid after initializeGL).
    static GLName fallbackTexture();
    static GLName fullscreenQuadVertexArray();
    static QOpenGLShaderProgram* passThroughProgram();
    // Draws the bound program over the whole viewport with the shared quad.
    static void drawFullscreenQuad(Functions* f);

private:
    // One full-screen pass (glrendererpass.h).
    struct Pass;
    // The targets and sizes one renderSceneGroups call draws with; the
    // layer, accumulation and spare textures trade places as it goes.
    struct GroupsFrame
    {
        Functions* f = nullptr;
        GLRenderFramebuffer* target = nullptr;
        int w = 0;
        int h = 0;
        GLName fb = 0;     // the single-sampled frame buffer
        bool msaa = false;
        GLName drawFb = 0; // where looks draw: the multisampled twin or fb
        GLName layer = 0;
        GLName accumulation = 0;
        GLName spare = 0;
        bool severalGroups = false;
        // Nothing composed into the accumulation since it was cleared.
        bool accumulationClear = false;
        // Nothing drawn into the depth and stencil of drawFb since the
        // frame cleared them whole: the first layer clears only colour.
        bool depthStencilClear = false;
    };
    // Where one object's looks draw: its scissor (x, y, width, height), its
    // own rectangle, and the areas where the first look reads earlier looks
    // and the last one marks its coverage.
    struct LookAreas
    {
        int scissor[4] = {0, 0, 0, 0};
        PixelRect own;
        PixelRect read;
        PixelRect mark;
    };
    // What a compose reads of a layer: its texture, or (samples above 0)
    // its multisampled image, which the compose averages itself.
    struct LayerSource
    {
        GLName texture = 0;
        int samples = 0;
    };

    // Scene (glrendererscene.cpp).
    void resetFrameCounts();
    // The direct-texture shortcut; false when the scene has no such texture.
    bool presentDirectScene(Scene* scene, Functions* f, bool toOutputs);
    // Whether a frame of the scene could leave anything but transparent
    // black, with neither master effects nor a transition running: a group
    // with something to draw or an active scene effect.
    bool sceneDraws(Scene* scene);
    // A frame that draws nothing: the picture cleared and handed out, the
    // target's scratch, depth-stencil and multisampled images freed.
    void presentNothing(Scene* scene, GLRenderFramebuffer* framebuffer, Functions* f, bool toOutputs);
    void releaseTargetImages(GLRenderFramebuffer* framebuffer, Functions* f);
    void resetDrawState(Functions* f, GLName framebuffer, int width, int height);
    // Draws the running transition into the scene's render texture; false
    // when it cannot be drawn (the scene is then drawn alone).
    bool drawTransition(Scene* scene, GLRenderFramebuffer* framebuffer, Functions* f);
    // Master effects, the final pass, the state left behind, the outputs.
    void finishScene(Scene* scene, const std::vector<GLShaderEffect*>& masterEffects, Functions* f, bool toOutputs);

    // Group layers (glrendererscenegroups.cpp, glrenderergathering.cpp).
    void clearGroupTargets(GroupsFrame& frame);
    // Readies the clear of the multisampled depth and stencil where the last
    // frame drawn into them may have written; the clear itself waits for the
    // frame's first use of them (clearPendingDepthStencil).
    void clearWrittenDepthStencil(GroupsFrame& frame);
    // Makes the waiting clear, if any, before a pass tests, writes or copies
    // the multisampled depth and stencil, and keeps where this frame may
    // write them. The bindings, scissor and write masks are left as found.
    void clearPendingDepthStencil(Functions* f);
    // The pixels this frame's groups may write depth or stencil in; false
    // when they cannot be told.
    bool depthStencilWriteBounds(const GroupsFrame& frame, PixelRect& bounds) const;
    // Fills m_groups and m_traits; whether any group has something to draw.
    bool collectGroupTraits(Scene* scene);
    // Makes the plain target's depth-stencil buffer for a groups frame
    // that draws into it or reads the stencil resolved into it.
    void prepareGroupsDepthStencil(const GroupsFrame& frame, bool anyDrawable);
    // After a drawn frame: with multisampling on, the plain depth-stencil
    // buffer no pass of the frame read goes; with it off, the multisampled
    // images go. The first scratch image goes when no pass of the frame
    // wrote it (one made to clear the outputs, or by a frame of another
    // kind): frames whose layers are composed from their samples draw
    // through the picture and the second alone.
    void releaseUnreadTargetBuffers(GLRenderFramebuffer* framebuffer, Functions* f);
    void collectClipBitsRead();
    void drawGroupLayers(GroupsFrame& frame);
    void runGroupStep(GroupsFrame& frame, std::size_t stepIndex);
    // Binds the layer, plans the objects it will draw and clears what it uses.
    void openGroupLayer(GroupsFrame& frame, std::size_t stepIndex, bool bounded, const PixelRect& ring);
    // What a layer opening clears in its ring: colour always, the depth and
    // stencil unless nothing drew into them since the frame cleared them.
    unsigned layerClearBits(GroupsFrame& frame) const;
    void startLayerPlan();
    // Adds the step's drawn objects to the open layer's plan (their
    // rectangles when withRects); whether one of their looks fills even-odd.
    bool addLayerObjects(const GroupStep& step, bool withRects);
    // Masks and clip shapes first, then every other object; whether the
    // group shows anything.
    bool drawGroupObjects(GroupsFrame& frame, RenderGroup* group);
    // Resolves the multisampled ring of a bounded layer (and, after the last
    // group, the whole stencil when later passes read it).
    void resolveLayerRing(GroupsFrame& frame, const PixelRect& ring, bool lastStep);
    // A whole-frame layer: resolve, group effects, compose.
    void composeGroupLayer(GroupsFrame& frame, const GroupStep& step, bool resolveStencil, bool correction,
                           bool visibleContent);
    // Resolves a whole-frame layer for a compose that reads `source`: its
    // colour unless the compose reads its samples, its stencil withStencil.
    void resolveWholeLayer(GroupsFrame& frame, const LayerSource& source, bool withStencil);
    void applySceneEffects(GroupsFrame& frame, Scene* scene);
    // The runs m_runOrder[from .. to) of one level, as one target.
    void runGatheredLayers(GroupsFrame& frame, std::size_t from, std::size_t to);
    void openGatheredLayers(GroupsFrame& frame, std::size_t from, std::size_t to);
    // Binds the frame's layer target for drawing, over the whole frame.
    void bindLayerTarget(GroupsFrame& frame);
    // The frame's layer image, made (cleared) at the first pass that draws
    // or resolves into it: a layer composed from its samples never needs
    // one, so a frame of such layers holds one plain image fewer.
    GLName layerImage(GroupsFrame& frame);
    // The target's second scratch image, made if it is not.
    GLName secondScratch(GroupsFrame& frame);
    // The frame's spare: the second scratch image where the groups compose
    // into the picture itself, made at the first pass that writes it.
    GLName spareImage(GroupsFrame& frame);
    void drawGatheredLayers(GroupsFrame& frame, std::size_t from, std::size_t to);
    void composeGatheredLayers(GroupsFrame& frame, std::size_t from, std::size_t to);

    // Objects (glrendererobjects.cpp).
    // Indices of the first and last look the object draws (left as they
    // are when it draws none).
    static void drawnLookRange(const SceneGLObject* object, int& first, int& last);
    // The passes of one look: colour where the object is not covered yet,
    // colour over earlier looks, the coverage mark. Not `tested`, they run
    // with neither depth nor stencil test and write neither.
    void drawLookPasses(Functions* f, SceneLook* look, const StencilTest& t, const LookAreas& areas, bool firstLook,
                        bool lastLook, bool evenOdd, bool tested);
    // Whether the object's one drawn look (firstLook .. lastLook) can draw
    // with neither depth nor stencil test: it gives the same pixels.
    bool drawsUntested(const RenderGroup* group, const SceneGLObject* object, const LookAreas& areas, int firstLook,
                       int lastLook) const;
    // drawSceneObject once the object's areas are taken.
    void drawObjectLooks(RenderGroup* group, SceneGLObject* object, Functions* f, GLName framebuffer, int width,
                         int height, const LookAreas& areas);

    void publishFrameClock();
    struct LookLocations
    {
        unsigned programId = 0;
        int time = -1;
        int instance = -1;
        QMetaObject::Connection erase;
    };
    const LookLocations& lookLocations(QOpenGLShaderProgram* program);
    void setStencilTest(Functions* f, bool on);
    void keepImageOutsideStencil(Functions* f, GLName framebuffer, GLName input, GLName output, int width, int height,
                                 int reference, int mask);
    void setColorWrites(Functions* f, bool on);
    // The pixels where the next object of the open layer reads earlier
    // looks (read) and where its looks' marks are read later (mark); the
    // object's own rectangle when the layer is not planned.
    void nextLayerAreas(const PixelRect& own, PixelRect& read, PixelRect& mark);
    // The object's scissor and own rectangle, with the areas nextLayerAreas
    // gives it.
    LookAreas nextObjectAreas(const SceneGLObject* object);
    // `r` grown by `margin` pixels, in canvas units (the frame's shorter
    // side spans 2, its centre at 0): the units the look batches cut by.
    void canvasArea(const PixelRect& r, int margin, float out[4]) const;
    // Hands the object to the look batch when it can join it (drawing what
    // the batch held when it cannot join but could start a new one);
    // false when the object must be drawn on its own.
    bool batchSceneObject(RenderGroup* group, SceneGLObject* object, Functions* f);
    // Draws what the look batch holds and, withFills, what the fill batch
    // holds, as drawSceneObject draws each look.
    void flushLookBatch(Functions* f, bool withFills = true);
    // Hands an object with one even-odd look to the fill batch when it can
    // join it (drawing what the batch held first when the object shares
    // pixels with one of its objects); false when it must be drawn on its
    // own. A batch that ends with one look draws it alone.
    bool batchFillObject(RenderGroup* group, SceneGLObject* object, Functions* f);
    void flushFillBatch(Functions* f);
    // Splits m_steps into layer runs and gives each the level it can be
    // drawn at: one above every earlier run whose ring of pixels it meets
    // (a run that cannot be gathered meets every run). Fills m_runOrder
    // with the runs by level, drawing order within a level. False when
    // nothing can be gathered.
    bool planGathering(int width, int height);
    void sendToOutputs(GLName texture);
    // The frame's picture: kept as lastPicture, handed to the outputs when asked.
    void publishPicture(GLName picture, bool toOutputs);
    void runPass(Functions* f, Pass& pass, GLName framebuffer, GLName output, int width, int height);
    // The frame's layer as a compose with `blendMode` (and the edge
    // correction) reads it: its samples where the sample compose applies,
    // else its resolved texture (the layer image, made here if it is not).
    LayerSource layerSource(GroupsFrame& frame, int blendMode, bool msaaCorrection);
    // Composes `layer` over `accumulation` inside `rect` only, through
    // `spare`, and copies the rectangle back: outside it the accumulation
    // keeps its pixels, which a transparent layer would leave unchanged.
    // An accumulation still clear is composed into directly, over the clear
    // fallback texture: the same pixels without the copy back from spare.
    void composeLayerInRect(Functions* f, GLName framebuffer, const LayerSource& layer, GLName accumulation,
                            GLName spare, int width, int height, int blendMode, float opacity, bool msaaCorrection,
                            const PixelRect& rect, bool accumulationClear);
    // composeLayer of `layer`, from its samples when it has them (the normal
    // blend mode without edge correction only).
    void composeLayerSource(Functions* f, GLName framebuffer, const LayerSource& layer, GLName backdrop,
                            GLName output, int width, int height, int blendMode, float opacity, bool msaaCorrection);
    // The layer source of the run m_runOrder[orderIndex] of a gathering.
    LayerSource runLayerSource(GroupsFrame& frame, std::size_t orderIndex);
    // Fills m_runRects: for each step, the rectangle its layer covers (the
    // whole frame for a layer holding a group effect, whose reach the
    // renderer cannot know).
    void planLayerRects(int width, int height);
    // Runs the active effects of a chain, each from `image` into `spare`,
    // swapping the two after each one, so that `image` ends with the result.
    // With a limit, the last active effect draws only where the stencil
    // test (reference, mask) passes; keepOutside shows the image it was
    // given unchanged elsewhere.
    void runEffectChain(Functions* f, const std::vector<GLShaderEffect*>& effects, GLName framebuffer,
                        GLName& image, GLName& spare, int width, int height, const StencilTest* limit,
                        bool keepOutside);

    bool m_clipBitDirty = true;
    unsigned m_clipBit = 128;
    bool m_initialised = false;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    Functions* m_functions = nullptr;
    bool m_fxaa = true;
    bool m_multisampling = true;
    bool m_masterShadersClipped = false;
    int m_width = 1920;
    int m_height = 1080;
    bool m_stencilTestOn = false;
    bool m_colorWritesOn = true;
    float m_masterOpacity = 1.0f;
    bool m_directTextureShortcut = true;
    bool m_layerBounds = true;
    bool m_depthCoverage = true;
    bool m_lookBatching = true;
    bool m_layerGathering = true;
    bool m_normalCompose = true;
    bool m_sampleCompose = true;
    std::uint64_t m_normalComposes = 0;
    std::uint64_t m_sampleComposes = 0;
    std::uint64_t m_gatheredLayers = 0;
    struct LayerRun
    {
        std::size_t first = 0; // steps first .. last
        std::size_t last = 0;
        int level = 0;
        bool gatherable = false;
    };
    std::vector<LayerRun> m_runs;
    std::vector<std::size_t> m_runOrder;
    std::vector<PixelRect> m_runRings;
    std::unique_ptr<SceneLookBatch> m_lookBatch;
    bool m_lookBatchMade = false;
    StencilTest m_batchStencil;
    // The multisampled depth-stencil clear a frame has not needed yet: the
    // buffer, what to clear in it, and what this frame may write there
    // (none: not known, the buffer forgets its written area).
    struct DepthStencilClear
    {
        bool pending = false;
        GLRenderFramebuffer* target = nullptr;
        GLName framebuffer = 0;
        PixelRect area;
        bool bounded = false;
        PixelRect writes;
    };
    DepthStencilClear m_depthStencilClear;
    // The output target's scratch images known to be transparent outside a
    // rectangle, as a clear leaves them: what frames whose every write to
    // them stayed inside their layers' rectangles left there. Any other
    // write forgets them, and a clear of one reaches only its rectangle.
    struct ClearOutside
    {
        GLName texture = 0;
        PixelRect bounds;
    };
    std::array<ClearOutside, 2> m_clearOutside{};
    int m_clearOutsideWidth = 0;
    int m_clearOutsideHeight = 0;
    // This frame wrote the scratch images only through rectangle composes.
    bool m_writesInRects = false;
    bool m_rectCompose = false;
    void forgetClearOutside() { m_clearOutside = {}; }
    // What is known of one image, written whole or made anew, goes.
    void forgetClearOutsideOf(GLName texture)
    {
        for (ClearOutside& c : m_clearOutside)
            if (c.texture == texture)
                c = ClearOutside{};
    }
    ClearOutside* clearOutsideOf(GLName texture);
    // A rectangle compose wrote `rect` of `texture`.
    void noteRectWrite(GLName texture, const PixelRect& rect);
    PixelRect m_batchOwn;
    PixelRect m_batchRead;
    PixelRect m_batchMark;
    // A mask was drawn into the open layer's stencil.
    bool m_layerMasked = false;
    std::uint64_t m_untestedLookBatches = 0;
    std::uint64_t m_untestedLooks = 0;
    std::uint64_t m_batchedLooks = 0;
    std::uint64_t m_lookBatches = 0;
    std::unique_ptr<SceneFillBatch> m_fillBatch;
    bool m_fillBatchMade = false;
    // The fill batch's objects: their rectangles, and the unions of their
    // own, read and mark areas.
    std::vector<PixelRect> m_fillRects;
    PixelRect m_fillOwn;
    PixelRect m_fillRead;
    PixelRect m_fillMark;
    SceneGLObject* m_fillFirst = nullptr;
    RenderGroup* m_fillFirstGroup = nullptr;
    LookAreas m_fillFirstAreas;
    std::uint64_t m_batchedFills = 0;
    std::uint64_t m_fillBatches = 0;
    std::uint64_t m_stencilMarks = 0;
    // The clip-shape stencil bits the frame being drawn reads; set by each
    // group loop before it draws.
    int m_clipBitsRead = 0xFF;
    // While the open layer marks coverage in depth: the number of looks it
    // drew so far, each at a depth above the ones before.
    bool m_depthMarks = false;
    int m_layerLookCount = 0;
    // Whether a pass after the groups reads the resolved stencil (a clipped
    // scene, master or transition effect); set by renderScene.
    bool m_stencilNeededAfterGroups = true;
    // Whether a groups pass of this frame drew into or read the plain
    // target's depth and stencil.
    bool m_plainDepthStencilRead = false;
    // Whether a pass of this frame wrote the target's first scratch image.
    bool m_firstScratchWritten = false;
    // Whether no pass after the groups (final pass, master effect,
    // transition) rewrites this frame's picture; set by renderScene.
    bool m_pictureIsAccumulation = false;
    std::unique_ptr<Pass> m_finalPass;
    std::unique_ptr<Pass> m_composePass;
    std::unique_ptr<Pass> m_composeNormalPass;
    std::unique_ptr<Pass> m_composeSamplesPass;
    std::unique_ptr<Pass> m_composeSamplesClearPass;
    std::unique_ptr<Pass> m_passThroughPass;
    struct OutputSenderSlot
    {
        std::unique_ptr<AbstractTextureSender> sender;
        bool enabled = false;
    };
    std::array<OutputSenderSlot, OutputSenderCount> m_outputSenders;
    GLName m_lastOutputTexture = 0;
    GLName m_lastPicture = 0;
    std::uint64_t m_outputFrames = 0;
    std::uint64_t m_composedLayerPixels = 0;
    std::uint64_t m_clearedDepthStencilPixels = 0;
    std::uint64_t m_clearedAccumulationPixels = 0;
    bool m_movedWithTime = false;
    std::unordered_map<const QOpenGLShaderProgram*, LookLocations> m_lookLocations;
    // Per-frame lists, kept so that a frame allocates nothing once grown.
    std::vector<RenderGroup*> m_groups;
    std::vector<GroupTraits> m_traits;
    std::vector<GroupStep> m_steps;
    std::vector<PixelRect> m_runRects;
    // The open layer's objects (bounds, drawing order) and the next one to
    // draw, while renderSceneGroups draws with bounded layers.
    std::vector<PixelRect> m_layerObjectRects;
    std::size_t m_layerObjectIndex = 0;
    bool m_layerPlanActive = false;
    std::vector<GLShaderEffect*> m_effectList;
    std::vector<GLShaderEffect*> m_textureEffectList;

    double m_time = 0.0;
    double m_timeDelta = 0.0;
    int m_frameIndex = 0;
    QDateTime m_date;
    QDateTime m_startDate;
    std::optional<std::int64_t> m_start;
    std::int64_t m_last = 0;
};

// Builds the full-screen quad (four vertices of position and texture
// coordinate, six indices) into a new vertex array; used by the renderer and
// by every other full-screen drawer.
void createFullscreenQuad(GLRenderer::Functions* f, unsigned int& vertexArray, unsigned int& vertexBuffer,
                          unsigned int& indexBuffer);

} // namespace OV2
