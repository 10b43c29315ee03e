/*
 * Owns one backend per preset kind and passes calls on to the one for the given kind. The
 * constructor registers the meta types, then creates and loads the backends in order of kind, and
 * only then makes the shader menu link and marks itself initialised. Later calls look the backend
 * up by kind number, and a kind without one gives a warning and an empty result instead of a
 * crash.
 */
#include "app/presets/presetsmanager.h"

#include "app/presets/presetsfolders.h"
#include "app/presets/shaderpreset.h"

#include <QDebug>

#include <iterator>

namespace OV2 {

// Can be called more than once: the comparators are registered only if they are not there yet, as
// Qt warns about a second registration.
void registerPresetMetaTypes()
{
    qRegisterMetaType<OV2::PresetID>("OV2::PresetID");
    // QML compares identifiers it holds with ==.
    if (!QMetaType::hasRegisteredComparators<OV2::PresetID>())
        QMetaType::registerComparators<OV2::PresetID>();
}

PresetsManager::PresetsManager(const QString& libraryRoot)
{
    registerPresetMetaTypes();
    qRegisterMetaType<OV2::PresetsBackend*>("OV2::PresetsBackend*");
    for (int type = 0; type < presetKindCount; ++type) {
        // An empty root passes on an empty folder, which makes the backend use the user's own
        // folder for that kind. A given root must end in a slash: "lib/" with kind 8 gives
        // "lib/ShaderPresets/".
        const QString folder = libraryRoot.isEmpty() ? QString() : libraryRoot + presetKindFolder(type);
        std::unique_ptr<PresetsBackend> created = createBackend(OV2::PresetType(type), folder);
        if (!created)
            continue;
        // Loading happens before the backend is stored, so a backend reached through the manager
        // already has its presets.
        created->loadPresets();
        m_backends[std::size_t(type)] = std::move(created);
    }
    // Comes after the loop, when the backends of all kinds are loaded.
    m_shaderPresetsLink = std::make_unique<ShaderPresetsMenuLink>();
    markAsInitialized();
}

PresetsManager::~PresetsManager() = default;

// The table is indexed by the kind's value, so its order must match PresetType and the rows in
// presetsfolders.cpp.
std::unique_ptr<PresetsBackend> PresetsManager::createBackend(OV2::PresetType type, const QString& folder)
{
    using Make = std::unique_ptr<PresetsBackend> (*)(const QString&);
    // By kind, 0 to 10.
    static constexpr Make kinds[] = {
        [](const QString& f) -> std::unique_ptr<PresetsBackend> { return std::make_unique<GroupEffectsPresetsBackend>(f); },
        [](const QString& f) -> std::unique_ptr<PresetsBackend> { return std::make_unique<BorderEffectPresetsBackend>(f); },
        [](const QString& f) -> std::unique_ptr<PresetsBackend> { return std::make_unique<LinesEffectPresetsBackend>(f); },
        [](const QString& f) -> std::unique_ptr<PresetsBackend> { return std::make_unique<ColorEffectPresetsBackend>(f); },
        [](const QString& f) -> std::unique_ptr<PresetsBackend> { return std::make_unique<SpecialEffectPresetsBackend>(f); },
        [](const QString& f) -> std::unique_ptr<PresetsBackend> { return std::make_unique<SnakeEffectPresetsBackend>(f); },
        [](const QString& f) -> std::unique_ptr<PresetsBackend> { return std::make_unique<RotationEffectPresetsBackend>(f); },
        [](const QString& f) -> std::unique_ptr<PresetsBackend> { return std::make_unique<StructureEffectPresetsBackend>(f); },
        [](const QString& f) -> std::unique_ptr<PresetsBackend> { return std::make_unique<ShaderPresetsBackend>(f); },
        [](const QString& f) -> std::unique_ptr<PresetsBackend> { return std::make_unique<GroupPresetsBackend>(f); },
        [](const QString& f) -> std::unique_ptr<PresetsBackend> { return std::make_unique<GroupPropertiesPresetsBackend>(f); },
    };
    // Catches a missing or extra entry at compile time, but not two entries in the wrong order.
    static_assert(std::size(kinds) == std::size_t(presetKindCount), "one backend class per preset kind");
    if (int(type) < 0 || int(type) >= presetKindCount)
        return nullptr;
    return kinds[int(type)](folder);
}

PresetsBackend* PresetsManager::backend(OV2::PresetType type) const
{
    return backendOrWarn(int(type), "PresetsManager::backend");
}

// The range is tested before the array is indexed, and an empty slot is treated like an unknown
// kind. The caller's name goes into the warning to show which request failed.
PresetsBackend* PresetsManager::backendOrWarn(int type, const char* caller) const
{
    if (type < 0 || type >= presetKindCount || !m_backends[std::size_t(type)]) {
        qWarning().noquote() << QStringLiteral("%1: no presets of type %2").arg(QLatin1String(caller)).arg(type);
        return nullptr;
    }
    return m_backends[std::size_t(type)].get();
}

// A null identifier means either that the kind has no backend or that saveNewPreset could not
// capture or write the preset.
PresetID PresetsManager::saveCurrentValuesAs(OV2::PresetType type, PresetTarget* target)
{
    PresetsBackend* presets = backend(type);
    return presets ? presets->saveNewPreset(target) : PresetID();
}

// Gives the user's library even if this manager was built on another root; libraryFolder does the
// same. The folder a backend really uses comes from its own libraryFolder().
QString PresetsManager::libraryRootFolder()
{
    return userPresetsLibraryPath();
}

QString PresetsManager::libraryFolder(OV2::PresetType type)
{
    return userPresetKindFolderPath(int(type));
}

QString PresetsManager::factoryPresetsFolder()
{
    return factoryPresetsFolderPath();
}

QString PresetsManager::typeDisplayName(OV2::PresetType type)
{
    return presetKindDisplayName(int(type));
}

// An invalid QVariant reaches QML as undefined, so a script can test for a missing backend. The
// backend stays owned by the manager.
QVariant PresetsManager::presetsBackend(PresetType type) const
{
    PresetsBackend* presets = backendOrWarn(int(type), "PresetsManager::presetsBackend");
    return presets ? QVariant::fromValue(presets) : QVariant();
}

void PresetsManager::removePreset(PresetType type, OV2::PresetID id)
{
    if (PresetsBackend* presets = backendOrWarn(int(type), "PresetsManager::removePreset"))
        presets->removePreset(id);
}

// The rename may still be waiting for the user's answer when this returns, so the new name cannot
// be relied on yet.
void PresetsManager::renamePreset(PresetType type, OV2::PresetID id, const QString& name)
{
    if (PresetsBackend* presets = backendOrWarn(int(type), "PresetsManager::renamePreset"))
        presets->renamePreset(id, name);
}

} // namespace OV2
