/*
 * Checks the shapes of the LFOs and the clock that samples them. A phase reaches an LFO either
 * directly through setBasePhase or from a SampleClock, whose time is set before advance() reads
 * it; value() then turns the phase into the output. The expected numbers are worked out from
 * frequency and time, with the constructor taking the frequency first and then the two bounds. The
 * other tests cover what acts on that path: offsets, changes of speed, a phase step per client and
 * the deletion of a registered LFO.
 */
#include "src/ressource/cyclicenveloppe.h"
#include "src/ressource/noiselfo.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/sampleclock.h"
#include "src/ressource/sawtoothlfo.h"
#include "src/ressource/sinelfo.h"
#include "src/ressource/squarelfo.h"
#include "src/ressource/squareorsmoothsteplfo.h"
#include "src/ressource/trapezoidfixedlfo.h"
#include "src/ressource/trianglelfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace OV2;

namespace {

float valueOf(const LFO& lfo)
{
    return anyCast<float>(lfo.value());
}

// Registers the LFO with a clock whose time the test sets.
struct Clocked
{
    // The tests declare it before their LFOs, so it is destroyed after them and is still there
    // when an LFO takes itself off the clock.
    SampleClock clock;
    void at(LFO& lfo, double ms)
    {
        if (!clock.hasSampledRessource(&lfo))
            clock.addSampledRessource(&lfo);
        clock.setTime(ms);
        lfo.advance();
    }
};

} // namespace

TEST(LFO, RangeFromEitherOrderAndCollapsingBounds)
{
    SineLFO a(1, 1, 0), b(1, 0, 1);
    EXPECT_FLOAT_EQ(a.centre(), 0.5f);
    EXPECT_FLOAT_EQ(a.amplitude(), 0.5f);
    EXPECT_FLOAT_EQ(b.centre(), a.centre());
    EXPECT_FLOAT_EQ(b.amplitude(), a.amplitude());

    a.setMin(5, false); // above the maximum 1: an empty range at 1
    EXPECT_FLOAT_EQ(a.minimum(), 1.0f);
    EXPECT_FLOAT_EQ(a.maximum(), 1.0f);
    EXPECT_FLOAT_EQ(a.amplitude(), 0.0f);
    b.setMax(-3, false); // below the minimum 0: collapses at 0
    EXPECT_FLOAT_EQ(b.minimum(), 0.0f);
    EXPECT_FLOAT_EQ(b.maximum(), 0.0f);
    b.setMax(4, false);
    b.setMin(-2, false);
    EXPECT_FLOAT_EQ(b.minimum(), -2.0f);
    EXPECT_FLOAT_EQ(b.maximum(), 4.0f);
}

TEST(LFO, ShapesFollowTheClock)
{
    Clocked c;
    SineLFO sine(1, -1, 3); // centre 1, amplitude 2
    TriangleLFO triangle(1, -1, 3);
    SquareLFO square(1, -1, 3);
    // At 1 Hz, 250 ms is a quarter cycle: the sine is at its peak, 1 + 2 = 3, while the triangle
    // is just crossing its centre, 1.
    c.at(sine, 250);
    c.at(triangle, 250);
    EXPECT_NEAR(valueOf(sine), 3.0f, 1e-5f);
    EXPECT_NEAR(valueOf(triangle), 1.0f, 1e-5f);
    c.at(square, 500);
    EXPECT_FLOAT_EQ(valueOf(square), -1.0f);
    c.at(square, 100);
    EXPECT_FLOAT_EQ(valueOf(square), 3.0f);

    // Phases straight from the absolute clock: 2 Hz at 1125 ms is 0.25.
    SawtoothLFO up(2, 0, 1, true), down(2, 0, 1, false);
    c.at(up, 1125);
    c.at(down, 1125);
    EXPECT_NEAR(up.phase(), 0.25f, 1e-5f);
    EXPECT_NEAR(valueOf(up), 0.25f, 1e-5f);
    EXPECT_NEAR(valueOf(down), 0.75f, 1e-5f);
    // Hours into a session the phase still has millisecond resolution.
    c.at(up, 10.0 * 3600 * 1000 + 125);
    // A float holds 36,000,125 ms only to the nearest 4 ms. One millisecond lost is 0.002 of a
    // cycle at 2 Hz, well beyond this tolerance.
    EXPECT_NEAR(up.phase(), 0.25f, 1e-4f);

    struct Case
    {
        float phase;
        float value;
    };
    TrapezoidFixedLFO trapezoid(1, -1, 1);
    // The points fit four equal quarters: halfway up at 0.125, held high at 0.3, halfway down at
    // 0.625 and held low at 0.9.
    for (const Case& k : {Case{0.125f, 0.0f}, {0.3f, 1.0f}, {0.625f, 0.0f}, {0.9f, -1.0f}}) {
        trapezoid.setBasePhase(k.phase);
        EXPECT_NEAR(valueOf(trapezoid), k.value, 1e-5f) << k.phase;
    }
}

TEST(LFO, PhaseOffsetWrapsAndRunsCycleCallbacks)
{
    SineLFO lfo(1, 0, 1);
    int cycles = 0;
    int owner = 0;
    lfo.addCycleCallback(&owner, [&] { ++cycles; });
    lfo.setBasePhase(0.7f);
    EXPECT_EQ(cycles, 0);
    lfo.setPhaseOffset(0.25f);
    lfo.setBasePhase(0.9f); // 0.9 + 0.25 wraps to 0.15, below the previous 0.95
    EXPECT_NEAR(lfo.phase(), 0.15f, 1e-5f);
    EXPECT_EQ(cycles, 1);

    lfo.setPhaseOffset(-0.25f);
    lfo.setBasePhase(0.1f);
    EXPECT_NEAR(lfo.phase(), 0.85f, 1e-5f);
    EXPECT_TRUE(lfo.removeCycleCallbacks(&owner));
    EXPECT_FALSE(lfo.removeCycleCallbacks(&owner)); // logged, not fatal
    // 0.0 - 0.25 wraps to 0.75, below the last phase 0.85, so this would count as a new cycle if
    // the callback were still there.
    lfo.setBasePhase(0.0f);
    EXPECT_EQ(cycles, 1);

}

TEST(LFO, SpeedChangesKeepThePhaseContinuousAndAClockResetRestartsIt)
{
    struct Case
    {
        double at;        // ms, where the frequency changes from 1 Hz
        float newHz;
        double later;     // ms after the change
        float phaseLater; // expected
    };
    // The phase reached so far is kept and the new speed counts from the change on: 100 ms at 1 Hz
    // gives 0.1, and 100 ms more at 2.5 Hz adds 0.25, making 0.35. At 0 Hz the phase stands still.
    const Case cases[] = {
        {100.0, 2.5f, 0.0, 0.1f},
        {100.0, 2.5f, 100.0, 0.35f},
        {1e6 + 250.0, 2.0f, 0.0, 0.25f},
        {1e6 + 250.0, 2.0f, 125.0, 0.5f},
        {1e6 + 250.0, 0.0f, 400.0, 0.25f},
    };
    for (const Case& k : cases) {
        Clocked c;
        SineLFO lfo(1, 0, 1);
        c.at(lfo, k.at);
        lfo.setFrequency(k.newHz);
        c.at(lfo, k.at + k.later);
        EXPECT_NEAR(lfo.phase(), k.phaseLater, 1e-4f) << k.at << " " << k.newHz << " " << k.later;
    }
    // Back to the clock's origin: the cycle starts from the clock again.
    Clocked c;
    SineLFO lfo(1, 0, 1);
    c.at(lfo, 300);
    lfo.setFrequency(2);
    c.at(lfo, 125);
    // 2 Hz at 125 ms gives 0.25 straight from the clock; the 0.3 reached before the speed change
    // is forgotten, because time went backwards.
    EXPECT_NEAR(lfo.phase(), 0.25f, 1e-5f);
    EXPECT_NEAR(valueOf(lfo), 1.0f, 1e-5f);
}

TEST(LFO, PerClientPhaseStepIsUndoneAfterThePush)
{
    SawtoothLFO lfo(1, 0, 1, true);
    lfo.setBasePhase(0.1f);
    lfo.setInterSetPhaseStep(0.25f);
    std::vector<float> got;
    std::vector<std::unique_ptr<RessourceClient>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<RessourceClient>(
            RessourceClient::Float, [&](const AnyValue& v) { got.push_back(anyCast<float>(v)); }));
        lfo.addClient(clients.back().get());
    }
    got.clear();
    // Each client is pushed a phase 0.25 further on than the one before it, in the order they were
    // added; the LFO's own phase is back at 0.1 afterwards.
    lfo.pushValue(lfo.value());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[0], 0.1f, 1e-5f);
    EXPECT_NEAR(got[1], 0.35f, 1e-5f);
    EXPECT_NEAR(got[2], 0.6f, 1e-5f);
    EXPECT_NEAR(lfo.phase(), 0.1f, 1e-6f);
    EXPECT_NEAR(lfo.basePhase(), 0.1f, 1e-6f);
}

TEST(LFO, SampleClockSamplesInOrderAndForgetsDeletedOnes)
{
    SampleClock clock;
    double now = 250;
    clock.setTimeSource([&] { return now; });
    auto a = std::make_unique<SineLFO>(1, 0, 1);
    SquareLFO b(1, 0, 1);
    std::vector<int> order;
    RessourceClient ca(RessourceClient::Float, [&](const AnyValue&) { order.push_back(1); });
    RessourceClient cb(RessourceClient::Float, [&](const AnyValue&) { order.push_back(2); });
    a->addClient(&ca);
    b.addClient(&cb);
    clock.tick(); // nothing registered yet
    order.clear();
    clock.addSampledRessource(a.get());
    clock.addSampledRessource(&b);
    clock.tick();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_NEAR(anyCast<float>(ca.lastValue()), 1.0f, 1e-5f);
    a.reset();
    EXPECT_EQ(clock.size(), 1u);
    order.clear();
    now = 750;
    clock.tick();
    EXPECT_EQ(order, std::vector<int>{2});
    EXPECT_FLOAT_EQ(anyCast<float>(cb.lastValue()), 0.0f);
    clock.tickAt(250); // an explicit time wins over the source
    EXPECT_FLOAT_EQ(anyCast<float>(cb.lastValue()), 1.0f);
    EXPECT_EQ(clock.time(), 250.0);
}

TEST(LFO, NoiseSquareSmoothAndEnvelope)
{
    NoiseLFO noise(1, -1, 1);
    // The noise runs at 1/256 of the frequency asked for: 1 gives 0.00390625 and 2 gives
    // 0.0078125.
    EXPECT_FLOAT_EQ(noise.frequency(), 0.00390625f);
    noise.setFrequency(2);
    EXPECT_FLOAT_EQ(noise.frequency(), 0.0078125f);
    noise.setBasePhase(0);
    EXPECT_FLOAT_EQ(valueOf(noise), NoiseLFO::table()[0]);
    const float* t = NoiseLFO::table();
    EXPECT_EQ(std::count(t, t + NoiseLFO::TableSize, 1.0f), 190);
    EXPECT_TRUE(std::all_of(t, t + NoiseLFO::TableSize, [](float v) { return v >= -1.0f && v <= 1.0f; }));
    noise.setBasePhase(0.9999f); // the last segment interpolates back to the first entry
    EXPECT_GE(valueOf(noise), -1.0f);
    EXPECT_LE(valueOf(noise), 1.0f);

    SquareOrSmoothstepLFO smooth(1, 0, 1);
    smooth.setSmooth(true);
    smooth.setSmooth(true);
    // Smooth mode doubles the frequency once; asking for it again must not make it 4.
    EXPECT_FLOAT_EQ(smooth.frequency(), 2.0f);
    smooth.setBasePhase(0.5f);
    EXPECT_NEAR(valueOf(smooth), 0.5f, 1e-5f);
    smooth.setSmooth(false);
    EXPECT_FLOAT_EQ(smooth.frequency(), 1.0f);

    Clocked c;
    CyclicEnveloppe env(1, 0, 1);
    struct Stage
    {
        double ms;
        float value;
    };
    // The points fit a rise of 40 ms to 1, a fall of 20 ms to 0.95, a sustain of 100 ms and a
    // release of 500 ms. At 410 ms half the release is over, so 0.95 / 2 = 0.475; from 660 ms on
    // the value is 0.
    for (const Stage& s : {Stage{20, 0.5f}, {50, 0.975f}, {100, 0.95f}, {410, 0.475f}, {700, 0.0f}}) {
        c.at(env, s.ms);
        EXPECT_NEAR(valueOf(env), s.value, 1e-4f) << s.ms;
    }
    // The envelope runs from 0 to max - min, whatever the centre.
    CyclicEnveloppe shifted(1, 2, 4);
    shifted.setSustainLevel(0.5f);
    // Half of the span 4 - 2 is 1, which lies below the LFO's minimum of 2.
    c.at(shifted, 100);
    EXPECT_NEAR(valueOf(shifted), 1.0f, 1e-5f);
    // A period shorter than the stages cuts the later ones off: at 10 Hz
    // (100 ms) the cycle ends in the sustain, never released.
    CyclicEnveloppe fast(10, 0, 1);
    c.at(fast, 99);
    EXPECT_NEAR(valueOf(fast), 0.95f, 1e-4f);
    fast.setSustain(10); // release from 70 ms on
    c.at(fast, 95);
    EXPECT_NEAR(valueOf(fast), 0.95f * (1.0f - 25.0f / 500.0f), 1e-4f);
}
