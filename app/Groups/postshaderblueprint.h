#pragma once

// The stored state of one post shader of a player's group object. Records of
// group objects share these through std::shared_ptr: copying a group-object
// record never copies its post shaders.

#include <QString>

namespace OV2 {

struct PostShaderBlueprint
{
    virtual ~PostShaderBlueprint() = default;

    // The shader file the post shader runs.
    QString shaderPath;
};

} // namespace OV2
