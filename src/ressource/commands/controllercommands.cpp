#include "src/core/glmanager.h"

#include "src/core/glmanagercommand.h"
#include "src/ressource/bindingartnet.h"
#include "src/ressource/bindingkey.h"
#include "src/ressource/bindingmidi.h"
#include "src/ressource/bindingosc.h"
#include "src/ressource/ressourcemanager.h"

// The controller commands: keyboard, MIDI, OSC and Art-Net inputs, their
// learning and bindings, and the protocols' settings.

namespace OV2 {

using namespace glcommand;

void GLManager::withRessources(std::function<void(RessourceManager&)> op, bool modified)
{
    post([this, op = std::move(op)] {
        if (RessourceManager* ressources = ressourcesForTask("GLManager::withRessources"))
            op(*ressources);
    }, false);
    if (modified)
        markModified();
}

void GLManager::addKeyboardInputCallback(RessourceID id, std::function<void(const binding::Key&)> callback)
{
    if (!idsValid("GLManager::addKeyboardInputCallback", {!id.isNull()}))
        return;
    withRessources([id, callback = std::move(callback)](RessourceManager& r) { r.addKeyboardInputCallback(id, callback); },
                   false);
}

void GLManager::addMidiInputCallback(RessourceID id, std::function<void(const binding::MIDI&)> callback)
{
    if (!idsValid("GLManager::addMidiInputCallback", {!id.isNull()}))
        return;
    withRessources([id, callback = std::move(callback)](RessourceManager& r) { r.addMidiInputCallback(id, callback); },
                   false);
}

void GLManager::addOSCInputCallback(RessourceID id, std::function<void(const binding::OSC&)> callback)
{
    if (!idsValid("GLManager::addOSCInputCallback", {!id.isNull()}))
        return;
    withRessources([id, callback = std::move(callback)](RessourceManager& r) { r.addOSCInputCallback(id, callback); },
                   false);
}

void GLManager::addArtnetInputCallback(RessourceID id, std::function<void(const binding::Artnet&)> callback)
{
    if (!idsValid("GLManager::addArtnetInputCallback", {!id.isNull()}))
        return;
    withRessources(
        [id, callback = std::move(callback)](RessourceManager& r) { r.addArtnetInputCallback(id, callback); }, false);
}

void GLManager::startKeyboardLearning(RessourceID id)
{
    if (!idsValid("GLManager::startKeyboardLearning", {hasRessource(id)}))
        return;
    withRessources([id](RessourceManager& r) { r.startKeyboardLearning(id); }, false);
}

void GLManager::startMidiLearning(RessourceID id)
{
    if (!idsValid("GLManager::startMidiLearning", {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.startMidiLearning(id); }, false);
}

void GLManager::startOSCLearning(RessourceID id)
{
    if (!idsValid("GLManager::startOSCLearning", {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.startOSCLearning(id); }, false);
}

void GLManager::startArtnetLearning(RessourceID id)
{
    if (!idsValid("GLManager::startArtnetLearning", {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.startArtnetLearning(id); }, false);
}

namespace {
bool knownRessource(bool known, const char* where)
{
    return ov_verify(known, checkMessage(where, QStringLiteral("Invalid Resource ID")));
}

} // namespace

void GLManager::setKeyboardBinding(RessourceID id, const binding::Key& binding)
{
    if (!knownRessource(hasRessource(id), "GLManager::setKeyboardBinding"))
        return;
    withRessources([id, binding](RessourceManager& r) { r.setKeyboardBinding(id, binding); }, true);
}

void GLManager::setMidiBinding(RessourceID id, const binding::MIDI& binding)
{
    if (!knownRessource(hasRessource(id), "GLManager::setMidiBinding"))
        return;
    withRessources([id, binding](RessourceManager& r) { r.setMidiBinding(id, binding); }, true);
}

void GLManager::setOSCBinding(RessourceID id, const binding::OSC& binding)
{
    if (!idsValid("GLManager::setOSCBinding", {!id.isNull()}))
        return;
    withRessources([id, binding](RessourceManager& r) { r.setOSCBinding(id, binding); }, true);
}

void GLManager::setArtnetBinding(RessourceID id, const binding::Artnet& binding)
{
    if (!knownRessource(hasRessource(id), "GLManager::setArtnetBinding"))
        return;
    withRessources([id, binding](RessourceManager& r) { r.setArtnetBinding(id, binding); }, true);
}

void GLManager::resetKeyboardBinding(RessourceID id)
{
    if (!idsValid("GLManager::resetKeyboardBinding", {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.resetKeyboardBinding(id); }, false);
}

void GLManager::resetMidiBinding(RessourceID id)
{
    if (!idsValid("GLManager::resetMidiBinding", {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.resetMidiBinding(id); }, false);
}

void GLManager::resetOSCBinding(RessourceID id)
{
    if (!idsValid("GLManager::resetOSCBinding", {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.resetOSCBinding(id); }, false);
}

void GLManager::resetArtnetBinding(RessourceID id)
{
    if (!idsValid("GLManager::resetArtnetBinding", {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.resetArtnetBinding(id); }, false);
}

void GLManager::stopKeyboardLearning()
{
    withRessources([](RessourceManager& r) { r.stopKeyboardLearning(); }, false);
}

void GLManager::stopMidiLearning()
{
    withRessources([](RessourceManager& r) { r.stopMidiLearning(); }, false);
}

void GLManager::stopOSCLearning()
{
    withRessources([](RessourceManager& r) { r.stopOSCLearning(); }, false);
}

void GLManager::stopArtnetLearning()
{
    withRessources([](RessourceManager& r) { r.stopArtnetLearning(); }, false);
}

void GLManager::setOSCEnabled(bool enabled)
{
    withRessources([enabled](RessourceManager& r) { r.setOSCEnabled(enabled); }, false);
}

void GLManager::setOSCInputPort(int port)
{
    withRessources([port](RessourceManager& r) { r.setOSCInputPort(port); }, false);
}

void GLManager::setOSCOutputPort(int port)
{
    withRessources([port](RessourceManager& r) { r.setOSCOutputPort(port); }, false);
}

void GLManager::setOSCOutputIp(const QString& address)
{
    withRessources([address](RessourceManager& r) { r.setOSCOutputIp(address); }, false);
}

void GLManager::closeMidiDevices()
{
    withRessources([](RessourceManager& r) { r.closeMidiDevices(); }, false);
}

void GLManager::switchToMidiDevice(const std::string& name, std::function<void(bool)> callback)
{
    post([this, name, callback = std::move(callback)] {
        Reply<bool> reply(callback);
        if (RessourceManager* ressources = ressourcesForTask("GLManager::switchToMidiDevice"))
            reply.set(ressources->switchToMidiDevice(name));
    }, false);
}

void GLManager::setMidiFeedbackEnabled(bool enabled)
{
    withRessources([enabled](RessourceManager& r) { r.setMidiFeedbackEnabled(enabled); }, false);
}

void GLManager::setMidiMessageCallback(std::function<void(unsigned int, unsigned int, unsigned int, int)> callback)
{
    withRessources([callback = std::move(callback)](RessourceManager& r) { r.setMidiMessageCallback(callback); },
                   false);
}

void GLManager::resetArtnetNetwork()
{
    withRessources([](RessourceManager& r) { r.resetArtnetNetwork(); }, false);
}

void GLManager::setArtnetNetwork(const QString& address, std::function<void(const QString&)> onError)
{
    // The Art-Net manager binds on the chosen address only (every interface
    // only when the user's setting asks for it).
    withRessources([address, onError = std::move(onError)](RessourceManager& r) { r.setArtnetNetwork(address, onError); },
                   false);
}

void GLManager::setArtnetSubnet(int subnet)
{
    withRessources([subnet](RessourceManager& r) { r.setArtnetSubnet(subnet); }, false);
}

void GLManager::setArtnetUniverse(int universe)
{
    withRessources([universe](RessourceManager& r) { r.setArtnetUniverse(universe); }, false);
}

void GLManager::setArtnetNet(int net)
{
    withRessources([net](RessourceManager& r) { r.setArtnetNet(net); }, false);
}

} // namespace OV2
