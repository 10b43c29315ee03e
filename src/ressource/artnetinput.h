#pragma once

// An input driven by one Art-Net channel; the value is 0..255.

#include "src/ressource/bindingartnet.h"
#include "src/ressource/input.h"
#include "src/ressource/ressource.h"

namespace OV2 {

class ArtnetInput : public Input<binding::Artnet>, public virtual Ressource
{
public:
    ArtnetInput();
    // Leaves its manager's lists (and stops learning if it was learning).
    ~ArtnetInput() override;

    void startLearning() override;
    Ressource* asRessource() override { return this; }
    RessourceID ressourceId() const override { return id(); }
    virtual void onMessage(int value) = 0;
};

} // namespace OV2
