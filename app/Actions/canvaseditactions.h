#pragma once

// The makers of every undoable action the canvas records, built on the
// action classes; the main window installs them
// (CanvasEditActions::install).

#include "app/Actions/canvaseditmakers.h"

namespace OV2 {

CanvasEditActions makeCanvasEditActions();

} // namespace OV2
