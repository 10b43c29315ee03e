/*
 * Turns calls about ressources, their clients and modulators into tasks, so that the
 * RessourceManager is used from the task and not directly by the caller. Arguments that can be
 * judged at once are checked before posting; what depends on the current state, such as whether an
 * id still exists or has the expected type, is looked up again inside the task. Results come back
 * through callbacks, except for the two direct lookups, which take a lock instead. Two manager
 * areas at the end route animable parameters and controller inputs into these same commands.
 */
#include "src/core/glmanager.h"

#include "src/core/glmanagercommand.h"
#include "src/core/glrendertexture.h"
#include "src/core/glmanagerarea.h"
#include "src/ressource/animationhost.h"
#include "src/ressource/interpolator.h"
#include "src/ressource/lfo.h"
#include "src/ressource/protocolmanager.h"
#include "src/ressource/ressource.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include <exception>

// The ressource commands: ressources, their clients, the scene textures as
// ressources, and the LFO and envelope settings.

namespace OV2 {

using namespace glcommand;

GLManager& GLRessourceCommands::self()
{
    return static_cast<GLManager&>(*this);
}

// With owned set, the ressource belongs to the manager from this call on and the caller must not
// delete it. A null ressource is answered at once with a null id, without a task.
void GLRessourceCommands::addRessource(std::function<void(RessourceID)> callback, Ressource* ressource, bool owned)
{
    if (!ov_verify(ressource != nullptr, checkMessage("GLManager::addRessource", QStringLiteral("Res is nullptr")))) {
        callBack(callback, RessourceID());
        return;
    }
    // Done before posting because Qt lets a QObject be pushed to another thread only from the
    // thread it lives in. The cast is dynamic since a Ressource need not be a QObject; one that is
    // not simply skips the move.
    if (owned)
        if (auto* object = dynamic_cast<QObject*>(ressource))
            self().moveToGraphicsThread(object);
    self().post([this, callback = std::move(callback), ressource, owned] {
        Reply<RessourceID> reply(callback);
        RessourceManager* ressources = self().ressourcesForTask("GLManager::addRessource");
        if (!ressources) {
            // Handed over for good: without a manager nobody else frees it.
            if (owned)
                delete ressource;
            return;
        }
        reply.set(ressources->addRessource(ressource, owned));
    }, false);
}

void GLRessourceCommands::addRessource(std::function<void(RessourceID)> callback, Ressource* ressource)
{
    // Ownership stays with the caller, who must keep the ressource alive at least until the posted
    // task has used the pointer.
    addRessource(std::move(callback), ressource, false);
}

void GLRessourceCommands::removeRessource(RessourceID id)
{
    if (!idsValid("GLManager::removeRessource", {!id.isNull()}))
        return;
    // Drops the ressource as removeRessourceLater does, but goes through postWaiting instead of
    // post.
    self().postWaiting([this, id] { self().dropRessource(id); });
}

void GLRessourceCommands::removeRessourceIfNoClient(RessourceID id)
{
    if (!idsValid("GLManager::removeRessourceIfNoClient", {!id.isNull()}))
        return;
    // Clients are counted when the task runs, not when the command is called, so a client that
    // joined in between keeps the ressource. An id already gone is passed over quietly, because
    // contains is asked before the count.
    self().post([this, id] {
        RessourceManager* ressources = self().ressourcesForTask("GLManager::removeRessourceIfNoClient");
        if (ressources && ressources->contains(id) && ressources->clientCount(id) == 0)
            self().dropRessource(id);
    }, false);
}

void GLRessourceCommands::takeRessource(RessourceID id, std::function<void(Ressource*)> callback)
{
    if (!idsValid("GLManager::takeRessource", {!id.isNull()})) {
        // The template argument is spelled out because a bare nullptr does not have the type
        // Ressource*.
        callBack<Ressource*>(callback, nullptr);
        return;
    }
    self().post([this, id, callback = std::move(callback)] {
        Reply<Ressource*> reply(callback);
        if (RessourceManager* ressources = self().ressourcesForTask("GLManager::takeRessource"))
            reply.set(ressources->takeRessource(id));
    }, false);
}

// On success the lock moves into guard, so the pointer may be used for as long as the caller keeps
// that guard. When nothing is found, the lock ends with this function, guard is left without it
// and null is returned.
Ressource* GLRessourceCommands::ressource(RessourceID id, ThreadAwareLocker& guard)
{
    // Whatever guard held from an earlier lookup is let go before the manager's lock is requested,
    // so one guard can serve several lookups in a row.
    guard.release();
    // The render thread removes ressources under this lock.
    ThreadAwareLocker own(self().m_lock);
    Ressource* found = self().findRessource(id);
    if (found)
        guard = std::move(own);
    return found;
}

void GLRessourceCommands::setRessourceValue(RessourceID id, const AnyValue& value)
{
    // The id is not checked up front, and the value is copied into the task because the caller's
    // reference may not last that long.
    self().post([this, id, value] {
        RessourceManager* ressources = self().ressourcesForTask("GLManager::setRessourceValue");
        if (!ressources)
            return;
        // A client of another type refuses the value: reported, not fatal.
        try {
            ressources->setRessourceValue(id, value);
        } catch (const std::exception& e) {
            ov_verify(false, checkMessage("GLManager::setRessourceValue", QStringLiteral("Value refused: ") + QString::fromUtf8(e.what())));
        }
    }, false);
}

void GLRessourceCommands::registerClientForRessource(RessourceID id, RessourceClient* client)
{
    // The checks run left to right and stop at the first failure, so hasRessource is never asked
    // about a null id and a failed call gives one message.
    if (!idsValid("GLManager::registerClientForRessource", {!id.isNull()}) || !idsValid("GLManager::registerClientForRessource", {self().hasRessource(id)})
        || !ov_verify(client != nullptr, checkMessage("GLManager::registerClientForRessource", QStringLiteral("Null ressource client"))))
        return;
    // The task holds the client's plain address, so the client has to stay alive until the task
    // has run.
    self().postWaiting([this, id, client] {
        if (RessourceManager* ressources = self().ressourcesForTask("GLManager::registerClientForRessource"))
            ressources->connect(id, client, false);
    });
    GLManager::markModified();
}

void GLRessourceCommands::unregisterClientForRessource(RessourceID id, RessourceClient* client)
{
    // Unlike registering, this does not require the ressource to exist: a client may leave one
    // that has already been removed.
    if (!idsValid("GLManager::unregisterClientForRessource", {!id.isNull()})
        || !ov_verify(client != nullptr, checkMessage("GLManager::unregisterClientForRessource", QStringLiteral("Null ressource client"))))
        return;
    self().postWaiting([this, id, client] {
        if (RessourceManager* ressources = self().ressourcesForTask("GLManager::unregisterClientForRessource"))
            ressources->disconnect(id, client);
    });
    GLManager::markModified();
}

void GLRessourceCommands::unregisterAllClientsOfRessource(RessourceID id, std::function<void()> done)
{
    // For a null id the callback runs right here on the calling thread. Otherwise it is handed to
    // the task's Completion, which is created before the manager is looked up.
    if (!idsValid("GLManager::unregisterAllClientsOfRessource", {!id.isNull()})) {
        callBack(done);
        return;
    }
    self().post([this, id, done = std::move(done)] {
        Completion reply(done);
        if (RessourceManager* ressources = self().ressourcesForTask("GLManager::unregisterAllClientsOfRessource"))
            ressources->unregisterAllClients(id);
    }, false);
    GLManager::markModified();
}

void GLRessourceCommands::unregisterClientFromAllRessources(RessourceClient* client)
{
    if (!ov_verify(client != nullptr, checkMessage("GLManager::unregisterClientFromAllRessources", QStringLiteral("Null ressource client"))))
        return;
    // The task keeps the client's handle, not its address: the client may
    // go (its own destructor leaves its ressources) before the task runs.
    self().post([this, client = client->handle()] {
        client.withClient([this](RessourceClient& c) {
            // Read directly instead of through ressourcesForTask, because a missing manager is an
            // expected case here: the client then detaches itself.
            if (RessourceManager* ressources = self().m_ressourceManager.get())
                ressources->detachClientFromAll(&c);
            else
                c.detachFromAll();
        });
    }, false);
}

// A null id stands for three cases: no scene manager, an unknown scene, or a scene without a main
// render texture. Callers need to test only isNull.
RessourceID GLRessourceCommands::sceneTextureRessource(SceneID scene)
{
    SceneManager* scenes = self().m_sceneManager.get();
    if (!scenes)
        return RessourceID();
    // Locked before hasScene and held until the texture's id is read, so the scene cannot
    // disappear between the test and its use.
    ThreadAwareLocker guard = scenes->lock();
    if (!scenes->hasScene(scene))
        return RessourceID();
    GLRenderTexture* texture = scenes->scene(scene)->mainRenderTexture();
    return texture ? texture->id() : RessourceID();
}

void GLRessourceCommands::registerClientForSceneTextureRessource(SceneID scene, RessourceClient* client,
                                                                 std::function<bool(LockPtrWrapper&)> lockCallback)
{
    // A null scene is only logged as a warning here, whereas the unregister counterpart passes it
    // through idsValid.
    if (scene.isNull()) {
        qWarning().noquote() << "registerClientForSceneTextureRessource : sid is null !";
        return;
    }
    if (!ov_verify(client != nullptr, checkMessage("GLManager::registerClientForSceneTextureRessource", QStringLiteral("Null ressource client"))))
        return;
    withSceneTextureRessource(scene, client, std::move(lockCallback), "GLManager::registerClientForSceneTextureRessource",
                              [](RessourceManager& ressources, RessourceID id, RessourceClient& c) {
                                  ressources.connect(id, &c, true);
                              });
}

void GLRessourceCommands::unregisterClientForSceneTextureRessource(SceneID scene, RessourceClient* client,
                                                                   std::function<bool(LockPtrWrapper&)> lockCallback)
{
    if (!idsValid("GLManager::unregisterClientForSceneTextureRessource", {!scene.isNull()})
        || !ov_verify(client != nullptr, checkMessage("GLManager::unregisterClientForSceneTextureRessource", QStringLiteral("Null ressource client"))))
        return;
    withSceneTextureRessource(scene, client, std::move(lockCallback), "GLManager::unregisterClientForSceneTextureRessource",
                              [](RessourceManager& ressources, RessourceID id, RessourceClient& c) {
                                  ressources.disconnect(id, &c);
                              });
}

// Shared path of the two commands above: lock, find the scene's texture id, then apply the action
// to the client. The action is a plain function pointer, so the lambdas passed in must not capture
// anything. The task name is kept as a pointer and read later, so it has to be a string literal or
// live as long.
void GLRessourceCommands::withSceneTextureRessource(
    SceneID scene, RessourceClient* client, std::function<bool(LockPtrWrapper&)> lockCallback, const char* task,
    void (*action)(RessourceManager&, RessourceID, RessourceClient&))
{
    // As in unregisterClientFromAllRessources, the task carries the client's handle, so client is
    // dereferenced only now, while the caller still vouches for it.
    self().post([this, scene, client = client->handle(), lockCallback = std::move(lockCallback), task, action] {
        // Released when the task ends, whichever way the callback answers.
        LockPtrWrapper wrapper;
        // An empty callback means no lock is wanted and the work goes on. A callback that returns
        // false cancels the task before the scene is looked at.
        if (lockCallback && !lockCallback(wrapper))
            return;
        // Looked up only now, after the lock callback, so the client is tied to the texture the
        // scene has when the task runs and not to the one it had at the call.
        const RessourceID id = sceneTextureRessource(scene);
        if (id.isNull())
            return;
        if (RessourceManager* ressources = self().ressourcesForTask(task))
            client.withClient([&](RessourceClient& c) { action(*ressources, id, c); });
    }, false);
}

void GLRessourceCommands::registerRenderGroupClientForRessource(RessourceID ressource, SceneID scene,
                                                                RenderGroupID group)
{
    if (!idsValid("GLManager::registerRenderGroupClientForRessource", {!group.isNull(), !scene.isNull(), !ressource.isNull(), self().hasRessource(ressource)}))
        return;
    self().post([this, ressource, scene, group] {
        // Taken before the scene lookup and held until the connection is made, so the ressource
        // cannot be removed by a thread that needs this lock.
        ThreadAwareLocker guard(self().m_lock);
        RessourceManager* ressources = self().ressourcesForTask("GLManager::registerRenderGroupClientForRessource");
        if (!ressources)
            return;
        applyToPresent(self().m_sceneManager.get(), Target::Group, scene, group, {}, "GLManager::registerRenderGroupClientForRessource", [&](Scene& s) {
            // The group's client is fetched inside the task, so no pointer to it has to survive
            // the queue. A group that offers no client is left unconnected.
            if (RessourceClient* client = s.renderGroup(group)->ressourceClient())
                ressources->connect(ressource, client, false);
        });
    }, false);
    GLManager::markModified();
}

namespace {

// The name a modulator setting's check messages give: its named setter's.
template<class Setting>
constexpr const char* modulatorDoor = nullptr;
// Specialises the null default above for one row of the list. The setter's name is turned into
// text and joined to the prefix, so a row with setter setX gives "GLManager::setX".
#define OV2_MODULATOR_DOOR_NAME(Setting, setter, unit, Kind, call) \
    template<>                                                     \
    constexpr const char* modulatorDoor<modulatorsetting::Setting> = "GLManager::" #setter;
OV2_MODULATOR_SETTINGS(OV2_MODULATOR_DOOR_NAME)
#undef OV2_MODULATOR_DOOR_NAME

} // namespace

// The setting is chosen at compile time and selects both the check name and the manager's method.
// The id goes to the manager unchecked, and the modified mark is set without waiting for the task.
template<class Setting>
void GLRessourceCommands::setModulatorSetting(RessourceID id, float value)
{
    self().post([this, id, value] {
        if (RessourceManager* ressources = self().ressourcesForTask(modulatorDoor<Setting>))
            ressources->setModulatorSetting<Setting>(id, value);
    }, false);
    GLManager::markModified();
}

#define OV2_MODULATOR_SETTING(Setting, setter, unit, Kind, call) \
    template void GLRessourceCommands::setModulatorSetting<modulatorsetting::Setting>(RessourceID, float);
// The template's body is visible only in this file, so a setting becomes callable from elsewhere
// by having a row in this list.
OV2_MODULATOR_SETTINGS(OV2_MODULATOR_SETTING)
#undef OV2_MODULATOR_SETTING

void GLRessourceCommands::removeRessourceLater(RessourceID id)
{
    if (!idsValid("GLManager::removeRessourceLater", {!id.isNull()}))
        return;
    // Only the drop is queued; the ressource is still there when this returns if the task has not
    // run yet.
    self().post([this, id] { self().dropRessource(id); }, false);
}

void GLRessourceCommands::setLFORange(RessourceID id, float minimum, float maximum)
{
    self().post([this, id, minimum, maximum] {
        RessourceManager* ressources = self().ressourcesForTask("GLManager::setLFORange");
        // An LFO that was removed before the task ran is not an error, so this returns without a
        // message. An id that names some other kind of ressource is reported below.
        if (!ressources || !ressources->contains(id))
            return;
        LFO* lfo = dynamic_cast<LFO*>(ressources->ressource(id));
        if (!ov_verify(lfo != nullptr, checkMessage("GLManager::setLFORange", QStringLiteral("Dynamic cast error"))))
            return;
        // The two ends may come in either order: 5 and 2 give low 2 and high 5.
        const float low = std::min(minimum, maximum);
        const float high = std::max(minimum, maximum);
        // setMin clamps to the current maximum: move the end that makes room
        // first.
        if (low > lfo->maximum()) {
            // With a current range of 0 to 1 and 2 to 5 requested, setting the minimum first would
            // clamp it to 1. Raising the maximum to 5 first lets the minimum reach 2.
            lfo->setMax(high, false);
            lfo->setMin(low, false);
        } else {
            // With a current range of 5 to 10 and 0 to 2 requested, the minimum drops to 0 first
            // and the maximum then comes down to 2, so the ends never cross.
            lfo->setMin(low, false);
            lfo->setMax(high, false);
        }
    }, false);
    GLManager::markModified();
}

void GLRessourceCommands::setInterpolatorEnds(RessourceID id, const AnyValue& a, const AnyValue& b, bool inverted)
{
    self().post([this, id, a, b, inverted] {
        RessourceManager* ressources = self().ressourcesForTask("GLManager::setInterpolatorEnds");
        if (!ressources || !ressources->contains(id))
            return;
        auto* interpolator = dynamic_cast<InterpolatorBase*>(ressources->ressource(id));
        if (!ov_verify(interpolator != nullptr,
                       checkMessage("GLManager::setInterpolatorEnds", QStringLiteral("Dynamic cast error"))))
            return;
        // Each end is cast to the interpolator's own value type, and a mismatch arrives as
        // bad_any_cast. If a is refused, b is not tried; inverted is applied in either case.
        try {
            interpolator->setA(a);
            interpolator->setB(b);
        } catch (const std::bad_any_cast&) {
            ov_verify(false, checkMessage("GLManager::setInterpolatorEnds", QStringLiteral("Ends of another type")));
        }
        interpolator->setInverted(inverted);
    }, false);
    GLManager::markModified();
}

void GLRessourceCommands::setInterpolatorSource(RessourceID interpolator, RessourceID source)
{
    // Only the interpolator's id must be set. A null source is accepted and passed on to connect.
    if (!idsValid("GLManager::setInterpolatorSource", {!interpolator.isNull()}))
        return;
    self().post([this, interpolator, source] {
        RessourceManager* ressources = self().ressourcesForTask("GLManager::setInterpolatorSource");
        if (!ressources || !ressources->contains(interpolator))
            return;
        auto* target = dynamic_cast<InterpolatorBase*>(ressources->ressource(interpolator));
        if (!ov_verify(target != nullptr,
                       checkMessage("GLManager::setInterpolatorSource", QStringLiteral("Dynamic cast error"))))
            return;
        ressources->connect(source, target->input(), true);
        // The outcome of connect is checked by asking whether the input really became a client of
        // the source. For a null source there is nothing to ask, so the check is skipped.
        if (!source.isNull())
            ov_verify(ressources->hasClient(source, target->input()),
                      checkMessage("GLManager::setInterpolatorSource", QStringLiteral("Invalid ID")));
    }, false);
    GLManager::markModified();
}

namespace {

// The animable parameters' door to this manager: every call is posted.
class GLManagerAnimationHost : public AnimationHost
{
public:
    explicit GLManagerAnimationHost(GLManager& manager) : m_manager(manager) {}

    void addRessource(Ressource* ressource, std::function<void(RessourceID)> onAdded) override
    {
        // Passes ownership to the manager, so the parameter must not free the ressource itself.
        m_manager.addRessource(std::move(onAdded), ressource, true);
    }
    void removeRessource(RessourceID id) override { m_manager.removeRessourceLater(id); }
    // The empty function means that nobody is told when the clients are gone.
    void detachClients(RessourceID id) override { m_manager.unregisterAllClientsOfRessource(id, {}); }
    void setLFOFrequency(RessourceID id, float hz) override { m_manager.setLFOFrequency(id, hz); }
    void setLFOPhaseOffset(RessourceID id, float cycles) override { m_manager.setLFOPhaseOffset(id, cycles); }
    void setLFORange(RessourceID id, float minimum, float maximum) override
    {
        m_manager.setLFORange(id, minimum, maximum);
    }
    void setLFOInterSetPhase(RessourceID id, float cycles) override
    {
        m_manager.setLFOInterSetPhaseFactor(id, cycles);
    }
    void setInterpolator(RessourceID id, const AnyValue& a, const AnyValue& b, bool inverted) override
    {
        m_manager.setInterpolatorEnds(id, a, b, inverted);
    }
    void setInterpolatorSource(RessourceID interpolator, RessourceID source) override
    {
        m_manager.setInterpolatorSource(interpolator, source);
    }

private:
    // Not owned: the host must not be called once the manager is gone, which is why
    // AnimationHostArea withdraws it in its destructor.
    GLManager& m_manager;
};

// Installs the manager's host when asked, and takes it away with the
// manager.
class AnimationHostArea : public GLManagerArea
{
public:
    explicit AnimationHostArea(GLManager& manager) : m_host(std::make_shared<GLManagerAnimationHost>(manager))
    {
        install();
    }
    // Names its own host, so the reset can tell it from a host that another manager has installed.
    ~AnimationHostArea() override { resetAnimationHost(m_host.get()); }
    void install() { setAnimationHost(m_host); }

private:
    std::shared_ptr<GLManagerAnimationHost> m_host;
};

} // namespace

void GLRessourceCommands::useForAnimableParameters()
{
    // If this call creates the area, its constructor has already installed the host and install
    // merely sets the same one again. On an existing area it puts this manager's host back in
    // place.
    glManagerArea<AnimationHostArea>(self()).install();
}

namespace {

// Hands the inputs of new controller bindings to this manager's render
// thread, and stops doing so with the manager.
class ControllerInputsArea : public GLManagerArea
{
public:
    explicit ControllerInputsArea(GLManager& manager) : m_manager(manager) { install(); }
    // Passes the same key that install registered with, so the adder is identified by the area
    // that set it.
    ~ControllerInputsArea() override { ProtocolManagerBase::resetRessourceAdder(this); }
    void install()
    {
        // Copied to a local so that the lambda captures the manager's address and does not depend
        // on the area object.
        GLManager* manager = &m_manager;
        ProtocolManagerBase::setRessourceAdder(
            [manager](Ressource* ressource, std::function<void(RessourceID)> onAdded) {
                // The input is added as owned, so it belongs to the manager from here on, and
                // onAdded receives its new id.
                manager->addRessource(std::move(onAdded), ressource, true);
            },
            this);
    }

private:
    GLManager& m_manager;
};

} // namespace

void GLRessourceCommands::useForControllerInputs()
{
    glManagerArea<ControllerInputsArea>(self()).install();
}

} // namespace OV2
