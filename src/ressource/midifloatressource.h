#pragma once

// MIDI fader: the last data byte over 127, placed in the binding's range;
// with force-toggle a note flips between 0 and its velocity.

#include "src/ressource/midiinput.h"
#include "src/ressource/protocolinputressources.h"

namespace OV2 {

using MidiFloatRessource = FloatInputRessource<MidiInputTraits>;

} // namespace OV2
