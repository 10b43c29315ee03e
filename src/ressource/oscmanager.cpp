#include "src/ressource/oscmanager.h"

#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/protocolinputressources.h"
#include "src/ressource/renderthreadfollower.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <cmath>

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
                  QObject::connect(socket, &QUdpSocket::readyRead, this, &OSCManager::onReadyToRead,
                                   Qt::DirectConnection);
              },
              [this](const QNetworkDatagram& datagram) { handleDatagram(datagram.data()); })
{
    m_follower = std::make_unique<RenderThreadFollower>(this, std::function<void()>());
    m_listenAddress = QHostAddress(QHostAddress::LocalHost);
    m_catalogue = std::make_shared<OSCCatalogue>();
    g_oscManager = this;
}

OSCManager::~OSCManager()
{
    g_oscManager = nullptr;
}

void OSCManager::releaseSockets()
{
    m_input.closeIfBoundHere();
}

bool OSCManager::bindInput()
{
    QString error;
    const bool ok = m_input.bind(m_listenAddress, quint16(m_inputPort), QAbstractSocket::DontShareAddress, &error);
    if (!ok)
        qWarning().noquote() << "OSC input could not listen on port" << m_inputPort << ":" << error;
    return ok;
}

bool OSCManager::setEnabled(bool on)
{
    m_follower->follow();
    m_enabled = on;
    if (!on) {
        m_input.close();
        return true;
    }
    return bindInput();
}

void OSCManager::setInputPort(int port)
{
    if (port == m_outputPort || port < 0 || port > 65535)
        return;
    m_inputPort = port;
    if (m_enabled)
        bindInput();
}

void OSCManager::setOutputPort(int port)
{
    if (port == m_inputPort || port < 0 || port > 65535)
        return;
    m_outputPort = port;
}

void OSCManager::setOutputIp(const QString& address)
{
    std::lock_guard<std::mutex> guard(m_outputMutex);
    m_outputIp = address;
}

QString OSCManager::outputIp() const
{
    std::lock_guard<std::mutex> guard(m_outputMutex);
    return m_outputIp;
}

bool OSCManager::isListening() const
{
    return m_input.isBound();
}

quint16 OSCManager::boundPort() const
{
    return m_input.localPort();
}

void OSCManager::onReadyToRead()
{
    m_input.readPending();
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
    if (!std::isfinite(value)) {
        // No control has a place for it: a NaN compares false everywhere and
        // an infinity overflows every conversion it reaches.
        error = QStringLiteral("Argument is not a finite number");
        return false;
    }
    // The inputs run their actions, whose feedback takes the binding
    // controller's lock and other protocols' (ranked before this one): they
    // are called after the lock is released. Inputs go away only on this
    // thread, so the ones taken here are still there.
    std::vector<OSCInput*> targets;
    std::shared_ptr<OSCCatalogue> catalogue;
    {
        ThreadAwareLocker guard(m_mutex);
        if (m_observer)
            m_observer(message.address, value);
        if (LearnModeSwitch::osc().isLearningActive())
            emit addressReceived(message.address);
        if (m_learningInput) {
            m_learningInput->setBinding(binding::OSC(m_learningInput->binding(), message.address), [] {});
            return true;
        }
        forEachInput([&](InputType* input) {
            if (input->binding().address == message.address)
                targets.push_back(static_cast<OSCInput*>(input));
        });
        if (!targets.empty())
            setReceiving(message.address, true);
        catalogue = m_catalogue;
    }
    for (OSCInput* input : targets)
        input->onMessage(value);
    if (!targets.empty())
        releaseReceiving(message.address);
    if (catalogue)
        catalogue->dispatch(message);
    return true;
}

void OSCManager::releaseReceiving(const QString& address)
{
    auto release = [this, address] { setReceiving(address, false); };
    // The inputs' clients hand their work (a control taking the value) to
    // the GUI thread; a task handed over after them runs after them, so the
    // controls that changed have asked isReceiving by then.
    QCoreApplication* app = QCoreApplication::instance();
    if (app)
        QMetaObject::invokeMethod(app, std::move(release), Qt::QueuedConnection);
    else
        release();
}

void OSCManager::setMessageObserver(MessageObserver observer)
{
    ThreadAwareLocker guard(m_mutex);
    m_observer = std::move(observer);
}

void OSCManager::setCatalogue(std::unique_ptr<OSCCatalogue> catalogue)
{
    ThreadAwareLocker guard(m_mutex);
    if (m_catalogue && catalogue)
        m_catalogue->moveRunTimeTemplatesTo(*catalogue);
    m_catalogue = std::move(catalogue);
}

OSCCatalogue* OSCManager::catalogue() const
{
    ThreadAwareLocker guard(m_mutex);
    return m_catalogue.get();
}

std::shared_ptr<OSCCatalogue> OSCManager::currentCatalogue(bool make)
{
    ThreadAwareLocker guard(m_mutex);
    if (!m_catalogue && make)
        m_catalogue = std::make_shared<OSCCatalogue>();
    return m_catalogue;
}

bool OSCManager::addTemplate(OSCCatalogue::CommandTemplate entry)
{
    return currentCatalogue(true)->addRunTimeTemplate(std::move(entry));
}

bool OSCManager::addTemplateFor(QObject* control, OSCCatalogue::CommandTemplate entry)
{
    if (!control)
        return false;
    entry.owner = control;
    if (!addTemplate(std::move(entry)))
        return false;
    // Every entry of the control goes at its first call; the others find
    // none left.
    QObject::connect(control, &QObject::destroyed, this, [this, control] { removeTemplatesOf(control); },
                     Qt::DirectConnection);
    return true;
}

int OSCManager::removeTemplatesOf(const void* owner)
{
    const std::shared_ptr<OSCCatalogue> catalogue = currentCatalogue();
    return catalogue ? catalogue->removeTemplatesOf(owner) : 0;
}

bool OSCManager::sendBundle(const QString& address, float value)
{
    const QHostAddress destination(outputIp());
    if (destination.isNull() || address.isEmpty())
        return false;
    const QByteArray packet = OSCPacket::feedbackBundle(address, value);
    if (packet.isEmpty())
        return false;
    return m_sender.send(packet, destination, quint16(m_outputPort.load()));
}

int OSCManager::sendFeedback(const QString& address, const QString& command, float x)
{
    int sent = 0;
    if (m_enabled) {
        if (!address.isEmpty())
            sent += sendBundle(address, x) ? 1 : 0;
        sent += sendCatalogueFeedback(command, x);
    }
    if (address.isEmpty())
        return sent;
    // The inputs are delivered to and go away on the render thread: they
    // take the state there, in order with the messages that reach them.
    m_follower->run([this, address, x] {
        const QVariant state = QVariant(double(x));
        forEachInput([&](InputType* input) {
            if (input->binding().address == address)
                input->setStateFromValue(state);
        });
    });
    return sent;
}

int OSCManager::sendCatalogueFeedback(const QString& command, float x)
{
    const std::shared_ptr<OSCCatalogue> catalogue = currentCatalogue();
    if (!catalogue || command.isEmpty())
        return 0;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        int sent = 0;
        for (const OSCCatalogue::FeedbackArgs& message : catalogue->feedback({command, x}))
            sent += sendBundle(message.address, message.value) ? 1 : 0;
        return sent;
    }
    // The producers read the sequencer, the groups and the sources, which
    // belong to the GUI thread: they run there, and the messages go out
    // from there, after the binding's own address, to the destination of
    // now.
    const QHostAddress destination(outputIp());
    const quint16 port = quint16(m_outputPort.load());
    QMetaObject::invokeMethod(
        app,
        [this, catalogue, command, x, destination, port] {
            if (!m_enabled || destination.isNull())
                return;
            for (const OSCCatalogue::FeedbackArgs& message : catalogue->feedback({command, x})) {
                const QByteArray packet = OSCPacket::feedbackBundle(message.address, message.value);
                if (!packet.isEmpty())
                    m_sender.send(packet, destination, port);
            }
        },
        Qt::QueuedConnection);
    return 0;
}

std::optional<float> OSCManager::feedbackNumber(const QVariant& value, const RangedSettings* range)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const float x = value.toFloat();
    // Not clamped: the controller gets the value as it stands.
    return range ? range->normalize(x) : x;
}

void OSCManager::feedback(InputType* input, const QVariant& value, const QString& command,
                          const RangedSettings* range)
{
    const std::optional<float> x = feedbackNumber(value, range);
    if (!x)
        return;
    QString address;
    if (input) {
        ThreadAwareLocker guard(m_mutex);
        address = input->binding().address;
    }
    sendFeedback(address, command, *x);
}

void OSCManager::actionFeedback(int actionId, const QVariant& value, const QString& command,
                                const RangedSettings* actionRange)
{
    QString address;
    std::optional<float> x;
    {
        // The input stays while the lock is held; the sending runs outside it.
        ThreadAwareLocker guard(m_mutex);
        const auto it = m_actionInputs.find(actionId);
        InputType* input = it == m_actionInputs.end() ? nullptr : it->second;
        if (input)
            address = input->binding().address;
        x = feedbackNumber(value, input && input->bindingRange() ? input->bindingRange() : actionRange);
    }
    if (x)
        sendFeedback(address, command, *x);
}

int OSCManager::feedbackIfNotReceiving(const QString& address, const QString& command, float x)
{
    if (!m_enabled || isReceiving(address))
        return 0;
    return sendFeedback(address, command, x);
}

OSCInput* OSCManager::createInput(int valueType)
{
    return newInputRessource<OSCInputTraits>(valueType);
}

} // namespace OV2
