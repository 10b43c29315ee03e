// The installed render side of the effects, as its callers hold it.

#include "app/Effects/effectsrenderside.h"
#include "app/support_effectsrenderside.h"

#include <gtest/gtest.h>

#include <memory>

namespace OV2::test {
namespace {

// A side handed out stays whole while its caller holds it: the main window's
// teardown resets the installed one while a completion of the effects may
// still be sending through the side it was given.
TEST(EffectsRenderSideInstall, ASideHandedOutLivesWhileItsCallerHoldsItThroughAReset)
{
    std::weak_ptr<RecordingRenderSide> watch;
    {
        auto side = std::make_shared<RecordingRenderSide>();
        watch = side;
        setEffectsRenderSide(std::move(side));
    }
    auto held = effectsRenderSide();
    ASSERT_NE(held, nullptr);
    resetEffectsRenderSide(&*held);
    EXPECT_EQ(effectsRenderSide(), nullptr);
    ASSERT_FALSE(watch.expired()) << "the side went while a caller held it";
    held->setRessourceInterSetPhaseFactor(RessourceID(3), 0.5f);
    EXPECT_EQ(static_cast<RecordingRenderSide&>(*held).phaseFactors.size(), 1u);
    held = {};
    EXPECT_TRUE(watch.expired());
}

// Resetting names the side it means: a newer one installed meanwhile stays.
TEST(EffectsRenderSideInstall, AResetOfAnOlderSideLeavesTheNewerOneInstalled)
{
    auto older = std::make_shared<RecordingRenderSide>();
    auto newer = std::make_shared<RecordingRenderSide>();
    setEffectsRenderSide(older);
    setEffectsRenderSide(newer);
    resetEffectsRenderSide(older.get());
    EXPECT_EQ(&*effectsRenderSide(), newer.get());
    resetEffectsRenderSide(newer.get());
    EXPECT_EQ(effectsRenderSide(), nullptr);
}

} // namespace
} // namespace OV2::test
