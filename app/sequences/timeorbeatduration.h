#pragma once

// How long the auto-pilot stays on a sequence: a time or a number of beats.
// Text typed by the operator or read from a file is checked here: a time
// under 100 ms or a fraction of beats without a positive denominator would
// make the auto-pilot spin, so it is refused.

#include "src/core/base/beats.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace OV2 {

struct TimeOrBeatDuration
{
    static constexpr int minimumTimeMs = 100;

    bool usesTimeDuration = false;
    int timeDuration = 5000; // ms
    Beats beatDuration {4, 1};

    // Milliseconds at the tempo: trunc(numerator / denominator × 60000 / bpm)
    // in single precision, as the step timer uses it.
    std::int64_t durationMs(int bpm) const;

    // "2500", "2500 ms": a whole number of at least 100 ms.
    static std::optional<int> timeFromText(const QString& text);
    // "4", "4 beats", "1/2", "1/2 beat": a positive count, a denominator of
    // at least 1.
    static std::optional<Beats> beatsFromText(const QString& text);
};

} // namespace OV2
