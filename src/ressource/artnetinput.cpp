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

} // namespace OV2
