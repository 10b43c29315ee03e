#pragma once

// Keyboard fader: 1 while held, or flipping between 0 and 1 on each press with force-toggle.

#include "src/ressource/keyboardinput.h"
#include "src/ressource/protocolinputressources.h"

namespace OV2 {

using KeyboardFloatRessource = FloatInputRessource<KeyboardInputTraits>;

} // namespace OV2
