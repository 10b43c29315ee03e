#include "src/ressource/artnetinput.h"

#include "src/ressource/artnetmanager.h"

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

} // namespace OV2
