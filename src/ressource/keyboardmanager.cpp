#include "src/ressource/keyboardmanager.h"

#include "src/ressource/bindablekey.h"
#include "src/ressource/keyboardboolressource.h"
#include "src/ressource/keyboardfloatressource.h"
#include "src/ressource/keyboardtoggleressource.h"

#include <atomic>

namespace OV2 {

namespace {

std::atomic<KeyboardManager*> g_keyboardManager{nullptr};

} // namespace

KeyboardManager& KeyboardManager::instance()
{
    static KeyboardManager manager;
    return manager;
}

KeyboardManager* KeyboardManager::existingInstance()
{
    return g_keyboardManager.load();
}

KeyboardManager::KeyboardManager()
{
    g_keyboardManager = this;
}

KeyboardManager::~KeyboardManager()
{
    g_keyboardManager = nullptr;
}

bool KeyboardManager::handleKey(int key, bool release, bool autoRepeat)
{
    ThreadAwareLocker guard(m_mutex);
    if (isBindableKey(key)) {
        if (m_learningInput) {
            m_learningInput->setBinding(binding::Key(m_learningInput->binding(), key), [] {});
            if (release)
                emit keyReceived(key);
            return true;
        }
        if (autoRepeat)
            return false;
        bool handled = false;
        std::vector<InputType*> targets;
        forEachInput([&](InputType* input) {
            if (input->binding().key == key)
                targets.push_back(input);
        });
        // The lock is not held while an input handles the key.
        guard.release();
        for (InputType* input : targets) {
            if (!handled && key == m_lastKey && release == m_lastRelease)
                break;
            static_cast<KeyboardInput*>(input)->onMessage(release ? 1 : 0);
            m_lastKey = key;
            m_lastRelease = release;
            handled = true;
        }
        return false;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (m_learningInput)
            m_learningInput->resetBinding();
        emit deletePressed();
    }
    return false;
}

KeyboardInput* KeyboardManager::createInput(int valueType)
{
    switch (valueType) {
    case 0: return new KeyboardBoolRessource();
    case 1: return new KeyboardToggleRessource();
    case 2: return new KeyboardFloatRessource();
    default: return nullptr;
    }
}

} // namespace OV2
