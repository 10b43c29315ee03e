/*
 * Opens MIDI ports through a backend, routes their messages to the inputs bound to them and sends
 * feedback to the controllers. A driver thread only posts bytes; handleMessage then runs on the
 * manager's thread, where it either rebinds the learning input or calls the filed inputs that
 * match. Inputs are filed in buckets keyed by the stem of their device name. m_deviceMutex guards
 * the backend and the open ports, while handleMessage reads the buckets and the learning target
 * without a lock. Feedback goes out through the device's output and also updates the state the
 * inputs compare later messages with.
 */
#include "src/ressource/midimanager.h"

#include "src/core/base/ovcheck.h"
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/midiportname.h"
#include "src/ressource/protocolinputressources.h"
#include "src/ressource/renderthreadfollower.h"
#include "src/ressource/rtmidibackend.h"

#include <QDebug>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

// Set as the last step of the constructor and cleared as the first of the destructor, so a
// half-built or dying manager is not handed out.
std::atomic<MidiManager*> g_midiManager{nullptr};
// Checked both when the driver delivers a message and when the posted message is handled, so
// messages already queued are dropped too.
std::atomic<bool> g_closing{false};

// An empty name is no loopback, so feedback can be switched on while no device is open.
bool isLoopback(const std::string& name)
{
    return !MidiManager::supportsFeedback(QString::fromStdString(name));
}

bool isApc40(const std::string& name)
{
    return name.find("APC40 mkII") != std::string::npos;
}

// Sent once each time an APC40 mkII's output opens: it switches the
// controller to the mode where the host lights its pads.
const std::vector<std::uint8_t>& apc40Introduction()
{
    static const std::vector<std::uint8_t> message{0xF0, 0x47, 0x7F, 0x29, 0x60, 0x00,
                                                   0x04, 0x42, 0x00, 0x00, 0x00, 0xF7};
    return message;
}

// x in 0..1 (anything else clamped, not a number is 0) over 127, rounded
// half away from zero.
unsigned scaled127(float x)
{
    // Infinities become 0 here too, before the clamp could turn a positive one into 127.
    if (!std::isfinite(x))
        x = 0.0f;
    // For example 0.5 gives 63.5 and so 64.
    return unsigned(std::lround(std::clamp(x, 0.0f, 1.0f) * 127.0f));
}

} // namespace

// openDeviceLocked stores an entry only when both ports were created, so the other methods use
// input and output without a null check. Either port may still be closed.
struct MidiManager::DeviceEntry
{
    std::unique_ptr<MidiBackend::InputPort> input;
    std::unique_ptr<MidiBackend::OutputPort> output;
    // Its place in the input list when it was opened, for the observer.
    unsigned portIndex = 0;
};

MidiManager& MidiManager::instance()
{
    // Built on the first call, on the caller's thread. Nothing the constructor runs may call
    // instance(), as re-entering the initialisation of a local static is undefined.
    static MidiManager manager;
    return manager;
}

MidiManager* MidiManager::existingInstance()
{
    return g_midiManager.load();
}

void MidiManager::setClosing(bool closing)
{
    g_closing = closing;
}

bool MidiManager::isClosing()
{
    // Relaxed is enough because the flag publishes no other data.
    return g_closing.load(std::memory_order_relaxed);
}

MidiManager::MidiManager()
{
    // Queued signal connections need the type registered to copy a MidiMessageInfo between
    // threads.
    qRegisterMetaType<MidiMessageInfo>("OV2::MidiMessageInfo");
    m_follower = std::make_unique<RenderThreadFollower>(this, std::function<void()>());
    m_buckets[std::string()];
    // The backend has to exist before the last device is reopened, since switchToDevice asks it
    // for the port list.
    m_backend = RtMidiBackend::createDefault();
    QSettings settings;
    const std::string last = settings.value(QStringLiteral("midi/lastUsedDevice")).toString().toStdString();
    if (!last.empty())
        switchToDevice(last);
    // Comes after the device is opened, so that the loopback test sees the current device and can
    // refuse to enable feedback.
    setFeedbackEnabled(settings.value(QStringLiteral("midi/feedbackEnabled"), true).toBool());
    // Told to other threads once whole.
    g_midiManager = this;
}

MidiManager::~MidiManager()
{
    // Inputs destroyed from here on find no manager and skip leaving it.
    g_midiManager = nullptr;
    // The ports end their driver threads: no message arrives after this.
    std::lock_guard<std::mutex> guard(m_deviceMutex);
    // The ports go before the backend that created them.
    m_devices.clear();
    m_backend.reset();
}

void MidiManager::setBackend(std::unique_ptr<MidiBackend> backend)
{
    std::lock_guard<std::mutex> guard(m_deviceMutex);
    // The old entries belong to the old backend and must go first; no device is reopened on the
    // new one.
    m_devices.clear();
    m_backend = std::move(backend);
}

std::string MidiManager::serviceName() const
{
    std::lock_guard<std::mutex> guard(m_deviceMutex);
    return m_backend ? m_backend->name() : std::string();
}

std::vector<std::string> MidiManager::inputDevices() const
{
    std::lock_guard<std::mutex> guard(m_deviceMutex);
    return m_backend ? m_backend->inputPortNames() : std::vector<std::string>();
}

std::string MidiManager::currentDevice() const
{
    std::lock_guard<std::mutex> guard(m_deviceMutex);
    return currentDeviceLocked();
}

// The Locked suffix means that the caller holds m_deviceMutex. The mutex is not recursive, so code
// under it must use these variants and not the public methods.
std::string MidiManager::currentDeviceLocked() const
{
    for (const auto& device : m_devices)
        if (device.second->input->isOpen())
            return device.first;
    return std::string();
}

MidiManager::DeviceEntry* MidiManager::entryLocked(const std::string& name) const
{
    const auto it = m_devices.find(name);
    return it == m_devices.end() ? nullptr : it->second.get();
}

// An exact name with an open output wins. Otherwise any open output with the same stem serves, so
// a binding stored under another full name of the device can still get feedback. Null when neither
// exists.
MidiManager::DeviceEntry* MidiManager::outputEntryLocked(const std::string& name) const
{
    DeviceEntry* exact = entryLocked(name);
    if (exact && exact->output->isOpen())
        return exact;
    const std::string stem = midiPortStem(name);
    for (const auto& device : m_devices)
        if (device.second->output->isOpen() && midiPortStem(device.first) == stem)
            return device.second.get();
    return nullptr;
}

bool MidiManager::switchToDevice(const std::string& name)
{
    m_follower->follow();
    bool result = false;
    std::string current;
    {
        // Held only for the block: setFeedbackEnabled and the signal below reach receivers that
        // may ask the manager for its devices, which would lock again.
        std::lock_guard<std::mutex> guard(m_deviceMutex);
        const std::vector<std::string> devices = m_backend ? m_backend->inputPortNames() : std::vector<std::string>();
        const int index = findMidiPort(devices, name);
        for (auto& device : m_devices) {
            if (device.first.empty() || !(device.second->input->isOpen() || device.second->output->isOpen()))
                continue;
            // Only the ports are closed; the entry stays in the map, so choosing the device again
            // reuses its port objects.
            closeDeviceLocked(*device.second);
            break;
        }
        // An empty name asks for no device, so a missing match is not logged.
        if (index < 0 && !name.empty())
            qInfo().noquote() << "MIDI device not found:" << QString::fromStdString(name) << "(" << devices.size()
                              << "input devices listed)";
        // Opens under the name as listed, which may differ from the requested one, and that listed
        // name becomes the map key. A failed open does not bring the previous device back.
        result = index >= 0 && openDeviceLocked(devices[std::size_t(index)], unsigned(index));
        current = currentDeviceLocked();
    }
    // Feedback sent to a loopback port would come back as input. Switching it off here also stores
    // the setting.
    if (m_feedbackEnabled && isLoopback(current))
        setFeedbackEnabled(false);
    if (result)
        emit switchedToDevice(QString::fromStdString(current));
    return result;
}

// Needs m_deviceMutex held and a backend present. The result depends on the input alone: a missing
// or failing output leaves the device usable for receiving.
bool MidiManager::openDeviceLocked(const std::string& name, unsigned index)
{
    std::string error;
    DeviceEntry* device = entryLocked(name);
    if (!device) {
        auto made = std::make_unique<DeviceEntry>();
        // The driver's thread only copies the bytes and posts them here.
        made->input = m_backend->createInput(
            [this, name](const std::vector<std::uint8_t>& bytes) {
                if (isClosing())
                    return;
                // The callback must not take m_deviceMutex, because ports are closed and destroyed
                // with it held. The name and bytes are captured by copy, as the call runs after
                // the driver's buffer may be gone.
                QMetaObject::invokeMethod(
                    this, [this, name, bytes] { handleMessage(name, bytes); }, Qt::QueuedConnection);
            },
            error);
        if (made->input)
            made->output = m_backend->createOutput(error);
        // When either port could not be created, both are dropped with made, and error keeps the
        // driver's text for the warning below.
        if (made->input && made->output) {
            device = made.get();
            m_devices[name] = std::move(made);
        }
    }
    bool result = device && device->input->open(index, error);
    if (result) {
        device->portIndex = index;
        // Outputs have their own list and numbering, so the input's index cannot be reused. A
        // negative result means no matching output and is not reported.
        const int output = findMidiFeedbackPort(m_backend->outputPortNames(), name);
        std::string outputError;
        if (output >= 0 && device->output->open(unsigned(output), outputError)) {
            if (isApc40(name) && !device->output->send(apc40Introduction(), outputError))
                qWarning().noquote() << "Could not send the APC40 mkII introduction:"
                                     << QString::fromStdString(outputError);
        } else if (output >= 0) {
            qWarning().noquote() << "Could not open the MIDI output of" << QString::fromStdString(name) << ":"
                                 << QString::fromStdString(outputError);
        }
    } else {
        qWarning().noquote() << "Could not connect to midi device:" << QString::fromStdString(error);
        // Dropping the entry makes the next attempt create new ports. The name is read again after
        // this, so it must not be a reference to the erased key.
        m_devices.erase(name);
        qWarning().noquote() << "An error occurred during MIDI device port opening : device ="
                             << QString::fromStdString(name);
    }
    return result;
}

void MidiManager::closeDeviceLocked(DeviceEntry& device)
{
    device.input->close();
    device.output->close();
}

bool MidiManager::closeDevice(const std::string& name)
{
    std::lock_guard<std::mutex> guard(m_deviceMutex);
    DeviceEntry* device = entryLocked(name);
    if (!ov_verify(device != nullptr, OV_CHECK_MSG("src/ressource/midimanager", "No such midi input to close")))
        return false;
    closeDeviceLocked(*device);
    return true;
}

void MidiManager::closeAllDevices()
{
    std::lock_guard<std::mutex> guard(m_deviceMutex);
    for (auto& device : m_devices)
        closeDeviceLocked(*device.second);
}

bool MidiManager::supportsFeedback(const QString& deviceName)
{
    return !deviceName.contains(QLatin1String("loopMIDI")) && !deviceName.contains(QLatin1String("Midi Through"));
}

void MidiManager::setFeedbackEnabled(bool on)
{
    // currentDevice() takes m_deviceMutex, so callers must not hold it when enabling.
    if (on && isLoopback(currentDevice()))
        return;
    // Exchanging and comparing in one step means that an unchanged setting is neither stored nor
    // signalled.
    if (m_feedbackEnabled.exchange(on) == on)
        return;
    QSettings().setValue(QStringLiteral("midi/feedbackEnabled"), on);
    emit feedbackEnabledChanged(on);
}

MidiInput* MidiManager::startLearning(MidiInput* input)
{
    // The old target is cleared before the new one is marked, so starting again on the same input
    // leaves it learning. A null input just ends learning.
    MidiInput* previous = m_learningTarget;
    if (previous)
        previous->setLearning(false);
    m_learningTarget = input;
    if (input)
        input->setLearning(true);
    return previous;
}

MidiInput* MidiManager::takeLearningTarget()
{
    MidiInput* target = m_learningTarget;
    if (target)
        target->setLearning(false);
    m_learningTarget = nullptr;
    return target;
}

std::vector<MidiInput*>* MidiManager::bucketOf(const std::string& device)
{
    // Ports whose names share a stem share a bucket.
    const auto it = m_buckets.find(midiPortStem(device));
    return it == m_buckets.end() ? nullptr : &it->second;
}

void MidiManager::addInputToBucket(MidiInput* input)
{
    // Removing the input from every bucket first keeps it filed once, even when it was bound to
    // another device before. Its new binding must already be set, as the key is read from it.
    for (auto& bucket : m_buckets) {
        auto& list = bucket.second;
        list.erase(std::remove(list.begin(), list.end(), input), list.end());
    }
    m_buckets[midiPortStem(input->binding().info.device)].push_back(input);
}

bool MidiManager::removeInputFromBucket(MidiInput* input, const std::string& device)
{
    std::vector<MidiInput*>* list = bucketOf(device);
    if (!list)
        return false;
    const auto it = std::find(list->begin(), list->end(), input);
    if (it == list->end())
        return false;
    list->erase(it);
    return true;
}

void MidiManager::forgetMidiInput(MidiInput* input)
{
    // Searches every bucket instead of trusting the current binding to name the right one.
    for (auto& bucket : m_buckets) {
        auto& list = bucket.second;
        list.erase(std::remove(list.begin(), list.end(), input), list.end());
    }
    if (m_learningTarget == input)
        m_learningTarget = nullptr;
    forgetInput(input);
}

void MidiManager::handleMessage(const std::string& device, const std::vector<std::uint8_t>& bytes)
{
    // Two-byte messages such as a program change end here too, since everything below reads
    // bytes[2].
    if (bytes.size() < 3 || isClosing())
        return;
    const std::uint8_t status = bytes[0];
    // Unlike midiMessageKind, this keeps a note-on of velocity 0 as 0x90, so learning from it
    // records a note-on.
    const std::uint8_t kind = status >= 0xF0 ? status : std::uint8_t(status & 0xF0);
    // Channel messages only; a data byte above 127 is no MIDI at all.
    if (kind < 0x80 || kind > 0xE0 || (bytes[1] & 0x80) || (bytes[2] & 0x80))
        return;
    // Channels count from 1 in bindings: status 0x93 is kind 0x90 on channel 4.
    const int channel = (status & 0x0F) + 1;
    const MidiMessageInfo info{device, channel, int(bytes[1]), kind};

    bool known = false;
    unsigned portIndex = 0;
    {
        std::lock_guard<std::mutex> guard(m_deviceMutex);
        if (const DeviceEntry* entry = entryLocked(device)) {
            known = true;
            portIndex = entry->portIndex;
        }
    }
    // Learning binds to the devices that are open: a message that was on its
    // way when its device closed is dropped.
    const bool learnMode = LearnModeSwitch::midi().isLearningActive();
    if ((learnMode || m_learningTarget) && !known)
        return;
    if (learnMode)
        emit messageReceived(info);
    if (m_learningTarget) {
        // A message used for learning is not delivered to any input. MidiInput::setBinding
        // replaces the empty completion with its own filing under the device.
        m_learningTarget->setBinding(binding::MIDI(m_learningTarget->binding(), info), [] {});
    } else if (std::vector<MidiInput*>* bucket = bucketOf(device)) {
        // An input may leave (even be destroyed) while an earlier one runs
        // its action: each is called only while it is still filed.
        const std::vector<MidiInput*> inputs = *bucket;
        for (MidiInput* input : inputs) {
            std::vector<MidiInput*>* live = bucketOf(device);
            if (!live || std::find(live->begin(), live->end(), input) == live->end())
                continue;
            // The message kind is not compared, so a note-off reaches an input that was bound by
            // the note-on of the same number.
            const MidiMessageInfo& bound = input->binding().info;
            if (bound.control == info.control && bound.channel == channel)
                input->onMessage(bytes);
        }
    }
    if (m_messageCallback && known)
        m_messageCallback(portIndex, unsigned(channel), bytes[1], int(bytes[2]));
}

bool MidiManager::sendFeedback(const MidiMessageInfo& info, std::uint8_t value)
{
    // A channel read from a file may be anything: outside 1..16 it would
    // turn the status byte into another message.
    if (!m_feedbackEnabled || info.channel < 0 || info.channel > 16)
        return false;
    // Channel 0 is sent as the first channel, like channel 1.
    const int ch = info.channel > 0 ? info.channel - 1 : 0;
    std::uint8_t status = 0;
    // A note binding gets a note-on, or a note-off for 0: on channel 3 the value 96 gives status
    // 0x92 and 0 gives 0x82. Every other kind is answered with a control change.
    if (info.msgType == 0x80 || info.msgType == 0x90)
        status = std::uint8_t((value != 0 ? 0x90 : 0x80) | ch);
    else
        status = std::uint8_t(0xB0 | ch);
    // The masks keep both data bytes below 0x80, where a status byte would begin.
    const std::vector<std::uint8_t> message{status, std::uint8_t(info.control & 0x7F), std::uint8_t(value & 0x7F)};
    std::string error;
    {
        std::lock_guard<std::mutex> guard(m_deviceMutex);
        DeviceEntry* device = outputEntryLocked(info.device);
        // Having no open output is an ordinary case and returns false without a warning.
        if (!device)
            return false;
        if (device->output->send(message, error))
            return true;
    }
    qWarning().noquote() << "Could not send MIDI feedback:" << QString::fromStdString(error);
    return false;
}

void MidiManager::setStateOfInputs(const MidiMessageInfo& info, unsigned state)
{
    // The inputs are delivered to and go away on the manager's thread: they
    // take the state there, in order with the messages that reach them.
    m_follower->run([this, info, state] {
        forEachInput([&](InputType* input) {
            // Compares the whole record, where message delivery looks at control and channel only.
            if (input->binding().info == info)
                input->setStateFromValue(QVariant(state));
        });
    });
}

void MidiManager::feedbackForLearnable(const QString& bindingText, const QString& commandPath, float x)
{
    static const QRegularExpression sequencerToggle(QStringLiteral("SelectedSeq / SelectedGroup / \\w* / \\w* / Toggle"));
    const unsigned state = scaled127(x);
    const bool toggle = sequencerToggle.match(commandPath).hasMatch();
    // A sequencer toggle lights with 72 or 1, while its state still follows x: x = 1 sends 72 but
    // records 127. For other commands both are the same, so 0.5 gives 64 twice.
    const std::uint8_t led = toggle ? (x != 0.0f ? 72 : 1) : std::uint8_t(state);
    std::vector<MidiMessageInfo> controls;
    {
        // The records are copied under the lock and used after it, so managerMutex is not held
        // while sendFeedback takes m_deviceMutex and calls the driver.
        ThreadAwareLocker guard(managerMutex());
        for (InputType* input : learnableInputs())
            if (input->binding().text() == bindingText)
                controls.push_back(input->binding().info);
    }
    for (const MidiMessageInfo& info : controls) {
        sendFeedback(info, led);
        setStateOfInputs(info, state);
    }
}

void MidiManager::feedback(InputType* input, const QVariant& value, const QString&, const RangedSettings* range)
{
    if (!input || !value.isValid() || value.isNull())
        return;
    const bool isBool = value.userType() == QMetaType::Bool;
    const bool on = isBool && value.toBool();
    // Without a range the value is taken as already lying in 0..1.
    const float x = isBool ? 0.0f : (range ? range->normalize(value.toFloat()) : value.toFloat());
    MidiMessageInfo info;
    {
        ThreadAwareLocker guard(managerMutex());
        info = input->binding().info;
    }
    // Off is 1 and not 0, so a note binding still receives a note-on, with velocity 1.
    sendFeedback(info, isBool ? std::uint8_t(on ? 96 : 1) : std::uint8_t(scaled127(x)));
    // The recorded state differs from the value sent: restoreState divides by 127 as integers, so
    // 96 would read as off and only 127 as on.
    setStateOfInputs(info, isBool ? (on ? 127u : 0u) : scaled127(x));
}

void MidiManager::feedbackValue(InputType* input, const QVariant& value, const RangedSettings* range)
{
    feedback(input, value, QString(), range);
}

void MidiManager::onBindingReleased(binding::MIDI binding)
{
    // Zero becomes a note-off for a note binding and a control change of value 0 for the others.
    sendFeedback(binding.info, 0);
}

void MidiManager::onActionInputRemoved(InputType* input)
{
    // The pointer is only compared with the filed ones, never dereferenced. The learning target is
    // left as it is; forgetMidiInput clears that.
    auto* midi = static_cast<MidiInput*>(input);
    for (auto& bucket : m_buckets) {
        auto& list = bucket.second;
        list.erase(std::remove(list.begin(), list.end(), midi), list.end());
    }
}

void MidiManager::onDeleteKeyPressed()
{
    // Without a learning input the key has no effect here.
    if (m_learningTarget)
        m_learningTarget->resetBinding();
}

MidiInput* MidiManager::createInput(int valueType)
{
    return newInputRessource<MidiInputTraits>(valueType);
}

} // namespace OV2
