#pragma once

// The two group-wide kinds of preset: a group preset keeps a group's
// effects and its render-group properties together, a group-properties
// preset keeps the properties alone (blend mode, opacity, anti-aliasing
// correction, clipping, post-shaders).

#include "app/presets/preset.h"

#include <memory>

namespace OV2 {

class GroupEffectsBlueprint;
struct GroupPropertiesBlueprint;

struct GroupPresetBlueprint
{
    std::shared_ptr<GroupEffectsBlueprint> effects;
    std::shared_ptr<GroupPropertiesBlueprint> properties;
};

// Body: "effects" holding the group's effect set, then "properties" holding
// the property elements. A body without either wrapper reads the same
// elements among the root's own children.
class GroupPreset : public Preset
{
public:
    explicit GroupPreset(std::shared_ptr<GroupPresetBlueprint> blueprint = {});

    QString fileTag() const override { return presetFileTag(int(PresetType::GroupPreset)); }
    void readBody(QXmlGet& xml) override;
    void writeBody(QXmlStreamWriter& xml) const override;
    void clearBody() override { m_blueprint.reset(); }

    const std::shared_ptr<GroupPresetBlueprint>& blueprint() const { return m_blueprint; }
    // Hands the record out and reloads the preset from its file (a preset
    // without a file keeps a copy). Null when there is none.
    std::shared_ptr<GroupPresetBlueprint> takeBlueprint();

private:
    std::shared_ptr<GroupPresetBlueprint> m_blueprint;
};

// Body: the property elements directly under the root.
class GroupPropertiesPreset : public Preset
{
public:
    explicit GroupPropertiesPreset(std::shared_ptr<GroupPropertiesBlueprint> blueprint = {});

    QString fileTag() const override { return presetFileTag(int(PresetType::GroupPropertiesPreset)); }
    void readBody(QXmlGet& xml) override;
    void writeBody(QXmlStreamWriter& xml) const override;
    void clearBody() override { m_blueprint.reset(); }

    const std::shared_ptr<GroupPropertiesBlueprint>& blueprint() const { return m_blueprint; }
    std::shared_ptr<GroupPropertiesBlueprint> takeBlueprint();

private:
    std::shared_ptr<GroupPropertiesBlueprint> m_blueprint;
};

} // namespace OV2
