// Stencil references of scene drawing and the group loop's sharing of
// layers between simple groups.
#include "src/core/glrenderer.h"

#include <gtest/gtest.h>

namespace {

using OV2::GLRenderer;
using Stencil = GLRenderer::StencilTest;

// The expected pairs follow a pattern: the second number is the first plus 3 for appearances, and
// the first plus 2 for group effects.
TEST(RenderStencil, AppearanceReferences)
{
    // In these rows 4 is added when the object is clipped, or when effects are clipped and the
    // look is not a texture. An even-odd fill starts from 128 and gains the 4 only for a clip
    // shape: 128 + 4 = 132, and 132 + 3 = 135.
    struct Case { bool evenOdd, texture, effectsClipped, clipped, clipShape; Stencil expected; const char* what; };
    const Case cases[] = {
        {false, false, false, false, false, {0, 3}, "plain"},
        {true, false, false, false, false, {128, 131}, "even-odd fill limited to the clip bit"},
        {false, false, false, true, false, {4, 7}, "clipped object inside curve clips"},
        {false, false, true, false, false, {4, 7}, "clipped effects clip a generated look"},
        {false, true, true, false, false, {0, 3}, "clipped effects leave a texture look alone"},
        {false, true, false, true, false, {4, 7}, "a clipped object clips its texture look"},
        {true, false, false, true, false, {128, 131}, "even-odd fill of a plain clipped object"},
        {true, false, false, true, true, {132, 135}, "even-odd fill of a clip shape"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GLRenderer::appearanceStencil(c.evenOdd, c.texture, c.effectsClipped, c.clipped, c.clipShape),
                  c.expected)
            << c.what;
    // The optional last argument replaces the 128 that the even-odd rows above get by default, so
    // the pair becomes 64 and 64 + 3.
    EXPECT_EQ(GLRenderer::appearanceStencil(true, false, false, false, false, 64), (Stencil{64, 67}));
    EXPECT_EQ(GLRenderer::groupEffectStencil(true), (Stencil{16, 18}));
    EXPECT_EQ(GLRenderer::groupEffectStencil(false), (Stencil{0, 2}));
    // The two results differ by 4, the same value the clipped rows above carry.
    EXPECT_EQ(GLRenderer::clipShapeBits(true), 24);
    EXPECT_EQ(GLRenderer::clipShapeBits(false), 28);
}

// The flags are positional. Compared with this group, empty() clears the first, withEffect() sets
// the second, blended() clears the third and withMask() sets the fourth.
GLRenderer::GroupTraits plain() { return {true, false, true, false}; }
GLRenderer::GroupTraits empty() { return {false, false, false, false}; }
GLRenderer::GroupTraits blended() { return {true, false, false, false}; }
GLRenderer::GroupTraits withEffect() { return {true, true, true, false}; }
GLRenderer::GroupTraits withMask() { return {true, false, true, true}; }

// A step written as draw/clear/compose/flush flags.
struct Flags { bool draw, clear, compose, flush; };

// Steps run from the last group to the first, so each steps list reads in the opposite order to
// its groups list. In the blended, empty, plain row, the plain group is drawn first and left
// uncomposed, the empty group then flushes that layer, and the blended group clears, draws and
// composes by itself.
TEST(RenderStencil, SimpleGroupsShareOneLayer)
{
    struct Case { std::vector<GLRenderer::GroupTraits> groups; std::vector<Flags> steps; const char* what; };
    const Case cases[] = {
        {{plain(), plain()}, {{true, true, false, false}, {true, false, true, false}},
         "two plain groups: one layer, one compose"},
        {{plain(), blended()}, {{true, true, true, false}, {true, true, true, false}},
         "a blended group composes on its own"},
        {{plain(), empty(), plain()},
         {{true, true, false, false}, {false, false, false, false}, {true, false, true, false}},
         "an empty group between simple ones keeps the layer open"},
        {{plain(), empty(), withEffect()},
         {{true, true, true, false}, {false, false, false, false}, {true, true, true, false}},
         "a group with an effect composes alone"},
        {{blended(), empty(), plain()},
         {{true, true, false, false}, {false, false, false, true}, {true, true, true, false}},
         "an empty group closes the open layer before a blended group"},
        {{withMask(), plain()}, {{true, true, true, false}, {true, true, true, false}},
         "a group with a mask needs a layer of its own"},
        {{empty()}, {{true, true, true, false}}, "the last group drawn always runs"},
    };
    // Shared by all cases on purpose: planGroups must replace the old contents, or the size check
    // fails from the second case on.
    std::vector<GLRenderer::GroupStep> steps;
    for (const Case& c : cases) {
        GLRenderer::planGroups(c.groups, steps);
        // Guards the c.steps[k] access below; a mismatch ends the whole test, not just this case.
        ASSERT_EQ(steps.size(), c.steps.size()) << c.what;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const Flags& e = c.steps[k];
            const GLRenderer::GroupStep& s = steps[k];
            // Step 0 of three groups is group 2 and step 2 is group 0. This needs one expected
            // step per group in the table.
            EXPECT_EQ(s.group, int(c.groups.size() - 1 - k)) << c.what << ": drawn from the last group";
            EXPECT_EQ(s.draw, e.draw) << c.what << " step " << k;
            EXPECT_EQ(s.clearLayer, e.clear) << c.what << " step " << k;
            EXPECT_EQ(s.compose, e.compose) << c.what << " step " << k;
            EXPECT_EQ(s.flushOpenLayer, e.flush) << c.what << " step " << k;
        }
    }
}

} // namespace
