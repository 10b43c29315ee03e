#include "src/ressource/noiselfo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace OV2 {

namespace {

constexpr float NoiseFrequencyFactor = 0.00390625f; // 1 / 256

// A fixed table: about a third of the values are exactly 1 (the noise rests at
// its maximum that long), the others spread over [-1, 1). Built from a fixed
// seed, so every run and every machine sees the same noise.
std::array<float, NoiseLFO::TableSize> makeTable()
{
    std::array<float, NoiseLFO::TableSize> t{};
    const float head[] = {-0.986521f, -0.283283f, 0.954456f, -0.766879f, -0.179276f, 0.090081f, -0.224138f, 1.0f};
    std::copy(std::begin(head), std::end(head), t.begin());
    std::uint32_t state = 0x2545F491u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    // 190 ones in all; the head holds one.
    const int ones = 189;
    const int rest = NoiseLFO::TableSize - 8;
    std::array<bool, NoiseLFO::TableSize> isOne{};
    for (int placed = 0; placed < ones;) {
        const int i = 8 + int(next() % std::uint32_t(rest));
        if (!isOne[i]) {
            isOne[i] = true;
            ++placed;
        }
    }
    for (int i = 8; i < NoiseLFO::TableSize; ++i)
        t[i] = isOne[i] ? 1.0f : -1.0f + 2.0f * float(next() >> 8) / float(1u << 24);
    return t;
}

} // namespace

const float* NoiseLFO::table()
{
    static const std::array<float, TableSize> t = makeTable();
    return t.data();
}

NoiseLFO::NoiseLFO(float frequency, float a, float b)
    : LFO(frequency * NoiseFrequencyFactor, a, b)
{
}

void NoiseLFO::setFrequency(float hz)
{
    LFO::setFrequency(hz * NoiseFrequencyFactor);
}

float NoiseLFO::wave() const
{
    const float* t = table();
    const float x = 511.0f * phase();
    int i0 = static_cast<int>(std::floor(x));
    // The phase lies in [0, 1); a value outside would be a bug upstream, so
    // keep the index in the table rather than read past it.
    i0 = std::min(std::max(i0, 0), TableSize - 1);
    int i1 = i0 + 1;
    if (i1 >= TableSize)
        i1 = 0;
    const float n = t[i0] + (t[i1] - t[i0]) * (x - float(i0));
    return centre() + amplitude() * n;
}

} // namespace OV2
