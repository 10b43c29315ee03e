#pragma once

// Connects to one MIDI controller at a time, through a MIDI service
// (MidiBackend: RtMidi's ALSA sequencer, or JACK where the system has no
// sequencer): moves every incoming message to its own thread (the render
// thread), binds it to the input being learned or hands it to the inputs
// bound to that device, channel and control, and sends LED feedback back to
// the same device. With no MIDI service or no device present it lists none
// and opens nothing.

#include "src/ressource/bindingmidi.h"
#include "src/ressource/midibackend.h"
#include "src/ressource/midiinput.h"
#include "src/ressource/midimessageinfo.h"
#include "src/ressource/protocolmanager.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace OV2 {
class RenderThreadFollower;
}

namespace OV2 {

class MidiManager : public QObject, public ProtocolManager<binding::MIDI>
{
    Q_OBJECT

public:
    // (input port index, channel, first data byte, second data byte) of
    // every accepted channel message of the open device.
    using MessageCallback = std::function<void(unsigned int, unsigned int, unsigned int, int)>;

    static MidiManager& instance();
    static MidiManager* existingInstance();

    // While set, messages from the devices are dropped (the application is
    // closing).
    static void setClosing(bool closing);
    static bool isClosing();

    ~MidiManager() override;

    // Closes every device and talks to that service from then on (null: no
    // MIDI service).
    void setBackend(std::unique_ptr<MidiBackend> backend);
    // "ALSA", "JACK", ...; empty without a MIDI service.
    std::string serviceName() const;

    // Names of the MIDI input ports; empty without a MIDI service. Any thread.
    std::vector<std::string> inputDevices() const;
    // The device whose input port is open; empty when none. Any thread.
    std::string currentDevice() const;
    // Closes the open device; opens the named one when it is listed (ALSA's
    // changing client numbers left aside). Returns whether its input port is
    // open.
    bool switchToDevice(const std::string& name);
    // Returns false (logged) for a device that was never opened.
    bool closeDevice(const std::string& name);
    void closeAllDevices();

    // Refused when enabling on a loopback device; a change is stored in the
    // setting "midi/feedbackEnabled".
    void setFeedbackEnabled(bool on);
    bool isFeedbackEnabled() const { return m_feedbackEnabled.load(); }
    // False for loopback ports ("loopMIDI", ALSA's "Midi Through"), which
    // would send the feedback straight back in.
    static bool supportsFeedback(const QString& deviceName);

    void setMessageObserver(MessageCallback callback) { m_messageCallback = std::move(callback); }
    void setMessageCallback(MessageCallback callback) { setMessageObserver(std::move(callback)); }

    // MIDI keeps its own learning target, without the lock (render thread).
    MidiInput* startLearning(MidiInput* input);
    MidiInput* takeLearningTarget();
    MidiInput* learningTarget() const { return m_learningTarget; }

    // Files the input under the device of its binding (out of any other).
    void addInputToBucket(MidiInput* input);
    bool removeInputFromBucket(MidiInput* input, const std::string& device);
    // Leaves the buckets, the learning target and the shared lists.
    void forgetMidiInput(MidiInput* input);

    // One message of a device, on the manager's thread. Anything but a
    // channel message of three bytes is ignored.
    void handleMessage(const std::string& device, const std::vector<std::uint8_t>& bytes);
    // Note-on/off for note bindings, control change otherwise; false when
    // nothing was sent (feedback off, no open output for the device).
    bool sendFeedback(const MidiMessageInfo& info, std::uint8_t value);
    // A learnable widget's value x (0..1) to the LEDs of the controls bound
    // to it; a sequencer toggle lights in its own colour.
    void feedbackForLearnable(const QString& bindingText, const QString& commandPath, float x);

    // A bound action's value to the LED of its control: a bool lights at 96
    // or 1; a number, normalised by the range when there is one, clamped to
    // 0..1, at its part of 127. The inputs bound to that control follow it.
    void feedback(InputType* input, const QVariant& value, const QString& command,
                  const RangedSettings* range) override;
    void feedbackValue(InputType* input, const QVariant& value, const RangedSettings* range) override;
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

private slots:
    void onDeleteKeyPressed();

private:
    struct DeviceEntry;

    MidiManager();
    // Under m_deviceMutex.
    bool openDeviceLocked(const std::string& name, unsigned index);
    DeviceEntry* entryLocked(const std::string& name) const;
    DeviceEntry* outputEntryLocked(const std::string& name) const;
    std::string currentDeviceLocked() const;
    void closeDeviceLocked(DeviceEntry& device);
    // The bucket of a device, keyed by its name without ALSA's numbers, so
    // that a binding outlives a new plugging; null when there is none.
    std::vector<MidiInput*>* bucketOf(const std::string& device);
    // The inputs whose binding names that control get the state x (0..127),
    // on the manager's thread (queued there from another).
    void setStateOfInputs(const MidiMessageInfo& info, unsigned state);

    // Guards the service and the devices (the settings dialog reads them on
    // the GUI thread while the render thread switches). A leaf: nothing is
    // taken inside it, and the driver's threads never take it.
    mutable std::mutex m_deviceMutex;
    std::unique_ptr<MidiBackend> m_backend;
    std::unordered_map<std::string, std::unique_ptr<DeviceEntry>> m_devices;

    // Render thread only.
    std::unordered_map<std::string, std::vector<MidiInput*>> m_buckets;
    MidiInput* m_learningTarget = nullptr;
    MessageCallback m_messageCallback;

    std::atomic<bool> m_feedbackEnabled{true};
    // Incoming messages are queued to the manager's thread: it must be a
    // live render thread.
    std::unique_ptr<RenderThreadFollower> m_follower;
};

} // namespace OV2
