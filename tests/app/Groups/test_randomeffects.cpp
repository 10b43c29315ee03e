// Random effects: a detached blueprint with random values in their bands,
// tempo mode, no audio type, thicknesses below a fifth of the smallest
// shape, and no modulation source made until it is applied.

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Effects/structureeffectparameters.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/randomgroupeffects.h"
#include "app/Groups/support_groupeffects.h"
#include "src/ressource/support_animationhost.h"

#include <gtest/gtest.h>

namespace OV2::test {
namespace {

TEST(RandomGroupEffects, BlueprintsStayInTheirBandsAndMakeNoSource)
{
    auto host = std::make_shared<ManagerHost>();
    setAnimationHost(host);
    EffectsGroupFixture f(2);
    f.backend->fillInside().usesCustomCenter = false;
    int borders = 0;
    int rotations = 0;
    const int runs = 400;
    for (int i = 0; i < runs; ++i) {
        auto bp = makeRandomGroupEffectsBlueprint(*f.backend, 0.5f);
        ASSERT_TRUE(bp->isComplete());
        ASSERT_FALSE(bp->activatedEffects.empty());
        borders += bp->hasEffect(Effect::Border) ? 1 : 0;
        rotations += bp->hasEffect(Effect::Rotation) ? 1 : 0;
        auto* border = bp->parametersAs<BorderEffectParameters>(Effect::Border);
        EXPECT_LE(border->thickness.floatValue(), 0.1f + 1e-6f);
        EXPECT_LE(border->thickness.rightValue<float>(), 0.1f + 1e-6f);
        EXPECT_LE(border->speed.floatValue(), 2.5f + 1e-5f);
        EXPECT_EQ(border->speed.timeMode(), TempoMode);
        EXPECT_GE(border->speed.animationMode(), 0);
        EXPECT_LE(border->speed.animationMode(), 7);
        auto* glow = bp->parametersAs<StructRadialGlowEffectParameters>(Effect::StructRadialGlow);
        EXPECT_GE(glow->waves, 1u);
        EXPECT_LE(glow->waves, 50u);
        EXPECT_LE(glow->strokes, 5u);
        EXPECT_FALSE(bp->parametersAs<FillInsideEffectParameters>(Effect::FillInside)->usesCustomCenter);
        // The gradient's angle moves as its modes say, as the set applied
        // (and read back from a project) makes it move.
        const auto* gradient = bp->parametersAs<PlainColorGradientEffectParameters>(Effect::PlainColorGradient);
        EXPECT_EQ(gradient->angle.animationMode(),
                  PlainColorGradientEffectParameters::angleAnimationFor(gradient->gradientMode, gradient->motionMode,
                                                                        gradient->rotateDirection))
            << "gradient mode " << gradient->gradientMode << ", motion " << gradient->motionMode;
    }
    // Detached: not one LFO for all those animated parameters.
    EXPECT_EQ(host->added, 0);
    EXPECT_GT(borders, runs / 3);
    EXPECT_LT(borders, 2 * runs / 3);
    EXPECT_GT(rotations, runs / 10);
    EXPECT_LT(rotations, runs / 3);
    resetAnimationHost(host.get());
}

TEST(RandomGroupEffects, ARandomBlueprintAppliesAndCompletesOnce)
{
    EffectsGroupFixture f(3);
    auto bp = makeRandomGroupEffectsBlueprint(*f.backend, 1.0f);
    f.side->deferred = true;
    int calls = 0;
    f.backend->applyBlueprint(bp, [&](bool) { ++calls; });
    f.side->flush(true);
    EXPECT_EQ(calls, 1);
    std::vector<Effect> expected;
    for (Effect e : bp->activatedEffects)
        if (std::find(expected.begin(), expected.end(), e) == expected.end())
            expected.push_back(e);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(f.backend->activeEffects(), expected);
}

} // namespace
} // namespace OV2::test
