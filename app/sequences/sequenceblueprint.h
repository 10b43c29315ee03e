#pragma once

// The record of a whole sequence: what copy, paste, duplicate, the undo of a
// removal and the project file rebuild it from. Scene identifier 0 asks for
// a new scene.

#include "app/sequences/sequencesgrid.h"
#include "src/core/base/ids.h"

#include <QString>

#include <memory>
#include <optional>

namespace OV2 {

struct SequenceSettingsBlueprint;

struct SequenceBlueprint
{
    SceneID sceneId;
    QString name;
    MappingID mappingId;
    bool draft = false;
    // Where a project file placed it; none: the loader lays it out.
    std::optional<SequencePosition> position;
    std::shared_ptr<SequenceSettingsBlueprint> settings;
};

} // namespace OV2
