// The field door of a parameter set: it takes only the members its table
// stores and sends itself. A member the set treats by hand, or a plain one
// its row sends under no uniform, would be stored unsent or without its
// rule; pointing the door at one ends the program on first use.

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Effects/structureeffectparameters.h"

#include <gtest/gtest.h>

#include <functional>

namespace OV2::test {
namespace {

TEST(EffectFieldDoorDeathTest, AMemberTheTableDoesNotSendEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* what;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"the border's speed, kept apart from its tempo by hand",
         [] { BorderEffectParameters().setField<&BorderEffectParameters::speed>(1.0f, {}); }},
        {"the gradient's angle, animated by its modes",
         [] { PlainColorGradientEffectParameters().setField<&PlainColorGradientEffectParameters::angle>(0.5f, {}); }},
        {"the round trip's centre flag, sent by the set",
         [] { StructRoundTripEffectParameters().setField<&StructEffectParameters::usesCustomCenter>(false, {}); }},
        {"the border's tempo multiplier, under no uniform",
         [] { BorderEffectParameters().setField<&BorderEffectParameters::tempoMultiplier>(2.0f, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(c.set(), "");
    }
}

} // namespace
} // namespace OV2::test
