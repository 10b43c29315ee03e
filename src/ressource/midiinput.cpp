#include "src/ressource/midiinput.h"

#include "src/ressource/midimanager.h"

namespace OV2 {

MidiInput::MidiInput()
{
    // A client connecting later waits for the next message.
    setPushOnConnect(false);
}

MidiInput::~MidiInput()
{
    if (MidiManager* manager = MidiManager::existingInstance())
        manager->forgetMidiInput(this);
}

void MidiInput::startLearning()
{
    MidiManager::instance().startLearning(this);
}

void MidiInput::setBinding(const binding::MIDI& record, std::function<void()>)
{
    Input<binding::MIDI>::setBinding(record, [this] {
        if (MidiManager* manager = MidiManager::existingInstance())
            manager->addInputToBucket(this);
    });
}

} // namespace OV2
