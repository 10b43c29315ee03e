#pragma once

// The saved bindings of one command: what a project holds for it and what is
// applied again when an action of that command name is registered.

#include "src/ressource/bindingartnet.h"
#include "src/ressource/bindingkey.h"
#include "src/ressource/bindingmidi.h"
#include "src/ressource/bindingosc.h"

#include <QString>

#include <optional>

// Expands X once for each protocol's binding record, keyboard, MIDI, OSC and
// Art-Net: where a family over binding records is made for every protocol.
#define OV_EACH_BINDING_RECORD(X) X(binding::Key) X(binding::MIDI) X(binding::OSC) X(binding::Artnet)

namespace OV2 {

struct Binding
{
    QString command;
    std::optional<binding::Key> key;
    std::optional<binding::MIDI> midi;
    std::optional<binding::OSC> osc;
    std::optional<binding::Artnet> artnet;

    bool isEmpty() const { return !key && !midi && !osc && !artnet; }
    bool operator==(const Binding& o) const
    {
        return command == o.command && key == o.key && midi == o.midi && osc == o.osc && artnet == o.artnet;
    }
    bool operator!=(const Binding& o) const { return !(*this == o); }
};

} // namespace OV2
