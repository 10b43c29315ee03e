#pragma once

// Receives OSC messages over UDP, hands the first argument of each to the
// inputs bound to its address (exact, case-sensitive) and to the address
// catalogue, learns addresses and sends feedback bundles to one destination.
// Its input socket and its inputs live on the render thread, where messages
// are delivered; feedback leaves from the thread that changed the value.
//
// The input socket binds to the listen address (loopback unless the program
// passes another: its setting "osc/listenAddress"; "0.0.0.0" listens on every
// interface). It binds the port alone: no other socket can share it and read
// our messages.

#include "src/ressource/bindingosc.h"
#include "src/ressource/datagramsender.h"
#include "src/ressource/osccatalogue.h"
#include "src/ressource/oscinput.h"
#include "src/ressource/oscpacket.h"
#include "src/ressource/protocolmanager.h"
#include "src/ressource/controllersocket.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QUdpSocket;

namespace OV2 {

class RenderThreadFollower;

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
    void setOutputIp(const QString& address);
    // Takes effect at the next binding.
    void setListenAddress(const QHostAddress& address) { m_listenAddress = address; }

    bool isEnabled() const { return m_enabled; }
    int inputPort() const { return m_inputPort; }
    int outputPort() const { return m_outputPort; }
    QString outputIp() const;
    QHostAddress listenAddress() const { return m_listenAddress; }
    bool isListening() const;
    quint16 boundPort() const;
    // Why the last attempt to listen failed (the socket's text); empty once
    // listening or switched off. Read on the render thread.
    QString listenError() const { return m_listenError; }

    // The render side ends on this thread: the input socket it enabled
    // closes.
    void releaseSockets();

    // The address catalogue that receives the messages learning leaves and
    // adds its addresses to a command's feedback; null for none. The manager
    // starts with an empty one. The entries that controls added at run time
    // (addTemplate) move to the new catalogue, after its own.
    void setCatalogue(std::unique_ptr<OSCCatalogue> catalogue);
    OSCCatalogue* catalogue() const;
    // An entry of a control that answers OSC of its own, appended to the
    // catalogue (any thread; one is made when there is none).
    bool addTemplate(OSCCatalogue::CommandTemplate entry);
    // The entries of that owner leave the catalogue; none of their handlers
    // runs once this has returned on the GUI thread.
    int removeTemplatesOf(const void* owner);
    // An entry of that control (its owner), removed when the control is
    // destroyed (on the control's thread, the GUI thread).
    bool addTemplateFor(QObject* control, OSCCatalogue::CommandTemplate entry);

    // Called on the manager's thread with every message whose first argument
    // is a number, bound or not, learning or not (a settings page shows the
    // last one); empty for none. It must only copy and hand over.
    using MessageObserver = std::function<void(const QString& address, float value)>;
    void setMessageObserver(MessageObserver observer);

    // One datagram as the socket received it; malformed ones are dropped.
    void handleDatagram(const QByteArray& data);

    // Feedback of a command's value x, sent on the calling thread (any): one
    // bundle to `address` (none when it is empty), then one to each address
    // the catalogue gives for `command`; then the inputs bound to `address`
    // take x as their state, on the render thread (queued there from another
    // thread). Nothing goes out while OSC is off. Returns the number of
    // datagrams sent. Off the GUI thread the catalogue's messages are made
    // and sent on the GUI thread a little later (its producers read the GUI
    // side's objects) and are not counted. Call it holding no lock ranked
    // after the sequence manager's: the producers take the sequencer's.
    int sendFeedback(const QString& address, const QString& command, float x);
    // The same, unless a message to `address` is being delivered: a control
    // that moved because its controller moved it does not echo the value.
    // An address is being received (isReceiving, any thread) from the moment
    // a message to it reaches its inputs until the GUI thread has run every
    // task handed to it during that delivery: a learnable control asks
    // isReceiving on the GUI thread when its value changes, before it sends
    // its feedback.
    int feedbackIfNotReceiving(const QString& address, const QString& command, float x);
    // A bound action's value changed in the user interface: x is the value
    // normalised in `range` (when given), fed back to the input's address
    // (none without input) and the catalogue's addresses of the command.
    // The input is read under the manager's lock, which the sending does not
    // hold.
    void feedback(InputType* input, const QVariant& value, const QString& command,
                  const RangedSettings* range) override;
    // The same for the action's input here (none: the catalogue alone), its
    // binding range when it has one, else actionRange. Any thread.
    void actionFeedback(int actionId, const QVariant& value, const QString& command,
                        const RangedSettings* actionRange);

    // 0 bool, 1 toggle, 2 float; null for another type.
    OSCInput* createInput(int valueType) override;

signals:
    void addressReceived(const QString& address);

private slots:
    void onReadyToRead();
    void onDeleteKeyPressed() { stopLearning(); }

private:
    OSCManager();
    bool bindInput();
    // False with the reason when the message carries no usable number.
    bool deliver(const OSCPacket::Message& message, QString& error);
    // Ends the receiving of the address once the GUI thread has run what
    // the delivery handed it.
    void releaseReceiving(const QString& address);
    bool sendBundle(const QString& address, float value);
    int sendCatalogueFeedback(const QString& command, float x);
    // x normalised in range (when given); none for a value without number.
    static std::optional<float> feedbackNumber(const QVariant& value, const RangedSettings* range);

    std::atomic<bool> m_enabled{false};
    int m_inputPort = 7000;
    QString m_listenError;
    std::atomic<int> m_outputPort{7001};
    // A leaf: the feedback's destination, read by every sending thread.
    mutable std::mutex m_outputMutex;
    QString m_outputIp;
    QHostAddress m_listenAddress;
    // On the controllers' sockets thread; its messages reach the thread
    // that enabled the input (the render thread).
    ControllerSocket m_input;
    // The feedback leaves through it from any thread.
    DatagramSender m_sender;
    // The manager follows the render thread, where its inputs take the
    // states that feedback gives them.
    std::unique_ptr<RenderThreadFollower> m_follower;
    // Under the manager lock; used through a copy taken under it.
    std::shared_ptr<OSCCatalogue> m_catalogue;
    std::shared_ptr<OSCCatalogue> currentCatalogue(bool make = false);
    MessageObserver m_observer; // under the manager lock
};

} // namespace OV2
