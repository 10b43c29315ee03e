#pragma once

// What differs between the four protocols for the binding model, once: the
// learn-mode switch of each record type, its part of a saved binding, its
// manager, and the render side's operations on an input of that protocol.

#include "src/core/glmanager.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/binding.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscmanager.h"

#include <functional>
#include <optional>

namespace OV2 {

template<class T>
struct BindingProtocol;

template<>
struct BindingProtocol<binding::Key>
{
    using Manager = KeyboardManager;
    static constexpr LearnProtocol protocol = LearnProtocol::Keyboard;
    // The protocol as the delete-all question names it.
    static constexpr const char* questionName = "Keyboard";
    static std::optional<binding::Key> Binding::*part() { return &Binding::key; }
    static void setRecord(GLManager& gl, RessourceID id, const binding::Key& r) { gl.setKeyboardBinding(id, r); }
    static void resetRecord(GLManager& gl, RessourceID id) { gl.resetKeyboardBinding(id); }
    static void follow(GLManager& gl, RessourceID id, std::function<void(const binding::Key&)> f)
    {
        gl.addKeyboardInputCallback(id, std::move(f));
    }
};

template<>
struct BindingProtocol<binding::MIDI>
{
    using Manager = MidiManager;
    static constexpr LearnProtocol protocol = LearnProtocol::Midi;
    static constexpr const char* questionName = "MIDI";
    static std::optional<binding::MIDI> Binding::*part() { return &Binding::midi; }
    static void setRecord(GLManager& gl, RessourceID id, const binding::MIDI& r) { gl.setMidiBinding(id, r); }
    static void resetRecord(GLManager& gl, RessourceID id) { gl.resetMidiBinding(id); }
    static void follow(GLManager& gl, RessourceID id, std::function<void(const binding::MIDI&)> f)
    {
        gl.addMidiInputCallback(id, std::move(f));
    }
};

template<>
struct BindingProtocol<binding::OSC>
{
    using Manager = OSCManager;
    static constexpr LearnProtocol protocol = LearnProtocol::OSC;
    static constexpr const char* questionName = "OSC";
    static std::optional<binding::OSC> Binding::*part() { return &Binding::osc; }
    static void setRecord(GLManager& gl, RessourceID id, const binding::OSC& r) { gl.setOSCBinding(id, r); }
    static void resetRecord(GLManager& gl, RessourceID id) { gl.resetOSCBinding(id); }
    static void follow(GLManager& gl, RessourceID id, std::function<void(const binding::OSC&)> f)
    {
        gl.addOSCInputCallback(id, std::move(f));
    }
};

template<>
struct BindingProtocol<binding::Artnet>
{
    using Manager = ArtnetManager;
    static constexpr LearnProtocol protocol = LearnProtocol::Artnet;
    static constexpr const char* questionName = "DMX / Art-net";
    static std::optional<binding::Artnet> Binding::*part() { return &Binding::artnet; }
    static void setRecord(GLManager& gl, RessourceID id, const binding::Artnet& r) { gl.setArtnetBinding(id, r); }
    static void resetRecord(GLManager& gl, RessourceID id) { gl.resetArtnetBinding(id); }
    static void follow(GLManager& gl, RessourceID id, std::function<void(const binding::Artnet&)> f)
    {
        gl.addArtnetInputCallback(id, std::move(f));
    }
};

} // namespace OV2
