/*
 * Receives DMX channel values from a UDP socket and passes on those that changed. A datagram goes
 * from the socket through onReadyToRead to handleDatagram, which checks sender, header, opcode,
 * length and port address, then compares each channel with its last value. Changes go to the
 * observer, to the learning signal, and either to the bound inputs or to the input that is
 * learning. Nothing is accepted before setNetwork has stored an address. The manager's lock covers
 * the comparison, while the inputs' own actions run after its release.
 */
#include "src/ressource/artnetmanager.h"

#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/protocolinputressources.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

namespace OV2 {

namespace {

// Set by the constructor and cleared by the destructor, so existingInstance can answer without
// creating the manager.
std::atomic<ArtnetManager*> g_artnetManager{nullptr};

const char* stateName(int state)
{
    // Indexed by the value of QAbstractSocket::SocketState, so the order must stay that of the
    // enum; the bound below is the number of entries.
    static const char* names[] = {"UnconnectedState", "HostLookupState", "ConnectingState", "ConnectedState",
                                  "BoundState", "ListeningState", "ClosingState"};
    return state >= 0 && state < 7 ? names[state] : "";
}

const char* errorName(int error)
{
    // Indexed by QAbstractSocket::SocketError from 0 up: 8 gives "AddressInUseError". The unknown
    // error is -1 in Qt and cannot be an index, so it is handled apart.
    static const char* names[] = {"ConnectionRefusedError", "RemoteHostClosedError", "HostNotFoundError",
                                  "SocketAccessError", "SocketResourceError", "SocketTimeoutError",
                                  "DatagramTooLargeError", "NetworkError", "AddressInUseError",
                                  "SocketAddressNotAvailableError", "UnsupportedSocketOperationError",
                                  "UnfinishedSocketOperationError", "ProxyAuthenticationRequiredError",
                                  "SslHandshakeFailedError", "ProxyConnectionRefusedError",
                                  "ProxyConnectionClosedError", "ProxyConnectionTimeoutError",
                                  "ProxyNotFoundError", "ProxyProtocolError", "OperationError",
                                  "SslInternalError", "SslInvalidUserDataError", "TemporaryError"};
    if (error == -1)
        return "UnknownSocketError";
    return error >= 0 && error < 23 ? names[error] : "";
}

} // namespace

ArtnetManager& ArtnetManager::instance()
{
    static ArtnetManager manager;
    return manager;
}

ArtnetManager* ArtnetManager::existingInstance()
{
    return g_artnetManager.load();
}

ArtnetManager::ArtnetManager()
    : m_socket(
          [this](QUdpSocket* socket) {
              // A direct connection runs the slot on the thread that emits the signal, whichever
              // thread created the manager.
              QObject::connect(socket, &QUdpSocket::readyRead, this, &ArtnetManager::onReadyToRead,
                               Qt::DirectConnection);
              // The socket is its own context object, so these log handlers go away with it.
              QObject::connect(socket, &QAbstractSocket::stateChanged, socket, [](QAbstractSocket::SocketState state) {
                  qInfo().noquote() << "Artnet UDP socket state:" << stateName(int(state));
              });
              QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                               [](QAbstractSocket::SocketError error) {
                                   qWarning().noquote() << "Artnet UDP socket error:" << errorName(int(error));
                               });
          },
          [this](const QNetworkDatagram& datagram) { handleDatagram(datagram.senderAddress(), datagram.data()); })
{
    g_artnetManager = this;
}

ArtnetManager::~ArtnetManager()
{
    g_artnetManager = nullptr;
}

QHostAddress ArtnetManager::interfaceNetmask(const QHostAddress& ip)
{
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            if (entry.ip() == ip && entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.netmask();
    return QHostAddress();
}

bool ArtnetManager::inNetwork(const QHostAddress& sender, const QHostAddress& ip, const QHostAddress& netmask)
{
    bool senderOk = false;
    bool ipOk = false;
    bool maskOk = false;
    const quint32 from = sender.toIPv4Address(&senderOk);
    const quint32 network = ip.toIPv4Address(&ipOk);
    const quint32 mask = netmask.toIPv4Address(&maskOk);
    // With the mask 0xffffff00, two hosts that differ only in the last byte match; with 0xffffffff
    // only the same host does. An address that has no IPv4 form never matches.
    return senderOk && ipOk && maskOk && (from & mask) == (network & mask);
}

void ArtnetManager::setNetwork(const QString& ip, const std::function<void(const QString&)>& onError)
{
    // The choice is stored before the bind and stays when the bind fails, so networkIp still tells
    // what was asked for.
    m_networkIp = ip;
    const QHostAddress chosen(ip);
    m_network = chosen.toIPv4Address();
    const QHostAddress mask = interfaceNetmask(chosen);
    // An address no interface has: its senders are unknown, so only the
    // address itself is in its network.
    m_netmask = mask.isNull() ? 0xffffffffu : mask.toIPv4Address();
    QHostAddress address;
    // Loopback comes first: it is bound alone even when listening on all interfaces is on.
    if (ip == QLatin1String("127.0.0.1")) {
        address = QHostAddress(QHostAddress::LocalHost);
    } else if (m_allInterfaces) {
        address = QHostAddress(QHostAddress::AnyIPv4);
    } else {
        address = QHostAddress(ip);
        if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol) {
            // The previous binding goes too, so a refused address does not leave the socket
            // listening on the old one.
            m_socket.close();
            if (onError)
                onError(QStringLiteral("Invalid network address: ") + ip);
            return;
        }
    }
    QString error;
    // The sharing flags let another program on this machine bind the same port.
    if (!m_socket.bind(address, m_port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint, &error)) {
        if (onError)
            onError(error);
    }
}

void ArtnetManager::setChannelObserver(ChannelObserver observer)
{
    // handleDatagram calls the observer under this same lock, so when another thread replaces it,
    // the old one is no longer running once this returns.
    ThreadAwareLocker guard(m_mutex);
    m_observer = std::move(observer);
}

void ArtnetManager::resetNetwork()
{
    m_socket.close();
    // The empty address is what makes handleDatagram drop every packet. The last channel values
    // are kept, so after a new setNetwork only channels that differ from them count as changed.
    m_networkIp.clear();
    m_network = 0;
    m_netmask = 0xffffffffu;
}

bool ArtnetManager::isListening() const
{
    return m_socket.isBound();
}

QHostAddress ArtnetManager::boundAddress() const
{
    return m_socket.localAddress();
}

quint16 ArtnetManager::boundPort() const
{
    return m_socket.localPort();
}

void ArtnetManager::onReadyToRead()
{
    m_socket.readPending();
}

void ArtnetManager::handleDatagram(const QHostAddress& sender, const QByteArray& data)
{
    if (m_networkIp.isEmpty()
        || !inNetwork(sender, QHostAddress(m_network), QHostAddress(m_netmask))) {
        qDebug().noquote() << "Art-Net packet dropped: sender" << sender.toString() << "is not in the network of"
                           << m_networkIp;
        return;
    }
    // Must come before any byte is read: 20 bytes, the header and two values, cover every offset
    // used below.
    if (data.size() < MinimumPacketSize) {
        qDebug().noquote() << "Art-Net packet dropped: too short (" << data.size() << "bytes)";
        return;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    // Only an ArtDmx packet carries channel values; any other datagram
    // (another protocol, another Art-Net packet) is no DMX.
    if (std::memcmp(bytes, "Art-Net\0", 8) != 0) {
        qDebug().noquote() << "Art-Net packet dropped: no Art-Net header";
        return;
    }
    // Low byte first: the bytes 0x00 0x50 give 0x5000.
    const int opcode = bytes[8] | (bytes[9] << 8);
    if (opcode != ArtDmxOpcode) {
        qDebug().noquote() << "Art-Net packet dropped: opcode" << Qt::hex << Qt::showbase << opcode << "is not ArtDmx";
        return;
    }
    // The number of channel values, high byte first: even, 2 to 512, and
    // all of them in the datagram. A sender may send fewer than 512; the
    // channels it leaves out keep their values.
    const int length = (bytes[16] << 8) | bytes[17];
    // The bytes 0x02 0x00 give 512, the largest length allowed. A datagram of 20 bytes has room
    // for 2 values, so a stated length of 4 is refused; otherwise the loop would read past its
    // end.
    if (length < 2 || length > ChannelCount || length % 2 != 0 || length > data.size() - HeaderSize) {
        qDebug().noquote() << "Art-Net packet dropped: length" << length << "in a datagram of" << data.size()
                           << "bytes";
        return;
    }
    const int subUni = bytes[14];
    const int net = bytes[15] & 0x7f;
    // The inputs run their actions, whose feedback takes the binding
    // controller's lock and the other protocols' (ranked before this one):
    // they are called after the lock is released. Inputs go away only on
    // this thread, so the ones taken here are still there.
    std::vector<std::pair<ArtnetInput*, int>> deliveries;
    {
        ThreadAwareLocker guard(m_mutex);
        // A SubUni byte of 0x23 means subnet 2, universe 3. A packet for another port address
        // leaves the last values alone.
        if (net != m_net || (subUni >> 4) != m_subnet || (subUni & 0x0f) != m_universe)
            return;
        const std::uint8_t* values = bytes + HeaderSize;
        for (int c = 0; c < length; ++c) {
            const std::uint8_t v = values[c];
            // A repeated value goes no further. The table starts at zero, so the first packet
            // reports only the channels that are not 0.
            if (v == m_lastValues[size_t(c)])
                continue;
            if (m_observer)
                m_observer(c, int(v));
            // Emitted with the lock held, so a directly connected slot runs under it.
            if (LearnModeSwitch::artnet().isLearningActive())
                emit channelReceived(c);
            // While an input is learning, no input receives values: a changed channel serves only
            // to rebind the learner.
            if (!m_learningInput) {
                forEachInput([&](InputType* input) {
                    // Both numbers count from 0. Several inputs may share a channel, and each gets
                    // its own delivery.
                    if (input->binding().channel == c)
                        deliveries.emplace_back(static_cast<ArtnetInput*>(input), int(v));
                });
            } else if (m_learningInput->binding().channel != c) {
                // Learned again: the range and force-toggle stay.
                m_learningInput->setBinding(binding::Artnet(m_learningInput->binding(), c), [] {});
            }
        }
        // Copied after the loop, which needs the old values to compare with. Only the channels the
        // packet carried are replaced.
        std::copy(values, values + length, m_lastValues.begin());
    }
    // Inputs run in rising order of channel, with the new values already stored.
    for (const auto& delivery : deliveries)
        delivery.first->onMessage(delivery.second);
}

ArtnetInput* ArtnetManager::createInput(int valueType)
{
    return newInputRessource<ArtnetInputTraits>(valueType);
}

} // namespace OV2
