#pragma once

// The looks of tests/data/looks, each registered once in the test's
// process before any group is made, and all of which the random effects
// may choose: the checker, offered among the special fillings, and the
// ribbon, a band along the outline, offered among the structures; the
// veil, a special filling whose descriptor declares the snake's opacity;
// the rings, a structure whose descriptor declares strokes and waves.

#include "app/Effects/shaderlooks.h"

#include <QString>

namespace OV2::test {

inline ShaderLookSpec checkerLookSpec()
{
    const QString folder = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/looks/");
    ShaderLookSpec spec;
    spec.category = EffectType::Special;
    spec.title = QStringLiteral("Checker");
    spec.element = QStringLiteral("checkerEffectParameters");
    spec.icon = folder + QStringLiteral("checker.png");
    spec.vertex = folder + QStringLiteral("checker.vert");
    spec.fragment = folder + QStringLiteral("checker.frag");
    spec.descriptor = folder + QStringLiteral("checker.xml");
    spec.randomised = true;
    return spec;
}

// The registered look's row; the test fails where it is used when the look
// was refused.
inline const ShaderLookRow* checkerLook()
{
    static const int number = registerShaderLook(checkerLookSpec());
    return shaderLookRow(number);
}

inline ShaderLookSpec ribbonLookSpec()
{
    const QString folder = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/looks/");
    ShaderLookSpec spec;
    spec.category = EffectType::Structure;
    spec.title = QStringLiteral("Ribbon");
    spec.element = QStringLiteral("ribbonEffectParameters");
    spec.icon = folder + QStringLiteral("ribbon.png");
    spec.vertex = folder + QStringLiteral("ribbon.vert");
    spec.fragment = folder + QStringLiteral("ribbon.frag");
    spec.descriptor = folder + QStringLiteral("ribbon.xml");
    spec.randomised = true;
    return spec;
}

inline const ShaderLookRow* ribbonLook()
{
    static const int number = registerShaderLook(ribbonLookSpec());
    return shaderLookRow(number);
}

inline const ShaderLookRow* veilLook()
{
    static const int number = [] {
        const QString folder = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/looks/");
        ShaderLookSpec spec = checkerLookSpec();
        spec.title = QStringLiteral("Veil");
        spec.element = QStringLiteral("veilEffectParameters");
        spec.icon = folder + QStringLiteral("veil.png");
        spec.vertex = folder + QStringLiteral("veil.vert");
        spec.fragment = folder + QStringLiteral("veil.frag");
        spec.descriptor = folder + QStringLiteral("veil.xml");
        return registerShaderLook(spec);
    }();
    return shaderLookRow(number);
}

// Copy n of its band 0.1 wide laid 0.25 n inside the outline.
inline const ShaderLookRow* ringsLook()
{
    static const int number = [] {
        const QString folder = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/looks/");
        ShaderLookSpec spec = ribbonLookSpec();
        spec.title = QStringLiteral("Rings");
        spec.element = QStringLiteral("ringsEffectParameters");
        spec.icon = folder + QStringLiteral("rings.png");
        spec.vertex = folder + QStringLiteral("rings.vert");
        spec.fragment = folder + QStringLiteral("rings.frag");
        spec.descriptor = folder + QStringLiteral("rings.xml");
        return registerShaderLook(spec);
    }();
    return shaderLookRow(number);
}

} // namespace OV2::test
