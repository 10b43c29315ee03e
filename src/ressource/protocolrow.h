#pragma once

// A controller protocol's row: a specialisation of ProtocolRow for its
// binding record (binding::Key and kin), in the record's own header:
//
//   using Slot = ...;               a struct holding the record's part of a
//                                   saved binding, std::optional<Record>,
//                                   under the protocol's own member name
//   static constexpr auto part;     that member (&Slot::member)
//   using Input = ...;              its input class (declared before the row)
//   using Traits = ...;             what a message means to its fader,
//                                   trigger and toggle inputs (the traits of
//                                   protocolinputressources.h; likewise)
//   using Manager = ...;            its protocol manager (likewise)
//   static void endOtherLearning(); the learning of another protocol its own
//                                   ends first (defined with its input)
//   static void stopLearning();     its manager's end of learning
//   static void connectLearned(QObject* context, std::function<void(const
//                                   Record&)> learned): learned, run in
//                                   context's thread, gets the record of each
//                                   event its manager announces for learning
//   static constexpr ControllerDoorNames doors;  see below
//   static constexpr LearnProtocol protocol;   its learn-mode switch
//   static constexpr const char* learnColor;   its learn overlay's colour
//   static constexpr const char* xmlProperties; the element of the part's
//                                   range and toggle in a project file
//   static bool readXml(Get&, Record&), static void writeXml(Put&, const
//                                   Record&): the part's own elements
//
// A protocol whose messages the controller monitor shows also has:
//
//   static constexpr ControllerMonitorRow monitor;  its place and name there
//   static QString describeMessage(const ControllerMessage&);  a message as
//                                   the settings dialogs show it
//   static void observeMessages(std::function<void(const
//                                   ControllerMessage&)> observer): its
//                                   manager hands observer every message it
//                                   receives (called on the manager's
//                                   thread; defined with its input)
//
// The program's protocols are listed in controllerprotocols.h; their inputs
// and managers, complete, in controllerprotocolinputs.h.

#include "src/ressource/controllermessage.h"
#include "src/ressource/learnmodeswitch.h"

#include <cstddef>
#include <type_traits>

namespace OV2 {

template<class Record>
struct ProtocolRow;

// Whether the record's row has a monitor row.
template<class Record, class = void>
struct HasMonitorRow : std::false_type
{
};
template<class Record>
struct HasMonitorRow<Record, std::void_t<decltype(ProtocolRow<Record>::monitor)>> : std::true_type
{
};

// The GL manager's doors of a protocol as its check messages name them, and
// whether learning and setting a binding ask for a ressource the manager
// holds rather than a non-null identifier.
struct ControllerDoorNames
{
    const char* add;
    const char* start;
    const char* set;
    const char* reset;
    bool startNeedsRessource;
    bool setNeedsRessource;
};

// A record's type as a value, for walking a list of them.
template<class Record>
struct ProtocolTag
{
    using type = Record;
};

template<class... Records>
struct ProtocolList
{
    static constexpr std::size_t size = sizeof...(Records);
    // f(ProtocolTag<Record>()) for each record in order.
    template<class F>
    static void forEach(F&& f)
    {
        (f(ProtocolTag<Records>()), ...);
    }
    // f(ProtocolTag<Record>()) for each record in the order of the rows'
    // LearnProtocol values: the order in which a control's inputs are made
    // and in which one protocol's learn mode wins over another's.
    template<class F>
    static void forEachByLearnValue(F&& f)
    {
        for (int value = 0; value < MaxLearnProtocols; ++value)
            forEach([&f, value](auto tag) {
                if (int(ProtocolRow<typename decltype(tag)::type>::protocol) == value)
                    f(tag);
            });
    }
    // The list with more records after these.
    template<class... More>
    using With = ProtocolList<Records..., More...>;
};

} // namespace OV2
