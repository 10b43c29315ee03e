#pragma once

// Random values for the random buttons and the random colour: one generator
// for integers and one for floats, each seeded once from the system's random
// device. GUI thread (the random colour draws on the render thread through
// randomInt, which guards its generator).

#include "src/core/base/anyvalue.h"

#include <glm/vec4.hpp>

namespace OV2 {

// Uniform in [a, b], both included.
int randomInt(int a, int b);
// Uniform in [0, 1).
float randomUnitFloat();
// (1 - r) a + r b: between a and b whichever is larger.
float randomFloat(float a, float b);
// One of the palette's 28 colours (white weighted four times, black twice,
// a half-transparent white last), each entry equally likely.
glm::vec4 randomPaletteColor();
int randomPaletteSize();
glm::vec4 paletteColor(int index);
// 0 (fixed value) five times as likely as each LFO shape 1..7; with audio
// types, the three bands 8..10 join the shapes.
int randomAnimationType(bool withAudioTypes);

// A random value of an animable value type (0 float, 1 colour, 2 bool,
// 3 int, 5 point) between the two ends. Unsigned values (4) are texture
// names of image inputs: a random one would bind an arbitrary GL texture, so
// they, like any other type, give an empty value. Ends of another type than
// the value type throw std::bad_any_cast.
AnyValue randomValue(int valueType, const AnyValue& minimum, const AnyValue& maximum);

} // namespace OV2
