#include "app/presets/presetsmanager.h"

#include "app/presets/presetsfolders.h"

#include <QDebug>

namespace OV2 {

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
        const QString folder = libraryRoot.isEmpty() ? QString() : libraryRoot + presetKindFolder(type);
        std::unique_ptr<PresetsBackend> created = createBackend(PresetType(type), folder);
        if (!created)
            continue;
        created->loadPresets();
        m_backends[std::size_t(type)] = std::move(created);
    }
    markAsInitialized();
}

PresetsManager::~PresetsManager() = default;

std::unique_ptr<PresetsBackend> PresetsManager::createBackend(PresetType type, const QString& folder)
{
    if (int(type) < 0 || int(type) >= presetKindCount)
        return nullptr;
    return std::make_unique<PresetsBackend>(type, folder);
}

PresetsBackend* PresetsManager::backend(PresetType type) const
{
    return backendOrWarn(int(type), "PresetsManager::backend");
}

PresetsBackend* PresetsManager::backendOrWarn(int type, const char* caller) const
{
    if (type < 0 || type >= presetKindCount || !m_backends[std::size_t(type)]) {
        qWarning().noquote() << QStringLiteral("%1: no presets of type %2").arg(QLatin1String(caller)).arg(type);
        return nullptr;
    }
    return m_backends[std::size_t(type)].get();
}

PresetID PresetsManager::saveCurrentValuesAs(PresetType type, PresetTarget* target)
{
    PresetsBackend* presets = backend(type);
    return presets ? presets->saveNewPreset(target) : PresetID();
}

QString PresetsManager::libraryRootFolder()
{
    return userPresetsLibraryPath();
}

QString PresetsManager::libraryFolder(PresetType type)
{
    return userPresetKindFolderPath(int(type));
}

QString PresetsManager::factoryPresetsFolder()
{
    return factoryPresetsFolderPath();
}

QString PresetsManager::typeDisplayName(PresetType type)
{
    return presetKindDisplayName(int(type));
}

QVariant PresetsManager::presetsBackend(int type) const
{
    PresetsBackend* presets = backendOrWarn(type, "PresetsManager::presetsBackend");
    return presets ? QVariant::fromValue(presets) : QVariant();
}

void PresetsManager::removePreset(int type, const QVariant& id)
{
    if (PresetsBackend* presets = backendOrWarn(type, "PresetsManager::removePreset"))
        presets->removePreset(id.value<PresetID>());
}

void PresetsManager::renamePreset(int type, const QVariant& id, const QString& name)
{
    if (PresetsBackend* presets = backendOrWarn(type, "PresetsManager::renamePreset"))
        presets->renamePreset(id.value<PresetID>(), name);
}

} // namespace OV2
