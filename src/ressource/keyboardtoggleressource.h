#pragma once

// Keyboard toggle: on while held, or a toggle request on each press with force-toggle.

#include "src/ressource/keyboardinput.h"
#include "src/ressource/protocolinputressources.h"

namespace OV2 {

using KeyboardToggleRessource = ToggleInputRessource<KeyboardInputTraits>;

} // namespace OV2
