// The look each effect of a group puts on its shapes: the right appearance
// for every effect that draws, none for those that do not.

#include "src/appearance/effectappearance.h"
#include "src/appearance/glappearance.h"
#include "src/appearance/glappearancebackend.h"
#include "src/appearance/textureappearance.h"

#include <gtest/gtest.h>

#include <memory>

using namespace OV2;

// Walks a table indexed by effect number and holds two creation functions to it: both must give
// the listed type, as separate objects. Numbers beyond the table must give null. Each result goes
// straight into a unique_ptr, so the test frees what it creates.
TEST(EffectAppearance, EveryEffectGetsItsLook)
{
    using T = GLAppearanceBackend::TypeId;
    // Effect number -> look type; 0 where the effect draws nothing itself.
    const int expected[] = {T::Border,        T::Lines,   T::Texture,  T::PlainColor, T::Gradient, T::PlainColor,
                            T::Inside,        T::Outside, T::Corners,  T::Swipe,      T::Swipe,    T::Stairs,
                            T::Hypno,         T::Stripes, T::DoubleStripes, T::Mosaic, T::RadialGlow, T::WireFrame,
                            T::RoundTrip,     T::Strokes, T::Origami,  T::Elastic,    0,           0};
    for (int effect = 0; effect < int(std::size(expected)); ++effect) {
        SCOPED_TRACE(::testing::Message() << "effect " << effect);
        std::unique_ptr<GLAppearance> look(createEffectAppearance(effect));
        // Effects 22 and 23 take this branch; the continue keeps the null pointer from the
        // dereferences below.
        if (expected[effect] == 0) {
            EXPECT_EQ(look, nullptr);
            continue;
        }
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->typeId(), expected[effect]);
        EXPECT_EQ(look->parent(), nullptr) << "the caller hands it over";
        std::unique_ptr<GLAppearance> again(createAppearanceForEffect(effect));
        ASSERT_NE(again, nullptr);
        // The first look is still alive here, so equal addresses could only mean a shared object,
        // not reused memory.
        EXPECT_NE(again.get(), look.get()) << "a new look each time";
        EXPECT_EQ(again->typeId(), look->typeId());
    }
    // The table ends at 23, so -1 and 24 are the nearest numbers outside it.
    for (int outside : {-1, 24, 99})
        EXPECT_EQ(std::unique_ptr<GLAppearance>(createEffectAppearance(outside)), nullptr) << outside;
    // Effect 2 is the Texture entry; the cast checks the object's real class, which the type
    // number alone does not prove.
    std::unique_ptr<GLAppearance> texture(createEffectAppearance(2));
    EXPECT_NE(dynamic_cast<TextureAppearance*>(texture.get()), nullptr);
}
