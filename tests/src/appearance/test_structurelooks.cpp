// The structure looks drawn on a real context: each instance's copy of the
// outline band lies where the look's formula puts it, instances follow the
// strokes and waves (kept to 1..50), speed changes keep every copy's phase,
// and a warp grid, which has no outline normals, draws nothing.

#include "lookframe.h"

#include "src/appearance/elasticappearance.h"
#include "src/appearance/linesappearance.h"
#include "src/appearance/origamiappearance.h"
#include "src/appearance/structureappearances.h"
#include "src/core/glshadereffect.h"

#include <glm/vec4.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace OV2;

namespace {

constexpr int kStructureSize = 64;
constexpr float kPi = 3.14159265f;

class StructureLooks : public test::LookFrame
{
protected:
    StructureLooks() : LookFrame(kStructureSize) {}

    void SetUp() override
    {
        LookFrame::SetUp();
        curve = keep(std::make_unique<Curve>(
            std::vector<Coordinates>{{-0.8f, -0.8f}, {0.8f, -0.8f}, {0.8f, 0.8f}, {-0.8f, 0.8f}}));
    }

    QImage draw(GLAppearance* look, float time) { return drawImage(look, time); }
    // A round trip, or else a radial glow, on the curve: three white strokes
    // 0.08 thick.
    WaveStrokeLook* addThreeWhiteStrokes(bool roundTrip)
    {
        auto* look = static_cast<WaveStrokeLook*>(addLook(
            curve, roundTrip ? static_cast<GLAppearance*>(new RoundTripAppearance()) : new RadialGlowAppearance()));
        look->clients().setValue("color", AnyValue(glm::vec4(1, 1, 1, 1)));
        look->clients().setValue("thickness", AnyValue(0.08f));
        look->clients().setValue("strokes", AnyValue(3));
        return look;
    }

    Curve* curve = nullptr;
};

Coordinates rotateCcw(Coordinates v, float a)
{
    return Coordinates(v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a));
}

// Where a copy puts an outline sample and its pushed twin: the formula of
// each look turned into a map of the sample and of its normal offset.
struct CopyCase
{
    const char* name;
    std::function<GLAppearance*()> make;
    std::vector<std::pair<std::string, AnyValue>> params;
    std::function<Coordinates(Coordinates)> place;  // sample -> copy
    std::function<Coordinates(Coordinates)> offset; // normal x thickness -> push
    float thickness;
    int alpha;
};

} // namespace

TEST_F(StructureLooks, CopiesLieWhereTheFormulaPutsThem)
{
    const float t = 0.1f;
    const Coordinates c(0.0f, 0.0f);
    const std::vector<CopyCase> cases = {
        {"radial glow at phase 0.5: the half-radius ring", [] { return new RadialGlowAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.5f)}},
         [=](Coordinates p) { return c + (p - c) * 0.5f; }, [](Coordinates n) { return n; }, t, 255},
        {"radial glow at phase 0.8", [] { return new RadialGlowAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.8f)}},
         [=](Coordinates p) { return c + (p - c) * 0.8f; }, [](Coordinates n) { return n; }, t, 255},
        {"round trip at i = 0: the outline scaled by the depth", [] { return new RoundTripAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.0f)}, {"depth", AnyValue(0.8f)}},
         [=](Coordinates p) { return c + (p - c) * 0.8f; }, [](Coordinates n) { return n; }, t, 255},
        {"round trip at i = 0.5: mirrored in x and tilted 30 degrees", [] { return new RoundTripAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.25f)}, {"depth", AnyValue(0.8f)}},
         [=](Coordinates p) {
             Coordinates v = (p - c) * 0.4f;
             v.x = -v.x;
             return c + rotateCcw(v, kPi / 6.0f);
         },
         [](Coordinates n) { return rotateCcw(Coordinates(-n.x, n.y), kPi / 6.0f); }, t, 255},
        {"round trip on the other path tilts the other way", [] { return new RoundTripAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.25f)}, {"depth", AnyValue(0.8f)}, {"path", AnyValue(1)}},
         [=](Coordinates p) {
             Coordinates v = (p - c) * 0.4f;
             v.x = -v.x;
             return c + rotateCcw(v, -kPi / 6.0f);
         },
         [](Coordinates n) { return rotateCcw(Coordinates(-n.x, n.y), -kPi / 6.0f); }, t, 255},
    };
    // Elastic: the orbit's radius is an eighth of the mean distance from
    // the centroid to the control points, all on the corners here.
    const float radius = 0.125f * 0.8f * std::sqrt(2.0f);
    const std::vector<CopyCase> more = {
        {"origami unfolded: the band along the outline", [] { return new OrigamiAppearance(); },
         {{"frequency", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.0f)}}, [](Coordinates p) { return p; },
         [](Coordinates n) { return n; }, t, 255},
        {"elastic orbit at i = 0: half size, moved by the radius along x", [] { return new ElasticAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.0f)}, {"type", AnyValue(0)}},
         [=](Coordinates p) { return (p + c) * 0.5f + Coordinates(radius, 0.0f); }, [](Coordinates n) { return n; },
         t, 255},
        {"elastic swing at i = 0: half size, turned 30 degrees clockwise", [] { return new ElasticAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.0f)}, {"type", AnyValue(1)}},
         [=](Coordinates p) { return c + rotateCcw((p - c) * 0.5f, -kPi / 6.0f); },
         [](Coordinates n) { return rotateCcw(n, -kPi / 6.0f); }, t, 255},
        {"elastic breathing at i = 0.5: a quarter of the size", [] { return new ElasticAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.5f)}, {"type", AnyValue(2)}},
         [=](Coordinates p) { return c + (p - c) * 0.25f; }, [](Coordinates n) { return n; }, t, 255},
        {"elastic breathing at i = 0: three quarters of the size", [] { return new ElasticAppearance(); },
         {{"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.0f)}, {"type", AnyValue(2)}},
         [=](Coordinates p) { return c + (p - c) * 0.75f; }, [](Coordinates n) { return n; }, t, 255},
    };
    std::vector<CopyCase> all = cases;
    all.insert(all.end(), more.begin(), more.end());
    const std::vector<Coordinates>& samples = curve->polygonVertices();
    const std::vector<Coordinates>& normals = curve->polygonNormals();
    for (const CopyCase& k : all) {
        SCOPED_TRACE(k.name);
        GLAppearance* look = addLook(curve, k.make());
        look->clients().setValue("color", AnyValue(glm::vec4(1, 1, 1, 1)));
        look->clients().setValue("thickness", AnyValue(k.thickness));
        for (const auto& p : k.params)
            look->clients().setValue(p.first, p.second);
        const QImage image = draw(look, 0.0f);
        // The middle samples of the four sides, where the normal is
        // perpendicular to the band (sinth 1).
        for (size_t s = 1; s < samples.size(); s += 2) {
            SCOPED_TRACE(::testing::Message() << "sample " << s);
            const Coordinates base = k.place(samples[s]);
            const Coordinates push = k.offset(normals[s] * k.thickness);
            EXPECT_EQ(alphaAt(image, base + push * 0.5f), k.alpha) << "inside the band";
            EXPECT_EQ(alphaAt(image, base + push * 2.0f), 0) << "beyond the thickness";
            EXPECT_EQ(alphaAt(image, base - push * 0.8f), 0) << "on the other side";
        }
        objects.clear();
    }
}

TEST_F(StructureLooks, StrokesAndWavesMakeTheInstances)
{
    struct Case {
        int strokes, waves, instances;
    };
    const Case cases[] = {{3, 2, 6}, {1, 1, 1}, {50, 50, 2500}, {80, 2, 100}, {0, 3, 3}, {-4, -4, 1}, {7, 51, 350}};
    for (bool roundTrip : {false, true}) {
        GLAppearance* look = addLook(curve, roundTrip ? static_cast<GLAppearance*>(new RoundTripAppearance())
                                                            : new RadialGlowAppearance());
        EXPECT_EQ(look->instancesNumber(), 1) << "descriptor defaults: one stroke, one wave";
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.strokes << " strokes, " << c.waves << " waves");
            look->clients().setValue("strokes", AnyValue(c.strokes));
            look->clients().setValue("waves", AnyValue(c.waves));
            EXPECT_EQ(look->instancesNumber(), c.instances);
        }
        objects.clear();
    }
}

// Two strokes of one wave: offsets -0.25 and 0 put the copies at 0.25 and
// 0.5 of the way out, with alphas 0.75 and 1; both are drawn.
TEST_F(StructureLooks, EveryInstanceIsDrawnWithItsOwnId)
{
    GLAppearance* look = addLook(curve, new RadialGlowAppearance());
    look->clients().setValue("color", AnyValue(glm::vec4(1, 1, 1, 1)));
    look->clients().setValue("thickness", AnyValue(0.06f));
    look->clients().setValue("speed", AnyValue(0.0f));
    look->clients().setValue("phaseOffset", AnyValue(0.5f));
    look->clients().setValue("strokes", AnyValue(2));
    const QImage image = draw(look, 0.0f);
    const Coordinates n = curve->polygonNormals()[1];
    const Coordinates side = curve->polygonVertices()[1];
    EXPECT_NEAR(alphaAt(image, side * 0.25f + n * 0.03f), 191, 1) << "stroke 0";
    EXPECT_EQ(alphaAt(image, side * 0.5f + n * 0.03f), 255) << "stroke 1";
    EXPECT_EQ(alphaAt(image, side * 0.75f + n * 0.03f), 0);
}

TEST_F(StructureLooks, SpeedChangesKeepEveryCopyInPlace)
{
    for (bool roundTrip : {false, true}) {
        SCOPED_TRACE(roundTrip ? "round trip" : "radial glow");
        WaveStrokeLook* look = addThreeWhiteStrokes(roundTrip);
        look->clients().setValue("phaseOffset", AnyValue(0.125f));
        const double T = 1.0e6;
        setRenderClockTime(T);
        for (float speed : {0.5f, 1.5f, 0.0f, 2.0f}) {
            const QImage before = draw(look, float(T));
            look->clients().setValue("speed", AnyValue(speed));
            const QImage after = draw(look, float(T));
            EXPECT_EQ(before, after) << "speed " << speed;
        }
        EXPECT_FLOAT_EQ(look->scaledSpeed(), 0.002f);
        EXPECT_NE(draw(look, float(T)), draw(look, float(T + 150.0))) << "the copies move at the new speed";
        // A clock reset restarts the continuity; the speed stays.
        look->resetContinuityOffsets();
        EXPECT_EQ(look->continuityOffset(), 0.0f);
        EXPECT_FLOAT_EQ(look->scaledSpeed(), 0.002f);
        objects.clear();
    }
}

TEST_F(StructureLooks, ASpeedPushedBetweenFramesContinuesFromTheFrameDrawn)
{
    // A speed set in the window long ago, then frames drawn (the renderer
    // publishes each frame's clock) and an export restarting the clock from
    // 0: a ressource pushing new speeds between two frames leaves the frame's
    // picture where it was, whenever the last edit was made.
    const GLShaderEffect::FrameClock saved = GLShaderEffect::frameClock();
    const auto publish = [](float ms) {
        GLShaderEffect::FrameClock clock = GLShaderEffect::frameClock();
        clock.time = ms;
        GLShaderEffect::setFrameClock(clock);
    };
    for (bool roundTrip : {false, true}) {
        SCOPED_TRACE(roundTrip ? "round trip" : "radial glow");
        WaveStrokeLook* look = addThreeWhiteStrokes(roundTrip);
        setRenderClockTime(1234.0);
        look->clients().setValue("speed", AnyValue(0.5f));
        float speed = 0.5f;
        for (float frame : {40123.0f, 0.0f, 33.0f, 66.0f}) {
            publish(frame);
            if (frame == 0.0f)
                look->resetContinuityOffsets();
            for (float next : {1.5f, 0.25f}) {
                const QImage before = drawImage(look, frame);
                look->clients().setValue("speed", AnyValue(next));
                EXPECT_EQ(before, drawImage(look, frame)) << "frame at " << frame << " ms, speed " << speed
                                                          << " to " << next;
                speed = next;
            }
        }
        objects.clear();
    }
    GLShaderEffect::setFrameClock(saved);
}

TEST_F(StructureLooks, AWarpGridDrawsNothingAndIsReportedOnce)
{
    GeoObject* grid = square(true, 0.8f);
    test::MessageCapture capture;
    for (bool roundTrip : {false, true}) {
        GLAppearance* look = addLook(grid, roundTrip ? static_cast<GLAppearance*>(new RoundTripAppearance())
                                                           : new RadialGlowAppearance());
        ASSERT_TRUE(look->isInitialized());
        EXPECT_EQ(look->indexCount(), 0);
        look->clients().setValue("color", AnyValue(glm::vec4(1, 1, 1, 1)));
        const QImage image = draw(look, 0.0f);
        for (int y = 0; y < kStructureSize; ++y)
            for (int x = 0; x < kStructureSize; ++x)
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
        grid->translate({0.05f, 0.0f});
    }
    EXPECT_EQ(capture.count(QStringLiteral("RingBandBackend::initializeBuffers Not a curve: the look draws nothing")), 2)
        << "once per look";
    GLAppearance* elastic = addLook(grid, new ElasticAppearance());
    EXPECT_EQ(elastic->indexCount(), 0);
    elastic->clients().setValue("color", AnyValue(glm::vec4(1, 1, 1, 1)));
    const QImage image = draw(elastic, 0.0f);
    for (int y = 0; y < kStructureSize; ++y)
        for (int x = 0; x < kStructureSize; ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
    grid->translate({0.05f, 0.0f});
    EXPECT_EQ(
        capture.count(QStringLiteral("ElasticAppearanceBackend::initializeBuffers Not a curve: the look draws nothing")),
        1);
}

// The radial glow hands all its copies to one instanced draw: the program
// has no per-draw instance uniform, and every wave still lands on its own
// ring (phase 0.2 plus half the inner phase per wave).
TEST_F(StructureLooks, RadialGlowDrawsEveryCopyInOneInstancedCall)
{
    GLAppearance* look = addLook(curve, new RadialGlowAppearance());
    EXPECT_EQ(look->program()->uniformLocation("instanceID"), -1);
    look->clients().setValue("color", AnyValue(glm::vec4(1, 1, 1, 1)));
    look->clients().setValue("thickness", AnyValue(0.06f));
    look->clients().setValue("speed", AnyValue(0.0f));
    look->clients().setValue("phaseOffset", AnyValue(0.2f));
    look->clients().setValue("innerPhase", AnyValue(0.5f));
    look->clients().setValue("strokes", AnyValue(1));
    look->clients().setValue("waves", AnyValue(3));
    ASSERT_EQ(look->instancesNumber(), 3);
    const QImage image = draw(look, 0.0f);
    const Coordinates n = curve->polygonNormals()[1];
    const Coordinates side = curve->polygonVertices()[1];
    struct Ring {
        float at;
        int alpha;
    };
    const Ring rings[] = {{0.2f, 255}, {0.45f, 255}, {0.7f, 255}, {0.325f, 0}, {0.575f, 0}, {0.95f, 0}};
    for (const Ring& r : rings)
        EXPECT_EQ(alphaAt(image, side * r.at + n * 0.03f), r.alpha) << "at " << r.at << " of the way out";
}

namespace {

// A point a fraction u of the way round the square's outline (the curve's
// own order, from its first corner), with the normal of that side.
struct OutlinePoint
{
    Coordinates at, normal;
};

OutlinePoint aroundSquare(const Curve& curve, float u)
{
    static const Coordinates corners[4] = {{-0.8f, -0.8f}, {0.8f, -0.8f}, {0.8f, 0.8f}, {-0.8f, 0.8f}};
    const float sides = u * 4.0f;
    const int side = int(std::floor(sides)) % 4;
    const float along = sides - std::floor(sides);
    const Coordinates a = corners[side], b = corners[(side + 1) % 4];
    return {a + (b - a) * along, curve.polygonNormals()[std::size_t(2 * side + 1)]};
}

} // namespace

// The lines look on the square: a dash covering the fraction of the
// outline its head and length give (mode 0), every segment filled from its
// start to the point a triangle wave puts it (mode 2), nothing at length 0
// in mode 1; pushed inward by the thickness.
TEST_F(StructureLooks, LinesLieWhereTheFormulaPutsThem)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, AnyValue>> params;
        std::vector<float> lit, dark; // fractions of the outline
    };
    const Case cases[] = {
        // Head at 0.7 (x 0.999 + 0.0005), tail half an outline behind.
        {"one dash, clockwise",
         {{"linesMode", AnyValue(0)}, {"phaseOffset", AnyValue(0.7f)}, {"linesLength", AnyValue(0.5f)}},
         {0.3f, 0.45f, 0.6f, 0.65f},
         {0.05f, 0.15f, 0.75f, 0.85f, 0.95f}},
        // Two dashes of a quarter each, half an outline apart.
        {"two dashes",
         {{"linesMode", AnyValue(0)}, {"phaseOffset", AnyValue(0.3f)}, {"linesLength", AnyValue(0.5f)},
          {"linesDashesNumber", AnyValue(2)}},
         {0.12f, 0.2f, 0.62f, 0.7f},
         {0.4f, 0.45f, 0.9f, 0.95f}},
        // tri(0.15) = 0.3: every side lit from its first corner to 30 %.
        {"segments filled to 30 percent",
         {{"linesMode", AnyValue(2)}, {"phaseOffset", AnyValue(0.15f)}},
         {0.025f, 0.05f, 0.275f, 0.3f, 0.525f, 0.55f, 0.775f, 0.8f},
         {0.15f, 0.2f, 0.4f, 0.45f, 0.65f, 0.7f, 0.9f, 0.95f}},
        {"no length draws nothing",
         {{"linesMode", AnyValue(1)}, {"linesLength", AnyValue(0.0f)}}, {}, {0.05f, 0.3f, 0.55f, 0.8f}},
    };
    const float thickness = 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLAppearance* look = addLook(curve, new LinesAppearance());
        look->clients().setValue("linesColor", AnyValue(glm::vec4(1, 1, 1, 1)));
        look->clients().setValue("linesThickness", AnyValue(thickness));
        look->clients().setValue("linesFade", AnyValue(0.0f));
        look->clients().setValue("linesRevolutionFrequency", AnyValue(0.0f));
        for (const auto& p : c.params)
            look->clients().setValue(p.first, p.second);
        const QImage image = draw(look, 0.0f);
        for (float u : c.lit) {
            const OutlinePoint p = aroundSquare(*curve, u);
            EXPECT_GT(alphaAt(image, p.at + p.normal * (thickness * 0.5f)), 200) << "lit at " << u;
            EXPECT_EQ(alphaAt(image, p.at + p.normal * (thickness * 2.0f)), 0) << "beyond the thickness at " << u;
        }
        for (float u : c.dark) {
            const OutlinePoint p = aroundSquare(*curve, u);
            EXPECT_EQ(alphaAt(image, p.at + p.normal * (thickness * 0.5f)), 0) << "dark at " << u;
        }
        objects.clear();
    }
}

// The lines look repeats each dash per repeat instance; the counts are
// kept to their ranges.
TEST_F(StructureLooks, LinesInstancesFollowTheMode)
{
    struct Case {
        int mode, dashes, repeats, instances;
    };
    const Case cases[] = {{0, 3, 2, 6}, {1, 3, 2, 2}, {2, 5, 4, 4}, {0, 0, 0, 1}, {0, 300, 60, 200 * 50}, {7, 3, 3, 200 * 50}};
    GLAppearance* look = addLook(curve, new LinesAppearance());
    EXPECT_EQ(look->instancesNumber(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", " << c.dashes << " dashes, " << c.repeats
                                          << " repeats");
        look->clients().setValue("linesMode", AnyValue(c.mode));
        look->clients().setValue("linesDashesNumber", AnyValue(c.dashes));
        look->clients().setValue("repeatInstancesNumber", AnyValue(c.repeats));
        EXPECT_EQ(look->instancesNumber(), c.instances);
    }
}

// Speed changes at a clock of 1e6 ms leave every look where the last frame
// showed it, in either direction of the lines; later it moves again. The
// lines are drawn without fade, whose gradient would show the rounding of
// the clock's last digit, and with their dash ends away from a sample.
TEST_F(StructureLooks, SpeedChangesKeepTheMotionInPlace)
{
    struct Case {
        const char* name;
        std::function<GLAppearance*()> make;
        std::vector<std::pair<std::string, AnyValue>> setup;
        const char* speed;
    };
    const Case cases[] = {
        {"lines clockwise", [] { return new LinesAppearance(); },
         {{"linesColor", AnyValue(glm::vec4(1, 1, 1, 1))}, {"linesThickness", AnyValue(0.1f)},
          {"linesClockwisePath", AnyValue(true)}, {"phaseOffset", AnyValue(0.37f)},
          {"linesFade", AnyValue(0.0f)}},
         "linesRevolutionFrequency"},
        {"lines counter-clockwise", [] { return new LinesAppearance(); },
         {{"linesColor", AnyValue(glm::vec4(1, 1, 1, 1))}, {"linesThickness", AnyValue(0.1f)},
          {"linesClockwisePath", AnyValue(false)}, {"phaseOffset", AnyValue(0.37f)},
          {"linesFade", AnyValue(0.0f)}},
         "linesRevolutionFrequency"},
        {"origami", [] { return new OrigamiAppearance(); },
         {{"color", AnyValue(glm::vec4(1, 1, 1, 1))}, {"thickness", AnyValue(0.1f)}}, "frequency"},
        {"elastic", [] { return new ElasticAppearance(); },
         {{"color", AnyValue(glm::vec4(1, 1, 1, 1))}, {"thickness", AnyValue(0.1f)}, {"type", AnyValue(2)}},
         "speed"},
    };
    const double T = 1.0e6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRenderClockTime(T);
        GLAppearance* look = addLook(curve, c.make());
        for (const auto& p : c.setup)
            look->clients().setValue(p.first, p.second);
        for (float speed : {0.5f, 1.5f, 0.0f, 1.25f}) {
            const QImage before = draw(look, float(T));
            look->clients().setValue(c.speed, AnyValue(speed));
            const QImage after = draw(look, float(T));
            EXPECT_EQ(before, after) << "speed " << speed;
        }
        EXPECT_NE(draw(look, float(T)), draw(look, float(T + 150.0))) << "it moves at the new speed";
        objects.clear();
    }
}

// The elastic look starts its motion at phase 0, whatever the clock reads
// when it is made: breathing, its copy is at three quarters of the size.
TEST_F(StructureLooks, ElasticStartsAtPhaseZero)
{
    for (double start : {12345.0, 12346.0, 777777.0}) {
        SCOPED_TRACE(::testing::Message() << "made at " << start << " ms");
        setRenderClockTime(start);
        auto* look = static_cast<ElasticAppearance*>(addLook(curve, new ElasticAppearance()));
        const double phase = double(look->scaledSpeed()) * start + double(look->continuityOffset());
        EXPECT_NEAR(phase - std::round(phase), 0.0, 1e-4);
        look->clients().setValue("color", AnyValue(glm::vec4(1, 1, 1, 1)));
        look->clients().setValue("type", AnyValue(2));
        const QImage image = draw(look, float(start));
        const Coordinates side = curve->polygonVertices()[1];
        const Coordinates n = curve->polygonNormals()[1];
        EXPECT_EQ(alphaAt(image, side * 0.75f + n * 0.05f), 255);
        EXPECT_EQ(alphaAt(image, side * 0.75f - n * 0.05f), 0);
        objects.clear();
    }
}
