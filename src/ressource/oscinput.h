#pragma once

// An input driven by one OSC address; the value is the first argument.

#include "src/ressource/bindingosc.h"
#include "src/ressource/input.h"
#include "src/ressource/ressource.h"

namespace OV2 {

class OSCInput : public Input<binding::OSC>, public virtual Ressource
{
public:
    OSCInput();
    // Leaves its manager's lists (and stops learning if it was learning).
    ~OSCInput() override;

    void startLearning() override;
    Ressource* asRessource() override { return this; }
    RessourceID ressourceId() const override { return id(); }
    virtual void onMessage(float value) = 0;
};

} // namespace OV2
