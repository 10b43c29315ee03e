/*
 * Connects keyboard inputs, and the learning steps of the keyboard's protocol row, to the keyboard
 * manager.
 */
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
    // Asks for the existing manager only, so an input destroyed after the manager's end does
    // nothing here.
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

void ProtocolRow<binding::Key>::connectLearned(QObject* context, std::function<void(const binding::Key&)> learned)
{
    // The connection is tied to the context object: once that is destroyed, the function is no
    // longer called.
    QObject::connect(&KeyboardManager::instance(), &KeyboardManager::keyReceived, context,
                     [learned = std::move(learned)](int key) { learned(binding::Key(key)); });
}

} // namespace OV2
