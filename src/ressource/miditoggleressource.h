#pragma once

// MIDI toggle: a note-on flips the state that feedback last reported; a
// control follows its value.

#include "src/ressource/midiinput.h"
#include "src/ressource/protocolinputressources.h"

namespace OV2 {

using MidiToggleRessource = ToggleInputRessource<MidiInputTraits>;

} // namespace OV2
