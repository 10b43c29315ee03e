#pragma once

// The protocols' settings (OSC ports and address, the MIDI device and
// feedback, the Art-Net network and port address), each said once. A row
// gives what the setting carries (Args) and what the protocol reports back
// (Reply); ProtocolSettingDoors<Family> gives every row its named door in a
// class with the family's one template,
//     protocolSetting<Row>(typename Row::Args args[, reply])
// The ressource manager applies a row to its protocol manager; the GL
// manager posts it to the ressource manager on the render thread.

#include <QString>

#include <functional>
#include <string>
#include <tuple>
#include <utility>

namespace OV2 {

namespace protocolsetting {

using MidiMessageCallback = std::function<void(unsigned int, unsigned int, unsigned int, int)>;
using NetworkError = std::function<void(const QString&)>;

// A row: the reply the protocol gives, then what the setting carries.
template<class R, class... A>
struct SettingRow
{
    using Args = std::tuple<A...>;
    using Reply = R;
};

// Whether the OSC receiver listens; the reply is whether it does now.
struct OSCEnabled : SettingRow<bool, bool> {};
struct OSCInputPort : SettingRow<void, int> {};
struct OSCOutputPort : SettingRow<void, int> {};
struct OSCOutputIp : SettingRow<void, QString> {};
struct MidiDevicesClosed : SettingRow<void> {};
// The reply is whether the device is open now.
struct MidiDevice : SettingRow<bool, std::string> {};
struct MidiFeedbackEnabled : SettingRow<void, bool> {};
struct MidiMessage : SettingRow<void, MidiMessageCallback> {};
// The Art-Net receiver closes its socket and forgets its address.
struct ArtnetDisconnected : SettingRow<void> {};
// Binds on the address the user chose; the error callback gets the socket's
// error text when binding fails.
struct ArtnetNetwork : SettingRow<void, QString, NetworkError> {};
struct ArtnetSubnet : SettingRow<void, int> {};
struct ArtnetUniverse : SettingRow<void, int> {};
// The Net of the port address (seven bits) a packet must carry.
struct ArtnetNet : SettingRow<void, int> {};

// Every row, for the families' explicit instantiations.
#define OV2_PROTOCOL_SETTINGS(X)                                                                                   \
    X(OSCEnabled)                                                                                                  \
    X(OSCInputPort)                                                                                                \
    X(OSCOutputPort)                                                                                               \
    X(OSCOutputIp)                                                                                                 \
    X(MidiDevicesClosed)                                                                                           \
    X(MidiDevice)                                                                                                  \
    X(MidiFeedbackEnabled)                                                                                         \
    X(MidiMessage)                                                                                                 \
    X(ArtnetDisconnected)                                                                                          \
    X(ArtnetNetwork)                                                                                               \
    X(ArtnetSubnet)                                                                                                \
    X(ArtnetUniverse)                                                                                              \
    X(ArtnetNet)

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
    decltype(auto) setOSCEnabled(bool enabled) { return set<protocolsetting::OSCEnabled>({enabled}); }
    decltype(auto) setOSCInputPort(int port) { return set<protocolsetting::OSCInputPort>({port}); }
    decltype(auto) setOSCOutputPort(int port) { return set<protocolsetting::OSCOutputPort>({port}); }
    decltype(auto) setOSCOutputIp(const QString& address) { return set<protocolsetting::OSCOutputIp>({address}); }
    decltype(auto) closeMidiDevices() { return set<protocolsetting::MidiDevicesClosed>({}); }
    // A family that posts the setting takes the reply's callback after the
    // name; one that applies it at once returns the reply.
    template<class... Then>
    decltype(auto) switchToMidiDevice(const std::string& name, Then&&... then)
    {
        return set<protocolsetting::MidiDevice>({name}, std::forward<Then>(then)...);
    }
    decltype(auto) setMidiFeedbackEnabled(bool enabled)
    {
        return set<protocolsetting::MidiFeedbackEnabled>({enabled});
    }
    decltype(auto) setMidiMessageCallback(protocolsetting::MidiMessageCallback callback)
    {
        return set<protocolsetting::MidiMessage>({std::move(callback)});
    }
    decltype(auto) disconnectArtnet() { return set<protocolsetting::ArtnetDisconnected>({}); }
    decltype(auto) setArtnetNetwork(const QString& address, protocolsetting::NetworkError onError)
    {
        return set<protocolsetting::ArtnetNetwork>({address, std::move(onError)});
    }
    decltype(auto) setArtnetSubnet(int subnet) { return set<protocolsetting::ArtnetSubnet>({subnet}); }
    decltype(auto) setArtnetUniverse(int universe) { return set<protocolsetting::ArtnetUniverse>({universe}); }
    decltype(auto) setArtnetNet(int net) { return set<protocolsetting::ArtnetNet>({net}); }

protected:
    ProtocolSettingDoors() = default;
    ~ProtocolSettingDoors() = default;

private:
    template<class Row, class... Then>
    decltype(auto) set(typename Row::Args args, Then&&... then)
    {
        return static_cast<Family&>(*this).template protocolSetting<Row>(std::move(args),
                                                                         std::forward<Then>(then)...);
    }
};

} // namespace OV2
