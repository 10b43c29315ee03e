#pragma once

// OSC toggle: follows the value, or flips on each non-zero value with force-toggle.

#include "src/ressource/oscinput.h"
#include "src/ressource/protocolinputressources.h"

namespace OV2 {

using OSCToggleResource = ToggleInputRessource<OSCInputTraits>;

} // namespace OV2
