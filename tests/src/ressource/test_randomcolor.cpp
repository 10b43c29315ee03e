// The random colour and the random value functions: what a cycle of the
// colour shows in each mode, how the weights choose, and the ranges and
// weights of the random draws.

#include "src/ressource/randomcolorressource.h"
#include "src/ressource/randomvalues.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/sampleclock.h"

#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <set>

using namespace OV2;

namespace {

const glm::vec4 red(1, 0, 0, 1);
const glm::vec4 blue(0, 0, 1, 1);

glm::vec4 shown(const RandomColorRessource& r)
{
    return anyCast<glm::vec4>(r.value());
}

} // namespace

TEST(RandomColorRessource, SquareModeHoldsTheNewColourForTheWholeCycle)
{
    RandomColorRessource colour;
    // Gone first: it keeps the LFO it does not own only by address.
    RessourceManager manager;
    colour.addColor(red, 1);
    colour.addColor(blue, 0);
    manager.addRessource(colour.lfo(), false);
    SampleClock& clock = *manager.sampleClock();
    clock.tickAt(0.0);
    EXPECT_EQ(shown(colour), red);
    // A new colour at the wrap, then held through both halves of the cycle.
    colour.setWeight(0, 0);
    colour.setWeight(1, 1);
    clock.tickAt(900.0);
    clock.tickAt(1100.0); // wrapped: blue drawn
    EXPECT_EQ(colour.currentColor(), blue);
    for (double t : {1200.0, 1499.0, 1600.0, 1950.0})
        EXPECT_EQ(shown(colour), blue) << t;
}

TEST(RandomColorRessource, SmoothModeFadesFromThePreviousColour)
{
    RandomColorRessource colour;
    // Gone first: it keeps the LFO it does not own only by address.
    RessourceManager manager;
    colour.addColor(red, 1);
    colour.setSmoothness(0.8f);
    colour.setFrequency(1.0f);
    EXPECT_FLOAT_EQ(colour.lfo()->frequency(), 2.0f);
    colour.setSmoothness(0.2f);
    EXPECT_FLOAT_EQ(colour.lfo()->frequency(), 1.0f);
    colour.setSmoothness(0.8f);
    manager.addRessource(colour.lfo(), false);
    colour.pickNextColor(0);
    colour.setColor(0, blue);
    colour.pickNextColor(0); // red to blue
    manager.sampleClock()->tickAt(125.0); // a quarter of the 2 Hz ramp
    const glm::vec4 mid = shown(colour);
    EXPECT_GT(mid.r, 0.0f);
    EXPECT_GT(mid.b, 0.0f);
    EXPECT_NEAR(mid.r + mid.b, 1.0f, 1e-5f);
}

TEST(RandomColorRessource, WeightsChooseAndEdgesChangeNothing)
{
    RandomColorRessource colour;
    colour.addColor(red, 1);
    colour.addColor(blue, 3);
    EXPECT_EQ(colour.totalWeight(), 4);
    struct Case
    {
        int r;
        glm::vec4 expected;
    };
    for (const Case& c : {Case{0, red}, {1, blue}, {3, blue}}) {
        colour.pickNextColor(c.r);
        EXPECT_EQ(colour.currentColor(), c.expected) << c.r;
    }
    colour.removeColor(-7);
    colour.setWeight(5, 9);
    EXPECT_EQ(colour.totalWeight(), 4);
    colour.removeColor(-1);
    colour.removeColor(-1);
    colour.removeColor(-1);
    EXPECT_EQ(colour.totalWeight(), 0);
    colour.pickNextColor();
    EXPECT_EQ(colour.currentColor(), glm::vec4(0.0f)) << "an empty list fades to transparent black";
}

TEST(RandomValues, RangesPaletteAndWeightedTypes)
{
    EXPECT_EQ(randomInt(4, 4), 4);
    EXPECT_FLOAT_EQ(randomFloat(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(randomPaletteSize(), 28);
    std::set<std::array<float, 4>> palette;
    for (int i = 0; i < randomPaletteSize(); ++i) {
        const glm::vec4 c = paletteColor(i);
        palette.insert({c.r, c.g, c.b, c.a});
        EXPECT_FLOAT_EQ(c.a, i < 27 ? 1.0f : 127.0f / 255.0f) << i;
    }
    std::array<int, 11> counts{};
    for (int i = 0; i < 24000; ++i) {
        const float f = randomFloat(3.0f, -1.0f);
        ASSERT_TRUE(f >= -1.0f && f <= 3.0f);
        const float u = randomUnitFloat();
        ASSERT_TRUE(u >= 0.0f && u < 1.0f);
        const glm::vec4 c = randomPaletteColor();
        ASSERT_TRUE(palette.count({c.r, c.g, c.b, c.a}));
        ++counts[std::size_t(randomAnimationType(false))];
    }
    EXPECT_EQ(counts[8] + counts[9] + counts[10], 0);
    // Expected 10000 fixed values and 2000 of each shape.
    EXPECT_GT(counts[0], 4 * counts[1]);
    EXPECT_LT(counts[0], 6 * counts[1]);
    bool sawAudio = false;
    for (int i = 0; i < 2000 && !sawAudio; ++i)
        sawAudio = randomAnimationType(true) >= 8;
    EXPECT_TRUE(sawAudio);
}

TEST(RandomValues, ValuesStayInTheirRangeAndImagesAreNeverRandomised)
{
    for (int i = 0; i < 200; ++i) {
        const float f = anyCast<float>(randomValue(0, AnyValue(0.2f), AnyValue(0.8f)));
        ASSERT_TRUE(f >= 0.2f && f <= 0.8f) << f;
        const int n = anyCast<int>(randomValue(3, AnyValue(2), AnyValue(5)));
        ASSERT_TRUE(n >= 2 && n <= 5) << n;
        const glm::vec2 p = anyCast<glm::vec2>(randomValue(5, AnyValue(glm::vec2(1, 0)), AnyValue(glm::vec2(0, 1))));
        ASSERT_TRUE(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1);
    }
    // An image input's texture name.
    EXPECT_FALSE(randomValue(4, AnyValue(std::uint32_t(0)), AnyValue(std::uint32_t(999999))).has_value());
    EXPECT_THROW(randomValue(0, AnyValue(1), AnyValue(2)), std::bad_any_cast);
}
