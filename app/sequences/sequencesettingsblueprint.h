#pragma once

// The stored settings of one sequence: its transition (duration, clipping,
// shader), its post-shaders, its audio file and whether its post-shaders
// are clipped; read from and written to "sequenceSettings".

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

struct PostShaderBlueprint;

// A shader file with its uniform values and its render-side identifier.
struct ShaderBlueprint
{
    QString path;
    quint32 effectId = 0;
    QMap<QString, QString> uniforms;

    // With the cursor's parent holding "path" (and optionally "effectId"
    // and "uniforms"); null when there is no "path".
    static std::shared_ptr<ShaderBlueprint> readXml(QXmlGet& cursor);
    void writeXml(QXmlStreamWriter& writer) const;
};

struct SequenceTransitionBlueprint
{
    quint32 duration = 200;
    bool clipped = false;
    // Null: the sequence has no transition.
    std::shared_ptr<ShaderBlueprint> shader;

    // Inside "sequenceSettings": the "transition" element, or the older
    // "transitionDuration" / "transitionPath" / "transitionClipped".
    static std::shared_ptr<SequenceTransitionBlueprint> readXml(QXmlGet& cursor);
};

struct SequenceSettingsBlueprint
{
    std::shared_ptr<SequenceTransitionBlueprint> transition;
    std::vector<std::shared_ptr<PostShaderBlueprint>> postshaders;
    QString audioFilePath;
    bool shadersClipped = false;

    // With the cursor on the "sequence" element as parent; a missing
    // "sequenceSettings", transition duration or "postshaders" raises
    // std::runtime_error("failed to find"). Without "shadersClipped" the
    // setting "ClipOutputEnabled" is used.
    static std::shared_ptr<SequenceSettingsBlueprint> readXml(QXmlGet& cursor);
    // Writes "sequenceSettings".
    void writeXml(QXmlStreamWriter& writer) const;
};

} // namespace OV2
