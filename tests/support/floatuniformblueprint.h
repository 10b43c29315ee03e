#pragma once

// The saved record of a shader's float input, as the files keep it.

#include "src/ressource/shaderuniformclientwrapper.h"
#include "src/tools/isfparser.h"

#include <QLatin1String>

#include <memory>

namespace OV2::test {

// A float input named `name` at `value`, over 0 to 1, fixed.
inline SharedShaderUniformBlueprint floatUniformBlueprint(const char* name, float value)
{
    auto u = std::make_shared<ShaderUniformBlueprint>();
    u->name = QLatin1String(name);
    u->type = int(ISFInputType::FLOAT);
    u->animableParameters.value = AnyValue(value);
    u->animableParameters.min = AnyValue(0.f);
    u->animableParameters.max = AnyValue(1.f);
    return u;
}

} // namespace OV2::test
