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

// The spec of the look whose files tests/data/looks holds under `name`
// (name.vert, name.frag, name.xml, name.png), saved as nameEffectParameters.
inline ShaderLookSpec testLookSpec(EffectType category, const QString& title, const QString& name)
{
    const QString stem = QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/looks/") + name;
    ShaderLookSpec spec;
    spec.category = category;
    spec.title = title;
    spec.element = name + QStringLiteral("EffectParameters");
    spec.icon = stem + QStringLiteral(".png");
    spec.vertex = stem + QStringLiteral(".vert");
    spec.fragment = stem + QStringLiteral(".frag");
    spec.descriptor = stem + QStringLiteral(".xml");
    spec.randomised = true;
    return spec;
}

inline ShaderLookSpec checkerLookSpec()
{
    return testLookSpec(EffectType::Special, QStringLiteral("Checker"), QStringLiteral("checker"));
}

// The registered look's row; the test fails where it is used when the look
// was refused.
inline const ShaderLookRow* checkerLook()
{
    static const int number = registerShaderLook(checkerLookSpec());
    return shaderLookRow(number);
}

inline const ShaderLookRow* ribbonLook()
{
    static const int number = registerShaderLook(
        testLookSpec(EffectType::Structure, QStringLiteral("Ribbon"), QStringLiteral("ribbon")));
    return shaderLookRow(number);
}

inline const ShaderLookRow* veilLook()
{
    static const int number = registerShaderLook(
        testLookSpec(EffectType::Special, QStringLiteral("Veil"), QStringLiteral("veil")));
    return shaderLookRow(number);
}

// Copy n of its band 0.1 wide laid 0.25 n inside the outline.
inline const ShaderLookRow* ringsLook()
{
    static const int number = registerShaderLook(
        testLookSpec(EffectType::Structure, QStringLiteral("Rings"), QStringLiteral("rings")));
    return shaderLookRow(number);
}

} // namespace OV2::test
