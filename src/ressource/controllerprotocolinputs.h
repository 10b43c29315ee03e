#pragma once

// The input and manager of each protocol of ControllerProtocolList,
// complete, with the fader, trigger and toggle templates: what code that
// makes a protocol's inputs or reaches its manager over the list includes.
// One line per protocol (its manager's header, which holds its input's),
// beside its line in controllerprotocols.h.

#include "src/ressource/controllerprotocols.h"
#include "src/ressource/protocolinputressources.h"

#include "src/ressource/artnetmanager.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscmanager.h"
