/*
 * Checks the polynomial solvers, the rotation matrix and the cubic Bezier segment against values
 * worked out by hand or against a slower calculation done in the test itself. The solvers return a
 * fixed number of slots, so repeated or absent roots still fill one. Some tests therefore pin each
 * slot, while others sort the slots or test the residual, where order does not matter. The tests
 * share two small helpers and no state, and the random ones start from fixed seeds.
 */
#include "src/geometry/cubicbeziersegment.h"
#include "src/geometry/geomaths.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace test_geomaths {

using OV2::Coordinates;

namespace {

// Takes its argument by value, so the caller's vector keeps its order.
std::vector<float> sorted(std::vector<float> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// A tolerance of 0 demands equal coordinates, since the difference may be no larger than the
// tolerance.
void expectNear(const Coordinates& actual, const Coordinates& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// --- cubic solver -----------------------------------------------------------

struct CubicCase
{
    // Becomes part of the test's name, so it must be unique within the table.
    const char* name;
    std::array<float, 4> coefficients;
    // Slots left over repeat a root: x^2 - 3x + 2 gives 2, 1, 1 and 2x - 4 gives 2 three times.
    std::array<float, 3> roots; // in the solver's order
    float tolerance;
};

class SolveCubicTable : public ::testing::TestWithParam<CubicCase> {};

TEST_P(SolveCubicTable, ReturnsTheRootsInOrder)
{
    const CubicCase& c = GetParam();
    const glm::vec3 r = OV2::solveCubic(c.coefficients[0], c.coefficients[1], c.coefficients[2], c.coefficients[3]);
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(std::isnan(r[i])) << c.name << " root " << i;
        EXPECT_NEAR(r[i], c.roots[std::size_t(i)], c.tolerance) << c.name << " root " << i;
    }
}

// Coefficients run from x^3 down to the constant: {1, -6, 11, -6} is (x - 1)(x - 2)(x - 3),
// expected as 2, 3, 1. A quadratic with no real root fills all slots with exactly 10000, whereas a
// cubic with a single real root repeats that root.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolveCubicTable,
    ::testing::Values(
        CubicCase{"linear", {0, 0, 2, -4}, {2, 2, 2}, 1e-6f},
        CubicCase{"quadratic without real roots", {0, 1, 0, 1}, {10000, 10000, 10000}, 0.0f},
        CubicCase{"quadratic", {0, 1, -3, 2}, {2, 1, 1}, 1e-6f},
        CubicCase{"three distinct roots", {1, -6, 11, -6}, {2, 3, 1}, 1e-4f},
        CubicCase{"one real root", {1, 0, 0, -8}, {2, 2, 2}, 1e-5f},
        // p = q = 0: x^3 = 0 and (x - 1)^3 = 0 are triple roots, never NaN.
        CubicCase{"triple root at zero", {1, 0, 0, 0}, {0, 0, 0}, 1e-6f},
        CubicCase{"shifted triple root", {1, -3, 3, -1}, {1, 1, 1}, 1e-4f},
        CubicCase{"scaled triple root", {2, 0, 0, 0}, {0, 0, 0}, 1e-6f},
        // (x - 1)^2 (x - 2): the discriminant cancels to rounding.
        CubicCase{"double root", {1, -4, 5, -2}, {1, 2, 1}, 1e-4f},
        CubicCase{"double root below", {1, 0, -3, -2}, {-1, 2, -1}, 1e-4f}),
    [](const ::testing::TestParamInfo<CubicCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "double root" becomes
        // "double_root". Any other punctuation in a new case's name would need replacing too.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(SolveCubic, RandomCubicsWithThreeRootsAreFound)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> root(-3.0f, 3.0f);
    for (int i = 0; i < 200; ++i) {
        const float r1 = root(random), r2 = root(random), r3 = root(random);
        // Expands (x - r1)(x - r2)(x - r3): roots 1, 2, 3 would give b = -6, c = 11, d = -6.
        const float b = -(r1 + r2 + r3);
        const float c = r1 * r2 + r1 * r3 + r2 * r3;
        const float d = -r1 * r2 * r3;
        const glm::vec3 r = OV2::solveCubic(1.0f, b, c, d);
        const std::vector<float> actual = sorted({r.x, r.y, r.z});
        for (int k = 0; k < 3; ++k) {
            ASSERT_FALSE(std::isnan(actual[std::size_t(k)]));
            // Close roots are ill-conditioned: compare the residual instead.
            const float x = actual[std::size_t(k)];
            // Near a double root an error of 0.001 in x changes the polynomial by only about
            // 0.000001 times the distance to the third root, so the residual stays small where the
            // roots themselves differ visibly. A marker such as 10000 would still leave a huge
            // residual and fail.
            const float residual = ((x + b) * x + c) * x + d;
            EXPECT_LT(std::fabs(residual), 1e-4f) << r1 << ' ' << r2 << ' ' << r3;
        }
    }
}

// --- quartic solver -----------------------------------------------------------

TEST(SolveQuartic, FourDistinctRootsInTheSolversOrder)
{
    // This is (x - 1)(x - 2)(x - 3)(x - 4). The slots are compared unsorted, so a solver that
    // returns the right roots in another order fails here.
    const glm::vec4 r = OV2::solveQuartic(1, -10, 35, -50, 24);
    EXPECT_NEAR(r.x, 3.0f, 1e-3f);
    EXPECT_NEAR(r.y, 1.0f, 1e-3f);
    EXPECT_NEAR(r.z, 4.0f, 1e-3f);
    EXPECT_NEAR(r.w, 2.0f, 1e-3f);
}

TEST(SolveQuartic, ZeroLeadingCoefficientRepeatsTheCubicsThirdRoot)
{
    // With no x^4 term the rest is the cubic with roots 2, 3, 1, so the four slots must read 2, 3,
    // 1, 1.
    const glm::vec4 r = OV2::solveQuartic(0, 1, -6, 11, -6);
    const glm::vec3 cubic = OV2::solveCubic(1, -6, 11, -6);
    EXPECT_FLOAT_EQ(r.x, cubic.x);
    EXPECT_FLOAT_EQ(r.y, cubic.y);
    EXPECT_FLOAT_EQ(r.z, cubic.z);
    EXPECT_FLOAT_EQ(r.w, cubic.z);
}

TEST(SolveQuartic, BiquadraticAndRepeatedRoots)
{
    struct Case
    {
        std::array<float, 5> k;
        // Ascending, and with each root listed as often as it repeats, because it is compared with
        // the sorted slots.
        std::vector<float> roots;
    };
    const std::vector<Case> cases = {
        {{1, 0, -5, 0, 4}, {-2, -1, 1, 2}},      // (x^2 - 1)(x^2 - 4): no cubic term, Q = 0
        {{1, 0, 0, 0, 0}, {0, 0, 0, 0}},          // x^4: every resolvent root is 0
        {{1, -4, 6, -4, 1}, {1, 1, 1, 1}},        // (x - 1)^4
        {{1, 0, -2, 0, 1}, {-1, -1, 1, 1}},       // (x^2 - 1)^2
        {{2, -20, 70, -100, 48}, {1, 2, 3, 4}},   // scaled
    };
    for (const Case& c : cases) {
        const glm::vec4 r = OV2::solveQuartic(c.k[0], c.k[1], c.k[2], c.k[3], c.k[4]);
        const std::vector<float> actual = sorted({r.x, r.y, r.z, r.w});
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_FALSE(std::isnan(actual[i])) << c.k[1] << ' ' << c.k[2];
            EXPECT_NEAR(actual[i], c.roots[i], 1e-3f) << "case " << c.k[1] << ' ' << c.k[2] << ' ' << c.k[4];
        }
    }
}

TEST(SolveQuartic, TwoRealRootsLeaveMarkers)
{
    // (x^2 + 1)(x - 1)(x - 2) = x^4 - 3x^3 + 3x^2 - 3x + 2
    const glm::vec4 r = OV2::solveQuartic(1, -3, 3, -3, 2);
    std::vector<float> real;
    int markers = 0;
    // The factor x^2 + 1 has no real roots, so two slots hold missingRoot plus 0.75. That offset
    // is -b/4 for b = -3, the shift that removes the cubic term, so other coefficients would move
    // the marker.
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(r[i] - (OV2::missingRoot + 0.75f)) < 1.0f)
            ++markers;
        else
            real.push_back(r[i]);
    }
    EXPECT_EQ(markers, 2);
    // Must stop the test on a mismatch, as the lines below index two elements.
    ASSERT_EQ(real.size(), 2u);
    real = sorted(real);
    EXPECT_NEAR(real[0], 1.0f, 1e-3f);
    EXPECT_NEAR(real[1], 2.0f, 1e-3f);
}

// --- rotation effect matrix -----------------------------------------------------

TEST(RotationEffectMatrix, QuarterTurnAboutEachAxis)
{
    OV2::RotationEffectSettings settings;
    // A quarter turn: 0.25 turns per second over 1000 ms.
    settings.frequency = 0.25f;
    settings.aroundZ = true;
    glm::vec4 v = OV2::rotationEffectMatrix(settings, 1000.0) * glm::vec4(1, 0, 0, 1);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);

    // The same settings object is reused, so the previous axis has to be switched off or both
    // rotations would combine. The expected signs differ by axis: about Z the turn follows the
    // right-hand rule (x goes to +y), about X and Y it runs the other way (y goes to -z, x goes to
    // +z).
    settings.aroundZ = false;
    settings.aroundX = true;
    v = OV2::rotationEffectMatrix(settings, 1000.0) * glm::vec4(0, 1, 0, 1);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    EXPECT_NEAR(v.z, -1.0f, 1e-6f);

    settings.aroundX = false;
    settings.aroundY = true;
    v = OV2::rotationEffectMatrix(settings, 1000.0) * glm::vec4(1, 0, 0, 1);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.z, 1.0f, 1e-6f);
}

TEST(RotationEffectMatrix, AxesComposeXofYofZ)
{
    OV2::RotationEffectSettings all;
    all.phase = 0.1f;
    all.aroundX = all.aroundY = all.aroundZ = true;
    OV2::RotationEffectSettings x = all, y = all, z = all;
    x.aroundY = x.aroundZ = false;
    y.aroundX = y.aroundZ = false;
    z.aroundX = z.aroundY = false;
    const glm::vec4 v(0.3f, -0.7f, 0.2f, 1.0f);
    const glm::vec4 composed = OV2::rotationEffectMatrix(all, 0) * v;
    // Z acts on the vector first and X last. Rotations about different axes do not commute, so
    // composing them in another order would give a different vector.
    const glm::vec4 chained =
        OV2::rotationEffectMatrix(x, 0) * (OV2::rotationEffectMatrix(y, 0) * (OV2::rotationEffectMatrix(z, 0) * v));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(composed[i], chained[i], 1e-6f);
    }
}

TEST(RotationEffectMatrix, OnlyTheFractionalTurnCountsAndNoAxisIsIdentity)
{
    OV2::RotationEffectSettings a;
    a.aroundZ = true;
    // The phase counts whole turns, so 1.25 and 0.25 must give the same matrix.
    a.phase = 1.25f;
    OV2::RotationEffectSettings b = a;
    b.phase = 0.25f;
    const glm::mat4 ma = OV2::rotationEffectMatrix(a, 0);
    const glm::mat4 mb = OV2::rotationEffectMatrix(b, 0);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(ma[c][r], mb[c][r], 1e-6f);
        }

    OV2::RotationEffectSettings none;
    none.phase = 0.3f;
    // Compared exactly below: with no axis enabled, neither phase nor time may leave a trace of
    // rounding.
    const glm::mat4 identity = OV2::rotationEffectMatrix(none, 500.0);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(identity[c][r], c == r ? 1.0f : 0.0f);
        }
}

// --- Bezier segment -----------------------------------------------------------------

TEST(CubicBezierSegment, EvaluationAndDerivative)
{
    const OV2::CubicBezierSegment s{{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    expectNear(s.pointAt(0.0f), {0, 0}, 0.0f);
    expectNear(s.pointAt(1.0f), {4, 0}, 0.0f);
    // Weights 1, 3, 3, 1 over 8: x = (0 + 3 + 9 + 4) / 8 = 2 and y = (0 + 6 + 6 + 0) / 8 = 1.5.
    expectNear(s.pointAt(0.5f), {2, 1.5f}, 1e-6f);
    // Three times the first control edge, 3 * (1, 2); at the other end three times the last, 3 *
    // (1, -2).
    expectNear(s.derivativeAt(0.0f), {3, 6}, 1e-5f);
    expectNear(s.derivativeAt(1.0f), {3, -6}, 1e-5f);
    // Numerical derivative agrees in the middle.
    const float h = 1e-3f;
    const Coordinates numeric = (s.pointAt(0.3f + h) - s.pointAt(0.3f - h)) / (2.0f * h);
    expectNear(s.derivativeAt(0.3f), numeric, 1e-2f);
}

TEST(CubicBezierSegment, CollapsedTangentsStillGiveADirection)
{
    // Both end tangents have zero length, so the plain derivative vanishes at 0 and 1. A nonzero
    // vector pointing along +x is required instead; its length is left open.
    const OV2::CubicBezierSegment s{{0, 0}, {0, 0}, {2, 0}, {2, 0}};
    const Coordinates start = s.derivativeAt(0.0f);
    const Coordinates end = s.derivativeAt(1.0f);
    EXPECT_GT(glm::length(start), 0.0f);
    EXPECT_GT(glm::length(end), 0.0f);
    EXPECT_NEAR(start.y, 0.0f, 1e-6f);
    EXPECT_GT(start.x, 0.0f);
    EXPECT_GT(end.x, 0.0f);
}

TEST(CubicBezierSegment, ClosestPointOfAStraightSegment)
{
    // Evenly spaced control points make x = 3t, so the first query lands at t = 0.5. The other two
    // lie beyond the ends and must clamp to them.
    const OV2::CubicBezierSegment s{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    expectNear(s.closestPoint({1.5f, 1.0f}), {1.5f, 0}, 1e-3f);
    expectNear(s.closestPoint({5.0f, 0.0f}), {3, 0}, 1e-5f);
    expectNear(s.closestPoint({-2.0f, -1.0f}), {0, 0}, 1e-5f);
}

TEST(CubicBezierSegment, ClosestPointMatchesADenseSearch)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    for (int i = 0; i < 100; ++i) {
        const OV2::CubicBezierSegment s{{coordinate(random), coordinate(random)},
                                        {coordinate(random), coordinate(random)},
                                        {coordinate(random), coordinate(random)},
                                        {coordinate(random), coordinate(random)}};
        const Coordinates q(coordinate(random) * 1.5f, coordinate(random) * 1.5f);
        float best = 1e30f;
        // The curve's speed is at most 3 * 2.83, so neighbouring samples are under 0.0005 apart,
        // well within the 0.002 tolerance.
        for (int k = 0; k <= 20000; ++k)
            best = std::min(best, glm::length(s.pointAt(float(k) / 20000.0f) - q));
        const Coordinates found = s.closestPoint(q);
        // Distances are compared, not points, because two places on a curve can be equally near.
        EXPECT_NEAR(glm::length(found - q), best, 2e-3f) << "segment " << i;
    }
}

TEST(CubicBezierSegment, HullTestIgnoresWindingAndHullPointTiesGoToTheFirstEdge)
{
    // A self-crossing order of the control points: the query is inside one
    // of the three quadrilaterals.
    const OV2::CubicBezierSegment crossed{{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    // Joined in the given order the points form a bow-tie that misses this query, so only another
    // ordering can contain it.
    EXPECT_TRUE(crossed.isInsideHull({0.5f, 0.45f}));
    const OV2::CubicBezierSegment square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const OV2::CubicBezierSegment reversed{{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    EXPECT_TRUE(square.isInsideHull({0.5f, 0.5f}));
    EXPECT_TRUE(reversed.isInsideHull({0.5f, 0.5f}));
    EXPECT_FALSE(square.isInsideHull({1.5f, 0.5f}));
    // The centre is 0.5 from all four sides; the first edge, from (0, 0) to (1, 0), wins the tie.
    expectNear(square.closestHullPoint({0.5f, 0.5f}), {0.5f, 0.0f}, 0.0f);
    expectNear(square.closestHullPoint({2.0f, 2.0f}), {1.0f, 1.0f}, 0.0f);
}

} // namespace

} // namespace test_geomaths
