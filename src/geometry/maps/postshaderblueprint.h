#pragma once

// The stored state of one post shader of a list (a group's, a player's):
// whether it draws, and its shader. Records of group objects share these
// through std::shared_ptr: copying a group-object record never copies its
// post shaders.

#include <QString>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

struct PostShaderBlueprint
{
    virtual ~PostShaderBlueprint() = default;

    // The shader file the post shader runs.
    QString shaderPath;
    // A disabled post shader stays in its list but does not draw.
    bool enabled = true;
    // The shader's identifier when it was stored.
    int id = 0;

    // One "postshader" element: "enabled", "id", "path", "uniforms".
    void writeXml(QXmlStreamWriter& writer) const;
    // With the cursor inside a "postshader" element; a missing "path" or
    // "uniforms" raises the reader's "failed to find".
    static void readXml(QXmlGet& xml, PostShaderBlueprint& blueprint);
};

} // namespace OV2
