#pragma once

// The GL manager's controller inputs and protocol settings: the keyboard,
// MIDI, OSC and Art-Net inputs' callbacks, learning and bindings, and each
// protocol's settings. GLManager derives from this family, and callers reach
// it as the manager's own commands; the bodies
// (src/ressource/commands/controllercommands.cpp) post through the manager
// to its ressource manager.

#include "src/core/base/ids.h"
#include "src/ressource/controllerdoors.h"
#include "src/ressource/protocolsettings.h"

#include <functional>

namespace OV2 {

class GLManager;
class RessourceManager;

class GLControllerCommands : public ControllerDoors<GLControllerCommands>,
                             public ProtocolSettingDoors<GLControllerCommands>
{
public:
    // Binding, device and error callbacks run on the render thread.
    // By binding type (binding::Key, MIDI, OSC, Artnet): an identifier the
    // protocol refuses gives a check message naming the door asked; setting
    // a binding marks the project modified. The named doors, one per
    // protocol and operation, are ControllerDoors'.
    template<class B>
    void addControllerCallback(RessourceID id, std::function<void(const B&)> callback);
    template<class B>
    void startControllerLearning(RessourceID id);
    template<class B>
    void setControllerBinding(RessourceID id, const B& binding);
    template<class B>
    void resetControllerBinding(RessourceID id);
    template<class B>
    void stopControllerLearning();
    // The protocols' settings: each row of src/ressource/protocolsettings.h
    // reaches the ressource manager on the render thread, whose reply (when
    // the row has one) goes to then there; the named doors
    // (setOSCEnabled, switchToMidiDevice, setArtnetNetwork, ...) are
    // ProtocolSettingDoors'.
    template<class Row>
    void protocolSetting(typename Row::Args args, protocolsetting::ReplyCallback<Row> then = {});

protected:
    GLControllerCommands() = default;
    ~GLControllerCommands() = default;

private:
    GLManager& self();
    // Posts op to the ressource manager on the render thread; modified marks
    // the project modified at once.
    void withRessources(std::function<void(RessourceManager&)> op, bool modified);
};

} // namespace OV2
