#pragma once

// The arithmetic of the beat clock, apart from any clock or thread so that
// it can be checked with made-up times. Beats fall on absolute deadlines
// counted from the bar's start, so no rounding ever accumulates: at 130 BPM
// the beats are 461 or 462 ms apart and 461.54 ms on average.

#include <algorithm>
#include <cstdint>

namespace OV2::BeatClock {

constexpr int minBpm = 20;
constexpr int maxBpm = 999;
constexpr int defaultBpm = 120;

constexpr int clampBpm(int bpm) { return std::clamp(bpm, minBpm, maxBpm); }

// The nominal period in whole milliseconds, as the tempo panel shows it.
constexpr std::int64_t periodMs(int bpm) { return 60000 / clampBpm(bpm); }

// Nanoseconds from the bar's start to beat n (n = 1 is the first beat after
// the reset).
constexpr std::int64_t beatOffsetNs(std::int64_t n, int bpm)
{
    return n * 60'000'000'000LL / clampBpm(bpm);
}

// The first beat whose deadline is after now, counted from the bar's start;
// a thread that woke late skips the beats it missed instead of firing them
// in a burst.
constexpr std::int64_t nextBeatAfter(std::int64_t sinceBarNs, int bpm)
{
    if (sinceBarNs < 0)
        return 1;
    return sinceBarNs * clampBpm(bpm) / 60'000'000'000LL + 1;
}

// Milliseconds to the next multiple of quantum beats, at phase (0 <= phase
// < quantum) and tempo; a whole quantum at phase 0, truncated toward zero.
constexpr std::int64_t msToNextQuantum(double phase, double quantum, double tempo)
{
    return tempo > 0 ? static_cast<std::int64_t>((quantum - phase) * 60000.0 / tempo) : 0;
}

} // namespace OV2::BeatClock
