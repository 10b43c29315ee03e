#pragma once

// What an animable parameter needs of the render side to make and retune the
// ressources that animate it. The parameter lives on the GUI thread and never
// touches those ressources itself: it hands them over, keeps their
// identifiers and asks for every later change through this door, which the
// GL manager's ressource commands implement (every call is posted to the
// render thread; none waits).

#include "src/core/base/anyvalue.h"
#include "src/core/base/ids.h"

#include <functional>
#include <memory>

namespace OV2 {

class Ressource;

class AnimationHost
{
public:
    virtual ~AnimationHost() = default;

    // Takes ownership. onAdded runs once, on any thread, with the new
    // identifier (null when the render side could not take it).
    virtual void addRessource(Ressource* ressource, std::function<void(RessourceID)> onAdded) = 0;
    // Deletes the ressource; its clients are detached first.
    virtual void removeRessource(RessourceID id) = 0;
    // Every client of the ressource leaves it.
    virtual void detachClients(RessourceID id) = 0;
    virtual void setLFOFrequency(RessourceID id, float hz) = 0;
    virtual void setLFOPhaseOffset(RessourceID id, float cycles) = 0;
    // Both ends at once, so that a range moved past its old other end does
    // not collapse on the way.
    virtual void setLFORange(RessourceID id, float minimum, float maximum) = 0;
    virtual void setLFOInterSetPhase(RessourceID id, float cycles) = 0;
    virtual void setInterpolator(RessourceID id, const AnyValue& a, const AnyValue& b, bool inverted) = 0;
    // The interpolator's input listens to `source` alone (a null source:
    // to nothing).
    virtual void setInterpolatorSource(RessourceID interpolator, RessourceID source) = 0;
};

// The host the animable parameters use; null until the render side installs
// one (parameters then stay unbound). Any thread.
std::shared_ptr<AnimationHost> animationHost();
void setAnimationHost(std::shared_ptr<AnimationHost> host);
// Clears the host only when it is still `host`.
void resetAnimationHost(const AnimationHost* host);

// The ressources of the analysed audio bands (0 bass, 1 mid, 2 high); null
// when no audio input is analysed.
RessourceID audioBandRessource(int band);
void setAudioBandRessource(int band, RessourceID id);

} // namespace OV2
