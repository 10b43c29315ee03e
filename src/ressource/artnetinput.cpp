/*
 * Ties Art-Net inputs and the learning calls of a protocol row to the one ArtnetManager.
 */
#include "src/ressource/artnetinput.h"

#include "src/ressource/artnetmanager.h"
#include "src/ressource/midimanager.h"

namespace OV2 {

ArtnetInput::~ArtnetInput()
{
    leaveManager();
}

void ArtnetInput::leaveManager()
{
    // instance() would create a manager just to leave it, or return one already destroyed at
    // program end; this lookup gives null instead.
    if (ArtnetManager* manager = ArtnetManager::existingInstance())
        manager->forgetInput(this);
}

void ArtnetInput::startLearning()
{
    ArtnetManager::instance().setLearningInput(this);
}

void ProtocolRow<binding::Artnet>::endOtherLearning()
{
    MidiManager::instance().takeLearningTarget();
}

void ProtocolRow<binding::Artnet>::stopLearning()
{
    ArtnetManager::instance().stopLearning();
}

void ProtocolRow<binding::Artnet>::connectLearned(QObject* context, std::function<void(const binding::Artnet&)> learned)
{
    // The connection ends with the context object, and the function runs on that object's thread.
    QObject::connect(&ArtnetManager::instance(), &ArtnetManager::channelReceived, context,
                     [learned = std::move(learned)](int channel) { learned(binding::Artnet(channel)); });
}

void ProtocolRow<binding::Artnet>::observeMessages(std::function<void(const ControllerMessage&)> observer)
{
    // Runs under the manager's lock, so the observer must be brief. The value is passed as the raw
    // 0..255, not scaled.
    ArtnetManager::instance().setChannelObserver([observer = std::move(observer)](int channel, int value) {
        ControllerMessage message;
        message.channel = channel;
        message.value = float(value);
        observer(message);
    });
}

} // namespace OV2
