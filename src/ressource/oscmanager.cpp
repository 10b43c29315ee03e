#include "src/ressource/oscmanager.h"

#include "src/ressource/oscboolressource.h"
#include "src/ressource/oscfloatressource.h"
#include "src/ressource/osctoggleressource.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QSettings>
#include <QThread>
#include <QUdpSocket>

#include <atomic>

namespace OV2 {

namespace {

std::atomic<OSCManager*> g_oscManager{nullptr};

} // namespace

OSCManager& OSCManager::instance()
{
    static OSCManager manager;
    return manager;
}

OSCManager* OSCManager::existingInstance()
{
    return g_oscManager.load();
}

OSCManager::OSCManager()
    : m_input([this](QUdpSocket* socket) {
          QObject::connect(socket, &QUdpSocket::readyRead, socket, [this] { onReadyToRead(); });
      }),
      m_output(ThreadBoundSocket::Setup())
{
    const QString listen = QSettings().value(QStringLiteral("osc/listenAddress"), QStringLiteral("127.0.0.1")).toString();
    m_listenAddress = QHostAddress(listen);
    if (m_listenAddress.isNull()) {
        qWarning().noquote() << "OSC listen address" << listen << "is not an address; listening on loopback";
        m_listenAddress = QHostAddress(QHostAddress::LocalHost);
    }
    g_oscManager = this;
}

OSCManager::~OSCManager()
{
    g_oscManager = nullptr;
}

void OSCManager::releaseSockets()
{
    m_input.releaseOnThisThread();
    m_output.releaseOnThisThread();
}

bool OSCManager::bindInput()
{
    return m_input.here()->bind(m_listenAddress, quint16(m_inputPort),
                         QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
}

bool OSCManager::setEnabled(bool on)
{
    m_enabled = on;
    QUdpSocket* input = m_input.here();
    input->abort();
    if (!on)
        return true;
    const bool ok = bindInput();
    if (!ok)
        qWarning().noquote() << "OSC input could not listen on port" << m_inputPort << ":" << input->errorString();
    return ok;
}

void OSCManager::setInputPort(int port)
{
    if (port == m_outputPort || port < 0 || port > 65535)
        return;
    m_inputPort = port;
    if (m_enabled) {
        m_input.here()->abort();
        bindInput();
    }
}

void OSCManager::setOutputPort(int port)
{
    if (port == m_inputPort || port < 0 || port > 65535)
        return;
    m_outputPort = port;
}

bool OSCManager::isListening() const
{
    const QUdpSocket* input = m_input.current();
    return input && input->state() == QAbstractSocket::BoundState;
}

quint16 OSCManager::boundPort() const
{
    return isListening() ? m_input.current()->localPort() : 0;
}

void OSCManager::onReadyToRead()
{
    QUdpSocket* input = m_input.current();
    while (input && input->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = input->receiveDatagram();
        if (datagram.isValid())
            handleDatagram(datagram.data());
    }
}

void OSCManager::handleDatagram(const QByteArray& data)
{
    // Messages without a number are counted and reported once per datagram.
    int refused = 0;
    QString firstError;
    OSCPacket::decode(
        data,
        [&](const OSCPacket::Message& message) {
            QString error;
            if (!deliver(message, error) && refused++ == 0)
                firstError = error;
        },
        [](const QString& error) { qDebug().noquote() << "OSC packet dropped:" << error; });
    if (refused == 1)
        qWarning().noquote() << "OSC Error:" << firstError;
    else if (refused > 1)
        qWarning().noquote() << "OSC Error:" << refused << "messages refused, the first:" << firstError;
}

bool OSCManager::deliver(const OSCPacket::Message& message, QString& error)
{
    float value = 0.0f;
    if (!message.firstFloat(value, error))
        return false;
    ThreadAwareLocker guard(m_mutex);
    if (m_learnMode)
        emit addressReceived(message.address);
    if (m_learningInput) {
        m_learningInput->setBinding(binding::OSC(m_learningInput->binding(), message.address), [] {});
        return true;
    }
    forEachInput([&](InputType* input) {
        if (input->binding().address == message.address)
            static_cast<OSCInput*>(input)->onMessage(value);
    });
    return true;
}

bool OSCManager::sendFeedback(const QString& address, float value)
{
    const QHostAddress destination(m_outputIp);
    if (destination.isNull() || address.isEmpty())
        return false;
    const QByteArray packet = OSCPacket::feedbackBundle(address, value);
    if (packet.isEmpty())
        return false;
    return m_output.here()->writeDatagram(packet, destination, quint16(m_outputPort)) == packet.size();
}

OSCInput* OSCManager::createInput(int valueType)
{
    switch (valueType) {
    case 0: return new OSCBoolResource();
    case 1: return new OSCToggleResource();
    case 2: return new OSCFloatResource();
    default: return nullptr;
    }
}

} // namespace OV2
