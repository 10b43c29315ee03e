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

// Whether the OSC receiver listens; the reply is whether it does now.
struct OSCEnabled
{
    using Args = std::tuple<bool>;
    using Reply = bool;
};
struct OSCInputPort
{
    using Args = std::tuple<int>;
    using Reply = void;
};
struct OSCOutputPort
{
    using Args = std::tuple<int>;
    using Reply = void;
};
struct OSCOutputIp
{
    using Args = std::tuple<QString>;
    using Reply = void;
};
struct MidiDevicesClosed
{
    using Args = std::tuple<>;
    using Reply = void;
};
// The reply is whether the device is open now.
struct MidiDevice
{
    using Args = std::tuple<std::string>;
    using Reply = bool;
};
struct MidiFeedbackEnabled
{
    using Args = std::tuple<bool>;
    using Reply = void;
};
struct MidiMessage
{
    using Args = std::tuple<MidiMessageCallback>;
    using Reply = void;
};
// The Art-Net receiver closes its socket and forgets its address.
struct ArtnetDisconnected
{
    using Args = std::tuple<>;
    using Reply = void;
};
// Binds on the address the user chose; the error callback gets the socket's
// error text when binding fails.
struct ArtnetNetwork
{
    using Args = std::tuple<QString, NetworkError>;
    using Reply = void;
};
struct ArtnetSubnet
{
    using Args = std::tuple<int>;
    using Reply = void;
};
struct ArtnetUniverse
{
    using Args = std::tuple<int>;
    using Reply = void;
};
// The Net of the port address (seven bits) a packet must carry.
struct ArtnetNet
{
    using Args = std::tuple<int>;
    using Reply = void;
};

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
