#include "src/ressource/keyboardinput.h"

#include "src/ressource/keyboardmanager.h"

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

} // namespace OV2
