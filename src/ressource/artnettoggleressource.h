#pragma once

// Art-Net toggle: on while the channel is not 0.

#include "src/ressource/artnetinput.h"
#include "src/ressource/protocolinputressources.h"

namespace OV2 {

using ArtnetToggleResource = ToggleInputRessource<ArtnetInputTraits>;

} // namespace OV2
