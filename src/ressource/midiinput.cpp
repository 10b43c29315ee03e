/*
 * Connects MIDI inputs, and the generic protocol code behind ProtocolRow, to the one MidiManager.
 * Binding an input files it under its device, which is how later messages find it; leaving the
 * manager undoes that. The learning hooks go through the same manager.
 */
#include "src/ressource/midiinput.h"

#include "src/ressource/midimanager.h"
#include "src/ressource/keyboardmanager.h"

namespace OV2 {

MidiInput::~MidiInput()
{
    leaveManager();
}

void MidiInput::leaveManager()
{
    // instance() would build a manager just to leave it; existingInstance() is null before one is
    // complete and once its destruction has begun.
    if (MidiManager* manager = MidiManager::existingInstance())
        manager->forgetMidiInput(this);
}

void MidiInput::startLearning()
{
    MidiManager::instance().startLearning(this);
}

void MidiInput::setBinding(const binding::MIDI& record, std::function<void()>)
{
    // The manager may not exist yet (a project loads its bindings before any
    // MIDI use): create it, or the input is never filed under its device.
    Input<binding::MIDI>::setBinding(record, [this] { MidiManager::instance().addInputToBucket(this); });
}

void ProtocolRow<binding::MIDI>::endOtherLearning()
{
    KeyboardManager::instance().stopLearning();
}

void ProtocolRow<binding::MIDI>::stopLearning()
{
    MidiManager::instance().takeLearningTarget();
}

void ProtocolRow<binding::MIDI>::connectLearned(QObject* context, std::function<void(const binding::MIDI&)> learned)
{
    // With context as the receiver, Qt drops the connection when that object is destroyed.
    QObject::connect(&MidiManager::instance(), &MidiManager::messageReceived, context,
                     [learned = std::move(learned)](const MidiMessageInfo& info) { learned(binding::MIDI(info)); });
}

void ProtocolRow<binding::MIDI>::observeMessages(std::function<void(const ControllerMessage&)> observer)
{
    MidiManager::instance().setMessageObserver(
        [observer = std::move(observer)](unsigned int, unsigned int channel, unsigned int control, int value) {
            // The port index is dropped, and the value stays in the control's 0..127.
            ControllerMessage message;
            message.channel = int(channel);
            message.control = int(control);
            message.value = float(value);
            observer(message);
        });
}

} // namespace OV2
