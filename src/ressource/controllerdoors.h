/*
 * Turns calls that name a protocol into calls of the family's own templates, reached through the
 * static cast in family(), so there is no virtual dispatch and no state here. The add, start,
 * reset and stop doors pass the binding type explicitly, while the set doors let it be deduced
 * from the record. A door's body is instantiated only where it is called, so a family needs just
 * the templates behind the doors it uses.
 */
#pragma once

// The named doors of a controller-input family, one per protocol and
// operation: each is its family's template for that protocol. A class with
// the family (addControllerCallback, startControllerLearning,
// setControllerBinding, resetControllerBinding and stopControllerLearning,
// each by binding type) derives from ControllerDoors<itself> to offer them.

#include "src/core/base/ids.h"

#include <functional>
#include <utility>

namespace OV2 {

namespace binding {
// Declarations are enough here because the doors only pass these records by reference.
struct Artnet;
struct Key;
struct MIDI;
struct OSC;
} // namespace binding

template<class Family>
class ControllerDoors
{
public:
    void addKeyboardInputCallback(RessourceID id, std::function<void(const binding::Key&)> f)
    {
        // The template keyword is required because Family is a dependent type: without it the <
        // would parse as less-than.
        family().template addControllerCallback<binding::Key>(id, std::move(f));
    }
    void addMidiInputCallback(RessourceID id, std::function<void(const binding::MIDI&)> f)
    {
        family().template addControllerCallback<binding::MIDI>(id, std::move(f));
    }
    void addOSCInputCallback(RessourceID id, std::function<void(const binding::OSC&)> f)
    {
        family().template addControllerCallback<binding::OSC>(id, std::move(f));
    }
    void addArtnetInputCallback(RessourceID id, std::function<void(const binding::Artnet&)> f)
    {
        family().template addControllerCallback<binding::Artnet>(id, std::move(f));
    }
    void startKeyboardLearning(RessourceID id) { family().template startControllerLearning<binding::Key>(id); }
    void startMidiLearning(RessourceID id) { family().template startControllerLearning<binding::MIDI>(id); }
    void startOSCLearning(RessourceID id) { family().template startControllerLearning<binding::OSC>(id); }
    void startArtnetLearning(RessourceID id) { family().template startControllerLearning<binding::Artnet>(id); }
    void setKeyboardBinding(RessourceID id, const binding::Key& b) { family().setControllerBinding(id, b); }
    void setMidiBinding(RessourceID id, const binding::MIDI& b) { family().setControllerBinding(id, b); }
    void setOSCBinding(RessourceID id, const binding::OSC& b) { family().setControllerBinding(id, b); }
    void setArtnetBinding(RessourceID id, const binding::Artnet& b) { family().setControllerBinding(id, b); }
    void resetKeyboardBinding(RessourceID id) { family().template resetControllerBinding<binding::Key>(id); }
    void resetMidiBinding(RessourceID id) { family().template resetControllerBinding<binding::MIDI>(id); }
    void resetOSCBinding(RessourceID id) { family().template resetControllerBinding<binding::OSC>(id); }
    void resetArtnetBinding(RessourceID id) { family().template resetControllerBinding<binding::Artnet>(id); }
    void stopKeyboardLearning() { family().template stopControllerLearning<binding::Key>(); }
    void stopMidiLearning() { family().template stopControllerLearning<binding::MIDI>(); }
    void stopOSCLearning() { family().template stopControllerLearning<binding::OSC>(); }
    void stopArtnetLearning() { family().template stopControllerLearning<binding::Artnet>(); }

protected:
    // Protected, so the class serves only as a base and outside code cannot delete a family
    // through a ControllerDoors pointer, which the non-virtual destructor would not support.
    ControllerDoors() = default;
    ~ControllerDoors() = default;

private:
    // Valid only while Family itself derives from ControllerDoors<Family>.
    Family& family() { return static_cast<Family&>(*this); }
};

} // namespace OV2
