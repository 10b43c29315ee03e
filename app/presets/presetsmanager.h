#pragma once

// The one owner of the preset backends, one per preset kind, loaded from the
// kinds' folders of the user's preset library when the manager is made. QML
// reaches it as the singleton PresetsManager, whose enum names the kinds.
// GUI thread.

#include "app/presets/presetsbackend.h"
#include "app/singletoncontroller.h"

#include <QVariant>

#include <array>
#include <memory>

namespace OV2 {

class PresetTarget;

// The identifier's metatype, with the comparisons QML uses.
void registerPresetMetaTypes();

class PresetsManager : public SingletonController<PresetsManager>
{
    Q_OBJECT

public:
    // The kinds as QML names them (PresetsManager.BorderEffectPreset); the
    // values are those of PresetType.
    enum PresetKind {
        GroupEffectsPreset = int(PresetType::GroupEffectsPreset),
        BorderEffectPreset = int(PresetType::BorderEffectPreset),
        LinesEffectPreset = int(PresetType::LinesEffectPreset),
        ColorEffectPreset = int(PresetType::ColorEffectPreset),
        SpecialEffectPreset = int(PresetType::SpecialEffectPreset),
        SnakeEffectPreset = int(PresetType::SnakeEffectPreset),
        RotationEffectPreset = int(PresetType::RotationEffectPreset),
        StructureEffectPreset = int(PresetType::StructureEffectPreset),
        ShaderPreset = int(PresetType::ShaderPreset),
        GroupPreset = int(PresetType::GroupPreset),
        GroupPropertiesPreset = int(PresetType::GroupPropertiesPreset),
        Last = int(PresetType::Last),
    };
    Q_ENUM(PresetKind)

    // libraryRoot: the preset library holding the kinds' folders; the
    // user's (libraryRootFolder) when empty.
    explicit PresetsManager(const QString& libraryRoot = {});
    ~PresetsManager() override;

    // Null, with a warning, outside the kinds.
    PresetsBackend* backend(PresetType type) const;
    PresetID saveCurrentValuesAs(PresetType type, PresetTarget* target);
    static std::unique_ptr<PresetsBackend> createBackend(PresetType type, const QString& folder = {});

    static QString libraryRootFolder();
    // Empty outside the kinds.
    static QString libraryFolder(PresetType type);
    static QString factoryPresetsFolder();
    static QString typeDisplayName(PresetType type);

    // A type outside the kinds is refused with a warning.
    Q_INVOKABLE QVariant presetsBackend(int type) const;
    Q_INVOKABLE void removePreset(int type, const QVariant& id);
    Q_INVOKABLE void renamePreset(int type, const QVariant& id, const QString& name);

private:
    PresetsBackend* backendOrWarn(int type, const char* caller) const;

    std::array<std::unique_ptr<PresetsBackend>, presetKindCount> m_backends;
};

} // namespace OV2
