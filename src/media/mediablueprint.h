#pragma once

// What a media reports of its own settings for a saved source: each kind
// fills the fields it has (the loop mode for all, the duration for the
// timed kinds, the file and the played range for a video...) and leaves the
// others empty. The application's source blueprint is filled from it; the
// names are those of the keys of a saved source.

#include "src/core/base/beats.h"

#include <QSize>
#include <QString>

#include <optional>

namespace OV2 {

struct MediaBlueprint
{
    std::optional<int> loopMode;
    std::optional<int> duration;
    std::optional<Beats> beatDuration;
    std::optional<bool> usesBeatDuration;
    std::optional<QString> filePath;
    std::optional<int> playbackDirection;
    std::optional<int> startPosition;
    std::optional<int> endPosition;
    std::optional<double> playbackSpeed;
    std::optional<double> volume;
    std::optional<bool> hardwareAcceleration;
    std::optional<QString> text;
    std::optional<QString> fontFamily;
    std::optional<int> fontSize;
    std::optional<int> horizontalAlignment;
    std::optional<QSize> resolution;
    std::optional<int> shaderID;
    std::optional<QString> streamOrDeviceName;
};

} // namespace OV2
