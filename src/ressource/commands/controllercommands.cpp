/*
 * Checks the arguments of controller commands on the calling thread, then posts the work to a task
 * that fetches the RessourceManager and forwards to its method of the same purpose. The binding
 * commands share withRessources for this, while protocol settings post their own task because they
 * also have to answer the caller. The templates are defined here and instantiated by the two macro
 * lists, so a record or setting outside those lists has no definition to link against.
 */
#include "src/core/glmanager.h"

#include "src/core/glmanagercommand.h"
#include "src/ressource/binding.h"
#include "src/ressource/ressourcemanager.h"

#include <type_traits>

// The controller commands: keyboard, MIDI, OSC and Art-Net inputs, their
// learning and bindings, and the protocols' settings.

namespace OV2 {

using namespace glcommand;

// The static cast is valid only while each object of this class is the base part of a GLManager.
GLManager& GLControllerCommands::self()
{
    return static_cast<GLManager&>(*this);
}

// The operation is skipped when the task finds no RessourceManager. The modified mark is set by
// the caller right after posting, so it does not tell whether the operation has run.
void GLControllerCommands::withRessources(std::function<void(RessourceManager&)> op, bool modified)
{
    self().post([this, op = std::move(op)] {
        if (RessourceManager* ressources = self().ressourcesForTask("GLManager::withRessources"))
            op(*ressources);
    }, false);
    if (modified)
        GLManager::markModified();
}

namespace {

bool knownRessource(bool known, const char* where)
{
    return ov_verify(known, checkMessage(where, QStringLiteral("Invalid Resource ID")));
}

} // namespace

template<class B>
void GLControllerCommands::addControllerCallback(RessourceID id, std::function<void(const B&)> callback)
{
    // Only a null id is refused here. Whether the ressource exists is left to the manager when the
    // task runs.
    if (!idsValid(ProtocolRow<B>::doors.add, {!id.isNull()}))
        return;
    withRessources([id, callback = std::move(callback)](RessourceManager& r) { r.addControllerCallback<B>(id, callback); },
                   false);
}

template<class B>
void GLControllerCommands::startControllerLearning(RessourceID id)
{
    constexpr ControllerDoorNames doors = ProtocolRow<B>::doors;
    if (!idsValid(doors.start, {doors.startNeedsRessource ? self().hasRessource(id) : !id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.startControllerLearning<B>(id); }, false);
}

template<class B>
void GLControllerCommands::setControllerBinding(RessourceID id, const B& binding)
{
    constexpr ControllerDoorNames doors = ProtocolRow<B>::doors;
    // A protocol that needs the ressource gets the "Invalid Resource ID" message for an unknown
    // id. The others accept any id that is not null.
    if (doors.setNeedsRessource) {
        if (!knownRessource(self().hasRessource(id), doors.set))
            return;
    } else if (!idsValid(doors.set, {!id.isNull()})) {
        return;
    }
    // The binding is captured by copy, because the caller's reference may be gone when the task
    // runs.
    withRessources([id, binding](RessourceManager& r) { r.setControllerBinding(id, binding); }, true);
}

template<class B>
void GLControllerCommands::resetControllerBinding(RessourceID id)
{
    if (!idsValid(ProtocolRow<B>::doors.reset, {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.resetControllerBinding<B>(id); }, false);
}

template<class B>
void GLControllerCommands::stopControllerLearning()
{
    withRessources([](RessourceManager& r) { r.stopControllerLearning<B>(); }, false);
}

#define OV_CONTROLLER_DOORS(B)                                                                                     \
    template void GLControllerCommands::addControllerCallback<B>(RessourceID, std::function<void(const B&)>);                \
    template void GLControllerCommands::startControllerLearning<B>(RessourceID);                                             \
    template void GLControllerCommands::setControllerBinding<B>(RessourceID, const B&);                                      \
    template void GLControllerCommands::resetControllerBinding<B>(RessourceID);                                              \
    template void GLControllerCommands::stopControllerLearning<B>();
OV_EACH_BINDING_RECORD(OV_CONTROLLER_DOORS)
#undef OV_CONTROLLER_DOORS

template<class Row>
void GLControllerCommands::protocolSetting(typename Row::Args args, protocolsetting::ReplyCallback<Row> then)
{
    // Mutable so that the captured arguments can be moved out, which makes the task good for a
    // single run.
    self().post([this, args = std::move(args), then = std::move(then)]() mutable {
        RessourceManager* ressources = self().ressourcesForTask("GLManager::protocolSetting");
        if constexpr (std::is_void_v<typename Row::Reply>) {
            Completion done(then);
            if (ressources)
                ressources->protocolSetting<Row>(std::move(args));
        } else {
            // Built before the manager is tested, so the reply object exists on both paths, but
            // set is reached only with a real result.
            Reply<typename Row::Reply> reply(then);
            if (ressources)
                reply.set(ressources->protocolSetting<Row>(std::move(args)));
        }
    }, false);
}

// The list's further columns are swallowed by the variadic part, since instantiating needs only
// the row's name.
#define OV_PROTOCOL_SETTING(Row, ...)                                                                                \
    template void GLControllerCommands::protocolSetting<protocolsetting::Row>(protocolsetting::Row::Args,                   \
                                                                  protocolsetting::ReplyCallback<protocolsetting::Row>);
OV2_PROTOCOL_SETTINGS(OV_PROTOCOL_SETTING)
#undef OV_PROTOCOL_SETTING

} // namespace OV2
