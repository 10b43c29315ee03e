#pragma once

// OSC trigger: a positive value activates the action.

#include "src/ressource/oscinput.h"
#include "src/ressource/protocolinputressources.h"

namespace OV2 {

using OSCBoolResource = BoolInputRessource<OSCInputTraits>;

} // namespace OV2
