#pragma once

// Receives DMX values over Art-Net (UDP port 6454): accepts ArtDmx packets
// from the network of the chosen interface (its own netmask) for the
// configured Net, subnet and universe, and hands every changed channel to the
// inputs bound to it. Lives on the render thread, where its socket delivers.
//
// The socket is bound to the chosen interface address, never to every
// interface unless the program asks for it (its setting
// "artnet/listenOnAllInterfaces"; needed to receive broadcast ArtDmx on
// Linux). Senders are still taken only from the chosen interface's network.

#include "src/ressource/artnetinput.h"
#include "src/ressource/bindingartnet.h"
#include "src/ressource/protocolmanager.h"
#include "src/ressource/controllersocket.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QUdpSocket;

namespace OV2 {

class ArtnetManager : public QObject, public ProtocolManager<binding::Artnet>
{
    Q_OBJECT

public:
    static constexpr quint16 Port = 6454;
    static constexpr int ChannelCount = 512;
    // The header, then `length` channel values (even, 2 to 512).
    static constexpr int HeaderSize = 18;
    static constexpr int MinimumPacketSize = HeaderSize + 2;
    // Little-endian at offset 8, after "Art-Net" and a zero byte.
    static constexpr int ArtDmxOpcode = 0x5000;

    static ArtnetManager& instance();
    // Null once the instance has been destroyed (or before it exists).
    static ArtnetManager* existingInstance();

    ~ArtnetManager() override;

    // Stores the address and the netmask of its interface, aborts the socket
    // and binds it on port 6454 of that interface; onError receives the
    // socket's error text on failure.
    void setNetwork(const QString& ip, const std::function<void(const QString&)>& onError);
    // The UDP port setNetwork binds: 6454 unless another is chosen (a second
    // receiver on one machine); taken at the next setNetwork.
    void setListenPort(quint16 port) { m_port = port; }
    quint16 listenPort() const { return m_port; }
    // Taken at the next setNetwork.
    void setListenOnAllInterfaces(bool all) { m_allInterfaces = all; }
    bool listenOnAllInterfaces() const { return m_allInterfaces; }
    // Called on the manager's thread with every channel (0-based) whose value
    // changed in an accepted ArtDmx packet (a settings page shows the last
    // one); empty for none. It must only copy and hand over.
    using ChannelObserver = std::function<void(int channel, int value)>;
    void setChannelObserver(ChannelObserver observer);
    // Aborts the socket and forgets the address.
    void resetNetwork();
    void close() { resetNetwork(); }
    void setSubnet(int subnet) { m_subnet = subnet; }
    void setUniverse(int universe) { m_universe = universe; }
    // The SubUni byte of an ArtDmx packet: subnet in the high four bits,
    // universe in the low four.
    void setSubUni(int subUni)
    {
        m_subnet = (subUni >> 4) & 0x0f;
        m_universe = subUni & 0x0f;
    }
    // The Net byte (seven bits): with the SubUni byte it names one of the
    // 32768 port addresses; a packet for another Net is not ours.
    void setNet(int net) { m_net = net & 0x7f; }
    int subnet() const { return m_subnet; }
    int universe() const { return m_universe; }
    int net() const { return m_net; }
    QString networkIp() const { return m_networkIp; }
    // The netmask of the chosen interface (one address alone when no
    // interface of this machine has that address).
    QHostAddress netmask() const { return QHostAddress(m_netmask); }
    // The netmask of the interface that has `ip`; null when none has it.
    static QHostAddress interfaceNetmask(const QHostAddress& ip);
    // Whether `sender` lies in the network of `ip` under `netmask`.
    static bool inNetwork(const QHostAddress& sender, const QHostAddress& ip, const QHostAddress& netmask);
    bool isListening() const;
    // The address the socket is bound to (null when unbound).
    QHostAddress boundAddress() const;
    quint16 boundPort() const;

    // The render side ends on this thread: the socket it bound closes.
    void releaseSockets() { m_socket.closeIfBoundHere(); }

    // One datagram as the socket received it. Malformed or foreign packets
    // are dropped (a debug line says why).
    void handleDatagram(const QHostAddress& sender, const QByteArray& data);

    // 0 bool, 1 toggle, 2 float; null for another type.
    ArtnetInput* createInput(int valueType) override;

    const std::array<std::uint8_t, ChannelCount>& lastValues() const { return m_lastValues; }

signals:
    void channelReceived(int channel);

private slots:
    void onReadyToRead();
    void onDeleteKeyPressed() { stopLearning(); }

private:
    ArtnetManager();

    QString m_networkIp;
    quint32 m_network = 0;
    quint32 m_netmask = 0xffffffffu;
    quint16 m_port = Port;
    bool m_allInterfaces = false;
    ChannelObserver m_observer; // under the manager lock
    int m_subnet = 0;
    int m_universe = 0;
    int m_net = 0;
    // On the controllers' sockets thread; its packets reach the thread that
    // bound it (the render thread).
    ControllerSocket m_socket;
    std::array<std::uint8_t, ChannelCount> m_lastValues{};
};

} // namespace OV2
