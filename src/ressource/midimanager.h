#pragma once

// Connects to one MIDI controller at a time (RtMidi): moves every incoming
// message to its own thread (the render thread), binds it to the input being
// learned or hands it to the inputs bound to that device, channel and control,
// and sends LED feedback back to the same device. With no MIDI service or no
// device present it lists none and opens nothing.

#include "src/ressource/bindingmidi.h"
#include "src/ressource/midiinput.h"
#include "src/ressource/midimessageinfo.h"
#include "src/ressource/protocolmanager.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class RtMidiIn;
class RtMidiOut;

namespace OV2 {
class RenderThreadFollower;
}

namespace OV2 {

class MidiManager : public QObject, public ProtocolManager<binding::MIDI>
{
    Q_OBJECT

public:
    // (input port index, channel, first data byte, second data byte) of
    // every accepted channel message.
    using MessageCallback = std::function<void(unsigned int, unsigned int, unsigned int, int)>;

    static MidiManager& instance();
    static MidiManager* existingInstance();

    ~MidiManager() override;

    // Names of the MIDI input ports; empty without a MIDI service.
    std::vector<std::string> inputDevices() const;
    // The device whose input port is open; empty when none.
    std::string currentDevice() const;
    // Closes the open device; opens the named one when it is listed.
    // Returns whether its input port is open.
    bool switchToDevice(const std::string& name);
    // Returns false (logged) for a device that was never opened.
    bool closeDevice(const std::string& name);
    void closeAllDevices();

    // Refused when enabling on a "loopMIDI" device; a change is stored in
    // the setting "midi/feedbackEnabled".
    void setFeedbackEnabled(bool on);
    bool isFeedbackEnabled() const { return m_feedbackEnabled; }
    static bool supportsFeedback(const QString& deviceName);

    void setMessageCallback(MessageCallback callback) { m_messageCallback = std::move(callback); }
    void setMessageObserver(MessageCallback callback) { setMessageCallback(std::move(callback)); }
    // The learn-mode switch: while on, received messages are announced.
    void setLearnMode(bool on) { m_learnMode = on; }

    // MIDI keeps its own learning target, without the lock (render thread).
    MidiInput* startLearning(MidiInput* input);
    MidiInput* takeLearningTarget();
    MidiInput* learningTarget() const { return m_learningTarget; }

    // Files the input under the device of its binding (out of any other).
    void addInputToBucket(MidiInput* input);
    bool removeInputFromBucket(MidiInput* input, const std::string& device);
    // Leaves the buckets, the learning target and the shared lists.
    void forgetMidiInput(MidiInput* input);

    // One message of a device, on the manager's thread.
    void handleMessage(const std::string& device, const std::vector<std::uint8_t>& bytes);
    // Note-on/off for note bindings, control change otherwise.
    bool sendFeedback(const MidiMessageInfo& info, std::uint8_t value);

    // The bound LED goes dark when its binding leaves.
    void onBindingReleased(binding::MIDI binding) override;
    // Its messages stop reaching it.
    void onActionInputRemoved(InputType* input) override;

    // 0 bool, 1 toggle, 2 float; null for another type.
    MidiInput* createInput(int valueType) override;

signals:
    void messageReceived(const OV2::MidiMessageInfo& message);
    void feedbackEnabledChanged(bool enabled);
    void switchedToDevice(const QString& deviceName);

public slots:
    void onDeleteKeyPressed();

private:
    struct DeviceEntry;

    MidiManager();
    bool openDevice(const std::string& name);
    DeviceEntry* entry(const std::string& name) const;

    std::unique_ptr<RtMidiIn> m_probeIn;
    std::unique_ptr<RtMidiOut> m_probeOut;
    std::unordered_map<std::string, std::unique_ptr<DeviceEntry>> m_devices;
    std::unordered_map<std::string, std::vector<MidiInput*>> m_buckets;
    MidiInput* m_learningTarget = nullptr;
    bool m_feedbackEnabled = true;
    bool m_learnMode = false;
    MessageCallback m_messageCallback;
    // Incoming messages are queued to the manager's thread: it must be a
    // live render thread.
    std::unique_ptr<RenderThreadFollower> m_follower;
};

} // namespace OV2
