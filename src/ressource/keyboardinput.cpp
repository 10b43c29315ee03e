#include "src/ressource/keyboardinput.h"

#include "src/ressource/keyboardmanager.h"
#include "src/ressource/midimanager.h"

namespace OV2 {

KeyboardInput::~KeyboardInput()
{
    leaveManager();
}

void KeyboardInput::leaveManager()
{
    if (KeyboardManager* manager = KeyboardManager::existingInstance())
        manager->forgetInput(this);
}

void KeyboardInput::startLearning()
{
    KeyboardManager::instance().setLearningInput(this);
}

void ProtocolRow<binding::Key>::endOtherLearning()
{
    MidiManager::instance().takeLearningTarget();
}

void ProtocolRow<binding::Key>::stopLearning()
{
    KeyboardManager::instance().stopLearning();
}

} // namespace OV2
