// The trial of a program before it is drawn whole: growing scissored tiles,
// each finished and timed, and the verdict; the retrial of programs drawn
// in a frame that overran; and a real ISF program that never leaves its
// loop, switched off by its effect's first draw.

#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/shaderdrawtrial.h"
#include "support/testsupport.h"
#include "support_shadereffectgl.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <chrono>
#include <string>
#include <vector>

namespace test_shaderdrawtrial {

using OV2::ShaderDrawTrial;

// The shader effects' GL fixture: a context current on an offscreen surface.
class DrawTrialGL : public ShaderEffectGL
{
protected:
    // The scissor box each draw saw (the whole target when the test is off).
    struct Seen
    {
        int width = 0;
        int height = 0;
    };
    Seen scissorNow(int width, int height) const
    {
        if (!f->glIsEnabled(GL_SCISSOR_TEST))
            return {width, height};
        GLint box[4] = {};
        f->glGetIntegerv(GL_SCISSOR_BOX, box);
        return {box[2], box[3]};
    }
    // A draw that costs its area at that many milliseconds for the whole
    // target, spent on the CPU as a driver's draw would spend it.
    // The first draw, and the fourth (a tile), may spend extra time once.
    ShaderDrawTrial::Draw costly(int width, int height, float wholeMs, std::vector<Seen>& seen, float firstMs = 0.f,
                                 float fourthMs = 0.f)
    {
        return [this, width, height, wholeMs, firstMs, fourthMs, &seen] {
            const Seen box = scissorNow(width, height);
            const float ms = (seen.empty() ? firstMs : 0.f) + (seen.size() == 3 ? fourthMs : 0.f)
                             + wholeMs * float(box.width) * float(box.height) / (float(width) * float(height));
            seen.push_back(box);
            const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(int(ms * 1000.f));
            while (std::chrono::steady_clock::now() < end) {
            }
        };
    }
};

TEST_F(DrawTrialGL, ATrialDrawsWholeOnlyWhatFitsTheBudget)
{
    constexpr int W = 1024;
    constexpr int H = 512;
    struct Case
    {
        const char* what;
        float wholeMs;
        float firstDrawMs; // spent by the first draw alone (a driver building the code)
        float fourthDrawMs; // spent once by a tile's draw (a thread put aside on a loaded machine)
        bool fits;
    };
    const Case cases[] = {
        {"cheap", 20.f, 0.f, 0.f, true},
        {"a slow first build of the code", 20.f, 400.f, 0.f, true},
        {"one slow finish of a tile", 20.f, 0.f, 400.f, true},
        {"just under the budget", 180.f, 0.f, 0.f, true},
        {"four times the budget", 1000.f, 0.f, 0.f, false},
        {"endless", 100000.f, 0.f, 0.f, false},
    };
    for (const Case& c : cases) {
        std::vector<Seen> seen;
        // The caller's scissor is its own again afterwards.
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(1, 2, 3, 4);
        const auto start = std::chrono::steady_clock::now();
        const ShaderDrawTrial::Result r = ShaderDrawTrial::run(f, W, H, costly(W, H, c.wholeMs, seen, c.firstDrawMs, c.fourthDrawMs));
        const float tookMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.fits, c.fits) << c.what << ": last tile " << r.lastTileMs << " ms, foreseen " << r.foreseenMs;
        ASSERT_GE(seen.size(), 2u) << c.what;
        EXPECT_EQ(seen.front().width * seen.front().height, 0) << c.what << ": the first draw covers no pixel";
        const Seen& last = seen.back();
        // The caller's box was (3 x 4): the whole draw runs under it.
        if (c.fits)
            EXPECT_TRUE(last.width == 3 && last.height == 4) << c.what << ": drawn whole last under the caller's scissor";
        else
            EXPECT_LT(last.width * last.height, W * H / 4) << c.what << ": never drawn whole";
        // Each tile four times the last. A tile whose time would end the
        // trial is timed once more, never a third time; on a loaded machine
        // any tile may be, and the trial goes on when the second time fits.
        const auto areaOf = [&](std::size_t i) { return seen[i].width * seen[i].height; };
        for (std::size_t i = 2; i + 1 < seen.size(); ++i) {
            const int area = areaOf(i);
            const int before = areaOf(i - 1);
            const bool timedAgain = area == before && areaOf(i - 2) != before;
            EXPECT_TRUE(area == 4 * before || timedAgain)
                << c.what << ": draw " << i << " covers " << area << " after " << before;
        }
        // Beside the first build, the trial of what does not fit costs about
        // the budget, never the whole draw.
        if (!c.fits)
            EXPECT_LT(tookMs - c.firstDrawMs, 4.f * ShaderDrawTrial::BudgetMs) << c.what;
        EXPECT_TRUE(f->glIsEnabled(GL_SCISSOR_TEST)) << c.what;
        GLint box[4] = {};
        f->glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_TRUE(box[0] == 1 && box[1] == 2 && box[2] == 3 && box[3] == 4) << c.what;
        f->glDisable(GL_SCISSOR_TEST);
    }
}

TEST_F(DrawTrialGL, AProgramIsTriedWhenNewSwitchedOnOrDrawnInAFrameThatOverran)
{
    ShaderDrawTrial drawnInTheSlowFrame;
    ShaderDrawTrial drawnBefore;
    EXPECT_TRUE(drawnInTheSlowFrame.needed()) << "a new program";
    drawnInTheSlowFrame.passed();
    drawnBefore.passed();
    EXPECT_FALSE(drawnInTheSlowFrame.needed());

    ShaderDrawTrial::frameStarted();
    drawnBefore.markDrawn();
    ShaderDrawTrial::frameStarted();
    drawnInTheSlowFrame.markDrawn();
    ShaderDrawTrial::frameOverran();
    EXPECT_TRUE(drawnInTheSlowFrame.needed()) << "drawn in the frame that overran";
    EXPECT_FALSE(drawnBefore.needed()) << "not drawn in it";
    drawnInTheSlowFrame.passed();
    EXPECT_FALSE(drawnInTheSlowFrame.needed()) << "tried once for that frame";

    // A frame whose time went to a trial says nothing of its programs.
    ShaderDrawTrial::frameStarted();
    drawnInTheSlowFrame.markDrawn();
    ShaderDrawTrial::run(f, 16, 16, [] {});
    ShaderDrawTrial::frameOverran();
    EXPECT_FALSE(drawnInTheSlowFrame.needed());

    drawnBefore.reset();
    EXPECT_TRUE(drawnBefore.needed()) << "switched on again";
}

// A program that never leaves its loop, on a target of 512 x 512.
TEST_F(DrawTrialGL, AnEndlessIsfProgramIsSwitchedOffByItsFirstDrawAndTriedAgainWhenSwitchedOn)
{
    const QString path = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/isf/Endless.fs");
    constexpr int Side = 512;
    OV2::GLShaderEffectManager resolution;
    resolution.setRenderingResolution(Side, Side);
    GLShaderEffect effect(path, OV2::GLShaderEffectManager::vertexShaderPathFor(path));
    effect.initializeGL(&context, &surface);
    effect.setRenderSize(Side, Side);
    ASSERT_TRUE(effect.isSuccessfullyCompiled()) << effect.errorMessage().toStdString();
    int hooks = 0;
    effect.setSwitchedOffHook([&] { ++hooks; });

    GLuint fbo = 0;
    GLuint output = 0;
    f->glGenFramebuffers(1, &fbo);
    f->glGenTextures(1, &output);
    f->glBindTexture(GL_TEXTURE_2D, output);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Side, Side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const auto draw = [&] {
        f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        f->glViewport(0, 0, Side, Side);
        effect.program()->bind();
        return effect.renderPasses(fbo, output, Side, Side, f, false);
    };
    for (int round = 1; round <= 2; ++round) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(draw()) << "round " << round;
        const float ms = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Drawn whole, the program takes over a minute here (4,096 times its
        // first tile); the trial stops after a few tiles, which a loaded
        // machine may stretch well past the budget.
        EXPECT_LT(ms, 40.f * ShaderDrawTrial::BudgetMs) << "round " << round << ": the trial ends early";
        EXPECT_TRUE(effect.isSwitchedOff());
        EXPECT_FALSE(effect.isActivated());
        EXPECT_TRUE(effect.errorMessage().contains(QStringLiteral("Endless.fs"))) << effect.errorMessage().toStdString();
        EXPECT_EQ(hooks, round);
        // Off, it draws nothing and costs nothing.
        EXPECT_FALSE(draw());
        EXPECT_EQ(hooks, round);
        effect.setActivated(true);
        EXPECT_FALSE(effect.isSwitchedOff()) << "switched on again";
        EXPECT_TRUE(effect.errorMessage().isEmpty());
    }
    effect.releaseGL();
    resolution.setRenderingResolution(1920, 1080);
    f->glDeleteFramebuffers(1, &fbo);
    f->glDeleteTextures(1, &output);
}

} // namespace test_shaderdrawtrial
