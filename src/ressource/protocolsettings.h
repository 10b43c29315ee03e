#pragma once

// The protocols' settings (OSC ports and address, the MIDI device and
// feedback, the Art-Net network and port address), each said once. A row
// gives what the setting carries (Args), what the protocol reports back
// (Reply) and the protocol manager's call that applies it;
// ProtocolSettingDoors<Family> gives every row its named door in a class
// with the family's one template,
//     protocolSetting<Row>(typename Row::Args args[, reply])
// The ressource manager applies a row to its protocol manager; the GL
// manager posts it to the ressource manager on the render thread.

#include <QString>

#include <functional>
#include <string>
#include <tuple>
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
