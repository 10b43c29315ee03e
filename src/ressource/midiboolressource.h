#pragma once

// MIDI trigger: a note-on, or a control crossing between 0 and non-zero
// against the state that feedback last reported.

#include "src/ressource/midiinput.h"
#include "src/ressource/protocolinputressources.h"

namespace OV2 {

using MidiBoolRessource = BoolInputRessource<MidiInputTraits>;

} // namespace OV2
