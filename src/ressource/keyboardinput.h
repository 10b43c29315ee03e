#pragma once

// An input driven by one computer key; release is 0 for a press, 1 for a release.

#include "src/ressource/bindingkey.h"
#include "src/ressource/input.h"
#include "src/ressource/ressource.h"

namespace OV2 {

class KeyboardInput : public Input<binding::Key>, public virtual Ressource
{
public:
    KeyboardInput();
    // Leaves its manager's lists (and stops learning if it was learning).
    ~KeyboardInput() override;

    void startLearning() override;
    Ressource* asRessource() override { return this; }
    RessourceID ressourceId() const override { return id(); }
    virtual void onMessage(int release) = 0;
};

} // namespace OV2
