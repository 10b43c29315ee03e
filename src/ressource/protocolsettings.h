#pragma once

// The protocols' settings (OSC ports and address, the MIDI device and
// feedback, the Art-Net network and port address), each said once. A row
// gives what the setting carries (Args), what the protocol reports back
// (Reply) and the protocol manager's call that applies it; its line of
// OV2_PROTOCOL_SETTINGS names its door, and ProtocolSettingDoors<Family>
// gives every row that door in a class with the family's one template,
//     protocolSetting<Row>(typename Row::Args args[, reply])
// The ressource manager applies a row to its protocol manager; the GL
// manager posts it to the ressource manager on the render thread.

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace OV2 {

class ArtnetManager;
class MidiManager;
class OSCManager;

namespace protocolsetting {

using MidiMessageCallback = std::function<void(unsigned int, unsigned int, unsigned int, int)>;
using NetworkError = std::function<void(const QString&)>;

// A row: the reply the protocol gives, then what the setting carries; the
// row itself names its protocol manager (Manager) and the manager's call
// that applies it, apply(manager, args...), a template so that the manager
// need only be complete where the row is applied.
template<class R, class... A>
struct SettingRow
{
    using Args = std::tuple<A...>;
    using Reply = R;
};

// Whether the OSC receiver listens; the reply is whether it does now.
struct OSCEnabled : SettingRow<bool, bool>
{
    using Manager = OSCManager;
    template<class M>
    static bool apply(M& osc, bool on) { return osc.setEnabled(on); }
};
struct OSCInputPort : SettingRow<void, int>
{
    using Manager = OSCManager;
    template<class M>
    static void apply(M& osc, int port) { osc.setInputPort(port); }
};
struct OSCOutputPort : SettingRow<void, int>
{
    using Manager = OSCManager;
    template<class M>
    static void apply(M& osc, int port) { osc.setOutputPort(port); }
};
struct OSCOutputIp : SettingRow<void, QString>
{
    using Manager = OSCManager;
    template<class M>
    static void apply(M& osc, const QString& address) { osc.setOutputIp(address); }
};
struct MidiDevicesClosed : SettingRow<void>
{
    using Manager = MidiManager;
    template<class M>
    static void apply(M& midi) { midi.closeAllDevices(); }
};
// The reply is whether the device is open now.
struct MidiDevice : SettingRow<bool, std::string>
{
    using Manager = MidiManager;
    template<class M>
    static bool apply(M& midi, const std::string& name) { return midi.switchToDevice(name); }
};
struct MidiFeedbackEnabled : SettingRow<void, bool>
{
    using Manager = MidiManager;
    template<class M>
    static void apply(M& midi, bool on) { midi.setFeedbackEnabled(on); }
};
struct MidiMessage : SettingRow<void, MidiMessageCallback>
{
    using Manager = MidiManager;
    template<class M>
    static void apply(M& midi, MidiMessageCallback callback) { midi.setMessageCallback(std::move(callback)); }
};
// The Art-Net receiver closes its socket and forgets its address.
struct ArtnetDisconnected : SettingRow<void>
{
    using Manager = ArtnetManager;
    template<class M>
    static void apply(M& artnet) { artnet.resetNetwork(); }
};
// Binds on the address the user chose; the error callback gets the socket's
// error text when binding fails.
struct ArtnetNetwork : SettingRow<void, QString, NetworkError>
{
    using Manager = ArtnetManager;
    template<class M>
    static void apply(M& artnet, const QString& address, const NetworkError& onError)
    {
        artnet.setNetwork(address, onError);
    }
};
struct ArtnetSubnet : SettingRow<void, int>
{
    using Manager = ArtnetManager;
    template<class M>
    static void apply(M& artnet, int subnet) { artnet.setSubnet(subnet); }
};
struct ArtnetUniverse : SettingRow<void, int>
{
    using Manager = ArtnetManager;
    template<class M>
    static void apply(M& artnet, int universe) { artnet.setUniverse(universe); }
};
// The Net of the port address (seven bits) a packet must carry.
struct ArtnetNet : SettingRow<void, int>
{
    using Manager = ArtnetManager;
    template<class M>
    static void apply(M& artnet, int net) { artnet.setNet(net); }
};

// Every row, one line each. Columns: the row; its named door; how many
// values it carries (the door's parameters, in the order of Args); whether
// the door takes what is done with the reply after them (Then: a family
// that posts the setting hands the reply to it; one that applies it at once
// returns the reply) or not (NoThen).
#define OV2_PROTOCOL_SETTINGS(X)                                                                                   \
    X(OSCEnabled, setOSCEnabled, 1, NoThen)                                                                        \
    X(OSCInputPort, setOSCInputPort, 1, NoThen)                                                                    \
    X(OSCOutputPort, setOSCOutputPort, 1, NoThen)                                                                  \
    X(OSCOutputIp, setOSCOutputIp, 1, NoThen)                                                                      \
    X(MidiDevicesClosed, closeMidiDevices, 0, NoThen)                                                              \
    X(MidiDevice, switchToMidiDevice, 1, Then)                                                                     \
    X(MidiFeedbackEnabled, setMidiFeedbackEnabled, 1, NoThen)                                                      \
    X(MidiMessage, setMidiMessageCallback, 1, NoThen)                                                              \
    X(ArtnetDisconnected, disconnectArtnet, 0, NoThen)                                                             \
    X(ArtnetNetwork, setArtnetNetwork, 2, NoThen)                                                                  \
    X(ArtnetSubnet, setArtnetSubnet, 1, NoThen)                                                                    \
    X(ArtnetUniverse, setArtnetUniverse, 1, NoThen)                                                                \
    X(ArtnetNet, setArtnetNet, 1, NoThen)

// How a door takes a row's value: a callback, which the row keeps, and
// anything not a class by value; another class by reference.
template<class Value>
struct ArgOf
{
    using type = std::conditional_t<std::is_class_v<Value>, const Value&, Value>;
};
template<class Signature>
struct ArgOf<std::function<Signature>>
{
    using type = std::function<Signature>;
};
template<class Row, std::size_t index>
using Arg = typename ArgOf<std::tuple_element_t<index, typename Row::Args>>::type;

// What a posted setting hands its reply to.
template<class R>
struct ReplyCallbackOf
{
    using type = std::function<void(R)>;
};
template<>
struct ReplyCallbackOf<void>
{
    using type = std::function<void()>;
};
template<class Row>
using ReplyCallback = typename ReplyCallbackOf<typename Row::Reply>::type;

} // namespace protocolsetting

template<class Family>
class ProtocolSettingDoors
{
public:
#define OV2_PROTOCOL_SETTING_PARAMETERS_0(Row)
#define OV2_PROTOCOL_SETTING_PARAMETERS_1(Row) protocolsetting::Arg<protocolsetting::Row, 0> value0
#define OV2_PROTOCOL_SETTING_PARAMETERS_2(Row)                                                                     \
    OV2_PROTOCOL_SETTING_PARAMETERS_1(Row), protocolsetting::Arg<protocolsetting::Row, 1> value1
#define OV2_PROTOCOL_SETTING_VALUES_0
#define OV2_PROTOCOL_SETTING_VALUES_1 std::move(value0)
#define OV2_PROTOCOL_SETTING_VALUES_2 OV2_PROTOCOL_SETTING_VALUES_1, std::move(value1)
#define OV2_PROTOCOL_SETTING_DOOR_NoThen(Row, door, count)                                                         \
    decltype(auto) door(OV2_PROTOCOL_SETTING_PARAMETERS_##count(Row))                                              \
    {                                                                                                              \
        return set<protocolsetting::Row, count>({OV2_PROTOCOL_SETTING_VALUES_##count});                            \
    }
#define OV2_PROTOCOL_SETTING_DOOR_Then(Row, door, count)                                                           \
    template<class... Then>                                                                                        \
    decltype(auto) door(OV2_PROTOCOL_SETTING_PARAMETERS_##count(Row), Then&&... then)                              \
    {                                                                                                              \
        return set<protocolsetting::Row, count>({OV2_PROTOCOL_SETTING_VALUES_##count}, std::forward<Then>(then)...); \
    }
#define OV2_PROTOCOL_SETTING_DOOR(Row, door, count, then) OV2_PROTOCOL_SETTING_DOOR_##then(Row, door, count)
    OV2_PROTOCOL_SETTINGS(OV2_PROTOCOL_SETTING_DOOR)
#undef OV2_PROTOCOL_SETTING_DOOR
#undef OV2_PROTOCOL_SETTING_DOOR_Then
#undef OV2_PROTOCOL_SETTING_DOOR_NoThen
#undef OV2_PROTOCOL_SETTING_VALUES_2
#undef OV2_PROTOCOL_SETTING_VALUES_1
#undef OV2_PROTOCOL_SETTING_VALUES_0
#undef OV2_PROTOCOL_SETTING_PARAMETERS_2
#undef OV2_PROTOCOL_SETTING_PARAMETERS_1
#undef OV2_PROTOCOL_SETTING_PARAMETERS_0

protected:
    ProtocolSettingDoors() = default;
    ~ProtocolSettingDoors() = default;

private:
    template<class Row, std::size_t count, class... Then>
    decltype(auto) set(typename Row::Args args, Then&&... then)
    {
        static_assert(std::tuple_size_v<typename Row::Args> == count, "the door's values are the row's Args");
        return static_cast<Family&>(*this).template protocolSetting<Row>(std::move(args),
                                                                         std::forward<Then>(then)...);
    }
};

} // namespace OV2
