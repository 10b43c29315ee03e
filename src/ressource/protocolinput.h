#pragma once

// What every protocol's input shares: the controller side of a binding of
// binding record B (see input.h) that is also the ressource pushing the
// controller's values, receiving its protocol's messages as M. Each protocol
// keeps only its manager's doors: becoming its learning target and leaving
// its lists.

#include "src/ressource/input.h"
#include "src/ressource/ressource.h"

namespace OV2 {

template<class B, class M>
class ProtocolInput : public Input<B>, public virtual Ressource
{
public:
    using Message = M;

    ProtocolInput()
    {
        // A client connecting later waits for the next message.
        setPushOnConnect(false);
    }

    Ressource* asRessource() override { return this; }
    RessourceID ressourceId() const override { return id(); }
    virtual void onMessage(M message) = 0;
};

} // namespace OV2
