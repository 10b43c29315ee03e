/*
 * Draws small shader effects into an output and compares the pixels read back with values that can
 * be worked out by hand. Most tests write their shader files first, build an effect directly or
 * through a manager, give it the context, then alternate changes with draws. A draw changes state
 * (it cleans clients, ends events, advances feedback), so the order of draws within a test is part
 * of what it checks. The multipass resolution, the shared buffer, the buffer pool and the frame
 * clock are reached through static calls and outlive one effect, so the tests that change them put
 * them back or release them before they end.
 */
#include "src/core/glshadereffect.h"
#include "src/core/glnonpersistentframebufferspool.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/base/threadawarelocker.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <glm/vec4.hpp>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support_shadereffectgl.h"

namespace {

// One step of 255 is allowed per channel, because 0.5 * 255 = 127.5 may come back as 127 or 128.
// The checks are not fatal, so every wrong channel is listed; what tells which draw failed, as the
// failures all point into this helper.
void expectNear(const Pixel& actual, const Pixel& expected, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(actual[static_cast<size_t>(i)] - expected[static_cast<size_t>(i)]), 1)
            << what << " channel " << i << " got " << actual[static_cast<size_t>(i)];
}

} // namespace

TEST_F(ShaderEffectGL, GlslEffectBindsItsUniformsAndUploadsOnlyChangedValues)
{
    // Has to exist before the effect is built, as the message about the field is logged on the
    // way.
    OV2::test::MessageCapture capture;
    auto effect = solidEffect();
    ASSERT_TRUE(effect->isSuccessfullyCompiled());
    EXPECT_FALSE(effect->isIsf());
    // An unknown field is only logged: the effect compiled all the same.
    EXPECT_TRUE(capture.contains("Uniform field name not recognized : BOGUS in file "));

    auto& clients = effect->clients();
    EXPECT_TRUE(clients.hasClient("color"));
    EXPECT_TRUE(clients.hasClient("gain"));
    EXPECT_FALSE(clients.hasClient("unusedOne")); // optimised out: nothing to drive
    // Built-in names the program does not use sit at -1, never 0.
    EXPECT_EQ(effect->globalUniformLocation("time"), -1);
    EXPECT_EQ(effect->globalUniformLocation("passIndex"), -1);
    // A reset must also leave unused names at -1. 0 is a valid location, so a name left there
    // could overwrite a real uniform.
    effect->resetGlobalUniformLocations();
    EXPECT_EQ(effect->globalUniformLocation("resolution"), -1);

    // Half of what gain 1 draws below: 255 * 0.5 = 127.5, where either rounding passes.
    expectNear(draw(*effect), {128, 0, 0, 128}, "defaults");
    // The draw sent the value, which makes the client clean.
    EXPECT_FALSE(clients.client("gain")->isDirty());

    // The label "Gain" and the name "gain" lead to the same client, so the dirty flag is read back
    // by name.
    clients.clientByNameOrLabel("Gain")->setValue(1.0f);
    EXPECT_TRUE(clients.client("gain")->isDirty());
    expectNear(draw(*effect), {255, 0, 0, 255}, "gain set by label");

    // A value written behind the collection's back stays: clean clients are not re-sent.
    effect->program()->bind();
    // glUniform1f writes to the program in use, hence the bind before it. The client still holds
    // 1.0 and is clean, so a draw that sent it again would give red 255; the empty pixel shows
    // that it was skipped.
    f->glUniform1f(effect->program()->uniformLocation("gain"), 0.0f);
    expectNear(draw(*effect), {0, 0, 0, 0}, "no re-upload of clean values");

    clients.setValue("color", glm::vec4(0.f, 1.f, 0.f, 1.f));
    // The program still holds the 0.0 written directly, although the client held 1.0. This set has
    // to send the value again, or the green would be multiplied down to 0. The value is a double
    // here, and the float uniform takes it.
    clients.setValue("gain", 1.0);
    expectNear(draw(*effect), {0, 255, 0, 255}, "vector value");

    {
        // A capture of its own, so that the two checks see only what these two calls log.
        OV2::test::MessageCapture refused;
        clients.setValue("color", std::string("red")); // wrong type: reported, unchanged
        clients.setValue("nothing", 1.0f);
        EXPECT_TRUE(refused.contains("Wrong value type for uniform color"));
        EXPECT_TRUE(refused.contains("No such ressource name (nothing) for wich to set a value !"));
    }
    expectNear(draw(*effect), {0, 255, 0, 255}, "after refused values");
}

TEST_F(ShaderEffectGL, BrokenOrMissingShadersAreReportedNotFatal)
{
    struct Case
    {
        const char* name;
        QByteArray fragment; // empty: file not written
        const char* message;
        bool verified; // reported as a fault of the program, not only logged
    };
    // The .frag cases are plain GLSL and the .fs cases are ISF; that difference decides whether
    // the failure counts as a fault of the program.
    const Case cases[] = {
        {"broken.frag", "#version 330 core\nout vec4 c; void main() { c = vec4(1.0) }\n", "Shader did not compile : ", true},
        {"absent.frag", {}, "Shader file is missing : ", true},
        // A header the format refuses or code that does not compile is the
        // file's fault: logged only.
        {"broken.fs", "/*{\"INPUTS\":[{\"NAME\":\"x\"}]}*/ void main() {}", "ISF shader could not be read : ", false},
        {"badglsl.fs", "/*{}*/ void main() { gl_FragColor = vec4(undeclared); }", "Shader did not compile : ", false},
    };
    write("plain.vert", PlainVertex);
    for (const Case& c : cases) {
        OV2::test::MessageCapture capture;
        const QString fragment = c.fragment.isEmpty() ? dir.filePath(c.name) : write(c.name, c.fragment);
        // An ISF vertex file without code stands for the plain pass-through stage, so the failure
        // can only come from the fragment file.
        const QString vertex = QString(c.name).endsWith(".fs") ? write("any.vs", "\n") : dir.filePath("plain.vert");
        GLShaderEffect effect(fragment, vertex);
        effect.initializeGL(&context, &surface);
        // Initialised means that the set-up has run, not that it succeeded; the compile result is
        // a separate question.
        EXPECT_TRUE(effect.isGLInitialised()) << c.name;
        EXPECT_FALSE(effect.isSuccessfullyCompiled()) << c.name;
        // Compared with the flag rather than expected true, so an ISF case that does raise the
        // verification fails as well.
        EXPECT_EQ(capture.contains("ov_verify failed"), c.verified) << c.name;
        EXPECT_TRUE(capture.contains(c.message)) << c.name;
        EXPECT_FALSE(effect.errorMessage().isEmpty()) << c.name;
        // An effect that did not compile draws nothing: the output keeps its content.
        clearOutput(0.f, 0.f, 1.f, 1.f);
        expectNear(draw(effect), {0, 0, 255, 255}, c.name);
        effect.releaseGL();
    }
}

TEST_F(ShaderEffectGL, IsfSinglePassTakesInputsAndRenderSize)
{
    auto effect = std::make_unique<GLShaderEffect>(
        write("gen.fs", R"(/*{"INPUTS":[{"NAME":"level","TYPE":"float","DEFAULT":0.25},
                                       {"NAME":"on","TYPE":"event"}]}*/
            void main() { gl_FragColor = vec4(level, RENDERSIZE.x / 1000.0, on ? 1.0 : 0.0, 1.0); })"),
        write("gen.vs", "// plain pass-through\n"));
    effect->initializeGL(&context, &surface);
    ASSERT_TRUE(effect->isSuccessfullyCompiled());
    // A header without PASSES still yields one pass.
    ASSERT_EQ(effect->passes().size(), 1u);
    // The fractions are cut off, not rounded: 500.9 becomes 500. The pixel could not tell, as 500
    // / 1000 and 501 / 1000 both come within a step of 128, so the sizes are checked directly.
    effect->setRenderSize(500.9f, 300.2f);
    EXPECT_EQ(effect->renderWidth(), 500);
    EXPECT_EQ(effect->renderHeight(), 300);
    expectNear(draw(*effect), {64, 128, 0, 255}, "defaults and render size");

    // An event is true for one draw only.
    effect->clients().setValue("on", true);
    expectNear(draw(*effect), {64, 128, 255, 255}, "event frame");
    expectNear(draw(*effect), {64, 128, 0, 255}, "event over");
}

TEST_F(ShaderEffectGL, MultipassTargetsHaveTheirOwnSizesAndPersistentPassesFeedBack)
{
    GLShaderEffectManager manager;
    manager.setRenderingResolution(64, 32); // before GL: only stored
    EXPECT_EQ(GLShaderEffectManager::multipassResolution(), QSize(64, 32));
    // With the context given first, the effects created below compile at once.
    manager.initializeGL(&context, &surface);
    write("multi.vs", "\n");
    // acc.fs has no vertex file of its own: it takes the built-in ISF one.
    const GLShaderEffectId multiId = manager.createShaderEffect(write("multi.fs", R"J(/*{"PASSES":[
            {"TARGET":"big","WIDTH":"$WIDTH/2","HEIGHT":"$HEIGHT/2"},
            {"TARGET":"quarter","WIDTH":"$WIDTH/4","HEIGHT":"$HEIGHT/4"},
            {}]}*/
        void main() {
            if (PASSINDEX == 0) gl_FragColor = vec4(RENDERSIZE / 100.0, 0.0, 1.0);
            else if (PASSINDEX == 1) gl_FragColor = vec4(0.0, 0.0, RENDERSIZE.x / 100.0, 1.0);
            else gl_FragColor = IMG_THIS_PIXEL(big) + IMG_THIS_PIXEL(quarter);
        })J"));
    const GLShaderEffectId accId = manager.createShaderEffect(write("acc.fs", R"J(/*{"PASSES":[
            {"TARGET":"acc","PERSISTENT":true}]}*/
        void main() {
            if (PASSINDEX == 0) gl_FragColor = IMG_THIS_PIXEL(acc) + vec4(0.25);
            else gl_FragColor = IMG_THIS_PIXEL(acc);
        })J"));
    // Both pointers are used until the effects are deleted, across the change of resolution too:
    // the passes are rebuilt inside the same effect objects.
    GLShaderEffect* multi = manager.shaderEffectUnlocked(multiId);
    GLShaderEffect* acc = manager.shaderEffectUnlocked(accId);
    ASSERT_TRUE(multi->isSuccessfullyCompiled());
    ASSERT_TRUE(acc->isSuccessfullyCompiled());

    // Only the feedback pass is at the full multipass size, and it holds two
    // textures of its own: no effect takes the shared full-size buffer; the
    // smaller targets take pooled ones.
    EXPECT_EQ(GLShaderEffectManager::multipassUsers(), 0);
    EXPECT_EQ(GLShaderEffectManager::multipassFBO(), 0u);
    // One entry of 32 x 16 and one of 16 x 8; the two textures of the feedback pass are not
    // counted here.
    EXPECT_EQ(OV2::GLNonPersistentFramebuffersPool::entries().size(), 2u);

    // The third pass names no target: it draws the output.
    ASSERT_EQ(multi->passes().size(), 3u);
    EXPECT_EQ(multi->passes()[0].width, 32);
    EXPECT_EQ(multi->passes()[0].height, 16);
    EXPECT_EQ(multi->passes()[1].width, 16);
    EXPECT_NE(multi->passes()[0].texture, multi->passes()[1].texture);
    // 0.32, 0.16 from the first target, 0.16 in blue from the second.
    expectNear(draw(*multi), {82, 41, 41, 255}, "two targets read by the last pass");
    // The passes drew at 32 x 16 and 16 x 8. If the caller's viewport did not come back, its next
    // drawing would cover the wrong area.
    GLint viewport[4] = {};
    f->glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], Size);

    // The persistent pass reads last frame's result, never the texture it
    // draws; as the last pass, it is itself the output.
    ASSERT_EQ(acc->passes().size(), 1u);
    // 0.25 is added to all four channels, alpha included, so they stay equal. The third frame is
    // 0.75 * 255 = 191.25; a target that rounds to 8 bits each frame would reach 128 + 63.75,
    // about 192, which the tolerance also takes.
    expectNear(draw(*acc), {64, 64, 64, 64}, "first frame");
    expectNear(draw(*acc), {128, 128, 128, 128}, "second frame");
    expectNear(draw(*acc), {191, 191, 191, 191}, "third frame");

    // A new rendering resolution rebuilds the passes at the new size; feedback restarts.
    manager.setRenderingResolution(40, 20);
    // 40 / 2 = 20 wide for the first target, 20 / 4 = 5 high for the second.
    EXPECT_EQ(multi->passes()[0].width, 20);
    EXPECT_EQ(multi->passes()[1].height, 5);
    EXPECT_EQ(acc->passes()[0].width, 40);
    // Kept feedback would have reached 255 in this fourth frame; 64 shows that the new textures
    // start from zero.
    expectNear(draw(*acc), {64, 64, 64, 64}, "after resize");

    manager.deleteShaderEffect(multiId);
    manager.deleteShaderEffect(accId);
    EXPECT_EQ(GLShaderEffectManager::multipassUsers(), 0);
    EXPECT_EQ(GLShaderEffectManager::multipassFBO(), 0u);
    // Every pooled buffer went back with its last user.
    EXPECT_TRUE(OV2::GLNonPersistentFramebuffersPool::entries().empty());
    // The resolution outlives this manager; left at 40 x 20, it would size the passes of later
    // tests in the same process.
    manager.setRenderingResolution(1920, 1080);
}

TEST_F(ShaderEffectGL, ManagerIdentifiersReloadAndLifeCycle)
{
    // The creation calls below pass only the fragment path. The vertex file and the descriptor are
    // found by the same base name, so they must be written beside it first.
    write("solid.xml", SolidDescriptor);
    write("solid.vert", PlainVertex);
    const QString solid = write("solid.frag", SolidFragment);
    const QString broken = write("broken.frag", "#version 330 core\nvoid main() { nope; }\n");
    write("broken.vert", PlainVertex);

    GLShaderEffectManager manager;
    const GLShaderEffectId first = manager.createShaderEffect(broken);
    EXPECT_EQ(first.value(), 1u);
    EXPECT_EQ(manager.createShaderEffect(solid, GLShaderEffectId(7)).value(), 7u);
    // An identifier already in use is not taken over: the effect is created under another one, and
    // the first holder of 7 stays.
    const GLShaderEffectId taken = manager.createShaderEffect(solid, GLShaderEffectId(7));
    EXPECT_NE(taken.value(), 7u);
    // The broken shader counts too, as an effect exists whether or not it compiles.
    EXPECT_EQ(manager.count(), 3u);
    // Before GL: files loaded, nothing compiled.
    EXPECT_FALSE(manager.shaderEffectUnlocked(GLShaderEffectId(7))->isGLInitialised());

    {
        // Nothing is checked on this capture; broken.frag is expected to report its error here.
        OV2::test::MessageCapture quiet;
        manager.initializeGL(&context, &surface);
    }
    EXPECT_TRUE(manager.shaderEffectUnlocked(GLShaderEffectId(7))->isSuccessfullyCompiled());
    // One failure does not stop the others: 1 fails while 7 compiles in the same call.
    EXPECT_FALSE(manager.shaderEffectUnlocked(first)->isSuccessfullyCompiled());

    // Reloading keeps the identifier and says so once.
    GLShaderEffect* effect = manager.shaderEffectUnlocked(first);
    int reloads = 0;
    // Connected before the reload, which works only because the effect object is kept and its
    // content replaced. The pointer stays good afterwards for the same reason.
    QObject::connect(effect, &GLShaderEffect::reloaded, [&] { ++reloads; });
    manager.reloadShaderEffect(first, solid, GLShaderEffectManager::vertexShaderPathFor(solid));
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(manager.hasShaderEffect(first));
    EXPECT_TRUE(effect->isSuccessfullyCompiled());

    manager.setShaderEffectParameter(first, "Gain", 1.0f);
    expectNear(draw(*effect), {255, 0, 0, 255}, "parameter by label through the manager");
    {
        OV2::test::MessageCapture capture;
        manager.setShaderEffectParameter(first, "missing", 1.0f);
        EXPECT_TRUE(capture.contains("Collection does not contain client with such name or label: missing"));
    }

    // The GL manager's lock must not be held when this one is taken.
    {
        // Declared before the manager that is given its address, so it is destroyed after it.
        OV2::ThreadAwareMutex outer{OV2::LockRank::GLManager};
        GLShaderEffectManager ordered(&outer);
        OV2::test::MessageCapture capture;
        { auto inner = ordered.lock(); OV2::ThreadAwareLocker second(outer); }
        // Checked before the wrong order is tried, since the same capture goes on collecting for
        // both halves.
        EXPECT_FALSE(capture.contains("GLManager lock should not be locked before GLShaderEffectManager lock"));
        // Collects the inversion provoked on purpose by the next line, where the outer lock is
        // taken first.
        OV2::test::LockInversionCapture inversions;
        { OV2::ThreadAwareLocker first(outer); auto inner = ordered.lock(); }
        EXPECT_TRUE(capture.contains("GLManager lock should not be locked before GLShaderEffectManager lock"));
        EXPECT_EQ(inversions.messages().size(), 1);
    }

    manager.deleteShaderEffect(GLShaderEffectId(999)); // unknown: nothing
    manager.deleteShaderEffect(taken);
    EXPECT_FALSE(manager.hasShaderEffect(taken));
    // Of the three identifiers asked for, the deleted one is left out.
    EXPECT_EQ(manager.existingShaderEffects({first, taken, GLShaderEffectId(7)}).size(), 2u);
    manager.releaseGL();
    // Giving up the context keeps the effects and their identifiers; only their GL side goes.
    EXPECT_FALSE(effect->isGLInitialised());
    EXPECT_TRUE(manager.hasShaderEffect(first));
}

// Works on paths alone, so it needs neither the fixture nor a context.
TEST(ShaderEffectPaths, VertexShaderPairsWithTheFragmentShader)
{
    QTemporaryDir dir;
    // Empty files are enough: the pairing looks at whether the vertex file exists, not at what is
    // in it.
    OV2::test::writeAll(dir.filePath("wave.fs"), "");
    OV2::test::writeAll(dir.filePath("wave.vs"), "");
    OV2::test::writeAll(dir.filePath("water.frag"), "");
    OV2::test::writeAll(dir.filePath("water.vert"), "");
    struct Case
    {
        QString fragment;
        QString vertex;
    };
    // A vertex file beside the fragment file wins; otherwise the built-in one of the matching kind
    // is taken, .vs for .fs and .vert for the rest. In the last case ".fs" stands only in the
    // directory's name and must not count as the file's extension.
    const Case cases[] = {
        {dir.filePath("wave.fs"), dir.filePath("wave.vs")},
        {dir.filePath("water.frag"), dir.filePath("water.vert")},
        {dir.filePath("alone.fs"), ":/shaders/postprocessing/core/passthrough.vs"},
        {":/shaders/postprocessing/core/blur.frag", ":/shaders/postprocessing/core/passthrough.vert"},
        {dir.filePath("x.fs.d/wave"), ":/shaders/postprocessing/core/passthrough.vert"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GLShaderEffectManager::vertexShaderPathFor(c.fragment), c.vertex) << c.fragment.toStdString();
    }
    EXPECT_EQ(GLShaderEffect::descriptorPathFor(":/shaders/postprocessing/core/passthrough.frag"),
              ":/shaders/postprocessing/core/passthrough.xml");
}

TEST_F(ShaderEffectGL, EveryTargetHasItsOwnTextureAtItsOwnSize)
{
    GLShaderEffectManager manager;
    manager.setRenderingResolution(64, 32);
    manager.initializeGL(&context, &surface);
    write("multi.vs", "\n");
    // The last pass reads the first's target, drawn at half size: its colour
    // carries the size the pass drew at, its sampler the size of the texture.
    const GLShaderEffectId halfId = manager.createShaderEffect(write("half.fs", R"J(/*{"PASSES":[
            {"TARGET":"small","WIDTH":"$WIDTH/2","HEIGHT":"$HEIGHT/2"}, {}]}*/
        void main() {
            if (PASSINDEX == 0) gl_FragColor = vec4(RENDERSIZE / 255.0, 0.0, 1.0);
            else gl_FragColor = vec4(IMG_THIS_PIXEL(small).rg, IMG_SIZE(small) / 255.0);
        })J"));
    // Two full-size targets, the second drawn from the first: were they one
    // texture, the second pass would sample what it draws into.
    const char* const chain = R"J(/*{"PASSES":[{"TARGET":"a"}, {"TARGET":"b"}, {}]}*/
        void main() {
            if (PASSINDEX == 0) gl_FragColor = vec4(0.25);
            else if (PASSINDEX == 1) gl_FragColor = IMG_THIS_PIXEL(a) * 2.0;
            else gl_FragColor = IMG_THIS_PIXEL(a) + IMG_THIS_PIXEL(b);
        })J";
    const GLShaderEffectId chainId = manager.createShaderEffect(write("chain.fs", chain));
    // The same source under a second name: two separate effects that ask for buffers of the same
    // sizes.
    const GLShaderEffectId chain2Id = manager.createShaderEffect(write("chain2.fs", chain));
    GLShaderEffect* half = manager.shaderEffectUnlocked(halfId);
    GLShaderEffect* first = manager.shaderEffectUnlocked(chainId);
    GLShaderEffect* second = manager.shaderEffectUnlocked(chain2Id);
    ASSERT_TRUE(half->isSuccessfullyCompiled());
    ASSERT_TRUE(first->isSuccessfullyCompiled());
    ASSERT_TRUE(second->isSuccessfullyCompiled());

    const GLShaderEffect::Pass& halfPass = half->passes()[0];
    GLint w = 0, h = 0;
    // The size is asked of GL itself, not of the pass's own width and height, which could be right
    // while the texture is not.
    f->glBindTexture(GL_TEXTURE_2D, halfPass.texture);
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(QSize(w, h), QSize(32, 16));
    // Red and green are the 32 x 16 the pass drew at, blue and alpha the size its sampler reports.
    // A target kept in a full-size texture would give 64 and 32 in the last two.
    expectNear(draw(*half), {32, 16, 32, 16}, "half-size target read by the last pass");

    EXPECT_NE(first->passes()[0].texture, first->passes()[1].texture);
    // 0.25 from the first target plus 0.5 from the second is 0.75, and 0.75 * 255 = 191.25.
    expectNear(draw(*first), {191, 191, 191, 191}, "second target drawn from the first");
    expectNear(draw(*second), {191, 191, 191, 191}, "the other effect of the same shape");
    // Both effects draw into the same buffers. That holds because each draw fills its targets
    // again before it reads them; nothing may be expected to survive from the effect's previous
    // frame.
    expectNear(draw(*first), {191, 191, 191, 191}, "again after the other effect drew");

    // Effects of one shape share the pooled buffers: the full-size shared
    // one, one more full-size one and the half-size one.
    EXPECT_EQ(GLShaderEffectManager::multipassUsers(), 2);
    EXPECT_EQ(first->passes()[0].framebuffer, GLShaderEffectManager::multipassFBO());
    EXPECT_EQ(second->passes()[0].framebuffer, GLShaderEffectManager::multipassFBO());
    EXPECT_EQ(first->passes()[1].framebuffer, second->passes()[1].framebuffer);
    EXPECT_EQ(OV2::GLNonPersistentFramebuffersPool::entries().size(), 3u);

    // Releasing twice gives the buffers back once.
    first->releasePasses(f);
    first->releasePasses(f);
    // From 2 to 1, not to 0: the second release finds nothing left to give back. A double count
    // would free the shared buffer while the other effect still draws with it.
    EXPECT_EQ(GLShaderEffectManager::multipassUsers(), 1);
    // No entry goes yet: the second effect still uses both full-size buffers, and the half-size
    // effect its own.
    EXPECT_EQ(OV2::GLNonPersistentFramebuffersPool::entries().size(), 3u);
    for (GLShaderEffectId id : {halfId, chainId, chain2Id})
        manager.deleteShaderEffect(id);
    // The first effect had already released its passes, so its deletion must not lower the count
    // again.
    EXPECT_EQ(GLShaderEffectManager::multipassFBO(), 0u);
    EXPECT_TRUE(OV2::GLNonPersistentFramebuffersPool::entries().empty());
    manager.setRenderingResolution(1920, 1080);
}

TEST_F(ShaderEffectGL, FrameClockReachesTheShaderEachFrame)
{
    auto effect = std::make_unique<GLShaderEffect>(
        write("clock.fs", R"(/*{}*/
            void main() { gl_FragColor = vec4(TIME / 4.0, TIMEDELTA * 4.0, float(FRAMEINDEX) / 255.0, 1.0); })"),
        write("clock.vs", "\n"));
    effect->initializeGL(&context, &surface);
    ASSERT_TRUE(effect->isSuccessfullyCompiled());
    // The clock is static and shared by all effects, so the former one is kept to be put back at
    // the end.
    const GLShaderEffect::FrameClock saved = GLShaderEffect::frameClock();

    GLShaderEffect::FrameClock clock;
    clock.time = 1000.f; // milliseconds; TIME is in seconds
    clock.timeDelta = 125.f;
    clock.frameIndex = 10;
    GLShaderEffect::setFrameClock(clock);
    // 1 s / 4 = 0.25 gives 64, 0.125 s * 4 = 0.5 gives 128, and the frame index comes through as
    // it is.
    expectNear(draw(*effect), {64, 128, 10, 255}, "first frame");
    clock.time = 3000.f;
    clock.timeDelta = 62.5f;
    clock.frameIndex = 11;
    GLShaderEffect::setFrameClock(clock);
    // 3 / 4 gives 191 and 0.0625 * 4 gives 64. No client was set between the draws, so the clock
    // has to be sent without waiting for a changed input.
    expectNear(draw(*effect), {191, 64, 11, 255}, "next frame");
    GLShaderEffect::setFrameClock(saved);
}
