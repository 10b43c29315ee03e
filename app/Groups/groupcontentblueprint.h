#pragma once

// The records of a whole group as project files, presets and undo keep it:
// the group's identity, name, colour and fold states, its effects, its
// objects and its render-group properties, with their XML form.

#include "src/core/base/ids.h"
#include "src/ressource/animableparameterblueprint.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

class GroupEffectsBlueprint;
class GroupObjectBlueprint;
struct PostShaderBlueprint;

// The render-group settings of a group, as presets and files keep them.
struct GroupPropertiesBlueprint
{
    // The clipping flags come from the settings "defaultGroupEffectsClippping"
    // and "defaultGroupShadersClippping" (each falling back on
    // "ClipGroupEnabled"), read every time.
    GroupPropertiesBlueprint();
    // A record of the given clipping flags; the settings are not read (a
    // capture takes them from the render group).
    GroupPropertiesBlueprint(bool effectsClipped, bool shadersClipped);
    int blendMode = 0;
    // On the group's own range, 0 to 100; a new record holds 100. Empty: the
    // group's opacity is left as it is.
    std::optional<AnimableParameterBlueprint> opacityAnimableParameters;
    bool msaaCorrection = false;
    bool effectsClipping = true;
    bool shadersClipping = true;
    std::vector<std::shared_ptr<PostShaderBlueprint>> postshaders;

    // Appends "blendMode", "opacityAnimableParameters", "msaaCorrection",
    // "effectsClipping", "shadersClipping" and "postshaders" to the writer's
    // current element.
    void writeXml(QXmlStreamWriter& writer) const;
    // The property elements among the children of the cursor's parent, in
    // any order; absent ones keep their defaults. The parent is unchanged on
    // return. Throws the reader's "failed to find" from a post shader.
    static std::unique_ptr<GroupPropertiesBlueprint> readXml(QXmlGet& xml);
    // An opacity of one float on the group's range, 0 to 100. The older
    // single-number "opacity" element holds 0 to 1 and is scaled to it.
    static AnimableParameterBlueprint opacityFromValue(float value);
};

// The record of a whole group.
struct GroupContentBlueprint
{
    // Not stored in a file: set when captured from a group; the project
    // reader numbers a sequence's groups from 1 in file order.
    int groupId = -1;
    RenderGroupID renderGroupID;
    QString name;
    QColor color;
    bool folded = false;
    bool masksFolded = false;
    bool shapesFolded = false;
    std::shared_ptr<GroupPropertiesBlueprint> properties;
    std::shared_ptr<GroupEffectsBlueprint> groupEffects;
    // The shapes sublist in order, then the masks sublist.
    std::vector<std::shared_ptr<GroupObjectBlueprint>> groupObjects;

    // The children of a "group" element, in the wrapped layout:
    // "renderGroupID", "name", "color", "folded", "masksFolded",
    // "shapesFolded", "groupEffects", "groupObjects", "properties".
    void writeXml(QXmlStreamWriter& writer) const;
    // With the cursor inside a "group" element (it stands there again on
    // return). Reads the wrapped layout and the older one whose effects,
    // objects and properties stand directly in "group". A missing
    // "renderGroupID", "name" or "color", or a missing element of the
    // effects, raises the reader's "failed to find".
    static std::unique_ptr<GroupContentBlueprint> readXml(QXmlGet& xml);

    // A whole document whose root element is "group".
    QByteArray toXml() const;
    // Null, with a message in the log, when the document is not a readable
    // group record.
    static std::unique_ptr<GroupContentBlueprint> fromXml(const QByteArray& document);
};

} // namespace OV2
