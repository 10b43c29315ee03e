#pragma once

// The checker look of tests/data/looks, registered once in the test's
// process before any group is made: a look the random effects may choose,
// offered among the special fillings.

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

} // namespace OV2::test
