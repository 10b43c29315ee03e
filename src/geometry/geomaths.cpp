#include "src/geometry/geomaths.h"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace OV2 {

namespace {

double signedCubeRoot(double w)
{
    return std::cbrt(w);
}

bool isZeroOrNan(double v)
{
    return v == 0.0 || std::isnan(v);
}

// The solvers work in double: a repeated root is ill-conditioned (a triple
// root moves by the cube root of the rounding), and float rounding alone
// would put the roots of (x - 1)^3 half a percent off.
std::array<double, 3> cubicRoots(double a, double b, double c, double d)
{
    if (a == 0.0 || std::isnan(a)) {
        if (b != 0.0) {
            const double disc = c * c - 4.0 * b * d;
            if (disc >= 0.0) {
                const double root = std::sqrt(disc);
                const double y = (-root - c) / (2.0 * b);
                return {(root - c) / (2.0 * b), y, y};
            }
            return {missingRoot, missingRoot, missingRoot};
        }
        const double x = -d / c;
        return {x, x, x};
    }

    const double B = b / a;
    const double e = B / 3.0;
    const double p = c / a - B * e;
    const double q = d / a - (B * B / 9.0 + p) * e;
    const double pTerm = p * p * p / 27.0;
    const double qTerm = q * q * 0.25;
    double delta = pTerm + qTerm;
    // The two terms cancel exactly for a repeated root; what rounding leaves
    // of that must not send a double root into the one-root branch.
    if (std::fabs(delta) <= 1e-10 * (std::fabs(pTerm) + qTerm))
        delta = 0.0;

    if (delta > 0.0) {
        const double root = std::sqrt(delta);
        const double x = signedCubeRoot(-q * 0.5 + root) + signedCubeRoot(-q * 0.5 - root) - e;
        return {x, x, x};
    }
    if (p == 0.0) {
        // p = q = 0: the depressed cubic is y^3 = 0, a triple root (the
        // trigonometric form would divide by zero and answer NaN).
        const double x = signedCubeRoot(-q) - e;
        return {x, x, x};
    }
    // Rounding can push the cosine a hair outside [-1, 1].
    const double cosine = std::clamp(std::sqrt(-27.0 / (p * p * p)) * (-q * 0.5), -1.0, 1.0);
    const double phi = std::acos(cosine) / 3.0;
    const double r = std::sqrt(-4.0 / 3.0 * p);
    const double third = 1.0471975511965976; // pi / 3
    return {-r * std::cos(phi + third) - e, r * std::cos(phi) - e, -r * std::cos(phi - third) - e};
}

} // namespace

glm::mat4 rotationEffectMatrix(const RotationEffectSettings& settings, double timeMs)
{
    const double turns = timeMs * 0.001 * double(settings.frequency) + double(settings.phase);
    const float theta = float((turns - std::floor(turns)) * 6.28318530718);
    const float c = std::cos(theta);
    const float s = std::sin(theta);

    // Column-major: m[column][row].
    glm::mat4 rx(1.0f);
    rx[1][1] = c;
    rx[2][1] = s;
    rx[1][2] = -s;
    rx[2][2] = c;
    glm::mat4 ry(1.0f);
    ry[0][0] = c;
    ry[2][0] = -s;
    ry[0][2] = s;
    ry[2][2] = c;
    glm::mat4 rz(1.0f);
    rz[0][0] = c;
    rz[1][0] = -s;
    rz[0][1] = s;
    rz[1][1] = c;

    glm::mat4 m(1.0f);
    if (settings.aroundX)
        m = m * rx;
    if (settings.aroundY)
        m = m * ry;
    if (settings.aroundZ)
        m = m * rz;
    return m;
}

glm::vec3 solveCubic(float a, float b, float c, float d)
{
    const std::array<double, 3> r = cubicRoots(a, b, c, d);
    return glm::vec3(float(r[0]), float(r[1]), float(r[2]));
}

glm::vec4 solveQuartic(float a, float b, float c, float d, float e)
{
    if (a == 0.0f) {
        const glm::vec3 r = solveCubic(b, c, d, e);
        return glm::vec4(r.x, r.y, r.z, r.z);
    }
    const double B = double(b) / a;
    const double C = double(c) / a;
    const double D = double(d) / a;
    const double E = double(e) / a;
    const double B2 = B * B;
    // Eight times the depressed quartic's y^2 coefficient, its y coefficient,
    // and eight times its constant: y^4 + p y^2 + q y + r.
    const double P = 8.0 * C - 3.0 * B2;
    const double Q = (B2 * B - 4.0 * B * C) / 8.0 + D;
    const double R8 = (256.0 * E - 3.0 * B2 * B2 - 64.0 * B * D + 16.0 * B2 * C) / 32.0;

    const std::array<double, 3> res = cubicRoots(8.0, P, P * P / 32.0 - R8, -Q * Q);
    double m = res[0];
    if (isZeroOrNan(m))
        m = res[1];
    if (isZeroOrNan(m))
        m = res[2];
    if (!(m > 0.0)) {
        // A negative pick has no real square root; the resolvent's largest
        // root is the one the factorisation needs (positive unless Q = 0).
        double best = 0.0;
        for (double root : res) {
            if (std::isfinite(root) && root > best)
                best = root;
        }
        m = best;
    }

    const double rho = std::sqrt(2.0 * m);
    const double h = P / 16.0 + m;
    double k;
    if (rho > 0.0) {
        k = Q * 0.5 / rho;
    } else {
        // m = 0 only when Q = 0: the quartic is a quadratic in y^2,
        // (y^2 + h)^2 - k^2 with k^2 = h^2 - r.
        k = std::sqrt(std::max(0.0, h * h - R8 / 8.0));
    }

    double u = missingRoot;
    double v = missingRoot;
    const double d1 = rho * rho - 4.0 * (h + k);
    if (d1 >= 0.0) {
        const double s = std::sqrt(d1);
        u = (rho + s) * 0.5;
        v = (rho - s) * 0.5;
    }
    double w1 = missingRoot;
    double w2 = missingRoot;
    const double d2 = 2.0 * m - 4.0 * (h - k);
    if (d2 >= 0.0) {
        const double s = std::sqrt(d2);
        w1 = (s - rho) * 0.5;
        w2 = (-s - rho) * 0.5;
    }
    const double shift = B * 0.25;
    return glm::vec4(float(w1 - shift), float(w2 - shift), float(u - shift), float(v - shift));
}

} // namespace OV2
