#pragma once

// Keyboard trigger: a key press activates the action.

#include "src/ressource/keyboardinput.h"
#include "src/ressource/protocolinputressources.h"

namespace OV2 {

using KeyboardBoolRessource = BoolInputRessource<KeyboardInputTraits>;

} // namespace OV2
