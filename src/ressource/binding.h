#pragma once

// The saved bindings of one command: what a project holds for it and what is
// applied again when an action of that command name is registered. A binding
// has one optional part per protocol of its list, each under its protocol's
// own member name (key, midi, osc, artnet), and reaches any of them by
// record type through part<Record>().

#include "src/ressource/controllerprotocols.h"

#include <QString>

#include <optional>

namespace OV2 {

template<class List>
struct BindingOf;

template<class... Records>
struct BindingOf<ProtocolList<Records...>> : ProtocolRow<Records>::Slot...
{
    using Protocols = ProtocolList<Records...>;

    QString command;

    template<class Record>
    std::optional<Record>& part()
    {
        return static_cast<typename ProtocolRow<Record>::Slot&>(*this).*ProtocolRow<Record>::part;
    }
    template<class Record>
    const std::optional<Record>& part() const
    {
        return static_cast<const typename ProtocolRow<Record>::Slot&>(*this).*ProtocolRow<Record>::part;
    }

    bool isEmpty() const { return !(bool(part<Records>()) || ...); }
    bool operator==(const BindingOf& o) const { return command == o.command && ((part<Records>() == o.part<Records>()) && ...); }
    bool operator!=(const BindingOf& o) const { return !(*this == o); }
};

using Binding = BindingOf<ControllerProtocolList>;

} // namespace OV2
