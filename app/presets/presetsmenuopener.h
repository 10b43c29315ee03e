#pragma once

// How the model's backends open the presets menu of a kind for a target:
// through the opener the main window installs (the views' presets menu).
// Without one, asking opens nothing and leaves a log line. GUI thread.

#include "app/presets/preset.h"

#include <QPoint>

#include <functional>

namespace OV2 {

class PresetTarget;

using PresetsMenuOpener = std::function<void(const QPoint& globalPoint, PresetType type, PresetTarget* target)>;

// An empty function removes the opener.
void setPresetsMenuOpener(PresetsMenuOpener opener);
// Opens the menu of the kind's presets for target at the global point.
void openPresetsMenu(const QPoint& globalPoint, PresetType type, PresetTarget* target);

} // namespace OV2
