#pragma once

// The makers of every undoable action the canvas records, built on the
// action classes; the main window installs them
// (CanvasEditActions::install).

#include "app/Canevas/ov_gleventactions.h"

namespace OV2 {

CanvasEditActions makeCanvasEditActions();

} // namespace OV2
