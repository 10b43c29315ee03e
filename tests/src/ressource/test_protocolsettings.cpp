// The named doors of the protocol settings: each door hands its row and the
// values it was given to the family's one template, and keeps the parameter
// types its callers use.

#include "src/ressource/protocolsettings.h"

#include <gtest/gtest.h>

#include <QString>

#include <any>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace test_protocolsettings {

using namespace OV2;
namespace ps = protocolsetting;

// A family that keeps what each door hands it.
class Recorder : public ProtocolSettingDoors<Recorder>
{
public:
    // Hides nothing of the door's choice: Row has to be named explicitly by the caller, since it
    // cannot be deduced from args, while Then is deduced from whatever follows. The extra
    // arguments are left unnamed because they are only counted, never called.
    template<class Row, class... Then>
    typename Row::Reply protocolSetting(typename Row::Args args, Then&&...)
    {
        row = typeid(Row);
        // The any holds exactly Row::Args, so reading it back takes the very same tuple type; a
        // std::tuple<bool> is not found as a std::tuple<int>.
        carried = std::move(args);
        thens = sizeof...(Then);
        // A row with a void Reply has nothing to return; any other gets a value-initialised one,
        // so a bool reply is false.
        if constexpr (!std::is_void_v<typename Row::Reply>)
            return typename Row::Reply{};
    }

    // std::type_index has no default constructor; void stands for "no door called yet" and equals
    // none of the rows compared below.
    std::type_index row = typeid(void);
    std::any carried;
    // sizeof... is never negative, so -1 tells a door that did not arrive here from one that
    // passed nothing extra (0).
    int thens = -1;
};

using Doors = ProtocolSettingDoors<Recorder>;

// The types the callers name: scalars by value, a class by reference, a
// callback by value.
static_assert(std::is_same_v<decltype(&Doors::setOSCEnabled), bool (Doors::*)(bool)>);
static_assert(std::is_same_v<decltype(&Doors::setOSCInputPort), void (Doors::*)(int)>);
static_assert(std::is_same_v<decltype(&Doors::setOSCOutputPort), void (Doors::*)(int)>);
static_assert(std::is_same_v<decltype(&Doors::setOSCOutputIp), void (Doors::*)(const QString&)>);
static_assert(std::is_same_v<decltype(&Doors::closeMidiDevices), void (Doors::*)()>);
// The device door is a template over what follows the name; the empty list picks the form that
// takes the name alone.
static_assert(std::is_same_v<decltype(&Doors::template switchToMidiDevice<>), bool (Doors::*)(const std::string&)>);
// Naming a non-reference type makes the forwarded parameter an rvalue reference, hence the &&
// here.
static_assert(std::is_same_v<decltype(&Doors::template switchToMidiDevice<std::function<void(bool)>>),
                             bool (Doors::*)(const std::string&, std::function<void(bool)>&&)>);
static_assert(std::is_same_v<decltype(&Doors::setMidiFeedbackEnabled), void (Doors::*)(bool)>);
static_assert(std::is_same_v<decltype(&Doors::setMidiMessageCallback), void (Doors::*)(ps::MidiMessageCallback)>);
static_assert(std::is_same_v<decltype(&Doors::disconnectArtnet), void (Doors::*)()>);
static_assert(
    std::is_same_v<decltype(&Doors::setArtnetNetwork), void (Doors::*)(const QString&, ps::NetworkError)>);
static_assert(std::is_same_v<decltype(&Doors::setArtnetSubnet), void (Doors::*)(int)>);
static_assert(std::is_same_v<decltype(&Doors::setArtnetUniverse), void (Doors::*)(int)>);
static_assert(std::is_same_v<decltype(&Doors::setArtnetNet), void (Doors::*)(int)>);

// Builds a check for tuples that compare with ==. Tuples holding a std::function do not, which is
// why callsBack below handles those.
template<class Args>
std::function<bool(const std::any&)> carries(Args expected)
{
    return [expected](const std::any& carried) {
        // The pointer form of any_cast gives null on another type instead of throwing, so a wrong
        // tuple simply fails the check.
        const auto* args = std::any_cast<Args>(&carried);
        return args && *args == expected;
    };
}

TEST(ProtocolSettingDoors, EachDoorHandsItsRowTheValuesItWasGiven)
{
    int messages = 0;
    QString error;
    // Callbacks cannot be compared, so the carried one is called and its effect looked at; the
    // tuple's type decides which case it is.
    const auto callsBack = [&](const std::any& carried) {
        if (const auto* args = std::any_cast<std::tuple<ps::MidiMessageCallback>>(&carried)) {
            std::get<0>(*args)(1, 2, 3, 4);
            // The count goes from 0 to 1 because a single case carries this tuple; a second one
            // would have to reset messages first.
            return messages == 1;
        }
        if (const auto* args = std::any_cast<std::tuple<QString, ps::NetworkError>>(&carried)) {
            std::get<1>(*args)(QStringLiteral("refused"));
            // Both halves count: the address must have arrived, and the callback must be the one
            // that writes to error.
            return std::get<0>(*args) == QStringLiteral("10.0.0.8") && error == QStringLiteral("refused");
        }
        return false;
    };
    struct Case
    {
        const char* door;
        std::function<void(Recorder&)> call;
        std::type_index row;
        std::function<bool(const std::any&)> carried;
    };
    // Several doors share a tuple type, so rows and values tell them apart: subnet 4, universe 11
    // and net 96 all travel as std::tuple<int>. The value in the call and the one in carries must
    // be kept equal.
    const Case cases[] = {
        {"setOSCEnabled", [](Recorder& r) { r.setOSCEnabled(true); }, typeid(ps::OSCEnabled),
         carries(std::tuple<bool>(true))},
        {"setOSCInputPort", [](Recorder& r) { r.setOSCInputPort(7123); }, typeid(ps::OSCInputPort),
         carries(std::tuple<int>(7123))},
        {"setOSCOutputPort", [](Recorder& r) { r.setOSCOutputPort(7124); }, typeid(ps::OSCOutputPort),
         carries(std::tuple<int>(7124))},
        {"setOSCOutputIp", [](Recorder& r) { r.setOSCOutputIp(QStringLiteral("10.0.0.3")); }, typeid(ps::OSCOutputIp),
         carries(std::tuple<QString>(QStringLiteral("10.0.0.3")))},
        {"closeMidiDevices", [](Recorder& r) { r.closeMidiDevices(); }, typeid(ps::MidiDevicesClosed),
         carries(std::tuple<>())},
        {"switchToMidiDevice", [](Recorder& r) { r.switchToMidiDevice("pads 20:0"); }, typeid(ps::MidiDevice),
         carries(std::tuple<std::string>("pads 20:0"))},
        {"setMidiFeedbackEnabled", [](Recorder& r) { r.setMidiFeedbackEnabled(false); },
         typeid(ps::MidiFeedbackEnabled), carries(std::tuple<bool>(false))},
        {"setMidiMessageCallback",
         [&messages](Recorder& r) { r.setMidiMessageCallback([&messages](unsigned, unsigned, unsigned, int) { ++messages; }); },
         typeid(ps::MidiMessage), callsBack},
        {"disconnectArtnet", [](Recorder& r) { r.disconnectArtnet(); }, typeid(ps::ArtnetDisconnected),
         carries(std::tuple<>())},
        {"setArtnetNetwork",
         [&error](Recorder& r) {
             r.setArtnetNetwork(QStringLiteral("10.0.0.8"), [&error](const QString& e) { error = e; });
         },
         typeid(ps::ArtnetNetwork), callsBack},
        {"setArtnetSubnet", [](Recorder& r) { r.setArtnetSubnet(4); }, typeid(ps::ArtnetSubnet),
         carries(std::tuple<int>(4))},
        {"setArtnetUniverse", [](Recorder& r) { r.setArtnetUniverse(11); }, typeid(ps::ArtnetUniverse),
         carries(std::tuple<int>(11))},
        {"setArtnetNet", [](Recorder& r) { r.setArtnetNet(96); }, typeid(ps::ArtnetNet),
         carries(std::tuple<int>(96))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        // A new recorder for each door, so that nothing kept from the previous one can satisfy the
        // checks.
        Recorder recorder;
        c.call(recorder);
        EXPECT_EQ(recorder.row, c.row);
        EXPECT_TRUE(c.carried(recorder.carried));
        EXPECT_EQ(recorder.thens, 0);
    }
}

TEST(ProtocolSettingDoors, TheDeviceDoorHandsOnWhatIsDoneWithTheReply)
{
    Recorder recorder;
    // The lambda is never run; it only has to be counted as one argument beside the tuple.
    recorder.switchToMidiDevice("pads 20:0", [](bool) {});
    EXPECT_EQ(recorder.row, std::type_index(typeid(ps::MidiDevice)));
    // The tuple still holds the name alone: the callable travels separately and is not packed into
    // the row's values.
    EXPECT_TRUE(carries(std::tuple<std::string>("pads 20:0"))(recorder.carried));
    EXPECT_EQ(recorder.thens, 1);
}

} // namespace test_protocolsettings
