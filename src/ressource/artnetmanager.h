#pragma once

// Receives DMX values over Art-Net (UDP port 6454): accepts ArtDmx packets
// from the /24 network of the chosen interface for the configured Net,
// subnet and universe, and hands every changed channel to the inputs bound to it. Lives
// on the render thread, where its socket delivers.
//
// The socket is bound to the chosen interface address, never to every
// interface unless the setting "artnet/listenOnAllInterfaces" is true (needed
// to receive broadcast ArtDmx on Linux).

#include "src/ressource/artnetinput.h"
#include "src/ressource/bindingartnet.h"
#include "src/ressource/protocolmanager.h"
#include "src/ressource/threadboundsocket.h"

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
    static constexpr int MinimumPacketSize = 530;
    // Little-endian at offset 8, after "Art-Net" and a zero byte.
    static constexpr int ArtDmxOpcode = 0x5000;

    static ArtnetManager& instance();
    // Null once the instance has been destroyed (or before it exists).
    static ArtnetManager* existingInstance();

    ~ArtnetManager() override;

    // Stores the address, aborts the socket and binds it on port 6454 of
    // that interface; onError receives the socket's error text on failure.
    void setNetwork(const QString& ip, const std::function<void(const QString&)>& onError);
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
    bool isListening() const;
    // The address the socket is bound to (null when unbound).
    QHostAddress boundAddress() const;
    quint16 boundPort() const;

    // The render side ends on this thread: its socket closes here.
    void releaseSockets() { m_socket.releaseOnThisThread(); }

    // The learn-mode switch: while on, changed channels are announced.
    void setLearnMode(bool on) { m_learnMode = on; }

    // One datagram as the socket received it. Malformed or foreign packets
    // are dropped (a debug line says why).
    void handleDatagram(const QHostAddress& sender, const QByteArray& data);

    // 0 bool, 1 toggle, 2 float; null for another type.
    ArtnetInput* createInput(int valueType) override;

    const std::array<std::uint8_t, ChannelCount>& lastValues() const { return m_lastValues; }

signals:
    void channelReceived(int channel);

public slots:
    void onReadyToRead();
    void onDeleteKeyPressed() { stopLearning(); }

private:
    ArtnetManager();

    QString m_networkIp;
    int m_subnet = 0;
    int m_universe = 0;
    int m_net = 0;
    ThreadBoundSocket m_socket; // on the thread that uses it (the render thread)
    std::array<std::uint8_t, ChannelCount> m_lastValues{};
    bool m_learnMode = false;
};

} // namespace OV2
