#pragma once

// A render side for animable parameter tests: a ressource manager behind a
// host whose answers come back later on this thread, as the GL manager's
// do, or are held until the test releases them.

#include "src/ressource/animationhost.h"
#include "src/ressource/interpolator.h"
#include "src/ressource/ressourcemanager.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <functional>
#include <vector>

namespace OV2 {

class ManagerHost : public AnimationHost
{
public:
    void addRessource(Ressource* ressource, std::function<void(RessourceID)> onAdded) override
    {
        ++added;
        if (holdAnswers) {
            held.push_back([this, ressource, onAdded] { onAdded(manager.addRessource(ressource, true)); });
            return;
        }
        // Answers from a later turn of the event loop, as the render thread's.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this, ressource, onAdded] { onAdded(manager.addRessource(ressource, true)); },
            Qt::QueuedConnection);
    }
    void removeRessource(RessourceID id) override { manager.removeRessource(id); }
    void detachClients(RessourceID id) override { manager.unregisterAllClients(id); }
    void setLFOFrequency(RessourceID id, float hz) override
    {
        ++frequencyEdits;
        manager.setLFOFrequency(id, hz);
    }
    void setLFOPhaseOffset(RessourceID id, float cycles) override { manager.setLFOPhaseOffset(id, cycles); }
    void setLFORange(RessourceID id, float minimum, float maximum) override
    {
        manager.setLFOMax(id, maximum);
        manager.setLFOMin(id, minimum);
        manager.setLFOMax(id, maximum);
    }
    void setLFOInterSetPhase(RessourceID id, float cycles) override { manager.setLFOInterSetPhaseFactor(id, cycles); }
    void setInterpolator(RessourceID id, const AnyValue& a, const AnyValue& b, bool inverted) override
    {
        ++interpolatorEdits;
        if (auto* i = dynamic_cast<InterpolatorBase*>(manager.ressource(id))) {
            i->setA(a);
            i->setB(b);
            i->setInverted(inverted);
        }
    }
    void setInterpolatorSource(RessourceID interpolator, RessourceID source) override
    {
        if (auto* i = dynamic_cast<InterpolatorBase*>(manager.ressource(interpolator)))
            manager.connect(source, i->input(), true);
    }
    void releaseHeld()
    {
        auto calls = std::move(held);
        held.clear();
        for (auto& c : calls)
            c();
    }

    RessourceManager manager;
    int added = 0;
    int interpolatorEdits = 0;
    int frequencyEdits = 0;
    bool holdAnswers = false;
    std::vector<std::function<void()>> held;
};

} // namespace OV2
