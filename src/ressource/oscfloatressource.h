#pragma once

// OSC fader: the first argument, placed in the binding's range.

#include "src/ressource/oscinput.h"
#include "src/ressource/protocolinputressources.h"

namespace OV2 {

using OSCFloatResource = FloatInputRessource<OSCInputTraits>;

} // namespace OV2
