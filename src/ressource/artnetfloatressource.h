#pragma once

// Art-Net fader: the channel's value over 255, placed in the binding's range.

#include "src/ressource/artnetinput.h"
#include "src/ressource/protocolinputressources.h"

namespace OV2 {

using ArtnetFloatResource = FloatInputRessource<ArtnetInputTraits>;

} // namespace OV2
