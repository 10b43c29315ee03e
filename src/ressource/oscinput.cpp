/*
 * Forwards the learning and observing requests of OSC inputs and binding rows to the single
 * OSCManager, keeping no state here.
 */
#include "src/ressource/oscinput.h"

#include "src/ressource/oscmanager.h"

namespace OV2 {

OSCInput::~OSCInput()
{
    leaveManager();
}

void OSCInput::leaveManager()
{
    // Null before the manager is made and after its destruction, so an input outliving it skips
    // the call.
    if (OSCManager* manager = OSCManager::existingInstance())
        manager->forgetInput(this);
}

void OSCInput::startLearning()
{
    OSCManager::instance().setLearningInput(this);
}

void ProtocolRow<binding::OSC>::endOtherLearning()
{
    // OSC learning ends no other protocol's.
}

void ProtocolRow<binding::OSC>::stopLearning()
{
    OSCManager::instance().stopLearning();
}

void ProtocolRow<binding::OSC>::connectLearned(QObject* context, std::function<void(const binding::OSC&)> learned)
{
    // The connection ends with context; if that lives on another thread, the address is queued
    // there.
    QObject::connect(&OSCManager::instance(), &OSCManager::addressReceived, context,
                     [learned = std::move(learned)](const QString& address) { learned(binding::OSC(address)); });
}

void ProtocolRow<binding::OSC>::observeMessages(std::function<void(const ControllerMessage&)> observer)
{
    // Replaces any earlier observer. deliver calls it under the manager's lock, before learning
    // can consume the message.
    OSCManager::instance().setMessageObserver([observer = std::move(observer)](const QString& address, float value) {
        ControllerMessage message;
        message.address = address;
        message.value = value;
        observer(message);
    });
}

} // namespace OV2
