// The looks that fill a shape with a pattern, drawn on a real context: the
// colour at chosen pixels must be the one the look's formula gives there,
// on a curve and on a warp grid; speed changes keep the pattern in place,
// also at a clock of a million milliseconds.

#include "lookframe.h"
#include "support_polygon.h"

#include "src/appearance/borderappearance.h"
#include "src/appearance/cornersappearance.h"
#include "src/appearance/fillpatternappearances.h"
#include "src/appearance/flatfillbackend.h"
#include "src/appearance/insideoutsideappearances.h"
#include "src/appearance/mosaicappearance.h"
#include "src/appearance/stairshypnoappearances.h"

#include <glm/vec4.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace OV2;
using OV2::test::Rgba;
using OV2::test::insidePolygon;
using OV2::test::polygonEdgeDistance;

namespace {

constexpr int kFillSize = 32;
// The shape covers [-kHalf, kHalf] in both axes; pixels inside it are read.
constexpr float kHalf = 0.8f;

float clamp01(float x)
{
    return std::min(1.0f, std::max(0.0f, x));
}

float smoothstep(float e0, float e1, float x)
{
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

float fract(float x)
{
    return x - std::floor(x);
}

// Centre of a pixel in the frame's [-1, 1] coordinates (identity projection).
float ndc(int i)
{
    return (2.0f * (float(i) + 0.5f)) / float(kFillSize) - 1.0f;
}

struct Param
{
    std::string name;
    AnyValue value;
};

// One row: a look, its parameters, the render time, and the colour the
// look's formula gives at a pixel (x, y are that pixel's centre in [-1, 1],
// px, py its window coordinates). maxDist is the shape's farthest outline
// point from its centroid (the square's corner).
struct LookCase
{
    const char* name;
    std::function<GLAppearance*()> make;
    std::vector<Param> params;
    float time;
    std::function<Rgba(float x, float y, float px, float py, float maxDist)> expected;
    bool warpGrid; // whether the look is also drawn on a warp grid
};

const glm::vec4 kRed(1, 0, 0, 1);
const glm::vec4 kGreen(0, 1, 0, 1);
const glm::vec4 kBlue(0, 0, 1, 1);
const glm::vec4 kWhite(1, 1, 1, 1);
const glm::vec4 kBlack(0, 0, 0, 1);

Rgba mixRgba(const glm::vec4& a, const glm::vec4& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The stripes' coverage at window y for one set, from the look's formula.
float stripeCoverage(float py, float width, float spacing, float speed, float time, float offset)
{
    const float uvY = (2.0f * py - kFillSize) / kFillSize;
    const float aa = 6.0f / kFillSize;
    const float period = width + spacing;
    float r = uvY + time * speed * 0.001f * period;
    r = period * fract(r / period + offset) - width;
    return smoothstep((width - aa) * 0.5f, (width + aa) * 0.5f, std::fabs(r + (width - aa) * 0.5f));
}

// The gradient's linear coordinate at canvas x for angle 0.
float linearCoord(float x, float maxDist)
{
    return x / maxDist * 0.5f + 0.5f;
}

// The mosaic's tile under a point of the square: the wedge of the edge it
// faces (bottom, right, top, left, in the curve's order); -1 near the
// diagonals, where two wedges meet.
int squareTile(float x, float y)
{
    if (std::fabs(std::fabs(x) - std::fabs(y)) < 0.12f)
        return -1;
    if (std::fabs(y) > std::fabs(x))
        return y < 0 ? 0 : 2;
    return x > 0 ? 1 : 3;
}

// The mosaic level of a tile from the table of eight levels repeated.
float tableLevel(float t)
{
    static const float levels[8] = {1.0f, 0.8f, 0.9f, 0.5f, 0.8f, 0.7f, 0.9f, 0.7f};
    const float i = std::floor(t);
    const int a = ((int(i) % 96) + 96) % 96;
    const float x = smoothstep(0.0f, 1.0f, t - i);
    return levels[a % 8] + (levels[((a + 1) % 96) % 8] - levels[a % 8]) * x;
}

// The stairs' alpha at a point, from the look's formula (angle in radians,
// n steps); -1 where a cell, row or front edge passes within reach of the
// pixel, whose result rounding may tip either way.
float stairsAlpha(float x, float y, float angle, float n, float fill, float smooth, float maxDist)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float dx = x / maxDist, dy = y / maxDist;
    const float sx = (c * dx + s * dy) * 0.5f + 0.5f;
    const float sy = (-s * dx + c * dy) * 0.5f + 0.5f;
    const float row = fract(sy * n);
    if (row < 0.03f || row > 0.97f)
        return -1.0f;
    const float stair = sx * n + std::floor(sy * n) * n;
    const float area = fill * n * n;
    const float aa = 35.0f / float(kFillSize);
    if (std::fabs(std::fabs(stair + n * 0.5f - area) - n * 0.5f) < 0.1f || std::fabs(stair - area) < aa + 0.1f)
        return -1.0f;
    const float upper = std::fabs(stair + n * 0.5f - area) < n * 0.5f ? 1.0f : 0.0f;
    float a = smoothstep(-area - aa, -area + aa, -stair);
    a *= 1.0f - 0.5f * (smooth + upper) * smoothstep(1.0f - aa, 1.0f, row);
    a *= 1.0f + ((0.5f * row + 0.5f) - 1.0f) * smooth;
    return a < 0.001f ? 0.0f : a;
}

// The hypno's coloured strips at a point of the square (time 0, curve 0):
// band b lies at x_b of the way to the centre, the point at 1 - its ring
// measure; the strip from band 2k to band 2k + 1 is coloured when k is odd.
// -1 near a band.
float hypnoAlpha(float x, float y, float bands, float phase)
{
    const float at = 1.0f - std::max(std::fabs(x), std::fabs(y)) / kHalf;
    auto bandX = [&](int b) {
        float v = float((b + 1) / 2 - 2) / bands;
        if (b != 0)
            v -= fract(phase) / (bands * 0.5f);
        return std::min(1.0f, std::max(0.0f, v));
    };
    for (int b = 0; b < 87; ++b)
        if (bandX(b) > 0.0f && bandX(b) < 1.0f && std::fabs(at - bandX(b)) < 0.06f)
            return -1.0f;
    for (int b = 0; b + 1 < 87; b += 2)
        if (at >= bandX(b) && at <= bandX(b + 1))
            return (b / 2) % 2 == 1 ? 1.0f : 0.0f;
    return 0.0f;
}

// The square with its corners cut at fill percentage p: each corner moves
// onto its cut, to p / 2 + 0.5 of its distance from the centre, between
// the sides' middles.
std::vector<Coordinates> cutSquare(float p)
{
    const float k = p >= 1.0f ? 1.0f : 0.5f + 0.5f * p;
    const float h = kHalf;
    return {{-h * k, -h * k}, {0, -h}, {h * k, -h * k}, {h, 0}, {h * k, h * k}, {0, h}, {-h * k, h * k}, {-h, 0}};
}

std::vector<LookCase> lookCases()
{
    auto gradient = [] { return new GradientAppearance(); };
    auto rgbGradient = [](int mode, float angle) {
        return std::vector<Param>{{"gradientColor1", AnyValue(kRed)},      {"gradientColor2", AnyValue(kBlue)},
                                  {"blendMode", AnyValue(0)},             {"gradientMode", AnyValue(mode)},
                                  {"gradientAngle", AnyValue(angle)},     {"colorsProportion", AnyValue(0.5f)}};
    };
    // With proportion 0.5: colour 2 x t + colour 1 x (1 - t).
    auto ramp = [](float t) { return mixRgba(kRed, kBlue, clamp01(t)); };
    auto stripes = [] { return new StripesAppearance(); };
    auto doubleStripes = [] { return new DoubleStripesAppearance(); };
    auto swipe = [] { return new SwipeAppearance(); };

    auto mosaic = [] { return new MosaicAppearance(); };
    auto mosaicAt = [](float frequency, float time) {
        return [=](float x, float y, float, float, float) {
            const int tile = squareTile(x, y);
            if (tile < 0)
                return Rgba{0, 0, 0, -1};
            return Rgba{1, 0, 1, tableLevel(tile * 0.4f + time * 0.001f * frequency * 2.0f)};
        };
    };

    auto inside = [] { return new InsideAppearance(); };
    auto outside = [] { return new OutsideAppearance(); };
    // Distance to the square's outline in the square's own measure: 0 at
    // the centre, kHalf on the outline; -1 (skip) within a pixel of an edge.
    auto ring = [](float x, float y) { return std::max(std::fabs(x), std::fabs(y)); };
    auto insideAt = [=](float fill, float smooth) {
        return [=](float x, float y, float, float, float) {
            const float m = ring(x, y), edge = kHalf * fill;
            if (std::fabs(m - edge) < 0.07f)
                return Rgba{0, 0, 0, -1};
            if (m > edge)
                return Rgba{1, 1, 1, 0};
            return Rgba{0, 1, 1, std::pow(1.0f - m / edge, smooth)};
        };
    };
    auto outsideAt = [=](float fill, float smooth) {
        return [=](float x, float y, float, float, float) {
            const float m = ring(x, y), inner = kHalf * (1.0f - fill);
            if (std::fabs(m - inner) < 0.07f)
                return Rgba{0, 0, 0, -1};
            if (m < inner)
                return Rgba{1, 1, 1, 0};
            return Rgba{0, 1, 1, std::pow((m - inner) / (kHalf * fill), smooth)};
        };
    };
    const glm::vec4 kCyan(0, 1, 1, 1);

    auto stairs = [] { return new StairsAppearance(); };
    auto stairsAt = [](float angle, float n, float fill, float smooth, float opacity) {
        std::vector<Param> params{{"stairsColor", AnyValue(glm::vec4(1, 0, 1, 1))}, {"stairsAngle", AnyValue(angle)},
                                  {"stairsStepsNumber", AnyValue(n)},             {"fillPercentage", AnyValue(fill)},
                                  {"stairsSmooth", AnyValue(smooth)},             {"mainOpacity", AnyValue(opacity)}};
        auto expected = [=](float x, float y, float, float, float m) {
            const float a = stairsAlpha(x, y, angle, n, fill, smooth, m);
            return a < 0.0f ? Rgba{0, 0, 0, -1} : Rgba{1, 0, 1, a * opacity};
        };
        return std::make_pair(params, expected);
    };
    const auto stairsHalf = stairsAt(0.0f, 4.0f, 0.5f, 0.0f, 1.0f);
    const auto stairsFull = stairsAt(0.0f, 5.0f, 1.0f, 0.6f, 0.8f);
    const auto stairsTurned = stairsAt(0.4f, 6.0f, 0.35f, 0.3f, 1.0f);
    auto hypno = [] { return new HypnoAppearance(); };
    auto hypnoAt = [](float bands, float phase) {
        std::vector<Param> params{{"color", AnyValue(glm::vec4(1, 0.5f, 0, 1))}, {"bandsNb", AnyValue(bands)},
                                  {"frequency", AnyValue(0.0f)},                {"phaseOffset", AnyValue(phase)},
                                  {"curve", AnyValue(0.0f)}};
        auto expected = [=](float x, float y, float, float, float) {
            const float a = hypnoAlpha(x, y, bands, phase);
            return a < 0.0f ? Rgba{0, 0, 0, -1} : Rgba{1, 0.5f, 0, a};
        };
        return std::make_pair(params, expected);
    };
    const auto hypnoRest = hypnoAt(3.0f, 0.0f);
    const auto hypnoFlowed = hypnoAt(2.0f, 0.3f);
    auto corners = [] { return new CornersAppearance(); };
    auto cornersAt = [](float p, float opacity) {
        std::vector<Param> params{{"cornersColor", AnyValue(glm::vec4(0, 1, 0, 1))}, {"fillPercentage", AnyValue(p)},
                                  {"mainOpacity", AnyValue(opacity)}};
        auto expected = [=](float x, float y, float, float, float) {
            const std::vector<Coordinates> cut = cutSquare(p);
            if (polygonEdgeDistance(cut, x, y) < 0.07f)
                return Rgba{0, 0, 0, -1};
            return insidePolygon(cut, x, y) ? Rgba{0, 1, 0, opacity} : Rgba{0, 1, 0, 0};
        };
        return std::make_pair(params, expected);
    };
    const auto cornersQuarter = cornersAt(0.25f, 1.0f);
    const auto cornersNone = cornersAt(0.0f, 0.6f);
    const auto cornersAll = cornersAt(1.0f, 1.0f);

    return {
        {"stairs half laid", stairs, stairsHalf.first, 0.0f, stairsHalf.second, true},
        {"stairs full and shaded", stairs, stairsFull.first, 0.0f, stairsFull.second, false},
        {"stairs turned", stairs, stairsTurned.first, 0.0f, stairsTurned.second, false},
        {"hypno at rest", hypno, hypnoRest.first, 0.0f, hypnoRest.second, true},
        {"hypno flowed by its phase", hypno, hypnoFlowed.first, 0.0f, hypnoFlowed.second, false},
        {"corners cut at a quarter", corners, cornersQuarter.first, 0.0f, cornersQuarter.second, false},
        {"corners cut to the middles", corners, cornersNone.first, 0.0f, cornersNone.second, false},
        {"corners kept whole", corners, cornersAll.first, 0.0f, cornersAll.second, false},
        {"inside full", inside,
         {{"insideColor", AnyValue(kCyan)}, {"fillPercentage", AnyValue(1.0f)}, {"insideSmooth", AnyValue(1.0f)}},
         0.0f, insideAt(1.0f, 1.0f), true},
        {"inside shrunk and smoothed", inside,
         {{"insideColor", AnyValue(kCyan)}, {"fillPercentage", AnyValue(0.6f)}, {"insideSmooth", AnyValue(0.5f)}},
         0.0f, insideAt(0.6f, 0.5f), true},
        {"inside without smoothing is flat", inside,
         {{"insideColor", AnyValue(kCyan)}, {"fillPercentage", AnyValue(1.0f)}, {"insideSmooth", AnyValue(0.0f)},
          {"mainOpacity", AnyValue(0.5f)}},
         0.0f, [](float, float, float, float, float) { return Rgba{0, 1, 1, 0.5f}; }, false},
        {"outside band", outside,
         {{"outsideColor", AnyValue(kCyan)}, {"fillPercentage", AnyValue(0.5f)}, {"outsideSmooth", AnyValue(1.0f)}},
         0.0f, outsideAt(0.5f, 1.0f), true},
        {"outside to the centre", outside,
         {{"outsideColor", AnyValue(kCyan)}, {"fillPercentage", AnyValue(1.0f)}, {"outsideSmooth", AnyValue(2.0f)}},
         0.0f, outsideAt(1.0f, 2.0f), false},
        // The levels of tiles 0 to 3 at rest: 1, 0.9296, 0.8208, 0.8104.
        {"mosaic at rest", mosaic, {{"mosaicColor", AnyValue(glm::vec4(1, 0, 1, 1))}, {"mosaicSparkleFrequency", AnyValue(0.0f)}},
         0.0f, mosaicAt(0.0f, 0.0f), false},
        {"mosaic moved on by time", mosaic,
         {{"mosaicColor", AnyValue(glm::vec4(1, 0, 1, 1))}, {"mosaicSparkleFrequency", AnyValue(1.0f)}}, 50250.0f,
         mosaicAt(1.0f, 50250.0f), false},
        {"mosaic running backwards reads the table wrapped", mosaic,
         {{"mosaicColor", AnyValue(glm::vec4(1, 0, 1, 1))}, {"mosaicSparkleFrequency", AnyValue(-1.0f)}}, 50250.0f,
         mosaicAt(-1.0f, 50250.0f), false},
        {"gradient linear RGB", gradient, rgbGradient(0, 0.0f), 0.0f,
         [=](float x, float, float, float, float m) { return ramp(linearCoord(x, m)); }, true},
        {"gradient linear turned a quarter clockwise", gradient, rgbGradient(0, 0.25f), 0.0f,
         // q = R(pi/2)(x, y) = (y, -x)
         [=](float, float y, float, float, float m) { return ramp(linearCoord(y, m)); }, true},
        {"gradient radial", gradient, rgbGradient(1, 0.0f), 0.0f,
         [=](float x, float y, float, float, float m) { return ramp(std::hypot(x, y) / m); }, true},
        {"gradient diamond", gradient, rgbGradient(3, 0.0f), 0.0f,
         [=](float x, float y, float, float, float m) { return ramp(std::max(std::fabs(x), std::fabs(y)) / m); },
         true},
        {"gradient cross, the mode past the panel's four", gradient, rgbGradient(4, 0.0f), 0.0f,
         [=](float x, float y, float, float, float m) { return ramp(std::min(std::fabs(x), std::fabs(y)) / m); },
         false},
        {"gradient proportion pushes the ramp", gradient,
         {{"gradientColor1", AnyValue(kRed)}, {"gradientColor2", AnyValue(kBlue)}, {"blendMode", AnyValue(0)},
          {"gradientMode", AnyValue(0)}, {"colorsProportion", AnyValue(0.3f)}},
         0.0f,
         [=](float x, float, float, float, float m) {
             return ramp(std::pow(linearCoord(x, m), std::exp(5.0f - 10.0f * 0.3f)));
         },
         false},
        // White to black at the middle: Oklab mixes the cube roots, so the
        // grey is 0.5^3; L*C*h mixes L*, whose 50 is Y = (66/116)^3.
        {"gradient Oklab grey", gradient,
         {{"gradientColor1", AnyValue(kWhite)}, {"gradientColor2", AnyValue(kBlack)}, {"blendMode", AnyValue(1)},
          {"gradientMode", AnyValue(0)}},
         0.0f,
         [=](float x, float, float, float, float m) {
             const float t = linearCoord(x, m);
             // Blend from colour 2 (black) towards colour 1 (white) by 1 - t.
             const float cone = 1.0f - t;
             const float v = cone * cone * cone;
             return Rgba{v, v, v, 1.0f};
         },
         false},
        {"gradient LCh grey", gradient,
         {{"gradientColor1", AnyValue(kWhite)}, {"gradientColor2", AnyValue(kBlack)}, {"blendMode", AnyValue(3)},
          {"gradientMode", AnyValue(0)}},
         0.0f,
         [=](float x, float, float, float, float m) {
             const float lightness = 100.0f * (1.0f - linearCoord(x, m));
             const float fy = (lightness + 16.0f) / 116.0f;
             const float v = fy > 0.206893f ? fy * fy * fy : (fy - 16.0f / 116.0f) / 7.787037f;
             return Rgba{v, v, v, 1.0f};
         },
         false},
        // Red to green through HSV: the hue goes through yellow, whose
        // smoothed primaries keep red and green both full near the middle.
        {"gradient HSV through yellow", gradient,
         {{"gradientColor1", AnyValue(kGreen)}, {"gradientColor2", AnyValue(kRed)}, {"blendMode", AnyValue(2)},
          {"gradientMode", AnyValue(0)}},
         0.0f,
         [=](float x, float, float, float, float m) {
             // From red (hue 0) towards green (1/3) by 1 - t.
             const float hue = (1.0f - linearCoord(x, m)) / 3.0f;
             auto primary = [&](float k) {
                 float w = clamp01(std::fabs(std::fmod(hue * 6.0f + k, 6.0f) - 3.0f) - 1.0f);
                 return w * w * (3.0f - 2.0f * w);
             };
             return Rgba{primary(0.0f), primary(4.0f), primary(2.0f), 1.0f};
         },
         false},
        {"gradient opacity", gradient,
         {{"gradientColor1", AnyValue(kRed)}, {"gradientColor2", AnyValue(kRed)}, {"blendMode", AnyValue(0)},
          {"mainOpacity", AnyValue(0.5f)}},
         0.0f, [](float, float, float, float, float) { return Rgba{1, 0, 0, 0.5f}; }, false},

        {"stripes at rest", stripes,
         {{"inColor", AnyValue(kGreen)}, {"width", AnyValue(0.5f)}, {"spacing", AnyValue(0.5f)},
          {"speed", AnyValue(0.0f)}},
         0.0f,
         [](float, float, float, float py, float) {
             return Rgba{0, 1, 0, 1.0f - stripeCoverage(py, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f)};
         },
         true},
        {"stripes moved by time and speed", stripes,
         {{"inColor", AnyValue(kGreen)}, {"width", AnyValue(0.4f)}, {"spacing", AnyValue(0.6f)},
          {"speed", AnyValue(0.0f)}, {"phaseOffset", AnyValue(0.0f)}, {"speed", AnyValue(0.5f)}},
         700.0f,
         [](float, float, float, float py, float) {
             // The speed was set at clock 0, so the continuity offset is 0.
             return Rgba{0, 1, 0, 1.0f - stripeCoverage(py, 0.4f, 0.6f, 0.5f, 700.0f, 0.0f)};
         },
         false},
        {"stripes thinner than a thousandth draw nothing", stripes,
         {{"inColor", AnyValue(kGreen)}, {"width", AnyValue(0.0005f)}},
         0.0f, [](float, float, float, float, float) { return Rgba{0, 1, 0, 0}; }, false},
        {"stripes without spacing fill the shape", stripes,
         {{"inColor", AnyValue(kGreen)}, {"spacing", AnyValue(0.1f)}},
         0.0f, [](float, float, float, float, float) { return Rgba{0, 1, 0, 1}; }, false},
        {"double stripes show either set", doubleStripes,
         {{"inColor", AnyValue(kBlue)}, {"width1", AnyValue(0.3f)}, {"spacing1", AnyValue(0.7f)},
          {"width2", AnyValue(0.5f)}, {"spacing2", AnyValue(0.5f)}, {"angle2", AnyValue(1.5707964f)},
          {"speed1", AnyValue(0.0f)}, {"speed2", AnyValue(0.0f)}},
         0.0f,
         [](float, float, float px, float py, float) {
             const float c1 = stripeCoverage(py, 0.3f, 0.7f, 0.0f, 0.0f, 0.0f);
             // A quarter turn: y' = -uv.x, the same as a set along -x.
             const float c2 = stripeCoverage(float(kFillSize) - px, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
             return Rgba{0, 0, 1, 1.0f - std::min(c1, c2)};
         },
         true},

        {"swipe half filled from -x", swipe,
         {{"swipeColor", AnyValue(kRed)}, {"swipeSmooth", AnyValue(0.2f)}, {"fillPercentage", AnyValue(0.5f)}},
         0.0f,
         [](float x, float, float, float, float m) {
             const float coord = (-x / m) * 0.4f + 0.6f;
             return Rgba{1, 0, 0, smoothstep(0.5f, 0.7f, coord)};
         },
         true},
        {"swipe empty", swipe, {{"swipeColor", AnyValue(kRed)}, {"fillPercentage", AnyValue(0.0f)}}, 0.0f,
         [](float, float, float, float, float) { return Rgba{1, 0, 0, 0}; }, false},
        {"swipe full", swipe,
         {{"swipeColor", AnyValue(kRed)}, {"swipeSmooth", AnyValue(0.2f)}, {"fillPercentage", AnyValue(1.0f)}},
         0.0f, [](float, float, float, float, float) { return Rgba{1, 0, 0, 1}; }, false},
        {"swipe global measures from the frame's centre", swipe,
         {{"swipeColor", AnyValue(kRed)}, {"swipeSmooth", AnyValue(0.2f)}, {"fillPercentage", AnyValue(0.5f)},
          {"swipeGlobal", AnyValue(true)}, {"swipeAngle", AnyValue(3.14159265f)}},
         0.0f,
         [](float x, float, float, float, float) {
             // Turned by pi the -x side is +x; a square frame's corner is at sqrt 2.
             const float coord = (x / std::sqrt(2.0f)) * 0.4f + 0.6f;
             return Rgba{1, 0, 0, smoothstep(0.5f, 0.7f, coord)};
         },
         false},
    };
}

class FillLooks : public OV2::test::LookFrame, public ::testing::WithParamInterface<int>
{
protected:
    FillLooks() : LookFrame(kFillSize) {}

    GeoObject* square(bool warpGrid) { return LookFrame::square(warpGrid, kHalf); }
};

// Pixels whose centre lies well inside the square, away from its edges.
template<class Check>
void forInsidePixels(Check check)
{
    for (int py = 0; py < kFillSize; ++py)
        for (int px = 0; px < kFillSize; ++px)
            if (std::fabs(ndc(px)) < kHalf - 0.05f && std::fabs(ndc(py)) < kHalf - 0.05f)
                check(px, py);
}

} // namespace

TEST_P(FillLooks, ColoursFollowTheLookFormula)
{
    const LookCase c = lookCases()[GetParam()];
    SCOPED_TRACE(c.name);
    for (bool warpGrid : {false, true}) {
        if (warpGrid && !c.warpGrid)
            continue;
        SCOPED_TRACE(warpGrid ? "warp grid" : "curve");
        GeoObject* geo = square(warpGrid);
        GLAppearance* look = addLook(geo, c.make());
        ASSERT_NE(look->program(), nullptr);
        ASSERT_TRUE(look->program()->isLinked());
        for (const Param& p : c.params)
            look->clients().setValue(p.name, p.value);
        const float maxDist = kHalf * std::sqrt(2.0f);
        const std::vector<Rgba> image = draw(look, c.time);
        int checked = 0;
        forInsidePixels([&](int px, int py) {
            const Rgba want = c.expected(ndc(px), ndc(py), float(px) + 0.5f, float(py) + 0.5f, maxDist);
            const Rgba& got = image[py * kFillSize + px];
            if (want[3] < 0.0f)
                return; // a point the formula leaves open
            // A pixel that shows nothing may be discarded: compare alpha only.
            const int channels = want[3] < 0.004f ? 3 : 0;
            for (int ch = channels; ch < 4; ++ch)
                ASSERT_NEAR(got[ch], want[ch], 2.5f / 255.0f + 0.01f)
                    << "channel " << ch << " at pixel " << px << "," << py;
            ++checked;
        });
        EXPECT_GT(checked, 300);
        objects.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(AllFillLooks, FillLooks, ::testing::Range(0, int(lookCases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = lookCases()[info.param].name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

namespace {

class FillLookContinuity : public FillLooks
{
protected:
    // A look made with its setup, and the speed parameter whose change it
    // continues.
    struct Case
    {
        const char* name;
        std::function<GLAppearance*()> make;
        std::vector<Param> setup;
        const char* speed;
    };
    // The looks that fold a speed's continuity into "phaseOffset" itself.
    static std::vector<Case> phaseOffsetLooks()
    {
        return {
            {"stripes", [] { return new StripesAppearance(); },
             {{"inColor", AnyValue(kGreen)}, {"width", AnyValue(0.3f)}, {"spacing", AnyValue(0.45f)}}, "speed"},
            {"mosaic", [] { return new MosaicAppearance(); }, {{"mosaicColor", AnyValue(kGreen)}},
             "mosaicSparkleFrequency"},
            // The quarter mode runs at half the time: its continuity too.
            {"border, quarter mode", [] { return new BorderAppearance(); },
             {{"borderColor", AnyValue(kGreen)}, {"borderThickness", AnyValue(0.15f)}, {"borderMode", AnyValue(3)}},
             "borderSwitchFrequency"},
            {"hypno", [] { return new HypnoAppearance(); },
             {{"color", AnyValue(kGreen)}, {"bandsNb", AnyValue(5.0f)}}, "frequency"},
        };
    }
    // The samples whose coverage differs between two draws.
    static int differing(const std::vector<Rgba>& a, const std::vector<Rgba>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i][3] - b[i][3]) > 3.0f / 255.0f)
                ++n;
        return n;
    }
};

} // namespace

// At a clock of 1e6 ms a speed change must leave the pattern where the
// last frame showed it; only its velocity changes.
TEST_F(FillLookContinuity, SpeedChangesKeepThePattern)
{
    constexpr double kT = 1.0e6;
    std::vector<Case> cases = phaseOffsetLooks();
    cases.insert(cases.end(), {
        {"double stripes, first set", [] { return new DoubleStripesAppearance(); },
         {{"inColor", AnyValue(kGreen)}, {"width1", AnyValue(0.3f)}, {"spacing1", AnyValue(0.45f)},
          {"width2", AnyValue(0.3f)}, {"spacing2", AnyValue(5.0f)}, {"angle2", AnyValue(1.5707964f)}},
         "speed1"},
        {"double stripes, second set", [] { return new DoubleStripesAppearance(); },
         {{"inColor", AnyValue(kGreen)}, {"width2", AnyValue(0.3f)}, {"spacing2", AnyValue(0.45f)},
          {"width1", AnyValue(0.3f)}, {"spacing1", AnyValue(5.0f)}, {"angle1", AnyValue(1.5707964f)}},
         "speed2"},
        {"border, blinking", [] { return new BorderAppearance(); },
         {{"borderColor", AnyValue(kGreen)}, {"borderThickness", AnyValue(0.15f)}, {"borderMode", AnyValue(1)}},
         "borderSwitchFrequency"},
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeoObject* geo = square(false);
        GLAppearance* look = addLook(geo, c.make());
        for (const Param& p : c.setup)
            look->clients().setValue(p.name, p.value);
        for (const float speed : {0.5f, 1.5f, 0.0f, 2.0f}) {
            setRenderClockTime(kT);
            const std::vector<Rgba> before = draw(look, float(kT));
            look->clients().setValue(c.speed, AnyValue(speed));
            const std::vector<Rgba> after = draw(look, float(kT));
            EXPECT_EQ(differing(before, after), 0) << "speed " << speed;
        }
        // Later the pattern has moved by the new speed only.
        const std::vector<Rgba> now = draw(look, float(kT));
        const std::vector<Rgba> later = draw(look, float(kT + 400.0));
        EXPECT_GT(differing(now, later), 0) << "the last speed (2) moves the stripes";
        objects.clear();
    }
}

// The looks that fold a speed's continuity into "phaseOffset" itself: after
// speed changes late in a run, a clock reset (an export's start) makes them
// draw what the same look made at clock 0 draws, with the phase offset last
// given from outside, whatever the run before.
TEST_F(FillLookContinuity, AClockResetPutsBackThePhaseGivenFromOutside)
{
    for (const Case& c : phaseOffsetLooks()) {
        SCOPED_TRACE(c.name);
        const auto made = [&](GeoObject* geo) {
            GLAppearance* look = addLook(geo, c.make());
            for (const Param& p : c.setup)
                look->clients().setValue(p.name, p.value);
            look->clients().setValue("phaseOffset", AnyValue(0.125f));
            return look;
        };
        setRenderClockTime(0.0);
        GLAppearance* fresh = made(square(false));
        fresh->clients().setValue(c.speed, AnyValue(1.25f));
        const std::vector<Rgba> expected = draw(fresh, 300.0f);

        GLAppearance* run = made(square(false));
        const double times[] = {4.0e5 + 123.0, 7.0e5 + 321.0, 9.0e5 + 77.0};
        const float speeds[] = {0.5f, 2.0f, 1.25f};
        for (int i = 0; i < 3; ++i) {
            setRenderClockTime(times[i]);
            run->clients().setValue(c.speed, AnyValue(speeds[i]));
        }
        ASSERT_GT(differing(draw(run, 300.0f), expected), 0) << "the run's phase is its own before the reset";
        setRenderClockTime(0.0);
        run->resetContinuityOffsets();
        EXPECT_EQ(differing(draw(run, 300.0f), expected), 0);
        objects.clear();
    }
}

TEST_F(FillLookContinuity, PhaseArithmeticAtLargeClocks)
{
    struct Case {
        double oldK, newK, t, offset;
    };
    const Case cases[] = {{0.002, 0.001, 1.0e6, 0.25}, {0.0005, 0.0015, 1.0e6, -0.4}, {0.001, 0.0, 123456.0, 0.0},
                          {0.0, 0.002, 1.0e6 + 0.5, 0.9}};
    for (const Case& c : cases) {
        const float p = continuedPhase(c.oldK, c.newK, c.t, c.offset);
        EXPECT_LT(std::fabs(p), 1.0f);
        const double before = c.t * c.oldK + c.offset;
        const double after = c.t * c.newK + p;
        const double d = (before - after) - std::round(before - after);
        EXPECT_NEAR(d, 0.0, 1e-6) << c.oldK << " -> " << c.newK << " at " << c.t;
    }
    EXPECT_EQ(stripesContinuedPhase(0.001f, 0.002f, 1.0e6, 0.0f, 0.0f, 0.3f), 0.0f)
        << "no period: no division, the offset restarts";
}

TEST_F(FillLookContinuity, ResetZeroesTheDoubleStripesOffsetsButKeepsTheSpeeds)
{
    GeoObject* geo = square(false);
    auto* look = static_cast<DoubleStripesAppearance*>(addLook(geo, new DoubleStripesAppearance()));
    setRenderClockTime(4321.0);
    look->clients().setValue("speed1", AnyValue(1.25f));
    look->clients().setValue("speed2", AnyValue(0.75f));
    ASSERT_NE(look->continuityOffset(0), 0.0f);
    ASSERT_NE(look->continuityOffset(1), 0.0f);
    look->resetContinuityOffsets();
    EXPECT_EQ(look->continuityOffset(0), 0.0f);
    EXPECT_EQ(look->continuityOffset(1), 0.0f);
    EXPECT_FLOAT_EQ(look->lastSpeedFactor(0), 0.00125f);
    EXPECT_FLOAT_EQ(look->lastSpeedFactor(1), 0.00075f);
    float uploaded = -1.0f;
    const GLuint program = look->program()->programId();
    f->glGetUniformfv(program, f->glGetUniformLocation(program, "continuityOffset1"), &uploaded);
    EXPECT_EQ(uploaded, 0.0f);
}

TEST_F(FillLookContinuity, AnOutsidePhaseOffsetReplacesTheStripesContinuity)
{
    GeoObject* geo = square(false);
    auto* look = static_cast<StripesAppearance*>(addLook(geo, new StripesAppearance()));
    setRenderClockTime(5000.0);
    look->clients().setValue("speed", AnyValue(1.5f));
    ASSERT_NE(look->phase(), 0.0f);
    look->clients().setValue("phaseOffset", AnyValue(0.125f));
    EXPECT_EQ(look->phase(), 0.125f);
    EXPECT_ANY_THROW(look->clients().client("speed")->setValue(AnyValue(1.0)))
        << "a double is not the float the setter reads";
    EXPECT_EQ(look->phase(), 0.125f);
    EXPECT_FLOAT_EQ(look->lastSpeedFactor(), 0.0015f);
}

namespace {

class MeasuredLooks : public FillLooks
{
};

} // namespace

// The gradient, the swipe and the stairs scale by the farthest outline
// point; every geometry change re-measures and reaches the uniform before the
// next draw (each look follows its own backend's signal).
TEST_F(MeasuredLooks, MaxDistanceFollowsTheShape)
{
    const std::pair<const char*, std::function<GLAppearance*()>> kinds[] = {
        {"gradient", [] { return new GradientAppearance(); }},
        {"swipe", [] { return new SwipeAppearance(); }},
        {"stairs", [] { return new StairsAppearance(); }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        GeoObject* geo = square(false);
        GLAppearance* look = addLook(geo, make());
        auto uploaded = [&] {
            context.makeCurrent(&surface);
            float v = -1.0f;
            const GLuint program = look->program()->programId();
            f->glGetUniformfv(program, f->glGetUniformLocation(program, "maxDistToCenter"), &v);
            return v;
        };
        const float start = kHalf * std::sqrt(2.0f);
        EXPECT_NEAR(uploaded(), start, 1e-5f);
        geo->translate({0.1f, -0.05f});
        EXPECT_NEAR(uploaded(), start, 1e-5f) << "a translation keeps the distances";
        geo->scale(geo->centroid(), 2.0f, 2.0f, 0.0f);
        EXPECT_NEAR(uploaded(), 2.0f * start, 1e-4f);
        objects.clear();
    }
}

namespace {

class MosaicLook : public FillLooks
{
};

} // namespace

// Sixty tiles at a pattern position past 96: the level table is still read
// inside its 96 entries, as the wrapped formula gives.
TEST_F(MosaicLook, ManyTilesReadTheTableWrapped)
{
    constexpr int kBig = 128;
    QOpenGLFramebufferObject big(kBig, kBig);
    // Fifteen anchors on each side of the square: sixty straight segments.
    std::vector<Coordinates> anchors;
    const Coordinates corners[4] = {{-kHalf, -kHalf}, {kHalf, -kHalf}, {kHalf, kHalf}, {-kHalf, kHalf}};
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 15; ++k)
            anchors.push_back(corners[side] + (corners[(side + 1) % 4] - corners[side]) * (float(k) / 15.0f));
    GeoObject* geo = keep(std::make_unique<Curve>(anchors));
    GLAppearance* look = addLook(geo, new MosaicAppearance());
    look->clients().setValue("mosaicColor", AnyValue(glm::vec4(1, 1, 1, 1)));
    look->clients().setValue("mosaicSparkleFrequency", AnyValue(1.0f));
    const float time = 50250.0f; // pattern position 100.5 + 0.4 per tile

    context.makeCurrent(&surface);
    big.bind();
    f->glViewport(0, 0, kBig, kBig);
    f->glClearColor(0, 0, 0, 0);
    f->glClear(GL_COLOR_BUFFER_BIT);
    f->glDisable(GL_BLEND);
    look->program()->bind();
    look->program()->setUniformValue("time", time);
    look->draw(f);
    for (int tile = 0; tile < 60; ++tile) {
        SCOPED_TRACE(::testing::Message() << "tile " << tile);
        // Two thirds of the way from the centre to the segment's middle.
        const Coordinates a = anchors[tile], b = anchors[(tile + 1) % 60];
        const Coordinates probe = (a + b) * (0.5f * 0.66f);
        const int px = int((probe.x + 1.0f) * 0.5f * kBig);
        const int py = int((probe.y + 1.0f) * 0.5f * kBig);
        unsigned char rgba[4] = {0, 0, 0, 0};
        f->glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        EXPECT_NEAR(rgba[3] / 255.0f, tableLevel(tile * 0.4f + time * 0.002f), 0.02f);
    }
}

// A warp grid has no Bezier segments: the looks built on them draw
// nothing there, say so once, and the program goes on.
TEST_F(MosaicLook, OnAWarpGridTheBezierLooksDrawNothingAndLogOnce)
{
    struct Case {
        const char* name;
        std::function<GLAppearance*()> make;
        const char* colour;
        QString message;
    };
    const Case cases[] = {
        {"mosaic", [] { return new MosaicAppearance(); }, "mosaicColor",
         QStringLiteral("MosaicAppearanceBackend::initializeBuffers Not a curve: the mosaic draws nothing")},
        {"corners", [] { return new CornersAppearance(); }, "cornersColor",
         QStringLiteral("CornersAppearanceBackend::initializeBuffers Not a curve: the look draws nothing")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MessageCapture capture;
        GeoObject* grid = square(true);
        GLAppearance* look = addLook(grid, c.make());
        ASSERT_TRUE(look->isInitialized());
        EXPECT_EQ(look->indexCount(), 0);
        look->clients().setValue(c.colour, AnyValue(glm::vec4(1, 1, 1, 1)));
        const std::vector<Rgba> image = draw(look, 0.0f);
        for (const Rgba& p : image)
            ASSERT_EQ(p[3], 0.0f);
        grid->translate({0.1f, 0.0f});
        static_cast<BilinearPatch*>(grid)->setHandleCoordinates(grid->handleOrder().front(), {-0.9f, 0.9f});
        EXPECT_EQ(capture.count(c.message), 1);
        objects.clear();
    }
}
