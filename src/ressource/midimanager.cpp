#include "src/ressource/midimanager.h"

#include "src/core/base/ovcheck.h"
#include "src/ressource/midiboolressource.h"
#include "src/ressource/midifloatressource.h"
#include "src/ressource/midikind.h"
#include "src/ressource/miditoggleressource.h"
#include "src/ressource/renderthreadfollower.h"

#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <QSettings>

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <atomic>

namespace OV2 {

namespace {

std::atomic<MidiManager*> g_midiManager{nullptr};

bool isLoopMidi(const std::string& name)
{
    return name.find("loopMIDI") != std::string::npos;
}

// Driver warnings are harmless; anything else becomes an exception that the
// opening code catches.
void throwOnError(RtMidiError::Type type, const std::string& text, void*)
{
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
        throw std::runtime_error(text);
}

} // namespace

struct MidiManager::DeviceEntry
{
    MidiManager* manager = nullptr;
    std::string name;
    std::unique_ptr<RtMidiIn> input;
    std::unique_ptr<RtMidiOut> output;
};

MidiManager& MidiManager::instance()
{
    static MidiManager manager;
    return manager;
}

MidiManager* MidiManager::existingInstance()
{
    return g_midiManager.load();
}

MidiManager::MidiManager()
{
    qRegisterMetaType<MidiMessageInfo>("OV2::MidiMessageInfo");
    m_follower = std::make_unique<RenderThreadFollower>(this, std::function<void()>());
    m_buckets[std::string()];
    try {
        m_probeIn = std::make_unique<RtMidiIn>();
        m_probeOut = std::make_unique<RtMidiOut>();
    } catch (const std::exception& e) {
        qWarning().noquote() << "No MIDI service available, no MIDI device will be listed:" << e.what();
        m_probeIn.reset();
        m_probeOut.reset();
    }
    g_midiManager = this;
    QSettings settings;
    const std::string last = settings.value(QStringLiteral("midi/lastUsedDevice")).toString().toStdString();
    if (!last.empty())
        switchToDevice(last);
    setFeedbackEnabled(settings.value(QStringLiteral("midi/feedbackEnabled"), true).toBool());
}

MidiManager::~MidiManager()
{
    g_midiManager = nullptr;
    for (auto& device : m_devices) {
        try {
            if (device.second->input)
                device.second->input->closePort();
            if (device.second->output)
                device.second->output->closePort();
        } catch (const std::exception&) {
        }
    }
}

std::vector<std::string> MidiManager::inputDevices() const
{
    std::vector<std::string> out;
    if (!m_probeIn)
        return out;
    try {
        const unsigned count = m_probeIn->getPortCount();
        for (unsigned i = 0; i < count; ++i)
            out.push_back(m_probeIn->getPortName(i));
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not list MIDI devices:" << e.what();
    }
    return out;
}

std::string MidiManager::currentDevice() const
{
    for (const auto& device : m_devices)
        if (device.second->input && device.second->input->isPortOpen())
            return device.first;
    return std::string();
}

MidiManager::DeviceEntry* MidiManager::entry(const std::string& name) const
{
    const auto it = m_devices.find(name);
    return it == m_devices.end() ? nullptr : it->second.get();
}

bool MidiManager::switchToDevice(const std::string& name)
{
    m_follower->follow();
    const std::vector<std::string> devices = inputDevices();
    const bool found = std::find(devices.begin(), devices.end(), name) != devices.end();
    for (const auto& device : m_devices) {
        const bool open = (device.second->input && device.second->input->isPortOpen())
            || (device.second->output && device.second->output->isPortOpen());
        if (open && !device.first.empty()) {
            closeDevice(device.first);
            break;
        }
    }
    if (!found && !name.empty())
        qInfo().noquote() << "MIDI device not found:" << QString::fromStdString(name) << "(" << devices.size()
                          << "input devices listed)";
    const bool result = found && openDevice(name);
    if (m_feedbackEnabled && isLoopMidi(currentDevice()))
        setFeedbackEnabled(false);
    if (result)
        emit switchedToDevice(QString::fromStdString(currentDevice()));
    return result;
}

bool MidiManager::openDevice(const std::string& name)
{
    bool result = false;
    try {
        if (!entry(name)) {
            auto device = std::make_unique<DeviceEntry>();
            device->manager = this;
            device->name = name;
            device->input = std::make_unique<RtMidiIn>(RtMidi::UNSPECIFIED, "Orvane input client", 100);
            device->output = std::make_unique<RtMidiOut>(RtMidi::UNSPECIFIED, "Orvane client");
            device->input->setErrorCallback(&throwOnError);
            device->output->setErrorCallback(&throwOnError);
            // The callback thread only copies the bytes and posts them here.
            device->input->setCallback(
                [](double, std::vector<unsigned char>* message, void* data) {
                    auto* d = static_cast<DeviceEntry*>(data);
                    if (!message)
                        return;
                    std::vector<std::uint8_t> bytes(message->begin(), message->end());
                    QPointer<MidiManager> manager(d->manager);
                    const std::string deviceName = d->name;
                    QMetaObject::invokeMethod(
                        d->manager,
                        [manager, deviceName, bytes] {
                            if (manager)
                                manager->handleMessage(deviceName, bytes);
                        },
                        Qt::QueuedConnection);
                },
                device.get());
            m_devices[name] = std::move(device);
        }
        DeviceEntry* device = entry(name);
        const std::vector<std::string> inputs = inputDevices();
        const auto in = std::find(inputs.begin(), inputs.end(), name);
        if (in != inputs.end()) {
            device->input->openPort(unsigned(in - inputs.begin()), "Orvane Input");
            result = device->input->isPortOpen();
        }
        if (result && m_probeOut) {
            const unsigned count = m_probeOut->getPortCount();
            for (unsigned i = 0; i < count; ++i) {
                if (m_probeOut->getPortName(i) != name)
                    continue;
                device->output->openPort(i, "Orvane Output");
                if (device->output->isPortOpen() && name.find("APC40 mkII") != std::string::npos) {
                    const std::vector<unsigned char> sysex{0xF0, 0x47, 0x7F, 0x29, 0x60, 0x00,
                                                           0x04, 0x42, 0x00, 0x00, 0x00, 0xF7};
                    device->output->sendMessage(&sysex);
                }
                break;
            }
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not connect to midi device:" << e.what();
        m_devices.erase(name);
        result = false;
    }
    if (!result)
        qWarning().noquote() << "An error occurred during MIDI device port opening : device =" << QString::fromStdString(name);
    return result;
}

bool MidiManager::closeDevice(const std::string& name)
{
    DeviceEntry* device = entry(name);
    if (!ov_verify(device != nullptr, OV_CHECK_MSG("src/ressource/midimanager", "No such midi input to close")))
        return false;
    try {
        device->input->closePort();
        device->output->closePort();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not close midi device:" << e.what();
    }
    return true;
}

void MidiManager::closeAllDevices()
{
    std::vector<std::string> names;
    for (const auto& device : m_devices)
        names.push_back(device.first);
    for (const std::string& name : names)
        closeDevice(name);
}

bool MidiManager::supportsFeedback(const QString& deviceName)
{
    return !deviceName.contains(QLatin1String("loopMIDI"));
}

void MidiManager::setFeedbackEnabled(bool on)
{
    if (on && isLoopMidi(currentDevice()))
        return;
    if (on == m_feedbackEnabled)
        return;
    m_feedbackEnabled = on;
    QSettings().setValue(QStringLiteral("midi/feedbackEnabled"), on);
    emit feedbackEnabledChanged(on);
}

MidiInput* MidiManager::startLearning(MidiInput* input)
{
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

void MidiManager::addInputToBucket(MidiInput* input)
{
    for (auto& bucket : m_buckets) {
        auto& list = bucket.second;
        list.erase(std::remove(list.begin(), list.end(), input), list.end());
    }
    m_buckets[input->binding().info.device].push_back(input);
}

bool MidiManager::removeInputFromBucket(MidiInput* input, const std::string& device)
{
    const auto bucket = m_buckets.find(device);
    if (bucket == m_buckets.end())
        return false;
    auto& list = bucket->second;
    const auto it = std::find(list.begin(), list.end(), input);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

void MidiManager::forgetMidiInput(MidiInput* input)
{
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
    if (bytes.size() < 3)
        return;
    const std::uint8_t status = bytes[0];
    const std::uint8_t kind = status >= 0xF0 ? status : std::uint8_t(status & 0xF0);
    if (kind < 0x80 || kind > 0xE0)
        return;
    const int channel = (status & 0x0F) + 1;
    MidiMessageInfo info{device, channel, int(bytes[1]), kind};
    if (m_learnMode)
        emit messageReceived(info);
    if (m_learningTarget) {
        m_learningTarget->setBinding(binding::MIDI(m_learningTarget->binding(), info), [] {});
    } else {
        const auto bucket = m_buckets.find(device);
        if (bucket != m_buckets.end()) {
            const std::vector<MidiInput*> inputs = bucket->second;
            for (MidiInput* input : inputs) {
                const MidiMessageInfo& bound = input->binding().info;
                if (bound.control == int(bytes[1]) && bound.channel == channel)
                    input->onMessage(bytes);
            }
        }
    }
    if (m_messageCallback) {
        const std::vector<std::string> inputs = inputDevices();
        const auto it = std::find(inputs.begin(), inputs.end(), device);
        if (it != inputs.end())
            m_messageCallback(unsigned(it - inputs.begin()), unsigned(channel), bytes[1], int(bytes[2]));
    }
}

bool MidiManager::sendFeedback(const MidiMessageInfo& info, std::uint8_t value)
{
    DeviceEntry* device = entry(info.device);
    if (!m_feedbackEnabled || !device || !device->output || !device->output->isPortOpen())
        return false;
    // A channel read from a file may be anything: outside 1..16 it would
    // turn the status byte into another message.
    if (info.channel < 0 || info.channel > 16)
        return false;
    const int ch = info.channel > 0 ? info.channel - 1 : 0;
    std::uint8_t status = 0;
    if (info.msgType == 0x80 || info.msgType == 0x90)
        status = std::uint8_t((value != 0 ? 0x90 : 0x80) | ch);
    else
        status = std::uint8_t(0xB0 | ch);
    const std::vector<unsigned char> message{status, std::uint8_t(info.control & 0x7F), std::uint8_t(value & 0x7F)};
    try {
        device->output->sendMessage(&message);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not send MIDI feedback:" << e.what();
        return false;
    }
    return true;
}

void MidiManager::onBindingReleased(binding::MIDI binding)
{
    DeviceEntry* device = entry(binding.info.device);
    if (!m_feedbackEnabled || !device || !device->output || !device->output->isPortOpen())
        return;
    if (binding.info.channel < 0 || binding.info.channel > 16)
        return;
    const int ch = binding.info.channel > 0 ? binding.info.channel - 1 : 0;
    const bool note = binding.info.msgType == 0x80 || binding.info.msgType == 0x90;
    const std::vector<unsigned char> message{std::uint8_t((note ? 0x80 : 0xB0) | ch),
                                             std::uint8_t(binding.info.control & 0x7F), 0};
    try {
        device->output->sendMessage(&message);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not send MIDI feedback:" << e.what();
    }
}

void MidiManager::onActionInputRemoved(InputType* input)
{
    auto* midi = static_cast<MidiInput*>(input);
    for (auto& bucket : m_buckets) {
        auto& list = bucket.second;
        list.erase(std::remove(list.begin(), list.end(), midi), list.end());
    }
}

void MidiManager::onDeleteKeyPressed()
{
    if (m_learningTarget)
        m_learningTarget->resetBinding();
}

MidiInput* MidiManager::createInput(int valueType)
{
    switch (valueType) {
    case 0: return new MidiBoolRessource();
    case 1: return new MidiToggleRessource();
    case 2: return new MidiFloatRessource();
    default: return nullptr;
    }
}

} // namespace OV2
