#pragma once

// The record of a whole sequence: what copy, paste, duplicate, the undo of a
// removal and the project file rebuild it from. Scene identifier 0 asks for
// a new scene.

#include "app/sequences/sequencesgrid.h"
#include "src/core/base/ids.h"

#include <QColor>
#include <QString>

#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace OV2 {

struct GroupContentBlueprint;
struct SequenceSettingsBlueprint;

struct SequenceBlueprint
{
    SceneID sceneId;
    QString name;
    QString comment;
    // Invalid: the sequence keeps its default colour.
    QColor color;
    MappingID mappingId;
    bool draft = false;
    // Where a project file placed it; none: the loader lays it out.
    std::optional<SequencePosition> position;
    std::shared_ptr<SequenceSettingsBlueprint> settings;
    // The groups front to back.
    std::vector<std::shared_ptr<GroupContentBlueprint>> groups;

    // A sequence holds at most this many groups.
    static constexpr int maxGroups = 30;
    // Empty when the groups can be rebuilt; else what is wrong with them
    // (too many, or two with one identifier).
    QString loadingError() const;
};

// The sequencer part of a project: its grids and sequences.
struct SequencerBlueprint
{
    std::vector<SequencesGridBlueprint> grids;
    std::vector<std::shared_ptr<SequenceBlueprint>> sequences;
};

} // namespace OV2
