#pragma once

// The one owner of the preset backends, one per preset kind, loaded from the
// kinds' folders of the user's preset library when the manager is made. QML
// reaches it as the singleton PresetsManager, whose enum names the kinds.
// GUI thread.

#include "app/presets/grouppresetsprovider.h"
#include "app/presets/presetsbackend.h"
#include "src/core/base/singletoncontroller.h"

#include <QVariant>

#include <array>
#include <memory>

namespace OV2 {

class PresetTarget;
class ShaderPresetsMenuLink;

// The identifier's metatype, with the comparisons QML uses.
void registerPresetMetaTypes();

class PresetsManager : public SingletonController<PresetsManager>
{
    Q_OBJECT

public:
    // The kinds as QML names them (PresetsManager.BorderEffectPreset) and
    // as the invokable methods take them: OV2::PresetType's keys and values,
    // which the names below refer to. Inside this class `PresetType` is this
    // enum; the native functions name OV2::PresetType.
    enum class PresetType {
        GroupEffectsPreset = int(OV2::PresetType::GroupEffectsPreset),
        BorderEffectPreset = int(OV2::PresetType::BorderEffectPreset),
        LinesEffectPreset = int(OV2::PresetType::LinesEffectPreset),
        ColorEffectPreset = int(OV2::PresetType::ColorEffectPreset),
        SpecialEffectPreset = int(OV2::PresetType::SpecialEffectPreset),
        SnakeEffectPreset = int(OV2::PresetType::SnakeEffectPreset),
        RotationEffectPreset = int(OV2::PresetType::RotationEffectPreset),
        StructureEffectPreset = int(OV2::PresetType::StructureEffectPreset),
        ShaderPreset = int(OV2::PresetType::ShaderPreset),
        GroupPreset = int(OV2::PresetType::GroupPreset),
        GroupPropertiesPreset = int(OV2::PresetType::GroupPropertiesPreset),
        Last = int(OV2::PresetType::Last),
    };
    Q_ENUM(PresetType)

    // libraryRoot: the preset library holding the kinds' folders; the
    // user's (libraryRootFolder) when empty.
    explicit PresetsManager(const QString& libraryRoot = {});
    ~PresetsManager() override;

    // Null, with a warning, outside the kinds.
    PresetsBackend* backend(OV2::PresetType type) const;
    PresetID saveCurrentValuesAs(OV2::PresetType type, PresetTarget* target);
    static std::unique_ptr<PresetsBackend> createBackend(OV2::PresetType type, const QString& folder = {});

    static QString libraryRootFolder();
    // Empty outside the kinds.
    static QString libraryFolder(OV2::PresetType type);
    static QString factoryPresetsFolder();
    static QString typeDisplayName(OV2::PresetType type);

    // A type outside the kinds is refused with a warning. The identifier is
    // the "id" entry of a backend's preset map, passed back unchanged.
    Q_INVOKABLE QVariant presetsBackend(PresetType type) const;
    Q_INVOKABLE void removePreset(PresetType type, OV2::PresetID id);
    Q_INVOKABLE void renamePreset(PresetType type, OV2::PresetID id, const QString& name);

private:
    PresetsBackend* backendOrWarn(int type, const char* caller) const;

    // The groups take their preset targets from it while the manager lives.
    GroupPresetsProvider m_groupsLink;
    std::array<std::unique_ptr<PresetsBackend>, presetKindCount> m_backends;
    // The shader backends open the shader presets menu through it.
    std::unique_ptr<ShaderPresetsMenuLink> m_shaderPresetsLink;
};

} // namespace OV2
