#pragma once

// Receives OSC messages over UDP, hands the first argument of each to the
// inputs bound to its address (exact, case-sensitive), learns addresses and
// sends feedback bundles to one destination. Lives on the render thread,
// where its sockets deliver.
//
// The input socket binds to the listen address: the setting "osc/listenAddress"
// (default "127.0.0.1", loopback only); "0.0.0.0" listens on every interface.

#include "src/ressource/bindingosc.h"
#include "src/ressource/oscinput.h"
#include "src/ressource/oscpacket.h"
#include "src/ressource/protocolmanager.h"
#include "src/ressource/threadboundsocket.h"

#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QUdpSocket;

namespace OV2 {

class OSCManager : public QObject, public ProtocolManager<binding::OSC>
{
    Q_OBJECT

public:
    static OSCManager& instance();
    static OSCManager* existingInstance();

    ~OSCManager() override;

    // On: binds the input socket to the input port of the listen address and
    // returns whether that worked; off: aborts it.
    bool setEnabled(bool on);
    // Ignored when equal to the output port; rebinds while enabled.
    void setInputPort(int port);
    // Ignored when equal to the input port.
    void setOutputPort(int port);
    void setOutputIp(const QString& address) { m_outputIp = address; }
    // Takes effect at the next binding.
    void setListenAddress(const QHostAddress& address) { m_listenAddress = address; }

    bool isEnabled() const { return m_enabled; }
    int inputPort() const { return m_inputPort; }
    int outputPort() const { return m_outputPort; }
    QString outputIp() const { return m_outputIp; }
    QHostAddress listenAddress() const { return m_listenAddress; }
    bool isListening() const;
    quint16 boundPort() const;

    // The render side ends on this thread: its sockets close here.
    void releaseSockets();

    // The learn-mode switch: while on, received addresses are announced.
    void setLearnMode(bool on) { m_learnMode = on; }

    // One datagram as the socket received it; malformed ones are dropped.
    void handleDatagram(const QByteArray& data);
    // Sends one feedback bundle to the output address and port.
    bool sendFeedback(const QString& address, float value);

    // 0 bool, 1 toggle, 2 float; null for another type.
    OSCInput* createInput(int valueType) override;

signals:
    void addressReceived(const QString& address);

public slots:
    void onReadyToRead();
    void onDeleteKeyPressed() { stopLearning(); }

private:
    OSCManager();
    bool bindInput();
    // False with the reason when the message carries no number.
    bool deliver(const OSCPacket::Message& message, QString& error);

    bool m_enabled = false;
    int m_inputPort = 7000;
    int m_outputPort = 7001;
    QString m_outputIp;
    QHostAddress m_listenAddress;
    // Each on the thread that uses it (the render thread).
    ThreadBoundSocket m_input;
    ThreadBoundSocket m_output;
    bool m_learnMode = false;
};

} // namespace OV2
