/*
 * Draws random numbers and builds the other random values on them: integers pick palette entries
 * and animation types, floats scale into ranges. Integers and floats have separate generators,
 * each created on first use and locked by its own mutex. randomValue picks the draw by value type.
 */
#include "src/ressource/randomvalues.h"

#include <QColor>

#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include <algorithm>

#include <array>
#include <mutex>
#include <random>

namespace OV2 {

namespace {

const std::array<const char*, 28> palette = {
    "#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFFFFF", "#FF0099", "#8F00FF", "#0099FF", "#00AF52", "#FFB11B", "#FF6600",
    "#FF0000", "#000000", "#000000", "#80004D", "#480080", "#004D80", "#00803C", "#80590E", "#803300", "#800000",
    "#FF80CC", "#C780FF", "#80CCFF", "#58AF80", "#FFD380", "#FFB280", "#FF8080", "#7FFFFFFF"};

// Hands out the mutex along with the generator; the caller must lock it before drawing.
std::mt19937& intGenerator(std::mutex*& guard)
{
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    guard = &mutex;
    return generator;
}

} // namespace

int randomInt(int a, int b)
{
    std::mutex* guard = nullptr;
    std::mt19937& generator = intGenerator(guard);
    std::lock_guard<std::mutex> lock(*guard);
    // The distribution requires its lower bound first, so ends in reverse order are sorted here.
    return std::uniform_int_distribution<int>(std::min(a, b), std::max(a, b))(generator);
}

float randomUnitFloat()
{
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mutex);
    // 24 is the number of significant bits in a float.
    return std::generate_canonical<float, 24>(generator);
}

float randomFloat(float a, float b)
{
    const float r = randomUnitFloat();
    return (1.0f - r) * a + r * b;
}

int randomPaletteSize()
{
    return int(palette.size());
}

// The index is not checked: it must lie in 0 to randomPaletteSize() - 1. QColor reads eight hex
// digits with alpha first, so the last entry has alpha 127/255.
glm::vec4 paletteColor(int index)
{
    const QColor c(QString::fromLatin1(palette[std::size_t(index)]));
    return glm::vec4(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
}

glm::vec4 randomPaletteColor()
{
    return paletteColor(randomInt(0, randomPaletteSize() - 1));
}

int randomAnimationType(bool withAudioTypes)
{
    static const int weighted[] = {0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The table's order matters: cutting the draw at index 11 leaves out the last three entries.
    // Type 0 thus comes up in 5 of 12 draws without audio types and in 5 of 15 with them.
    return weighted[randomInt(0, withAudioTypes ? 14 : 11)];
}

AnyValue randomValue(int valueType, const AnyValue& minimum, const AnyValue& maximum)
{
    switch (valueType) {
    case 0: return AnyValue(randomFloat(anyCast<float>(minimum), anyCast<float>(maximum)));
    // Colours and bools ignore both ends, so these may hold any type.
    case 1: return AnyValue(randomPaletteColor());
    case 2: return AnyValue(randomUnitFloat() > 0.5f);
    case 3: return AnyValue(randomInt(anyCast<int>(minimum), anyCast<int>(maximum)));
    case 5: {
        const glm::vec2 a = anyCast<glm::vec2>(minimum);
        const glm::vec2 b = anyCast<glm::vec2>(maximum);
        // Sorted per axis, so any two opposite corners will do: (4, 1) and (2, 3) give low (2, 1)
        // and high (4, 3). Each axis then gets its own draw, which spreads points over the whole
        // rectangle instead of its diagonal.
        const glm::vec2 low = glm::min(a, b);
        const glm::vec2 high = glm::max(a, b);
        return AnyValue(glm::vec2(low.x + (high.x - low.x) * randomUnitFloat(),
                                  low.y + (high.y - low.y) * randomUnitFloat()));
    }
    default: return AnyValue();
    }
}

} // namespace OV2
