#include "src/core/glmanager.h"

#include "src/core/glmanagercommand.h"
#include "src/ressource/binding.h"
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

namespace {

bool knownRessource(bool known, const char* where)
{
    return ov_verify(known, checkMessage(where, QStringLiteral("Invalid Resource ID")));
}

// Each protocol's row: the doors its check messages name, and whether
// learning and setting a binding ask for a ressource the manager holds rather
// than a non-null identifier.
struct ControllerDoorRow
{
    const char* add;
    const char* start;
    const char* set;
    const char* reset;
    bool startNeedsRessource;
    bool setNeedsRessource;
};

template<class B>
constexpr ControllerDoorRow controllerDoors();

template<> constexpr ControllerDoorRow controllerDoors<binding::Key>()
{
    return {"GLManager::addKeyboardInputCallback", "GLManager::startKeyboardLearning",
            "GLManager::setKeyboardBinding", "GLManager::resetKeyboardBinding", true, true};
}
template<> constexpr ControllerDoorRow controllerDoors<binding::MIDI>()
{
    return {"GLManager::addMidiInputCallback", "GLManager::startMidiLearning",
            "GLManager::setMidiBinding", "GLManager::resetMidiBinding", false, true};
}
template<> constexpr ControllerDoorRow controllerDoors<binding::OSC>()
{
    return {"GLManager::addOSCInputCallback", "GLManager::startOSCLearning",
            "GLManager::setOSCBinding", "GLManager::resetOSCBinding", false, false};
}
template<> constexpr ControllerDoorRow controllerDoors<binding::Artnet>()
{
    return {"GLManager::addArtnetInputCallback", "GLManager::startArtnetLearning",
            "GLManager::setArtnetBinding", "GLManager::resetArtnetBinding", false, true};
}

} // namespace

template<class B>
void GLManager::addControllerCallback(RessourceID id, std::function<void(const B&)> callback)
{
    if (!idsValid(controllerDoors<B>().add, {!id.isNull()}))
        return;
    withRessources([id, callback = std::move(callback)](RessourceManager& r) { r.addControllerCallback<B>(id, callback); },
                   false);
}

template<class B>
void GLManager::startControllerLearning(RessourceID id)
{
    constexpr ControllerDoorRow doors = controllerDoors<B>();
    if (!idsValid(doors.start, {doors.startNeedsRessource ? hasRessource(id) : !id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.startControllerLearning<B>(id); }, false);
}

template<class B>
void GLManager::setControllerBinding(RessourceID id, const B& binding)
{
    constexpr ControllerDoorRow doors = controllerDoors<B>();
    if (doors.setNeedsRessource) {
        if (!knownRessource(hasRessource(id), doors.set))
            return;
    } else if (!idsValid(doors.set, {!id.isNull()})) {
        return;
    }
    withRessources([id, binding](RessourceManager& r) { r.setControllerBinding(id, binding); }, true);
}

template<class B>
void GLManager::resetControllerBinding(RessourceID id)
{
    if (!idsValid(controllerDoors<B>().reset, {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.resetControllerBinding<B>(id); }, false);
}

template<class B>
void GLManager::stopControllerLearning()
{
    withRessources([](RessourceManager& r) { r.stopControllerLearning<B>(); }, false);
}

#define OV_CONTROLLER_DOORS(B)                                                                                     \
    template void GLManager::addControllerCallback<B>(RessourceID, std::function<void(const B&)>);                \
    template void GLManager::startControllerLearning<B>(RessourceID);                                             \
    template void GLManager::setControllerBinding<B>(RessourceID, const B&);                                      \
    template void GLManager::resetControllerBinding<B>(RessourceID);                                              \
    template void GLManager::stopControllerLearning<B>();
OV_EACH_BINDING_RECORD(OV_CONTROLLER_DOORS)
#undef OV_CONTROLLER_DOORS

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

void GLManager::disconnectArtnet()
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
