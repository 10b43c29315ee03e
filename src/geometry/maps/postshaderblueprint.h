#pragma once

// The stored state of a shader in use: its fragment file, the state of each
// of its inputs and the effect identifier it was captured from; and of one
// post shader of a list (a group's, a player's, a sequence's, the master
// one): whether it draws, and its shader. Holders share them through
// std::shared_ptr: copying a group-object record never copies its shaders.
//
// XML: a shader blueprint is the three elements "id", "path" and "uniforms"
// (one "uniform" per input) inside an element the caller opened; a post
// shader is the element "postshader" holding "enabled" and those three.

#include "src/ressource/shaderuniformclientwrapper.h"

#include <QString>

#include <memory>
#include <vector>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

struct ShaderBlueprint
{
    // The fragment file, as stored.
    QString path;
    // The inputs' states, in stored order.
    std::vector<SharedShaderUniformBlueprint> uniforms;
    // The effect identifier when it was captured; 0 when none.
    qint32 id = 0;

    // "id", "path", "uniforms" at the writer's current element.
    void writeXml(QXmlStreamWriter& writer) const;
    // With the cursor's parent holding "path"; null (nothing read) without it.
    static std::shared_ptr<ShaderBlueprint> readXml(QXmlGet& cursor);
    // Reads "id" (or the older "effectId"; an unreadable number is 0),
    // "path" and "uniforms"; a missing "path" or "uniforms" throws the
    // reader's "failed to find".
    static void readXmlFields(QXmlGet& cursor, ShaderBlueprint& blueprint);
};

struct PostShaderBlueprint
{
    virtual ~PostShaderBlueprint() = default;

    // A disabled post shader stays in its list but does not draw.
    bool enabled = true;
    // Never null.
    std::shared_ptr<ShaderBlueprint> shader = std::make_shared<ShaderBlueprint>();

    // One "postshader" element: "enabled", "id", "path", "uniforms".
    void writeXml(QXmlStreamWriter& writer) const;
    // With the cursor inside a "postshader" element; "enabled" is true when
    // absent, false for a word other than yes/true/1 (any case).
    static void readXml(QXmlGet& xml, PostShaderBlueprint& blueprint);
};

} // namespace OV2
