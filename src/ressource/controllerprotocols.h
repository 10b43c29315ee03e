#pragma once

// The program's controller protocols, each one line: its binding record's
// header (which holds the protocol's row, see protocolrow.h) and its record
// in OV_EACH_BINDING_RECORD. ControllerProtocolList is the same list as a
// type, which the saved binding, its file elements, the learnables, the
// door commands and the bindings dialog are made over.

#include "src/ressource/bindingartnet.h"
#include "src/ressource/bindingkey.h"
#include "src/ressource/bindingmidi.h"
#include "src/ressource/bindingosc.h"
#include "src/ressource/protocolrow.h"

namespace OV2 {

// Expands X once for each protocol's binding record, keyboard, MIDI, OSC and
// Art-Net, in the order of a saved binding's parts.
#define OV_EACH_BINDING_RECORD(X) X(binding::Key) X(binding::MIDI) X(binding::OSC) X(binding::Artnet)

namespace detail {
template<class First, class... Records>
struct DropFirst
{
    using type = ProtocolList<Records...>;
};
#define OV_PROTOCOL_LIST_ENTRY(R) , R
} // namespace detail

using ControllerProtocolList = detail::DropFirst<void OV_EACH_BINDING_RECORD(OV_PROTOCOL_LIST_ENTRY)>::type;

#undef OV_PROTOCOL_LIST_ENTRY

} // namespace OV2
