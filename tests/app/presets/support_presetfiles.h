#pragma once

// Preset files for the presets tests: group-properties presets (small and
// needing no group) written into a folder by name, and a reader of their
// blend mode.

#include "app/Groups/groupcontentblueprint.h"
#include "app/presets/grouppreset.h"
#include "app/presets/presetsmanager.h"

#include <QDir>

#include <QString>
#include <QStringList>

#include <memory>

namespace OV2::test {

inline bool writePropertiesPreset(const QString& baseDir, const QStringList& subdirs, const QString& name,
                                  int blendMode = 0)
{
    auto blueprint = std::make_shared<GroupPropertiesBlueprint>();
    blueprint->blendMode = blendMode;
    GroupPropertiesPreset preset(blueprint);
    return preset.saveToFile(baseDir, subdirs, name);
}

// The tests of one file share a home folder: each starts from an empty
// user library.
inline void clearUserLibrary()
{
    QDir(PresetsManager::libraryRootFolder()).removeRecursively();
}

// -1 when the file does not read as a group-properties preset.
inline int blendModeOfFile(const QString& path)
{
    GroupPropertiesPreset preset;
    if (!preset.initFromFile(path) || !preset.blueprint())
        return -1;
    return preset.blueprint()->blendMode;
}

} // namespace OV2::test
