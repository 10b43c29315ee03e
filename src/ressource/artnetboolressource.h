#pragma once

// Art-Net trigger: every change of the channel's value activates the action.

#include "src/ressource/artnetinput.h"
#include "src/ressource/protocolinputressources.h"

namespace OV2 {

using ArtnetBoolResource = BoolInputRessource<ArtnetInputTraits>;

} // namespace OV2
